#pragma once
// The game's procedural meshes, built once in code by name. Orientation: y up, +z forward, +x right;
// a hull's bow points along its own +x (the ship turns the hull model by -90 degrees of yaw).
#include "engine/render/mesh_builder.h"

#include <string_view>
#include <vector>

namespace eng {

// Every name buildMesh knows.
const std::vector<std::string_view>& meshNames();

// The mesh called `name`; empty (no vertices) for a name it does not know.
MeshData buildMesh(std::string_view name);

// Hull sizes by hull number 0..5 (the ship's length in world units and its beam).
float hullLength(int hull);
float hullBeam(int hull);

// The sea is a polar grid of unit radius centred on the origin; the sea shader lays it out around the
// camera's view and moves its waves, so it reads to the horizon whatever the camera does.
constexpr int kSeaRings = 56;    // rings from the centre outwards (denser near the centre)
constexpr int kSeaSegments = 96; // around

} // namespace eng
