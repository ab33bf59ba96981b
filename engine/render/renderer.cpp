#include "engine/render/renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/drawn_pose.h"
#include "engine/render/mesh_closure.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mip_chain.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/scene_visuals.h"
#include "engine/render/shaders.h"
#include "engine/ui/widgets.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <atomic>
#include <iterator>
#include <system_error>
#include <thread>

namespace eng {

namespace {

constexpr Color kFocusRing{1.f, 0.85f, 0.25f, 1.f}; // gold, apart from every panel colour
constexpr int kSpritePixels = 128;     // pictures are drawn at this size and filtered
static_assert((kSpritePixels & (kSpritePixels - 1)) == 0, "pictures are halved down to 1 x 1");
constexpr int kWorldTextPixels = TextMesh::kRasterPixels; // text meshes are rasterised at this em size
constexpr size_t kMaxIslands = 16;     // surf is drawn round this many islands in view at most
constexpr size_t kMaxWakes = 16;       // and wakes behind this many hulls in view
// Parts of the sea and foam shaders (bits of their variant keys), left out where they cannot change a
// pixel. The foam's key also holds its kind above these bits.
constexpr unsigned kZoneEdge = 1;      // the zone's red outside its edge
constexpr unsigned kFarFog = 2;        // distance fog
constexpr unsigned kSeaVariants = 4;   // every combination of the two
constexpr unsigned kFoamKinds = 3;     // 0 surf, 1 hull shadow and wake, 2 either (chosen by uKind)
constexpr unsigned kUiModes = 7;       // interface shader modes (see kUiFragment)
constexpr unsigned kUiComplete = 2 * kUiModes; // key of the interface shader with every mode and fill
// At half size the sea is shaded on a grid of square cells laid on the target's pixels, each vertex
// taken to where its pixel sees the water, when all of the view (grown by kViewGridGrowth each way)
// meets the sea: about 2 world units a cell from the battle camera, none off screen and none smaller
// than a pixel (the polar grid's rings crowd to a point where the camera looks, and a software
// renderer shades every 4 x 4 block an edge crosses once for each triangle on it).
constexpr int kViewGridCell = 16;         // pixels of the water target a cell spans (a multiple of 4)
constexpr float kViewGridGrowth = 0.08f; // share of the half window
// The sea's pixels lie within this of the flat sea the view is measured on (its vertices swell a
// little under the sea level): world units of margin for the tests that leave parts out.
constexpr float kSeaViewMargin = 1.f;

#ifdef __EMSCRIPTEN__
constexpr size_t kPaintThreads = 1;   // a page has no threads: pictures are painted one by one
#else
constexpr size_t kPaintThreads = 4;   // pictures painted side by side at most
#endif
// Pictures the interface shader draws itself (sharp at any size), never painted for the interface.
constexpr const char* kShaderPictures[] = {"roundedPanel", "roundedFrame", "fireButton"};
bool drawnByShader(const std::string& sprite) {
    return std::any_of(std::begin(kShaderPictures), std::end(kShaderPictures),
                       [&](const char* n) { return sprite == n; });
}

std::string seaDefines(unsigned key) {
    std::string d;
    if (key & kZoneEdge) d += "#define ZONE_EDGE 1\n";
    if (key & kFarFog) d += "#define FAR_FOG 1\n";
    return d;
}

std::string foamDefines(unsigned key) {
    std::string d = seaDefines(key & (kSeaVariants - 1));
    if (const unsigned kind = key / kSeaVariants; kind < 2) d += fmt::format("#define FOAM_KIND {}\n", kind);
    return d;
}

// Keys 2 m and 2 m + 1 are mode m without and with the radial fill; kUiComplete has every mode.
std::string uiDefines(unsigned key) {
    if (key >= kUiComplete) return "#define UI_RADIAL_FILL 1\n";
    std::string d = fmt::format("#define UI_MODE {}\n", key / 2);
    if (key % 2) d += "#define UI_RADIAL_FILL 1\n";
    return d;
}

float maxAxisScale(const glm::mat4& m) {
    return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

void setVec3(GLint loc, glm::vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }

TextAlign alignOf(const std::string& a) {
    if (a == "left") return TextAlign::Left;
    if (a == "right") return TextAlign::Right;
    return TextAlign::Center;
}

float fillCode(const std::string& method) {
    if (method == "horizontal") return 1.f;
    if (method == "vertical") return 2.f;
    if (method == "radial") return 3.f;
    return 0.f;
}

// A vertex array of one attribute (location 0, `components` floats a vertex) over a buffer of
// `bytes` of `data` that never changes; left unbound.
void staticVertices(GLuint& vao, GLuint& vbo, const float* data, size_t bytes, int components) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, components, GL_FLOAT, GL_FALSE, components * static_cast<GLsizei>(sizeof(float)),
                          nullptr);
    glBindVertexArray(0);
}

} // namespace

// A vertex array of the unit square `quadVbo_` (location 0) and, one per instance, `attributes` from a
// new buffer of `capacity` bytes of instances `stride` bytes apart; left unbound.
void Renderer::instancedSquare(GLuint& vao, GLuint& vbo, GLsizeiptr capacity, size_t stride,
                               std::initializer_list<InstanceAttribute> attributes) const {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    for (const InstanceAttribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(a.offset));
        glVertexAttribDivisor(a.location, 1);
    }
    glBindVertexArray(0);
}

std::unique_ptr<Renderer> Renderer::create(std::string* error, std::unique_ptr<TextRasterizer> fonts) {
    auto r = std::unique_ptr<Renderer>(new Renderer());
    if (!r->init(error, std::move(fonts))) return nullptr;
    return r;
}

bool Renderer::init(std::string* error, std::unique_ptr<TextRasterizer> fonts) {
    desktop_ = epoxy_is_desktop_gl();
    struct ProgramSource {
        std::unique_ptr<GlProgram>* out;
        const char* name;
        const char* vs;
        const char* fs;
    };
    const ProgramSource sources[] = {{&meshProgram_, "mesh", shaders::kMeshVertex, shaders::kMeshFragment},
                                     {&skyProgram_, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
                                     {&quadProgram_, "quad", shaders::kQuadVertex, shaders::kQuadFragment}};
    for (const ProgramSource& s : sources) {
        *s.out = GlProgram::build(s.name, s.vs, s.fs, error);
        if (!*s.out) return false;
    }
    // The complete variants are built now; the others when first drawn (each holds less of the code).
    seaProgram_ = ShaderVariants::build("sea", shaders::kSeaVertex, shaders::kSeaFragment, seaDefines, kSeaVariants,
                                        kZoneEdge | kFarFog, error);
    if (!seaProgram_) return false;
    waterProgram_ = GlProgram::build("water", shaders::kWaterVertex, shaders::kWaterFragment, error);
    if (!waterProgram_) return false;
    foamProgram_ = ShaderVariants::build("foam", shaders::kFoamVertex, shaders::kFoamFragment, foamDefines,
                                         kSeaVariants * kFoamKinds, kZoneEdge | kFarFog | 2 * kSeaVariants, error);
    if (!foamProgram_) return false;
    uiProgram_ = ShaderVariants::build("ui", shaders::kUiVertex, shaders::kUiFragment, uiDefines, kUiComplete + 1,
                                       kUiComplete, error);
    if (!uiProgram_) return false;
    // Samplers read texture unit 0, which is also every program's default.
    quadProgram_->use();
    glUniform1i(quadProgram_->uniform("uTex"), 0);
    rasterizer_ = fonts ? std::move(fonts) : TextRasterizer::create(error);
    if (!rasterizer_) return false;
    textCache_ = std::make_unique<TextCache>(*rasterizer_);

    const float quad[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
    staticVertices(quadVao_, quadVbo_, quad, sizeof(quad), 2);
    const float tri[] = {-1.f, -1.f, 3.f, -1.f, -1.f, 3.f};
    staticVertices(skyVao_, skyVbo_, tri, sizeof(tri), 2);
    // The flat water's square, in the sea grid's layout (x, z from -1 to 1 round its centre).
    const float square[] = {-1.f, 0.f, -1.f, 1.f, 0.f, -1.f, -1.f, 0.f, 1.f, 1.f, 0.f, 1.f};
    staticVertices(waterQuadVao_, waterQuadVbo_, square, sizeof(square), 3);

    glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    instanceCapacity_ = static_cast<GLsizeiptr>(sizeof(Instance) * 256);
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);

    // The interface's quads and the foam's: the unit square per vertex, each quad's place and look per instance.
    uiInstanceCapacity_ = static_cast<GLsizeiptr>(sizeof(UiInstance) * 64);
    instancedSquare(uiVao_, uiInstanceVbo_, uiInstanceCapacity_, sizeof(UiInstance),
                    {{1, 4, offsetof(UiInstance, rect)},
                     {2, 4, offsetof(UiInstance, color)},
                     {3, 4, offsetof(UiInstance, style)},
                     {4, 2, offsetof(UiInstance, fill)}});
    foamInstanceCapacity_ = static_cast<GLsizeiptr>(sizeof(FoamInstance) * 32);
    instancedSquare(foamVao_, foamInstanceVbo_, foamInstanceCapacity_, sizeof(FoamInstance),
                    {{1, 4, offsetof(FoamInstance, quad)},
                     {2, 2, offsetof(FoamInstance, axisB)},
                     {3, 4, offsetof(FoamInstance, shape)},
                     {4, 4, offsetof(FoamInstance, shapeDir)}});

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        *error = fmt::format("GL error 0x{:x} while setting up the renderer", e);
        return false;
    }
    return true;
}

