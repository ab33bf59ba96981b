/*
 * Draws a small fixed scene straight through OpenGL: rows of turned boxes over a swelling sea,
 * with two captions on top. create compiles both programs and uploads the meshes and caption
 * textures once; draw then only sets state and uniforms, issues the draw calls and counts them in
 * stats_. Boxes and sea share one program and one vertex layout, while the captions use their own
 * program and a unit quad. The GL context must be current for create, for draw and for
 * destruction.
 */
#include "app/lit_reference.h"

#include "engine/render/gl_program.h"
#include "engine/render/text_rasterizer.h"

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace app {

namespace {

// The battle camera: height and distance behind the middle, world units; pitch down and vertical
// field of view, degrees; clip planes, world units.
constexpr glm::vec3 kEye{0.f, 78.f, -51.5f};
constexpr float kPitch = 56.6f;
constexpr float kFieldOfView = 27.f;
constexpr float kNear = 0.3f, kFar = 600.f;
constexpr float kSeaHalfSize = 120.f;  // the sea reaches this far from the middle, world units
constexpr float kBoxSize = 2.5f;       // edge of each box, world units
constexpr int kTextPixels = 40;        // em of the captions, pixels

// With y = uSwell * sin(a) * cos(b), slope holds dy/dx and dy/dz, and the normal is (-dy/dx, 1,
// -dy/dz). The factors 0.05 and 0.04 therefore appear in both the phase and the slope and must
// change together, or the lighting no longer fits the surface. Boxes use mat3(uModel) without an
// inverse transpose, which holds only while their scale is the same on every axis; the fragment
// shader restores unit length.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform float uSwell; // height of the sea's swell, world units (0 for the boxes)
uniform float uTime;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    // One slow swell per vertex: the sea moves, and its normals with it.
    float a = 0.05 * w.x + 0.7 * uTime, b = 0.04 * w.z + 0.5 * uTime;
    w.y += uSwell * sin(a) * cos(b);
    vec3 slope = vec3(uSwell * 0.05 * cos(a) * cos(b), 0.0, -uSwell * 0.04 * sin(a) * sin(b));
    vWorld = w.xyz;
    vNormal = uSwell > 0.0 ? normalize(vec3(-slope.x, 1.0, -slope.z)) : mat3(uModel) * aNormal;
    gl_Position = uViewProj * w;
}
)";

// uSun must be a unit vector pointing towards the sun. A surface facing it gets 0.3 + 0.7 = 1.0 of
// its colour, one turned away 0.3. The step factor removes the highlight from surfaces facing away
// from the sun, where the half vector alone could still give one.
const char* const kLitFragment = R"(
uniform vec3 uColor;
uniform vec3 uEye;
uniform vec3 uSun;
uniform vec3 uFogColor;
uniform float uShine;
in vec3 vWorld;
in vec3 vNormal;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 N = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 V = toEye / dist;
    vec3 H = normalize(uSun + V);
    float diffuse = max(dot(N, uSun), 0.0);
    float specular = pow(max(dot(N, H), 0.0), uShine) * step(0.0, dot(N, uSun));
    vec3 c = uColor * (0.3 + 0.7 * diffuse) + vec3(0.35 * specular);
    fragColor = vec4(mix(c, uFogColor, smoothstep(240.0, 580.0, dist)), 1.0);
}
)";

