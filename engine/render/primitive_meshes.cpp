#include "engine/render/primitive_meshes.h"

#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_library.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265f;

MeshData cube() {
    MeshBuilder b;
    b.box(glm::vec3(0.f), glm::vec3(0.5f));
    return b.finish(false);
}

MeshData sphere() {
    MeshBuilder b;
    b.sphere(glm::vec3(0.f), glm::vec3(0.5f), 12, 20);
    return b.finish(false);
}

MeshData cylinder() {
    MeshBuilder b;
    b.cylinder({0.f, -1.f, 0.f}, 0.5f, 0.5f, 2.f, 24, true, true);
    return b.finish(false);
}

MeshData sea() {
    MeshData m;
    m.vertices.reserve(1 + kSeaRings * kSeaSegments);
    MeshVertex centre;
    m.vertices.push_back(centre);
    for (int i = 1; i <= kSeaRings; ++i) {
        // Rings close together near the middle, where the camera looks, and far apart towards the horizon.
        const float r = std::pow(static_cast<float>(i) / kSeaRings, 2.4f);
        for (int k = 0; k < kSeaSegments; ++k) {
            const float a = 2.f * kPi * static_cast<float>(k) / kSeaSegments;
            MeshVertex v;
            v.position = {std::sin(a) * r, 0.f, std::cos(a) * r};
            m.vertices.push_back(v);
        }
    }
    auto at = [](int ring, int k) { return static_cast<uint32_t>(1 + (ring - 1) * kSeaSegments + (k % kSeaSegments)); };
    for (int k = 0; k < kSeaSegments; ++k) m.indices.insert(m.indices.end(), {0u, at(1, k), at(1, k + 1)});
    for (int i = 1; i < kSeaRings; ++i)
        for (int k = 0; k < kSeaSegments; ++k)
            m.indices.insert(m.indices.end(),
                             {at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k), at(i + 1, k + 1), at(i, k + 1)});
    m.radius = 1.f;
    return m;
}

// A flat square of 2 x 2 units in 64 x 64 cells: 8,192 triangles of plain lit surface. It is the
// reference load the rendering benchmark measures a battle frame against (no scene of the game uses it).
MeshData plainGrid() {
    constexpr int kCells = 64;
    MeshBuilder b;
    b.setPaint(shade(1.f));
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const float x0 = -1.f + 2.f * static_cast<float>(x) / kCells, x1 = -1.f + 2.f * static_cast<float>(x + 1) / kCells;
            const float z0 = -1.f + 2.f * static_cast<float>(z) / kCells, z1 = -1.f + 2.f * static_cast<float>(z + 1) / kCells;
            b.quad({x0, 0.f, z0}, {x0, 0.f, z1}, {x1, 0.f, z1}, {x1, 0.f, z0}, {0.f, 1.f, 0.f});
        }
    return b.finish(false);
}

} // namespace

void addPrimitiveMeshes(MeshLibrary& library) {
    library.add("cube", cube);
    library.add("sphere", sphere);
    library.add("cylinder", cylinder);
    library.add("sea", sea);
    library.add("plainGrid", plainGrid);
}

} // namespace eng