Renderer::~Renderer() {
    for (auto& [name, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [name, tex] : sprites_)
        if (tex) glDeleteTextures(1, &tex);
    textCache_.reset();
    for (GLuint* vao : {&quadVao_, &skyVao_, &waterQuadVao_, &viewGridVao_, &uiVao_, &foamVao_})
        if (*vao) glDeleteVertexArrays(1, vao);
    for (GLuint* b : {&quadVbo_, &skyVbo_, &waterQuadVbo_, &viewGridVbo_, &viewGridIbo_, &instanceVbo_, &uiInstanceVbo_,
                      &foamInstanceVbo_})
        if (*b) glDeleteBuffers(1, b);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (waterTexture_) glDeleteTextures(1, &waterTexture_);
    if (waterFbo_) glDeleteFramebuffers(1, &waterFbo_);
}

const Renderer::GpuMesh* Renderer::mesh(const std::string& name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) return &it->second;
    if (unknownMeshes_.count(name)) return nullptr;
    MeshData data = meshLibrary_.build(name);
    if (data.vertices.empty() || data.indices.empty()) {
        unknownMeshes_.insert(name);
        if (log_) log_->line(fmt::format("renderer: there is no mesh called '{}'; its renderers draw nothing", name));
        return nullptr;
    }
    GpuMesh m;
    // A sheet lit from both sides shows its back faces by design; of the others, the closed pieces
    // (every edge shared once each way) hide theirs and go first, drawn with back faces culled.
    m.closedCount = data.doubleSided ? 0 : static_cast<GLsizei>(closedPiecesFirst(data));
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    m.radius = data.radius;
    m.doubleSided = data.doubleSided;
    m.footprint = data.footprint;
    m.serial = static_cast<uint32_t>(meshes_.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, tint)));
    // Instance data: always uploaded at the start of the instance buffer, so the pointers never move.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto istride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(4 + k);
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, istride,
                              reinterpret_cast<void*>(offsetof(Instance, model) + k * 4 * sizeof(float)));
        glVertexAttribDivisor(4 + k, 1);
    }
    for (GLuint k = 0; k < 3; ++k) {
        glEnableVertexAttribArray(8 + k);
        glVertexAttribPointer(8 + k, 3, GL_FLOAT, GL_FALSE, istride,
                              reinterpret_cast<void*>(offsetof(Instance, normal) + k * 3 * sizeof(float)));
        glVertexAttribDivisor(8 + k, 1);
    }
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(11, 1);
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 2, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(offsetof(Instance, material)));
    glVertexAttribDivisor(12, 1);
    glBindVertexArray(0);
    return &meshes_.emplace(name, m).first->second;
}

GLuint Renderer::spriteTexture(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    std::vector<uint8_t> rgba;
    const bool painted = spriteLibrary_.draw(name, kSpritePixels, rgba);
    return uploadPicture(name, painted, rgba);
}

GLuint Renderer::uploadPicture(const std::string& name, bool painted, std::vector<uint8_t>& rgba) {
    GLuint tex = 0;
    constexpr size_t kPictureBytes = static_cast<size_t>(kSpritePixels) * kSpritePixels * 4;
    if (painted && rgba.size() == kPictureBytes) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        // Every level down to 1 x 1, halved on the CPU (see mip_chain.h).
        std::vector<uint8_t> smaller;
        for (int level = 0, size = kSpritePixels;; ++level, size /= 2) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            if (size == 1) break;
            halvePicture(rgba, size, smaller);
            rgba.swap(smaller);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else if (log_) {
        log_->line(painted ? fmt::format("renderer: the picture '{}' was painted at the wrong size; it is drawn as a "
                                         "plain rectangle", name)
                           : fmt::format("renderer: there is no picture called '{}'; it is drawn as a plain rectangle",
                                         name));
    }
    sprites_.emplace(name, tex);
    return tex;
}

void Renderer::paintInterfacePictures(int width, int height) {
    // The pictures this frame shows for the first time, each once, in the order they are drawn.
    std::vector<std::string> names;
    for (const UiElement& e : layout_.elements()) {
        if (!e.image || !mayShow(e, width, height)) continue;
        const std::string& sprite = e.image->sprite.name;
        if (sprite.empty() || drawnByShader(sprite) || sprites_.count(sprite)) continue;
        if (std::find(names.begin(), names.end(), sprite) == names.end()) names.push_back(sprite);
    }
    if (names.size() < 2 || kPaintThreads < 2) return; // one by one: each painted where it is drawn
    // Painting is plain arithmetic on the CPU, a millisecond or so a picture: a scene entered with a
    // dozen new ones paints them side by side. GL is only touched here, on this thread.
    const size_t workers = std::min<size_t>({names.size(), kPaintThreads,
                                             std::max<size_t>(1, std::thread::hardware_concurrency())});
    std::vector<std::vector<uint8_t>> pictures(names.size());
    std::vector<char> painted(names.size(), 0);
    std::atomic<size_t> next{0}; // the next picture nobody has taken
    auto paint = [&] {
        for (size_t i; (i = next++) < names.size();)
            painted[i] = spriteLibrary_.draw(names[i], kSpritePixels, pictures[i]) ? 1 : 0;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    try {
        for (size_t w = 1; w < workers; ++w) helpers.emplace_back(paint);
    } catch (const std::system_error&) {
        // Threads refused: this one paints whatever the others did not take.
    }
    paint();
    for (std::thread& t : helpers) t.join();
    for (size_t i = 0; i < names.size(); ++i) uploadPicture(names[i], painted[i] != 0, pictures[i]);
}

void Renderer::computeView(World& world, int width, int height) {
    view_ = View{};
    view_.aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    GameObject* cam = world.mainCamera().get();
    const Camera* c = cam ? cam->getComponent<Camera>() : nullptr;
    view_.camera = c;
    if (!c) return;
    view_.volume = c->view(view_.aspect); // culling keeps the stepped camera: less than a step apart
    // The camera is drawn where its follow stands between steps, like everything it looks at.
    const glm::mat4 camMatrix = glm::translate(glm::mat4(1.f), c->drawOffset) * drawnWorldMatrix(*cam, drawnFraction_);
    view_.position = glm::vec3(camMatrix[3]);
    const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(camMatrix[0])),
                                                                glm::normalize(glm::vec3(camMatrix[1])),
                                                                glm::normalize(glm::vec3(camMatrix[2])))));
    view_.forward = q * glm::vec3(0, 0, 1);
    const glm::mat4 camWorld = glm::translate(glm::mat4(1.f), view_.position) * glm::mat4_cast(q);
    // Camera space has +z ahead and +x to the right; GL's eye space looks down -z. Flipping z maps one
    // onto the other, so world +x shows on the right of the screen when looking along +z.
    view_.view = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(camWorld);
    const float nearClip = std::max(c->nearClip, 0.01f);
    const float farClip = std::max(c->farClip, nearClip + 0.1f);
    if (c->orthographic) {
        const float h = std::max(c->orthographicSizeAt(view_.aspect), 0.01f);
        view_.proj = glm::ortho(-h * view_.aspect, h * view_.aspect, -h, h, nearClip, farClip);
    } else {
        view_.proj = glm::perspective(glm::radians(c->fieldOfViewAt(view_.aspect)), view_.aspect, nearClip, farClip);
    }
    view_.viewProj = view_.proj * view_.view;
    viewMirrors_ = glm::determinant(glm::mat3(view_.view)) < 0.f;
}

