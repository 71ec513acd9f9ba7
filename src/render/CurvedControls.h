#pragma once
// CurvedControls: owns the curved-world offsets and writes them into its materials
// every frame. Three are static bends changed only by the two presets; two scroll
// by a fixed step per frame (not per second) and wrap to exactly 1 and 0.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/gfx/Material.h"

namespace quorvel {

class CurvedControls : public Component {
    QUORVEL_COMPONENT(CurvedControls, Component)
public:
    std::vector<AssetRef<MaterialAsset>> Mats;
    bool shaderZero = false;

    // The bend preset: bends the static offsets once (while Offset_cp.y is 0).
    void CurvedStart();
    // The flat preset: zeroes the static offsets and writes them at once.
    void BattleShader();
    // Waits 15 s of game time, then flips the direction flag on an even draw.
    Routine MudarDirecao();

    Vec2 offsetCp() const { return Offset_cp; }
    Vec2 offsetA1() const { return Offset_a1; }
    Vec2 offsetL1() const { return Offset_l1; }
    Vec2 offsetA2() const { return Offset_a2; }
    Vec2 offsetL2() const { return Offset_l2; }
    bool direction() const { return direcao; }
    bool changingDirection() const { return mudandoDeDirecao; }

private:
    void onStart() override;
    void onFrame() override;
    void ShaderControls();
    // The material of entry i, or null (one error line per component for empty entries).
    Material* entry(std::size_t i);
    // Where each material keeps the five offsets, found once per material list.
    struct Slots {
        const Material* material = nullptr;
        Vec4 *cp = nullptr, *a1 = nullptr, *l1 = nullptr, *a2 = nullptr, *l2 = nullptr;
    };
    const std::vector<Slots>& slots();
    std::vector<Slots> slots_;

    Vec2 Offset_cp{0, 0};
    Vec2 Offset_a1{0, 0};
    Vec2 Offset_l1{0, 0};
    Vec2 Offset_a2{0, 0};
    Vec2 Offset_l2{0, 0};
    bool direcao = true;
    bool mudandoDeDirecao = false;
    bool reportedEmpty_ = false;
};

}  // namespace quorvel