// Maps window pixels to clip space: x = 24 in a window 1280 wide becomes 24 / 1280 * 2 - 1 =
// -0.9625. The v coordinate is flipped because y runs up here while the first uploaded image row
// lies at v = 0, so that row lands at the top of the rectangle.
const char* const kTextVertex = R"(
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;   // x, y, width, height in window pixels, y up
uniform vec2 uScreen; // window pixels
out vec2 vUv;
void main() {
    vUv = vec2(aPos.x, 1.0 - aPos.y);
    gl_Position = vec4((uRect.xy + aPos * uRect.zw) / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kTextFragment = R"(
uniform sampler2D uTex;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
void main() {
    float a = texture(uTex, vUv).r;
    fragColor = vec4(a, a, a, a);
}
)";

// Names that are 0 are skipped and the rest are zeroed after deletion, so a second call on the
// same names does nothing.
void deleteMesh(GLuint& vao, GLuint& vbo, GLuint& ibo) {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    vao = vbo = ibo = 0;
}

// Vertices as position and normal (6 floats each) into a new vertex array with its index buffer.
void upload(GLuint& vao, GLuint& vbo, GLuint& ibo, const std::vector<float>& vertices,
                   const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to be made while vao is bound; draw then
    // binds the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Six floats make 24 bytes a vertex, with the normal starting at byte 12. The attribute
    // numbers 0 and 1 match the layout locations in kLitVertex.
    const auto stride = static_cast<GLsizei>(6 * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

} // namespace

// `error` must point to a string, since init writes through it without a check. When init fails,
// the half-built object is destroyed here and its destructor frees the GL objects made so far.
std::unique_ptr<LitReference> LitReference::create(eng::TextRasterizer& text, std::string* error) {
    auto r = std::unique_ptr<LitReference>(new LitReference());
    if (!r->init(text, error)) return nullptr;
    return r;
}

LitReference::~LitReference() {
    deleteMesh(sea_.vao, sea_.vbo, sea_.ibo);
    deleteMesh(box_.vao, box_.vbo, box_.ibo);
    // The quad is drawn without indices, so a zero stands in for its index buffer.
    GLuint none = 0;
    deleteMesh(quadVao_, quadVbo_, none);
    for (TextTexture& t : texts_)
        if (t.texture) glDeleteTextures(1, &t.texture);
}

bool LitReference::init(eng::TextRasterizer& text, std::string* error) {
    lit_ = eng::GlProgram::build("reference lit", kLitVertex, kLitFragment, error);
    if (!lit_) return false;
    text_ = eng::GlProgram::build("reference text", kTextVertex, kTextFragment, error);
    if (!text_) return false;
    buildSea();
    buildBox();
    buildQuad();
    if (!buildTexts(text)) {
        *error = "the reference scene's text could not be rasterised";
        return false;
    }
    // glGetError also returns an error left pending by earlier GL calls, so one raised before init
    // and never read makes the build fail here.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        *error = fmt::format("GL error 0x{:x} while building the reference scene", e);
        return false;
    }
    return true;
}

// Builds a flat grid over -1..1 in x and z, which draw scales to world size. Neighbouring cells
// share vertices: with 64 cells a side there would be 65 * 65 = 4225 vertices and 64 * 64 * 2 =
// 8192 triangles.
void LitReference::buildSea() {
    std::vector<float> v;
    std::vector<uint32_t> idx;
    constexpr int n = kSeaCells + 1; // vertices along a side
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float fx = -1.f + 2.f * static_cast<float>(x) / kSeaCells;
            const float fz = -1.f + 2.f * static_cast<float>(z) / kSeaCells;
            v.insert(v.end(), {fx, 0.f, fz, 0.f, 1.f, 0.f});
        }
    for (int z = 0; z < kSeaCells; ++z)
        for (int x = 0; x < kSeaCells; ++x) {
            // a and b are neighbours in x, c and d the same pair one row further in z. With n =
            // 65, the cell at x = 2, z = 1 has a = 67, b = 68, c = 132, d = 133. Both triangles
            // share the edge a-d and wind counter-clockwise seen from above.
            const auto a = static_cast<uint32_t>(z * n + x), b = a + 1, c = a + n, d = c + 1;
            idx.insert(idx.end(), {a, c, d, a, d, b});
        }
    sea_.indexCount = static_cast<GLsizei>(idx.size());
    upload(sea_.vao, sea_.vbo, sea_.ibo, v, idx);
}