void Renderer::computeEnvironment() {
    Environment e;
    if (view_.camera) e.background = glm::vec3(view_.camera->background);
    const glm::vec3 bg = glm::clamp(e.background, glm::vec3(0.f), glm::vec3(1.f));
    const float lum = glm::dot(bg, glm::vec3(0.3f, 0.59f, 0.11f));
    const float day = glm::smoothstep(0.12f, 0.6f, lum); // dark backgrounds make a stormy, dim scene
    e.horizon = glm::min(glm::mix(bg, glm::vec3(1.f), 0.14f) + bg * 0.12f, glm::vec3(1.f)); // hazier, same hue
    e.zenith = bg * 0.8f;
    e.sunDir = glm::normalize(glm::vec3(0.62f, 0.74f, -0.2f)); // high, from the right: no glare where the camera looks
    e.sunColor = glm::vec3(1.f, 0.96f, 0.88f) * (0.7f + 0.2f * day);
    e.skyAmbient = glm::mix(bg, glm::vec3(0.8f, 0.85f, 0.95f), 0.55f) * (0.46f + 0.1f * day);
    e.storm = 1.f - day;
    e.groundAmbient = glm::vec3(0.2f, 0.22f, 0.25f) * (0.6f + 0.4f * day);
    const float farClip = view_.camera ? view_.camera->farClip : 600.f;
    e.fog = {farClip * 0.4f, farClip * 0.97f};
    env_ = e;
}

void Renderer::gather(World& world) {
    meshItems_.clear();
    opaque_.clear();
    spriteItems_.clear();
    textItems_.clear();
    blended_.clear();
    islands_.clear();
    hulls_.clear();
    seaMesh_ = nullptr;
    zone_ = glm::vec3(0.f);
    gatherOrder_ = 0;
    world.forEachObject([&](GameObject& g) {
        if (!g.transform().parent()) gatherObject(g, glm::mat4(1.f), 0);
    });
}

void Renderer::gatherObject(GameObject& g, const glm::mat4& parent, int depth) {
    if (!g.activeSelf() || depth > 64) return;
    const glm::mat4 m = parent * drawnLocalMatrix(g.transform(), drawnFraction_);
    const glm::vec3 centre(m[3]);
    for (const auto& comp : g.components()) {
        Component* c = comp.get();
        if (c->destroyed() || !c->enabled()) continue;
        if (componentCast<Canvas>(c)) return; // the interface is drawn by its own pass
        if (auto* r = componentCast<MeshRenderer>(c)) {
            const GpuMesh* gm = mesh(r->mesh);
            if (!gm) continue;
            if (r->effect == MeshRenderer::kEffectSea) {
                seaMesh_ = gm;
                seaColor_ = r->color;
                seaLevel_ = centre.y;
                continue;
            }
            const float scale = maxAxisScale(m);
            const float radius = std::max(r->boundsRadius, gm->radius) * scale;
            if (r->effect == MeshRenderer::kEffectSurf) {
                // Only islands whose surf can be on screen get a foam quad.
                const float reach = glm::length(glm::vec3(m[0]));
                if (islands_.size() < kMaxIslands && view_.camera &&
                    view_.volume.sees(glm::vec3(centre.x, seaLevel_, centre.z), reach * 1.2f + 3.f))
                    islands_.emplace_back(centre.x, centre.z, reach, 0.f);
            }
            else if (r->effect == MeshRenderer::kEffectZone)
                zone_ = glm::vec3(centre.x, centre.z, glm::length(glm::vec3(m[0])));
            else if (r->effect == MeshRenderer::kEffectWake && centre.y > -1.5f) {
                Wake w;
                w.uid = r->uid();
                w.position = centre;
                const glm::vec2 bow(m[0].x, m[0].z);
                w.forward = glm::length(bow) > 1e-4f ? glm::normalize(bow) : glm::vec2(0.f, 1.f);
                w.halfLength = 0.5f * gm->footprint.x * glm::length(glm::vec3(m[0]));
                w.beam = gm->footprint.y * glm::length(glm::vec3(m[2]));
                hulls_.push_back(w);
            }
            if (!view_.camera || !view_.volume.sees(centre, radius)) {
                ++stats_.culled;
                continue;
            }
            MeshItem item;
            item.mesh = gm;
            item.model = m;
            item.color = r->color;
            item.metallic = r->metallic;
            item.glossiness = r->glossiness;
            meshItems_.push_back(item);
            if (r->transparent) {
                blended_.push_back(Blended{Kind::Mesh, meshItems_.size() - 1, r->sortingOrder,
                                           glm::length(centre - view_.position), gatherOrder_++});
            } else {
                opaque_.push_back(meshItems_.size() - 1);
            }
        } else if (auto* s = componentCast<SpriteRenderer>(c)) {
            spriteItems_.push_back(SpriteItem{s, m});
            const glm::vec3 mid(m * glm::vec4(0.5f * s->size.x, 0.f, 0.f, 1.f));
            blended_.push_back(Blended{Kind::Sprite, spriteItems_.size() - 1, s->sortingOrder,
                                       glm::length(mid - view_.position), gatherOrder_++});
        } else if (auto* t = componentCast<TextMesh>(c)) {
            if (t->text.empty()) continue;
            textItems_.push_back(TextItem{t, m});
            blended_.push_back(Blended{Kind::Text, textItems_.size() - 1, t->sortingOrder,
                                       glm::length(centre - view_.position), gatherOrder_++});
        }
    }
    for (const ObjectRef& child : g.transform().children())
        if (GameObject* ch = child.get()) gatherObject(*ch, m, depth + 1);
}

void Renderer::trackWakes(World& world) {
    const double now = world.time().sinceStart;
    const float dt = lastTime_ < 0.0 ? 0.f : static_cast<float>(now - lastTime_);
    lastTime_ = now;
    const uint64_t frame = world.time().frameCount;
    if (world.scenesLoaded() != scenesSeen_) {
        // The last scene's texts are set aside by what they show: the new scene's labels that show
        // the same take them back instead of being rasterised again.
        scenesSeen_ = world.scenesLoaded();
        shownInScene_ = 0;
        textCache_->sweep(frame, 0);
    }
    wakePos_.clear();
    wakeDir_.clear();
    for (const Wake& w : hulls_) {
        auto it = hullTracks_.find(w.uid);
        if (it == hullTracks_.end()) it = hullTracks_.emplace(w.uid, HullTrack{w.position, 0.f, frame}).first;
        HullTrack& tr = it->second;
        if (dt > 1e-5f) {
            const glm::vec2 moved(w.position.x - tr.position.x, w.position.z - tr.position.z);
            const float speed = glm::length(moved) / dt;
            const float target = std::clamp(speed / 5.f, 0.f, 1.f);
            tr.strength += (target - tr.strength) * std::min(1.f, dt * 3.f); // eases, so a stop fades out
        }
        tr.position = w.position;
        tr.seen = frame;
        // Every hull in view darkens the water under it; the moving ones also trail a wake.
        if (wakePos_.size() < kMaxWakes &&
            (view_.camera && view_.volume.sees(w.position, w.halfLength * 4.f + 6.f))) {
            wakePos_.emplace_back(w.position.x, w.position.z, w.halfLength, tr.strength);
            wakeDir_.emplace_back(w.forward.x, w.forward.y, w.beam, 0.f);
        }
    }
    if (frame % 300 == 0)
        for (auto it = hullTracks_.begin(); it != hullTracks_.end();)
            it = it->second.seen + 60 < frame ? hullTracks_.erase(it) : std::next(it);
}

void Renderer::setLightUniforms(const GlProgram& p) const {
    setVec3(p.uniform("uCamPos"), view_.position);
    setVec3(p.uniform("uSunDir"), env_.sunDir);
    setVec3(p.uniform("uSunColor"), env_.sunColor);
    setVec3(p.uniform("uSkyAmbient"), env_.skyAmbient);
    setVec3(p.uniform("uGroundAmbient"), env_.groundAmbient);
    setVec3(p.uniform("uFogColor"), env_.horizon);
    glUniform2f(p.uniform("uFog"), env_.fog.x, env_.fog.y);
}

void Renderer::uploadInstances(const std::vector<size_t>& order, size_t from, size_t to) {
    instances_.resize(to - from);
    for (size_t i = from; i < to; ++i) {
        const MeshItem& it = meshItems_[order[i]];
        Instance& in = instances_[i - from];
        const float* mp = glm::value_ptr(it.model);
        std::copy(mp, mp + 16, in.model);
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(it.model)));
        const float* np = glm::value_ptr(n);
        std::copy(np, np + 9, in.normal);
        in.color[0] = it.color.x;
        in.color[1] = it.color.y;
        in.color[2] = it.color.z;
        in.color[3] = std::clamp(it.color.w, 0.f, 1.f);
        in.material[0] = it.metallic;
        in.material[1] = it.glossiness;
    }
    const auto bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW); // orphan: no stall on the last draw
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
}

