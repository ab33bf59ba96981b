#pragma once
// In-world visuals other than meshes: sprites and text drawn in the 3D scene.
#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace eng {

// A flat picture in the scene (ship bar backgrounds, hit-point bars, icons), drawn in the object's
// own x-y plane, so the scene turns its object to face the camera.
class SpriteRenderer final : public Component {
public:
    static constexpr const char* kTypeName = "SpriteRenderer";
    static void describe(Describer<SpriteRenderer>& d);
    Sprite sprite;                   // "" draws a plain rectangle
    Color color{1.f, 1.f, 1.f, 1.f};
    glm::vec2 size{1.f, 1.f};        // world units; in tiled mode the pattern repeats over it
    bool tiled = false;              // repeat the sprite instead of stretching it
    int32_t sortingOrder = 0;        // higher draws on top
};

// Text drawn in the scene (ship names, hit points over ships).
class TextMesh final : public Component {
public:
    static constexpr const char* kTypeName = "TextMesh";
    static void describe(Describer<TextMesh>& d);
    std::string text;                // UTF-8; "\n" breaks lines
    Color color{1.f, 1.f, 1.f, 1.f};
    float characterSize = 1.f;       // world units of glyph height
    int32_t sortingOrder = 0;        // drawing order; higher draws on top
    float maxWidth = 0.f;            // world units; a wider text shrinks (then is cut) to it; 0 = no limit

    static constexpr int kRasterPixels = 48; // em size text meshes are rasterised at, pixels
    // The widest its texture may be, pixels (0: no limit), so that drawn it spans at most maxWidth.
    int maxRasterWidth() const;
};

} // namespace eng
