#pragma once
// The engine's own meshes, in every mesh library: "cube" (unit edge), "sphere" (unit diameter),
// "cylinder" (unit diameter, 2 units tall about the origin), "sea" (the polar grid the sea shader lays
// out) and "plainGrid" (the rendering benchmark's reference load). Orientation: y up, +z forward, +x right.
namespace eng {

class MeshLibrary;

// The sea is a polar grid of unit radius centred on the origin; the sea shader lays it out around the
// camera's view and moves its waves, so it reads to the horizon whatever the camera does.
constexpr int kSeaRings = 56;    // rings from the centre outwards (denser near the centre)
constexpr int kSeaSegments = 96; // around

void addPrimitiveMeshes(MeshLibrary& library);

} // namespace eng