void Renderer::drawMeshRun(const GpuMesh& m, size_t count, Facing facing) {
    glUniform1f(meshProgram_->uniform("uDoubleSided"), m.doubleSided ? 1.f : 0.f);
    glBindVertexArray(m.vao);
    const auto instances = static_cast<GLsizei>(count);
    GLsizei from = 0;
    if (facing != Facing::Unknown && m.closedCount > 0) {
        // Outward faces are counter-clockwise in the mesh; a mirroring model or view turns them round.
        const bool ccw = (facing == Facing::Kept) != viewMirrors_;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(ccw ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, m.closedCount, GL_UNSIGNED_INT, nullptr, instances);
        glDisable(GL_CULL_FACE);
        ++stats_.drawCalls;
        ++stats_.culledDraws;
        from = m.closedCount;
    }
    if (from < m.indexCount) {
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount - from, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(from) * sizeof(uint32_t)), instances);
        ++stats_.drawCalls;
    }
    stats_.meshInstances += static_cast<int>(count);
}

Renderer::Facing Renderer::facingOf(const glm::mat4& model) const {
    if (!backFaceCulling_) return Facing::Unknown;
    // A model that flattens the mesh (or nearly) may lay its front and back faces on each other: drawn whole.
    const float det = glm::determinant(glm::mat3(model));
    const float scale = maxAxisScale(model);
    if (!(std::abs(det) > 1e-6f * scale * scale * scale)) return Facing::Unknown;
    return det > 0.f ? Facing::Kept : Facing::Mirrored;
}

void Renderer::drawOpaque() {
    if (opaque_.empty()) return;
    // Batched by mesh in the order the meshes were first built, each batch in the scene's order: sorting by
    // the meshes' addresses made the order of surfaces at equal depth differ between runs (threads painting
    // pictures and opening fonts move where the heap puts them), and with it a pixel here and there.
    std::stable_sort(opaque_.begin(), opaque_.end(), [&](size_t a, size_t b) {
        return meshItems_[a].mesh->serial < meshItems_[b].mesh->serial;
    });
    for (size_t i = 0; i < opaque_.size(); ++i)
        if (i == 0 || meshItems_[opaque_[i]].mesh != meshItems_[opaque_[i - 1]].mesh) ++stats_.opaqueMeshes;
    meshProgram_->use();
    glUniformMatrix4fv(meshProgram_->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view_.viewProj));
    setLightUniforms(*meshProgram_);
    for (size_t i = 0; i < opaque_.size();) {
        size_t j = i;
        const GpuMesh* m = meshItems_[opaque_[i]].mesh;
        while (j < opaque_.size() && meshItems_[opaque_[j]].mesh == m) ++j;
        // Within a batch, instances that face the same way go in one draw, in the batch's order; each
        // instance's facing is worked out once (the one that ends a run starts the next).
        Facing facing = facingOf(meshItems_[opaque_[i]].model);
        for (size_t k = i; k < j;) {
            size_t l = k + 1;
            Facing next = facing;
            while (l < j && (next = facingOf(meshItems_[opaque_[l]].model)) == facing) ++l;
            uploadInstances(opaque_, k, l);
            drawMeshRun(*m, l - k, facing);
            k = l;
            facing = next;
        }
        ++stats_.opaqueBatches;
        i = j;
    }
}

// Where the sea grid lies (shared by the sea's shading and the pass that lays its picture on the frame).
void Renderer::setSeaGrid(const GlProgram& p, const glm::mat4& viewProj, float seconds) const {
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(p.uniform("uCenter"), seaFocus_);
    glUniform1f(p.uniform("uRadius"), seaRadius_);
    glUniform1f(p.uniform("uTime"), seconds);
    glUniform1f(p.uniform("uLevel"), seaLevel_);
}

void Renderer::drawSea(const glm::mat4& viewProj, float seconds, glm::ivec2 target, int cell) {
    const bool onViewGrid = seaViewGrid_;
    if (onViewGrid && (target != viewGridSize_ || cell != viewGridCell_)) buildViewGrid(target, cell);
    const unsigned parts = seaParts();
    stats_.seaZoneEdge = (parts & kZoneEdge) != 0;
    stats_.seaFog = (parts & kFarFog) != 0;
    GlProgram& p = seaProgram_->get(parts);
    p.use();
    setSeaGrid(p, viewProj, seconds);
    glUniform1f(p.uniform("uViewGrid"), onViewGrid ? 1.f : 0.f);
    if (onViewGrid) {
        const glm::mat4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(p.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        glUniform2f(p.uniform("uPixelToClip"), 2.f / static_cast<float>(target.x), 2.f / static_cast<float>(target.y));
    }
    setLightUniforms(p);
    const glm::vec3 sea(seaColor_);
    setVec3(p.uniform("uDeep"), sea * 0.8f);
    setVec3(p.uniform("uShallow"), sea * 1.1f + glm::vec3(0.f, 0.04f, 0.035f));
    setVec3(p.uniform("uSunTint"), 0.85f + 0.2f * env_.sunColor);
    setVec3(p.uniform("uFoamWhite"), glm::vec3(0.94f, 0.97f, 1.f) * (0.75f + 0.25f * env_.sunColor));
    glUniform1f(p.uniform("uWaveGain"), 0.55f + 0.5f * env_.storm);
    glUniform1f(p.uniform("uCapsFrom"), 0.72f - 0.12f * env_.storm);
    glUniform1f(p.uniform("uFoamShare"), 0.04f + 0.45f * env_.storm);
    setVec3(p.uniform("uHorizon"), env_.horizon);
    setVec3(p.uniform("uZenith"), env_.zenith);
    setVec3(p.uniform("uZone"), zone_);
    if (onViewGrid) {
        glBindVertexArray(viewGridVao_);
        glDrawElements(GL_TRIANGLES, viewGridIndices_, GL_UNSIGNED_INT, nullptr);
    } else {
        glBindVertexArray(seaMesh_->vao);
        glDrawElements(GL_TRIANGLES, seaIndexCount(), GL_UNSIGNED_INT, nullptr);
    }
    ++stats_.drawCalls;
}

// The water texture and its framebuffer at half of `width` x `height`, rounded up; false when this GL
// cannot make them (the sea is then shaded straight into the frame).
bool Renderer::prepareWaterTarget(int width, int height) {
    const glm::ivec2 size((width + 1) / 2, (height + 1) / 2);
    if (waterFailed_) return false;
    if (size == waterSize_) return true;
    if (!waterTexture_) glGenTextures(1, &waterTexture_);
    if (!waterFbo_) glGenFramebuffers(1, &waterFbo_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, waterTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, waterFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, waterTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    waterSize_ = complete ? size : glm::ivec2(0);
    if (!complete) {
        waterFailed_ = true;
        if (log_) log_->line("renderer: no half-size target for the sea on this GL; it is shaded at full size");
    }
    return complete;
}

// The view grid for a target of `size` pixels (the water's, or the frame's when the sea is shaded at
// full size): vertices every `cell` pixels (and on the far edges), x and z in pixels, triangles cell
// by cell.
void Renderer::buildViewGrid(glm::ivec2 size, int cell) {
    const int across = (size.x + cell - 1) / cell, up = (size.y + cell - 1) / cell;
    std::vector<float> grid;
    std::vector<uint32_t> indices;
    const auto columns = static_cast<size_t>(across), rows = static_cast<size_t>(up);
    grid.reserve((columns + 1) * (rows + 1) * 3);
    indices.reserve(columns * rows * 6);
    for (int v = 0; v <= up; ++v)
        for (int u = 0; u <= across; ++u)
            grid.insert(grid.end(), {static_cast<float>(std::min(u * cell, size.x)), 0.f,
                                     static_cast<float>(std::min(v * cell, size.y))});
    for (int v = 0; v < up; ++v)
        for (int u = 0; u < across; ++u) {
            const auto a = static_cast<uint32_t>(v * (across + 1) + u), b = a + 1;
            const auto c = a + static_cast<uint32_t>(across + 1), d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    viewGridIndices_ = static_cast<GLsizei>(indices.size());
    viewGridSize_ = size;
    viewGridCell_ = cell;
    if (!viewGridVao_) {
        glGenVertexArrays(1, &viewGridVao_);
        glGenBuffers(1, &viewGridVbo_);
        glGenBuffers(1, &viewGridIbo_);
    }
    glBindVertexArray(viewGridVao_);
    glBindBuffer(GL_ARRAY_BUFFER, viewGridVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, viewGridIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
}

// The sea and its foam are the whole screen's most costly pixels, yet nothing in them changes within a
// couple of pixels: they are shaded at half the window's size (a quarter of the pixels), before the
// frame itself is begun (a software renderer finishes each framebuffer's work when another is bound,
// so this order costs one such switch a frame, not two), and layWater then lays the picture over the
// sea at full size. False when there is no sea to draw or no half-size target on this GL.
bool Renderer::shadeWater(float seconds, int width, int height) {
    if (!seaMesh_ || !view_.camera || fullSizeWater_ || width <= 0 || height <= 0) return false;
    GLint drawTarget = 0, readTarget = 0; // the caller's framebuffer (the window's, or one of its own)
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawTarget);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readTarget);
    const bool made = prepareWaterTarget(width, height);
    if (made) {
        glBindFramebuffer(GL_FRAMEBUFFER, waterFbo_);
        glViewport(0, 0, waterSize_.x, waterSize_.y);
        // A texel spans 2 x 2 window pixels: with an odd size the last texel reaches one pixel past the
        // window, so clip space is stretched to match and texel centres stay on the window's pixel grid.
        const glm::vec2 s(static_cast<float>(width) / static_cast<float>(2 * waterSize_.x),
                          static_cast<float>(height) / static_cast<float>(2 * waterSize_.y));
        glm::mat4 fit(1.f);
        fit[0][0] = s.x;
        fit[1][1] = s.y;
        fit[3][0] = s.x - 1.f;
        fit[3][1] = s.y - 1.f;
        const glm::mat4 viewProj = fit * view_.viewProj;
        // Where no sea is drawn (beyond the far plane), the horizon's colour, which the fogged far sea
        // also fades to: the filtering at the sea's far edge then blends nothing else in.
        glClearColor(env_.horizon.x, env_.horizon.y, env_.horizon.z, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST); // the sea seen from above never hides itself; ships hide it when laid
        drawSea(viewProj, seconds, waterSize_, kViewGridCell);
        drawFoam(viewProj, seconds);
        if (rehearsing_ && foamRehearsed_ < kSeaVariants * 2) rehearseFoam(viewProj, foamRehearsed_++);
        stats_.waterHalfSize = true;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawTarget));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readTarget));
    glViewport(0, 0, width, height);
    return made;
}

