#pragma once
// The independent reference load of `--bench-frames`: a lit sea of 64 x 64 cells (8,192 triangles),
// 20 lit boxes and two text textures, drawn with its own two small shaders and plain GL calls, one draw
// per object, under the battle camera. None of the game's renderer, shaders, scenes or batching is
// involved, so a frame of the game measured against it shows what the game's drawing costs against the
// simplest way of drawing a comparable scene, on any machine and driver.
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>

namespace eng {
class GlProgram;
class TextRasterizer;
} // namespace eng

namespace app {

class LitReference {
public:
    // Needs a current GL context; the text is rasterised once here with `text`. Nullptr with `error`
    // when a shader does not build or GL refuses.
    static std::unique_ptr<LitReference> create(eng::TextRasterizer& text, std::string* error);
    ~LitReference();
    LitReference(const LitReference&) = delete;
    LitReference& operator=(const LitReference&) = delete;

    // One frame into the current `width` x `height` framebuffer at `seconds` (the sea's swell moves).
    void draw(int width, int height, float seconds);

    struct Stats {
        int drawCalls = 0;  // GL draw calls of the last frame
        int triangles = 0;  // triangles submitted in it
    };
    const Stats& stats() const { return stats_; }

    static constexpr int kSeaCells = 64;  // cells along each side of the sea
    static constexpr int kBoxes = 20;     // lit boxes on it
    static constexpr int kTexts = 2;      // text textures over it

private:
    LitReference() = default;
    bool init(eng::TextRasterizer& text, std::string* error);
    void buildSea();
    void buildBox();
    void buildQuad();
    bool buildTexts(eng::TextRasterizer& text);

    struct Mesh {
        GLuint vao = 0;         // layout
        GLuint vbo = 0;         // position and normal, 6 floats a vertex
        GLuint ibo = 0;         // triangle indices
        GLsizei indexCount = 0; // indices to draw
    };
    struct TextTexture {
        GLuint texture = 0; // one byte of coverage a pixel
        int width = 0;      // pixels
        int height = 0;
    };
    std::unique_ptr<eng::GlProgram> lit_;   // Blinn-Phong sun, ambient and fog
    std::unique_ptr<eng::GlProgram> text_;  // coverage texture in window pixels, blended
    Mesh sea_;                              // the 64 x 64 grid, 2 x 2 units, scaled up when drawn
    Mesh box_;                              // a unit cube
    GLuint quadVao_ = 0, quadVbo_ = 0;      // a unit square for the text
    std::array<TextTexture, kTexts> texts_; // rasterised at creation
    Stats stats_;                           // of the last frame
};

} // namespace app