// Corners are not shared between faces, because each face needs its own flat normal: 6 * 4 = 24
// vertices and 6 * 6 = 36 indices.
void LitReference::buildBox() {
    std::vector<float> v;
    std::vector<uint32_t> idx;
    // Six faces, four corners each with the face's normal; corners are +-0.5.
    for (int axis = 0; axis < 3; ++axis)
        for (const float side : {-1.f, 1.f}) {
            glm::vec3 n(0.f);
            n[axis] = side;
            // u must not be parallel to n or the cross product would be zero, so the top and
            // bottom faces take the x axis instead of y.
            const glm::vec3 u = axis == 1 ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
            const glm::vec3 w = glm::cross(n, u);
            // Six floats a vertex, so this is the number of vertices already stored: the third
            // face starts at 12.
            const auto base = static_cast<uint32_t>(v.size() / 6);
            for (const glm::vec2 c : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                const glm::vec3 p = 0.5f * (n + c.x * u + c.y * w);
                v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            }
            // Since u cross w equals n, this corner order winds counter-clockwise seen from
            // outside on all six faces.
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    box_.indexCount = static_cast<GLsizei>(idx.size());
    upload(box_.vao, box_.vbo, box_.ibo, v, idx);
}

void LitReference::buildQuad() {
    // Corner order for a triangle strip: the first three corners make one triangle, the last three
    // the other.
    const float quad[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

bool LitReference::buildTexts(eng::TextRasterizer& text) {
    const char* const captions[kTexts] = {"Reference frame", "8192 triangles"};
    // Rows of the one-byte image are packed without padding. Under GL's default alignment of 4, a
    // row 30 pixels wide would be read as 32 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < kTexts; ++i) {
        eng::TextImage image;
        if (!text.render(captions[i], kTextPixels, false, eng::TextAlign::Left, image) || image.width <= 0) return false;
        TextTexture& t = texts_[static_cast<size_t>(i)];
        t.width = image.width;
        t.height = image.height;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE, image.alpha.data());
        // The default minifying filter expects mipmaps; with only level 0 uploaded the texture
        // would be incomplete and could not be sampled properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

// Sets the depth, blend and cull state it needs itself, but draws into whatever framebuffer is
// bound. A height of 0 falls back to an aspect of 1 instead of dividing by zero.
void LitReference::draw(int width, int height, float seconds) {
    stats_ = Stats{};
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    const float pitch = glm::radians(kPitch);
    // Looks down and towards +z. From 78 up, a pitch of 56.6 degrees meets the ground 78 /
    // tan(56.6) = 51.4 further on, which is almost exactly the world's origin.
    const glm::vec3 forward(0.f, -std::sin(pitch), std::cos(pitch));
    const glm::mat4 viewProj = glm::perspective(glm::radians(kFieldOfView), aspect, kNear, kFar) *
                               glm::lookAt(kEye, kEye + forward, glm::vec3(0.f, 1.f, 0.f));
    const glm::vec3 fog(0.78f, 0.86f, 0.92f);
    const glm::vec3 sun = glm::normalize(glm::vec3(0.62f, 0.74f, -0.2f));

    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The depth mask also governs glClear, so it has to be on before the clear or old depths would
    // stay.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClearColor(fog.x, fog.y, fog.z, 1.f);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    lit_->use();
    glUniformMatrix4fv(lit_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(lit_->uniform("uEye"), kEye.x, kEye.y, kEye.z);
    glUniform3f(lit_->uniform("uSun"), sun.x, sun.y, sun.z);
    glUniform3f(lit_->uniform("uFogColor"), fog.x, fog.y, fog.z);
    glUniform1f(lit_->uniform("uTime"), seconds);
    const GLint uModel = lit_->uniform("uModel"), uColor = lit_->uniform("uColor");
    const GLint uSwell = lit_->uniform("uSwell"), uShine = lit_->uniform("uShine");
    // Needs lit_ in use, as it sets that program's uniforms. The triangle count is indices over
    // three, so a box adds 36 / 3 = 12.
    auto drawMesh = [&](const Mesh& m, const glm::mat4& model, glm::vec3 color, float swell, float shine) {
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(model));
        glUniform3f(uColor, color.x, color.y, color.z);
        glUniform1f(uSwell, swell);
        glUniform1f(uShine, shine);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += m.indexCount / 3;
    };
    // Boxes first, then the sea: its hidden pixels fail the depth test, as a renderer would order it.
    for (int i = 0; i < kBoxes; ++i) {
        // Five boxes to a row: i = 7 is column 2, row 1, placed at (0, 1.5, -5) and turned 119
        // degrees. At edge 2.5 a box spans heights 0.25 to 2.75, so a swell crest of up to 0.6 can
        // cover its foot.
        const int col = i % 5, row = i / 5;
        const glm::vec3 at(-24.f + 12.f * static_cast<float>(col), 1.5f, -15.f + 10.f * static_cast<float>(row));
        const glm::mat4 model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.f), at),
                                                       glm::radians(17.f * static_cast<float>(i)), glm::vec3(0, 1, 0)),
                                           glm::vec3(kBoxSize));
        const glm::vec3 color(0.3f + 0.03f * static_cast<float>(col), 0.5f, 0.8f - 0.1f * static_cast<float>(row));
        drawMesh(box_, model, color, 0.f, 24.f);
    }
    // The grid is flat, so its height scale stays 1; the 0.6 swell is added in world units after
    // the model matrix.
    drawMesh(sea_, glm::scale(glm::mat4(1.f), glm::vec3(kSeaHalfSize, 1.f, kSeaHalfSize)),
             glm::vec3(0.36f, 0.55f, 0.68f), 0.6f, 64.f);

    text_->use();
    glUniform1i(text_->uniform("uTex"), 0);
    glUniform2f(text_->uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    // Captions lie over the whole scene, so they are drawn last, blended and without a depth test.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao_);
    // y runs up and a rectangle is placed by its lower edge, so the caption's height comes off
    // first. In a window 720 high, a 50 pixel caption sits at 720 - 24 - 50 = 646 and the next
    // one's top is at 638.
    float y = static_cast<float>(height) - 24.f;
    for (const TextTexture& t : texts_) {
        y -= static_cast<float>(t.height);
        glUniform4f(text_->uniform("uRect"), 24.f, y, static_cast<float>(t.width), static_cast<float>(t.height));
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats_.drawCalls;
        stats_.triangles += 2;
        y -= 8.f;
    }
    // Blending and the depth test are put back, but the viewport, the text program and the last
    // caption texture stay set for whatever draws next.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

} // namespace app