// The sea into the frame, after the opaque meshes: the half-size picture laid at the foam's height,
// writing its depth, so ships, islands and the marks drawn after meet the water where they met the sea
// and its foam; or, without the picture, the sea and foam shaded here at full size.
void Renderer::layWater(float seconds, bool shaded, int width, int height) {
    if (!seaMesh_ || !view_.camera) return;
    if (!shaded) {
        drawSea(view_.viewProj, seconds, glm::ivec2(width, height), 2 * kViewGridCell); // the same cells in the world
        drawFoam(view_.viewProj, seconds);
        return;
    }
    const GlProgram& p = *waterProgram_;
    p.use();
    setSeaGrid(p, view_.viewProj, seconds);
    glUniform2f(p.uniform("uWaterScale"), 0.5f / static_cast<float>(waterSize_.x), 0.5f / static_cast<float>(waterSize_.y));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, waterTexture_);
    if (seaFillsView_) {
        // The surface is flat: when the sea fills the view, one square round the sea in view does (two
        // triangles instead of the grid's thousands, each clipped and binned on the drawing thread).
        glUniform1f(p.uniform("uRadius"), seaReach());
        glBindVertexArray(waterQuadVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        glBindVertexArray(seaMesh_->vao);
        glDrawElements(GL_TRIANGLES, seaIndexCount(), GL_UNSIGNED_INT, nullptr);
    }
    ++stats_.drawCalls;
}

// World units from the sea grid's centre past the farthest sea in view (by the margin), when the
// whole view meets the sea.
float Renderer::seaReach() const {
    float reach = 0.f;
    for (const glm::vec2& c : seaCorners_) reach = std::max(reach, glm::length(c - glm::vec2(seaFocus_.x, seaFocus_.z)));
    return reach + kSeaViewMargin;
}

// Indices of the sea grid worth drawing. The engine's polar grid lists its triangles ring by ring from
// the middle out; when the whole view meets the sea, rings wholly beyond the farthest corner of the
// sea in view (from the grid's centre, plus the margin) cover nothing on screen and are left out.
GLsizei Renderer::seaIndexCount() const {
    constexpr GLsizei kFan = 3 * kSeaSegments, kRing = 6 * kSeaSegments; // indices of the middle, of each ring
    const GLsizei all = seaMesh_->indexCount;
    if (!seaFillsView_ || completeShaders_ || all != kFan + kRing * (kSeaRings - 1)) return all;
    const float reach = seaReach();
    // Ring i lies at radius (i / rings)^2.4 of the grid's, its edges' middles cos(pi / segments) of that.
    const float inner = seaRadius_ * std::cos(3.14159265f / kSeaSegments);
    for (int ring = 1; ring < kSeaRings; ++ring)
        if (inner * std::pow(static_cast<float>(ring) / kSeaRings, 2.4f) > reach) return kFan + kRing * (ring - 1);
    return all;
}

