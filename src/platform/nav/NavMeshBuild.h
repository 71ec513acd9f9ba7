#pragma once
// Baking a navigation mesh from triangles, and the cache file that keeps it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace quorvel {

// Agent size and voxel resolution of a bake (metres and degrees).
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float regionMinSize = 8;     // cells per side of the smallest island kept
    float regionMergeSize = 20;
    float edgeMaxLength = 12;    // metres
    float edgeMaxError = 1.3f;   // cells
    float detailSampleDistance = 6;   // cells
    float detailSampleMaxError = 1;   // cell heights
};

// World-space triangles, three points each; `walkable[i]` is false for a
// triangle that only blocks (an obstacle's sides and top).
struct NavGeometry {
    std::vector<Vec3> points;
    std::vector<bool> walkable;  // one per triangle
    void add(const std::vector<Vec3>& triangles, bool canWalk);
    std::size_t triangleCount() const { return points.size() / 3; }
};

// The Detour tile data of a bake, or nothing with `error` set.
std::optional<std::vector<unsigned char>> bakeNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                                                      std::string& error);

// A hash of everything that changes the result (format version, settings, triangles).
std::uint64_t navInputHash(const NavGeometry& geometry, const NavBuildSettings& settings);

// Cache files: "<dir>/navmesh-<hash>.bin". Load returns nothing for a missing,
// foreign or damaged file; save writes a temporary file and renames it.
std::string navCachePath(const std::string& dir, std::uint64_t hash);
std::optional<std::vector<unsigned char>> loadNavCache(const std::string& path, std::uint64_t hash);
bool saveNavCache(const std::string& path, std::uint64_t hash, const std::vector<unsigned char>& data);

}  // namespace quorvel
