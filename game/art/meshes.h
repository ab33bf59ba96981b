#pragma once
// The game's procedural meshes (ships, cannons, captains, islands, effects), built in code by name; the
// engine's primitives ("cube", "sea", ...) are not among them. Orientation: y up, +z forward, +x right;
// a hull's bow points along its own +x (the ship turns the hull model by -90 degrees of yaw).
#include "engine/render/mesh_builder.h"

#include <string_view>
#include <vector>

namespace eng {
class MeshLibrary;
}

namespace game::art {

// Every name buildMesh knows.
const std::vector<std::string_view>& meshNames();

// The mesh called `name`; empty (no vertices) for a name it does not know.
eng::MeshData buildMesh(std::string_view name);

// Hull sizes by hull number 0..5 (the ship's length in world units and its beam); each hull mesh
// carries them as its footprint.
float hullLength(int hull);
float hullBeam(int hull);

// Registers every mesh above in `library` (start-up of a window build).
void addMeshes(eng::MeshLibrary& library);

} // namespace game::art
