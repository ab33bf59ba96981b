#pragma once
// Geometry assembled in code: the procedural meshes are made of these primitives. Pure CPU work, no GL,
// so meshes can be built and checked headless.
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace eng {

// One vertex as the GPU reads it: 32 bytes.
struct MeshVertex {
    glm::vec3 position{0.f}; // mesh-local units
    glm::vec3 normal{0.f, 1.f, 0.f};
    uint8_t color[4] = {255, 255, 255, 255}; // rgb: the fixed colour; a: opacity multiplier
    uint8_t tint = 255;      // 0..255: share of (material colour x shade) against the fixed colour
    uint8_t shade = 128;     // 0..255 stands for 0..2: brightness applied to the material colour
    uint8_t pad[2] = {0, 0};
};
static_assert(sizeof(MeshVertex) == 32, "the vertex layout is shared with the shaders");

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // triangles
    bool doubleSided = false;      // thin sheets (sails, rings): lit from whichever side faces the eye
    float radius = 0.f;            // largest distance of a vertex from the mesh origin
    glm::vec2 footprint{0.f};      // length (along x) and beam (along z) at the waterline, mesh units; 0: none
};

// How the next faces are coloured: mix(rgb, renderer colour x shade, tint). With tint 1 a face is a
// shade of the renderer's colour (shade 1 = the colour itself, up to 2 for highlights); with tint 0 it
// is a fixed colour (wood, skin, gold) whatever the renderer says.
struct Paint {
    glm::vec3 rgb{1.f};
    float alpha = 1.f; // multiplies the renderer's opacity
    float tint = 1.f;  // 0..1 between fixed and tinted
    float shade = 1.f; // 0..2, brightness of the tinted part
};

inline Paint shade(float s, float alpha = 1.f) { return Paint{glm::vec3(1.f), alpha, 1.f, s}; }
inline Paint fixedColor(float r, float g, float b, float tint = 0.f) { return Paint{{r, g, b}, 1.f, tint, 1.f}; }

class MeshBuilder {
public:
    void setPaint(const Paint& p) { paint_ = p; }
    const Paint& paint() const { return paint_; }
    // Every point and normal given from now on is mapped by `m` first (identity by default).
    void setTransform(const glm::mat4& m);
    void resetTransform() { setTransform(glm::mat4(1.f)); }

    // Flat faces; the normal is turned to agree with `outward` when that is non-zero.
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward = glm::vec3(0.f));
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward = glm::vec3(0.f));
    // A smooth triangle with its own normals and paints per corner.
    void smoothTriangle(const glm::vec3 p[3], const glm::vec3 n[3], const Paint* paints = nullptr);

    // Axis-aligned box (before the transform), flat shaded.
    void box(glm::vec3 center, glm::vec3 halfSize);
    // Along +y from `base`: radius r0 at the bottom, r1 at the top (a cone when r1 is 0). Smooth sides.
    void cylinder(glm::vec3 base, float r0, float r1, float height, int segments, bool capBottom, bool capTop);
    // A cylinder between two points.
    void tube(glm::vec3 from, glm::vec3 to, float r0, float r1, int segments, bool caps);
    void sphere(glm::vec3 center, glm::vec3 radii, int rings, int segments);
    // Hemisphere above `center` (y >= 0 of the sphere), with a flat bottom.
    void dome(glm::vec3 center, glm::vec3 radii, int rings, int segments);
    // Flat annular sector in the x-z plane at height y, facing up; angles in degrees from +z toward +x.
    // Opacity runs from alphaInner at r0 to alphaOuter at r1.
    void annulus(float y, float r0, float r1, float fromDeg, float toDeg, int segments, float alphaInner,
                 float alphaOuter);

    // Finishes: counts the radius and hands the data over (the builder is left empty).
    MeshData finish(bool doubleSided);

private:
    // A tube whose two ends are capped or not each on its own.
    void tubeWithCaps(glm::vec3 from, glm::vec3 to, float r0, float r1, int segments, bool capFrom, bool capTo);
    void ellipsoidBands(glm::vec3 center, glm::vec3 radii, int rings, int segments, float span); // pole-down rings
    uint32_t add(glm::vec3 p, glm::vec3 n, const Paint& paint);
    glm::vec3 mapPoint(glm::vec3 p) const { return glm::vec3(transform_ * glm::vec4(p, 1.f)); }
    glm::vec3 mapNormal(glm::vec3 n) const;

    MeshData data_;                 // being filled
    Paint paint_;                   // applied to faces added from now on
    glm::mat4 transform_{1.f};      // applied to points given from now on
    glm::mat3 normalTransform_{1.f};
    bool identity_ = true;          // transform_ is the identity (skips the multiply)
};

} // namespace eng
