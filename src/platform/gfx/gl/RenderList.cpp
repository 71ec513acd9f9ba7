/*
 * Resets the lists of things to draw, selects the indices an item covers and builds left-handed
 * camera matrices, bringing out-of-range values into range on the way.
 */
#include "platform/gfx/gl/RenderList.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace quorvel {

void RenderList::clear() {
    meshes.clear();
    materials.clear();
    items.clear();
    lights.clear();
    cameras.clear();
    particles.clear();
    environment = {};
}

std::span<const std::uint32_t> itemIndices(const DrawItem& item, const DrawMesh& mesh) {
    if (item.indexCount == 0 && item.firstIndex == 0) return mesh.indices;
    // With 300 indices, a range of 30 starting at 290 is cut to 10; a start past the end gives an
    // empty span.
    const std::size_t first = std::min<std::size_t>(item.firstIndex, mesh.indices.size());
    const std::size_t count = std::min<std::size_t>(item.indexCount, mesh.indices.size() - first);
    return mesh.indices.subspan(first, count);
}

Mat4 viewMatrix(const DrawCamera& camera) {
    const Vec3 forward = camera.rotation * kForward;
    const Vec3 up = camera.rotation * kUp;
    return glm::lookAtLH(camera.position, camera.position + forward, up);
}

Mat4 projectionMatrix(const DrawCamera& camera, float aspect) {
    const float fov = std::clamp(camera.fieldOfView, 0.01f, 179.f);
    const float nearPlane = std::max(camera.nearPlane, 1e-4f);
    // Far stays beyond near, as equal planes would divide by zero in the projection.
    const float farPlane = std::max(camera.farPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), std::max(aspect, 1e-4f), nearPlane, farPlane);
}

}  // namespace quorvel