void Renderer::drawFoam(const glm::mat4& viewProj, float seconds) {
    if (islands_.empty() && wakePos_.empty()) return;
    const unsigned parts = seaParts();
    const glm::vec2 sunFlat(env_.sunDir.x, env_.sunDir.z);
    const glm::vec2 shift = glm::length(sunFlat) > 1e-4f ? glm::normalize(sunFlat) * 0.9f : glm::vec2(0.f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // Surf and hull quads each have a variant of their own (the other kind's code left out), and each kind's
    // quads go in one instanced draw, in order.
    auto drawKind = [&](unsigned kind) {
        if (foamRun_.empty()) return;
        const GlProgram& p = foamProgram_->get(parts | (completeShaders_ ? 2 : kind) * kSeaVariants);
        p.use();
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        setLightUniforms(p);
        glUniform1f(p.uniform("uTime"), seconds);
        glUniform1f(p.uniform("uLevel"), seaLevel_);
        setVec3(p.uniform("uZone"), zone_);
        glUniform2f(p.uniform("uShadowShift"), shift.x, shift.y);
        glUniform1i(p.uniform("uKind"), static_cast<GLint>(kind));
        const auto bytes = static_cast<GLsizeiptr>(foamRun_.size() * sizeof(FoamInstance));
        glBindBuffer(GL_ARRAY_BUFFER, foamInstanceVbo_);
        foamInstanceCapacity_ = std::max(bytes, foamInstanceCapacity_);
        glBufferData(GL_ARRAY_BUFFER, foamInstanceCapacity_, nullptr, GL_STREAM_DRAW); // orphaned, as the interface's
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, foamRun_.data());
        glBindVertexArray(foamVao_);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(foamRun_.size()));
        ++stats_.drawCalls;
        stats_.foamQuads += static_cast<int>(foamRun_.size());
        foamRun_.clear();
    };
    auto quad = [&](glm::vec2 origin, glm::vec2 a, glm::vec2 b, glm::vec4 shape, glm::vec4 dir) {
        foamRun_.push_back(FoamInstance{{origin.x, origin.y, a.x, a.y}, {b.x, b.y},
                                        {shape.x, shape.y, shape.z, shape.w}, {dir.x, dir.y, dir.z, dir.w}});
    };
    // Surf reaches 2.6 units out from an island's shore.
    foamRun_.clear();
    for (const glm::vec4& is : islands_) {
        const float reach = is.z + 3.f;
        quad({is.x - reach, is.y - reach}, {2.f * reach, 0.f}, {0.f, 2.f * reach}, {is.x, is.y, is.z, 0.f}, glm::vec4(0.f));
    }
    drawKind(0);
    // A hull's quad spans its shadow ahead and the wake astern (the shapes of the foam shader).
    for (size_t i = 0; i < wakePos_.size(); ++i) {
        const glm::vec4& w = wakePos_[i];
        const glm::vec4& d = wakeDir_[i];
        const glm::vec2 at(w.x, w.y), fwd(d.x, d.y), across(d.y, -d.x);
        const float half = w.z, beam = d.z;
        // A hull at rest has no wake: its quad then covers just the shadow.
        const bool moving = w.w > 0.01f;
        const float ahead = 1.2f * half + 1.5f;
        const float astern = moving ? 5.f + 2.55f * half + 1.f : ahead;
        const float side = moving ? std::max(0.35f * beam + 0.4f * (4.f + 2.2f * half) + 0.8f, 0.8f * beam + 1.5f)
                                  : 0.8f * beam + 1.5f;
        quad(at + fwd * ahead - across * side, -fwd * (ahead + astern), across * (2.f * side), w,
             glm::vec4(d.x, d.y, d.z, 0.f));
    }
    drawKind(1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Where the corners of the view meet the sea, if all four do inside the far plane. The part of the sea
// in view is then the quadrilateral between them (every ray between the corners meets it too), and
// its farthest point from the eye is one of them.
void Renderer::measureSeaView() {
    seaFillsView_ = false;
    seaViewGrid_ = false;
    seaFarthest_ = 0.f;
    if (!seaMesh_ || !view_.camera) return;
    // The grid is centred where the camera looks at the water, so detail is where the eye is.
    seaFocus_ = view_.position;
    if (view_.forward.y < -0.05f) {
        const float t = std::min((seaLevel_ - view_.position.y) / view_.forward.y, view_.camera->farClip * 0.25f);
        seaFocus_ = view_.position + view_.forward * t;
    }
    seaRadius_ = std::max(view_.camera->farClip * 1.05f, 50.f);
    const glm::mat4 inv = glm::inverse(view_.viewProj);
    const glm::vec2 corners[4] = {{-1.f, -1.f}, {1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 far = inv * glm::vec4(corners[i], 1.f, 1.f);
        const glm::vec3 dir = glm::vec3(far) / far.w - view_.position;
        if (dir.y >= -1e-4f) return;
        const float t = (seaLevel_ - view_.position.y) / dir.y; // along dir, to the water
        if (t < 0.f || t > 1.f) return;
        const glm::vec3 hit = view_.position + dir * t;
        seaCorners_[i] = glm::vec2(hit.x, hit.z);
        seaFarthest_ = std::max(seaFarthest_, glm::length(dir * t));
    }
    seaFillsView_ = true;
    // The view grid needs the same rays, grown a little past the window, to meet the sea too.
    seaViewGrid_ = true;
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 far = inv * glm::vec4(corners[i] * (1.f + kViewGridGrowth), 1.f, 1.f);
        const glm::vec3 dir = glm::vec3(far) / far.w - view_.position;
        const float t = dir.y < -1e-4f ? (seaLevel_ - view_.position.y) / dir.y : -1.f;
        seaViewGrid_ = seaViewGrid_ && t >= 0.f && t <= 1.f;
    }
}

// True when every corner of the view meets the sea well inside the sea grid, so no sky can show: the
// sky pass is then skipped (from the battle camera it would cost a full screen of depth tests).
bool Renderer::seaCoversView() const {
    // The grid spans farClip * 1.05 round a point up to farClip * 0.25 off.
    return seaFillsView_ && seaFarthest_ <= view_.camera->farClip * 0.75f;
}

// The parts of the sea and foam shaders this frame needs: the zone's edge unless the sea in view lies
// wholly inside the zone (short of where its red begins), the fog unless all of it is nearer than where
// the fog begins. Leaving a part out where it would add exactly nothing keeps every pixel the same.
unsigned Renderer::seaParts() const {
    if (completeShaders_) return kZoneEdge | kFarFog;
    unsigned parts = 0;
    if (zone_.z > 0.f) {
        bool inside = seaFillsView_;
        const float clear = zone_.z - 0.5f - kSeaViewMargin; // the red starts 0.5 inside the edge
        for (const glm::vec2& c : seaCorners_)
            inside = inside && glm::length(c - glm::vec2(zone_.x, zone_.y)) < clear;
        if (!inside) parts |= kZoneEdge;
    }
    if (!seaFillsView_ || seaFarthest_ + kSeaViewMargin >= env_.fog.x) parts |= kFarFog;
    return parts;
}

void Renderer::drawSky() {
    if (!view_.camera) return;
    GlProgram& p = *skyProgram_;
    p.use();
    const glm::mat4 inv = glm::inverse(view_.viewProj);
    glUniformMatrix4fv(p.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    setVec3(p.uniform("uCamPos"), view_.position);
    setVec3(p.uniform("uSunDir"), env_.sunDir);
    setVec3(p.uniform("uSunColor"), env_.sunColor);
    setVec3(p.uniform("uHorizon"), env_.horizon);
    setVec3(p.uniform("uZenith"), env_.zenith);
    setVec3(p.uniform("uBackground"), env_.background);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    stats_.skyDrawn = true;
    skyEverDrawn_ = true;
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void Renderer::drawSprite(const SpriteItem& s) {
    GlProgram& p = *quadProgram_;
    const SpriteRenderer& sr = *s.sprite;
    const glm::mat4 mvp = view_.viewProj * s.model;
    glUniformMatrix4fv(p.uniform("uMVP"), 1, GL_FALSE, glm::value_ptr(mvp));
    // The quad runs from the object's origin along +x (a bar scaled in x shrinks towards its left end)
    // and is centred in y.
    glUniform4f(p.uniform("uQuad"), 0.f, -0.5f * sr.size.y, sr.size.x, sr.size.y);
    const GLuint tex = sr.sprite.name.empty() ? 0 : spriteTexture(sr.sprite.name);
    glUniform2f(p.uniform("uUvScale"), sr.tiled ? sr.size.x : 1.f, sr.tiled ? sr.size.y : 1.f);
    glUniform1f(p.uniform("uFlipY"), 0.f);
    glUniform1i(p.uniform("uMode"), tex ? 1 : 0);
    glUniform4f(p.uniform("uColor"), sr.color.x, sr.color.y, sr.color.z, std::clamp(sr.color.w, 0.f, 1.f));
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
}

void Renderer::drawText(const TextItem& t, uint64_t frame) {
    const TextMesh& tm = *t.text;
    const TextTexture* tex =
        textCache_->get(tm.uid(), tm.text, kWorldTextPixels, true, TextAlign::Center, frame, tm.maxRasterWidth());
    if (!tex) return;
    GlProgram& p = *quadProgram_;
    const glm::mat4 mvp = view_.viewProj * t.model;
    const float unit = tm.characterSize / static_cast<float>(kWorldTextPixels); // world units per pixel
    const float w = static_cast<float>(tex->width) * unit, h = static_cast<float>(tex->height) * unit;
    glUniformMatrix4fv(p.uniform("uMVP"), 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform4f(p.uniform("uQuad"), -0.5f * w, -0.5f * h, w, h);
    glUniform2f(p.uniform("uUvScale"), 1.f, 1.f);
    glUniform1f(p.uniform("uFlipY"), 1.f);
    glUniform1i(p.uniform("uMode"), 2);
    glUniform4f(p.uniform("uColor"), tm.color.x, tm.color.y, tm.color.z, std::clamp(tm.color.w, 0.f, 1.f));
    glBindTexture(GL_TEXTURE_2D, tex->texture);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
}

void Renderer::drawBlended(uint64_t frame) {
    if (blended_.empty()) return;
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    const GlProgram* current = nullptr;
    for (size_t i = 0; i < blended_.size();) {
        const Blended& b = blended_[i];
        if (b.kind == Kind::Mesh) {
            if (current != meshProgram_.get()) {
                current = meshProgram_.get();
                current->use();
                glUniformMatrix4fv(current->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view_.viewProj));
                setLightUniforms(*current);
                glEnable(GL_DEPTH_TEST);
            }
            // Neighbours in the sorted order that share a mesh go in one instanced draw.
            size_t j = i;
            const GpuMesh* m = meshItems_[b.index].mesh;
            opaque_.clear();
            while (j < blended_.size() && blended_[j].kind == Kind::Mesh && meshItems_[blended_[j].index].mesh == m) {
                opaque_.push_back(blended_[j].index);
                ++j;
            }
            uploadInstances(opaque_, 0, opaque_.size());
            drawMeshRun(*m, opaque_.size(), Facing::Unknown); // see-through: its back faces may show
            i = j;
            continue;
        }
        if (current != quadProgram_.get()) {
            current = quadProgram_.get();
            current->use();
            // Sprites and text over ships stay readable: they are not hidden by the scene's geometry.
            glDisable(GL_DEPTH_TEST);
        }
        if (b.kind == Kind::Sprite) drawSprite(spriteItems_[b.index]);
        else drawText(textItems_[b.index], frame);
        ++i;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::drawInterface(World& world, int width, int height, uint64_t frame) {
    layout_.build(world, width, height);
    if (layout_.elements().empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    uiCurrent_ = nullptr;
    uiRun_.clear();
    uiScreen_ = glm::vec2(static_cast<float>(width), static_cast<float>(height));
    paintInterfacePictures(width, height);
    float grey = 0.f; // how far the element being drawn is washed out to grey
    auto draw = [&](glm::vec2 mn, glm::vec2 size, Color color, int mode, float unit, float pad, glm::vec2 fill,
                    GLuint texture) {
        drawUiQuad(UiQuad{mn, size, Color(color.x, color.y, color.z, std::clamp(color.w, 0.f, 1.f)), mode, unit, pad,
                          fill, grey, texture});
        ++stats_.uiElements;
    };
    for (const UiElement& e : layout_.elements()) {
        if (!mayShow(e, width, height)) {
            ++stats_.uiCulled;
            continue;
        }
        const glm::vec2 size = e.max - e.min;
        if (e.image) {
            const Image& im = *e.image;
            Color color = im.color;
            const bool disabled = e.button && !e.button->interactable;
            if (disabled) color = Color(glm::vec3(color) * 0.85f, color.w * 0.8f);
            else if (e.button && e.button->pressed) color = Color(glm::vec3(color) * 0.7f, color.w);
            grey = disabled ? 0.85f : 0.f;
            const float method = fillCode(im.fillMethod);
            const float amount = std::clamp(im.fillAmount, 0.f, 1.f);
            if (method > 0.f && amount <= 0.f) {
                // nothing of it shows
            } else {
                const glm::vec2 fill(method > 0.f ? amount : 1.f, method);
                const std::string& sprite = im.sprite.name;
                if (sprite.empty()) {
                    draw(e.min, size, color, 0, e.scale, 0.f, fill, 0);
                } else if (sprite == "roundedPanel") {
                    draw(e.min, size, color, 1, e.scale, 14.f * e.scale, fill, 0);
                } else if (sprite == "roundedFrame") {
                    draw(e.min, size, color, 5, e.scale, 14.f * e.scale, fill, 0);
                } else if (sprite == "fireButton") {
                    draw(e.min, size, color, 4, e.scale, 16.f * e.scale, fill, 0);
                } else if (const GLuint tex = spriteTexture(sprite)) {
                    draw(e.min, size, color, 2, e.scale, 0.f, fill, tex);
                } else {
                    draw(e.min, size, color, 0, e.scale, 0.f, fill, 0);
                }
            }
        }
        grey = 0.f;
        if ((e.button && e.button->focusRing) || (e.input && e.input->focusRing)) {
            // The keys' focus: a bright frame just outside the widget, thick enough to see on any panel.
            const float grow = 8.f * e.scale;
            draw(e.min - grow, size + 2.f * grow, kFocusRing, 6, 2.f * e.scale, 14.f * e.scale, {1.f, 0.f}, 0);
        }
        if (e.input) drawTextField(e, frame, world.time().sinceStart);
        if (e.label && !e.label->text.empty()) {
            const Label& lb = *e.label;
            const TextFit fit = UiLayout::labelFit(e);
            const int px = fit.pixelSize;
            if (px >= 4) {
                const TextAlign align = alignOf(lb.align);
                if (const TextTexture* tex = textCache_->get(lb.uid(), lb.text, px, lb.bold, align, frame, fit.maxWidth)) {
                    const glm::vec2 ts(static_cast<float>(tex->width), static_cast<float>(tex->height));
                    const float x = UiLayout::labelTextLeft(e, ts.x);
                    const float y = e.min.y + 0.5f * (size.y - ts.y);
                    // A soft drop shadow keeps light text readable over ice and foam.
                    const float off = std::max(1.f, std::round(2.f * e.scale));
                    const Color shadow(0.f, 0.f, 0.f, 0.35f * lb.color.w);
                    draw({std::floor(x) + off, std::floor(y) - off}, ts, shadow, 3, e.scale, 0.f, {1.f, 0.f},
                         tex->texture);
                    draw({std::floor(x), std::floor(y)}, ts, lb.color, 3, e.scale, 0.f, {1.f, 0.f}, tex->texture);
                }
            }
        }
    }
    flushUi();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void Renderer::drawUiQuad(const UiQuad& q) {
    // Each mode (and the radial fill) has a variant of its own: a widget pays for its own mode's code.
    const bool radial = q.fill.y > 2.5f;
    const unsigned mode = static_cast<unsigned>(std::clamp(q.mode, 0, static_cast<int>(kUiModes) - 1));
    const bool known = q.mode == static_cast<int>(mode) && !completeShaders_;
    const unsigned wanted = known ? 2 * mode + (radial ? 1 : 0) : kUiComplete;
    // A variant's first draw has llvmpipe compile a program for its state (up to 7 ms each, most of the
    // first frame's interface): until a variant has been drawn over no pixel ahead (rehearseInterface,
    // one a frame), the complete one, which the first frame compiles once for all modes, draws the
    // same pixels in its place.
    const bool ready = wanted == kUiComplete || !makeAhead_ || (uiKeysReady_ & (1u << wanted)) != 0;
    const unsigned key = ready ? wanted : kUiComplete;
    if (!ready) uiKeysWanted_ |= 1u << wanted;
    const GlProgram& p = uiProgram_->get(key);
    uiKeysReady_ |= 1u << key;
    if (!uiRun_.empty() && (&p != uiRunProgram_ || q.texture != uiRunTexture_)) flushUi();
    uiRunProgram_ = &p;
    uiRunTexture_ = q.texture;
    uiRun_.push_back(UiInstance{{q.min.x, q.min.y, q.size.x, q.size.y},
                                {q.color.x, q.color.y, q.color.z, q.color.w},
                                {q.unit, q.pad, q.grey, static_cast<float>(q.mode)},
                                {q.fill.x, q.fill.y}});
    if (!batchInterface_) flushUi();
}

void Renderer::flushUi() {
    if (uiRun_.empty()) return;
    if (uiRunProgram_ != uiCurrent_) {
        uiCurrent_ = uiRunProgram_;
        uiCurrent_->use();
        glUniform2f(uiCurrent_->uniform("uScreen"), uiScreen_.x, uiScreen_.y);
    }
    if (uiRunTexture_) glBindTexture(GL_TEXTURE_2D, uiRunTexture_);
    const auto bytes = static_cast<GLsizeiptr>(uiRun_.size() * sizeof(UiInstance));
    glBindBuffer(GL_ARRAY_BUFFER, uiInstanceVbo_);
    // Orphaned each time: the driver need not wait for the last run's draw before taking the next.
    uiInstanceCapacity_ = std::max(bytes, uiInstanceCapacity_);
    glBufferData(GL_ARRAY_BUFFER, uiInstanceCapacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, uiRun_.data());
    glBindVertexArray(uiVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(uiRun_.size()));
    ++stats_.drawCalls;
    ++stats_.uiDraws;
    uiRun_.clear();
}

bool Renderer::mayShow(const UiElement& e, int width, int height) {
    glm::vec2 lo = glm::min(e.min, e.max), hi = glm::max(e.min, e.max);
    const glm::vec2 mid = 0.5f * (lo + hi);
    const float unit = std::abs(e.scale);
    // A text's size is not known before it is rasterised, so it is bounded: no glyph of the fonts is
    // wider than 1.5 em per byte of its UTF-8, nor a line taller than 1.5 em; the drop shadow, the
    // caret and rounding add a few pixels.
    auto addText = [&](const std::string& text, float px, TextAlign align, float inset) {
        size_t lines = 1, longest = 0, run = 0;
        for (const char c : text) {
            if (c == '\n') {
                ++lines;
                run = 0;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        const float w = 1.5f * px * static_cast<float>(longest) + 8.f * unit + 8.f;
        const float h = 1.5f * px * static_cast<float>(lines) + 4.f * unit + 4.f;
        float x0 = mid.x - 0.5f * w, x1 = mid.x + 0.5f * w;
        if (align == TextAlign::Left) x0 = lo.x - 4.f, x1 = lo.x + inset + w;
        else if (align == TextAlign::Right) x0 = hi.x - w, x1 = hi.x + 4.f;
        lo = glm::min(lo, glm::vec2(x0, mid.y - 0.5f * h));
        hi = glm::max(hi, glm::vec2(x1, mid.y + 0.5f * h));
    };
    if (e.input) addText(e.input->text, 0.5f * (hi.y - lo.y), TextAlign::Left, 18.f * unit);
    if (e.label && !e.label->text.empty())
        addText(e.label->text, e.label->fontSize * unit, alignOf(e.label->align), 0.f);
    return hi.x >= 0.f && hi.y >= 0.f && lo.x <= static_cast<float>(width) && lo.y <= static_cast<float>(height);
}

// A text field's text, left aligned inside its box, with a blinking caret while it has the keyboard.
bool Renderer::caretShown(double secondsSinceEdit) {
    return std::fmod(std::max(secondsSinceEdit, 0.0), 2.0 * kCaretHalfPeriod) < kCaretHalfPeriod;
}

void Renderer::drawTextField(const UiElement& e, uint64_t frame, double now) {
    const InputField& f = *e.input;
    const glm::vec2 size = e.max - e.min;
    const float pad = UiLayout::fieldPadding(e);
    const TextFit fit = UiLayout::fieldFit(e);
    const int px = fit.pixelSize;
    float x = e.min.x + pad;
    auto rect = [&](glm::vec2 mn, glm::vec2 sz, Color c, int mode, GLuint texture) {
        drawUiQuad(UiQuad{mn, sz, c, mode, e.scale, 0.f, {1.f, 0.f}, 0.f, texture});
    };
    const Color ink = f.interactable ? Color(1.f) : Color(0.7f, 0.7f, 0.7f, 1.f);
    if (px >= 4 && !f.text.empty())
        if (const TextTexture* tex = textCache_->get(f.uid(), f.text, px, false, TextAlign::Left, frame, fit.maxWidth)) {
            const glm::vec2 ts(static_cast<float>(tex->width), static_cast<float>(tex->height));
            rect({std::floor(x), std::floor(e.min.y + 0.5f * (size.y - ts.y))}, ts, ink, 3, tex->texture);
            x += ts.x;
        }
    // The caret blinks in world time, and shows solid again from each keystroke or new focus.
    if (f.focused && (f.uid() != caretOwner_ || f.text != caretText_)) {
        caretOwner_ = f.uid();
        caretText_ = f.text;
        caretSince_ = now;
    }
    if (!f.focused && f.uid() == caretOwner_) caretOwner_ = 0;
    if (f.focused && caretShown(now - caretSince_))
        rect({std::floor(x + 2.f * e.scale), e.min.y + size.y * 0.22f}, {std::max(2.f, 3.f * e.scale), size.y * 0.56f},
             ink, 0, 0);
}

void Renderer::finish() const { glFinish(); }

void Renderer::draw(World& world, int width, int height) {
    world.layOut(); // what the interface still owes this frame, before anything of it is read
    stats_ = Stats{};
    log_ = &world.log();
    const uint64_t frame = world.time().frameCount;
    drawnFraction_ = static_cast<float>(world.stepFraction());
    computeView(world, width, height);
    computeEnvironment();
    gather(world);
    measureSeaView();
    trackWakes(world);

    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    const float seconds = static_cast<float>(std::fmod(world.time().sinceStart, 3600.0));
    const bool waterShaded = shadeWater(seconds, width, height);
    glEnable(GL_DEPTH_TEST);
    const glm::vec3 clear = view_.camera ? env_.horizon : glm::vec3(0.05f, 0.08f, 0.12f);
    glClearColor(clear.x, clear.y, clear.z, 1.f);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (view_.camera) {
        drawOpaque();
        layWater(seconds, waterShaded, width, height);
        if (!seaCoversView()) drawSky();
        drawBlended(frame);
    }
    drawInterface(world, width, height, frame);
    glBindVertexArray(0);
    if (frame % 120 == 0) textCache_->sweep(frame, 240);
    if (++shownInScene_ > kAheadAfterFrames && makeAhead_) makeOneAhead();
}

void Renderer::makeOneAhead() {
    // First the interface variants the scene has drawn with the complete one meanwhile.
    for (unsigned key = 0; key < kUiComplete; ++key)
        if ((uiKeysWanted_ & ~uiKeysReady_) & (1u << key)) {
            rehearseInterface(key);
            return;
        }
    if (!skyEverDrawn_ && view_.camera) {
        // The hangar and the battles never show the sky: the result screen would compile it in its
        // first frame (several milliseconds with llvmpipe). Drawn once over no pixel, in the state of
        // its pass (that of the end of a frame), instead of a mesh and a picture this frame.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
        drawSky();
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
        return;
    }
    // The names are taken once: the game registers its art before the first frame, and anything
    // registered later is still made at its first use.
    if (meshesAhead_.empty() && picturesAhead_.empty()) {
        meshesAhead_ = meshLibrary_.names();
        picturesAhead_ = spriteLibrary_.names();
    }
    while (nextMeshAhead_ < meshesAhead_.size()) {
        const std::string& name = meshesAhead_[nextMeshAhead_++];
        if (!meshes_.count(name) && !unknownMeshes_.count(name)) {
            mesh(name);
            break;
        }
    }
    while (nextPictureAhead_ < picturesAhead_.size()) {
        const std::string& name = picturesAhead_[nextPictureAhead_++];
        if (!sprites_.count(name) && !drawnByShader(name)) {
            spriteTexture(name);
            return;
        }
    }
    // Then the shader variants nobody has drawn with yet, one a frame (GL compiles and links each).
    for (ShaderVariants* v : {seaProgram_.get(), foamProgram_.get(), uiProgram_.get()})
        if (v->buildOne()) return;
    if (blendedRehearsed_ < kBlendedRehearsals && view_.camera) {
        rehearseBlended(blendedRehearsed_++);
        return;
    }
    if (!fontWarmed_) {
        warmWorldFont();
        return;
    }
    for (unsigned key = 0; key < kUiComplete; ++key)
        if (!(uiKeysReady_ & (1u << key))) {
            rehearseInterface(key);
            return;
        }
    rehearsing_ = true; // shadeWater then draws the foam's variants over no pixel, one a frame
}

void Renderer::rehearseFoam(const glm::mat4& viewProj, unsigned key) {
    // As drawFoam draws its quads into the water's picture: surf and hull foam, with and without the
    // zone's edge and the fog (a battle's first frame compiled the ones the hangar never uses).
    GlProgram& p = foamProgram_->get(key);
    p.use();
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE); // as drawFoam leaves them
    glDisable(GL_BLEND);
}

void Renderer::warmWorldFont() {
    fontWarmed_ = true;
    TextImage scratch;
    rasterizer_->render("Player#0123456789", kWorldTextPixels, true, TextAlign::Center, scratch);
}

void Renderer::rehearseInterface(unsigned key) {
    uiKeysReady_ |= 1u << key;
    ++uiRehearsed_;
    const TextImage blank{3, 3, std::vector<uint8_t>(9, 0)};
    TextTexture text;
    TextCache::upload(blank, text);
    // The picture mode samples a picture (four channels, with smaller levels), the others are drawn
    // with whatever the run before left bound, most often a text.
    GLuint bound = text.texture;
    if (key / 2 == 2) // the picture mode
        for (const std::string& name : spriteLibrary_.names())
            if (auto it = sprites_.find(name); it != sprites_.end() && it->second) {
                bound = it->second;
                break;
            }
    GlProgram& p = uiProgram_->get(key);
    p.use();
    glUniform2f(p.uniform("uScreen"), uiScreen_.x, uiScreen_.y);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bound);
    const unsigned mode = key / 2; // and key % 2: with the radial fill
    const UiInstance one{{0.f, 0.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}, {1.f, 0.f, 0.f, static_cast<float>(mode)},
                         {1.f, key % 2 ? 3.f : 0.f}};
    glBindBuffer(GL_ARRAY_BUFFER, uiInstanceVbo_);
    uiInstanceCapacity_ = std::max<GLsizeiptr>(sizeof one, uiInstanceCapacity_);
    glBufferData(GL_ARRAY_BUFFER, uiInstanceCapacity_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof one, &one);
    glBindVertexArray(uiVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glDeleteTextures(1, &text.texture);
}

void Renderer::rehearseBlended(unsigned step) {
    // llvmpipe compiles a program again for each state it is first drawn in (blending, depth test, the
    // texture's format). The hangar draws no see-through mesh, sprite or text in the scene, so a
    // battle's first frame compiled those, about 2 ms. Each is drawn here over no pixel, one a frame,
    // in the state of the pass that draws it (drawBlended), with a texture of the kind it samples there:
    // step 0 a mesh, 1 a sprite with a picture, 2 a plain one (a bar), 3 to 6 texts.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    if (step == 0) {
        const GpuMesh* anyMesh = nullptr;
        for (const auto& [name, m] : meshes_)
            if (!anyMesh || m.serial < anyMesh->serial) anyMesh = &m; // the same one every run
        if (anyMesh) {
            glEnable(GL_DEPTH_TEST);
            meshProgram_->use();
            Instance one{};
            const glm::mat4 identity(1.f);
            std::copy(glm::value_ptr(identity), glm::value_ptr(identity) + 16, one.model);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            if (instanceCapacity_ < static_cast<GLsizeiptr>(sizeof one)) {
                instanceCapacity_ = sizeof one;
                glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof one, &one);
            glBindVertexArray(anyMesh->vao);
            glDrawElementsInstanced(GL_TRIANGLES, anyMesh->indexCount, GL_UNSIGNED_INT, nullptr, 1);
        }
    } else if (step <= 2) {
        GLuint picture = whiteTexture_;
        if (step == 1)
            for (const std::string& name : spriteLibrary_.names())
                if (auto it = sprites_.find(name); it != sprites_.end() && it->second) {
                    picture = it->second;
                    break;
                }
        glDisable(GL_DEPTH_TEST);
        quadProgram_->use();
        glUniform1i(quadProgram_->uniform("uMode"), picture == whiteTexture_ ? 0 : 1);
        glBindTexture(GL_TEXTURE_2D, picture);
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        // A text's texture: one channel, clamped, linear. llvmpipe tells sizes that are powers of two
        // from those that are not, across and down: one of each of the four.
        const glm::ivec2 sizes[] = {{3, 3}, {4, 3}, {3, 4}, {4, 4}};
        const glm::ivec2 size = sizes[std::min<unsigned>(step - 3, 3)];
        const TextImage blank{size.x, size.y, std::vector<uint8_t>(static_cast<size_t>(size.x * size.y), 0)};
        TextTexture text;
        TextCache::upload(blank, text);
        glDisable(GL_DEPTH_TEST);
        quadProgram_->use();
        glUniform1i(quadProgram_->uniform("uMode"), 2);
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDeleteTextures(1, &text.texture);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

} // namespace eng
