#pragma once
// Draws a world through its main camera into the current GL context (OpenGL 3.3 core or GL ES 3.0):
//   1. opaque meshes, batched per mesh and drawn instanced;
//   2. the sea (the mesh renderer whose effect is "sea"): waves, whitecaps, the zone's red outside; then surf round islands and
//      hull shadows and wakes, each on its own small quad over the water; both shaded at half the window's size into
//      a picture of their own, then laid on the sea's surface at full size with its depth;
//   3. the sky where nothing else was drawn;
//   4. transparent meshes, sprites and text meshes, by sortingOrder and then far to near;
//   5. every canvas, laid out for the window.
// The camera looks along its +z with +x to the right on screen and y up. Nothing is allocated per frame
// once the scratch lists have grown to the scene's size; text and pictures are cached as textures.
#include "engine/core/types.h"
#include "engine/render/camera.h"
#include "engine/render/gl_program.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_library.h"
#include "engine/render/shader_variants.h"
#include "engine/render/sprite_library.h"
#include "engine/render/text_cache.h"
#include "engine/render/ui_layout.h"

#include <glm/glm.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class World;
class Log;
class GameObject;
class Camera;
class MeshRenderer;
class SpriteRenderer;
class TextMesh;

class Renderer {
public:
    // Needs a current GL context. Nullptr with `error` when a shader does not build or no font exists.
    // `fonts`, when given, is used instead of a rasteriser made here (it needs no GL: a caller can
    // make it on another thread while the context is being created).
    static std::unique_ptr<Renderer> create(std::string* error, std::unique_ptr<TextRasterizer> fonts = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Where meshes and pictures come from, by name: the engine's primitives are there from the start,
    // the game registers its art before the first frame (a name is built once, at its first use).
    MeshLibrary& meshLibrary() { return meshLibrary_; }
    SpriteLibrary& spriteLibrary() { return spriteLibrary_; }

    // Draws one frame of `world` into a `width` x `height` pixel framebuffer.
    void draw(World& world, int width, int height);
    // Frames a scene is shown before the meshes, pictures and shader variants nobody has drawn yet
    // are made, one of each a frame (a millisecond or two): entering the next scene finds them made.
    static constexpr uint64_t kAheadAfterFrames = 3;
    // Waits until the GPU has finished every command given so far (for timing frames: a software
    // renderer's swap does not wait).
    void finish() const;

    struct Stats {
        int drawCalls = 0;      // GL draw calls of the last frame
        int meshInstances = 0;  // mesh renderers drawn (opaque and transparent)
        int culled = 0;         // mesh renderers outside the camera's view
        int uiElements = 0;     // interface elements drawn
        int uiCulled = 0;       // interface elements entirely off screen (parked panels): not drawn
        int uiDraws = 0;        // draws that laid them (runs of one shader variant and texture)
        int opaqueBatches = 0;  // instanced draws of opaque meshes
        int opaqueMeshes = 0;   // distinct meshes among them (one batch each when batching works)
        int foamQuads = 0;      // surf and wake quads laid over the sea
        bool skyDrawn = false;  // the sky pass ran (it is skipped when the sea fills the view)
        bool seaZoneEdge = false; // the sea was drawn with the zone's edge (it may be in view)
        bool seaFog = false;      // the sea was drawn with distance fog (some of it may be far enough)
        bool waterHalfSize = false; // the sea and foam were shaded at half the window's size
    };
    const Stats& stats() const { return stats_; }
    // Whether a focused text field's caret is drawn this long (seconds) after its last keystroke or
    // focus: on for the first half period, then blinking.
    static bool caretShown(double secondsSinceEdit);
    static constexpr double kCaretHalfPeriod = 0.5; // seconds the caret stays on, and then off
    const UiLayout& layout() const { return layout_; } // as laid out for the last frame
    TextCache& textCache() { return *textCache_; }
    size_t meshesBuilt() const { return meshes_.size(); }    // meshes made so far (each once, by name)
    size_t picturesMade() const { return sprites_.size(); }  // pictures painted so far (each once, by name)
    unsigned rehearsals() const { return blendedRehearsed_ + foamRehearsed_ + uiRehearsed_ + (fontWarmed_ ? 1 : 0); } // rehearse* steps run so far
    unsigned interfaceRehearsals() const { return uiRehearsed_; } // of them, interface variants drawn over no pixel
    // Draws with every part of every shader, as if no variant left anything out (for checking that
    // the variants change no pixel). Off by default.
    void setCompleteShaders(bool on) { completeShaders_ = on; }
    // Shades the sea and foam straight into the frame at its full size instead of at half size (for
    // comparing the two). Off by default.
    void setFullSizeWater(bool on) { fullSizeWater_ = on; }
    // Makes the libraries' meshes and pictures ahead of their first use (kAheadAfterFrames). On by
    // default; off for comparing the two.
    void setMakeAhead(bool on) { makeAhead_ = on; }
    // Lays runs of interface quads with one draw each (on by default); off, one draw a quad (for
    // comparing the two).
    void setBatchedInterface(bool on) { batchInterface_ = on; }
    bool desktopGl() const { return desktop_; }

private:
    struct GpuMesh {
        GLuint vao = 0;            // vertex layout, with the instance attributes
        GLuint vbo = 0;            // vertices
        GLuint ibo = 0;            // triangle indices
        GLsizei indexCount = 0;    // indices to draw
        float radius = 0.f;        // mesh-local bounding radius
        bool doubleSided = false;  // thin sheets, lit on the side facing the eye
        glm::vec2 footprint{0.f};  // waterline length and beam, mesh units (wakes)
        uint32_t serial = 0;       // order of first build: opaque batches go in this order, the same every run
    };
    struct Instance { // as the shader reads it: 31 floats
        float model[16];   // mesh to world, column major
        float normal[9];   // inverse transpose of the model's 3x3, for normals
        float color[4];    // renderer colour, rgba 0..1
        float material[2]; // metallic, glossiness
    };
    struct MeshItem {
        const GpuMesh* mesh = nullptr; // what to draw
        glm::mat4 model{1.f};          // mesh to world
        Color color{1.f};              // the renderer's colour
        float metallic = 0.f;          // "_Metallic", 0..1
        float glossiness = 0.f;        // "_Glossiness", 0..1
    };
    enum class Kind { Mesh, Sprite, Text };
    struct Blended { // one transparent thing
        Kind kind = Kind::Mesh; // which list `index` points into
        size_t index = 0;       // into meshItems_, spriteItems_ or textItems_
        int sortingOrder = 0;   // higher draws later
        float depth = 0.f;      // distance from the camera
        uint64_t order = 0;     // stable tie-break (gathering order)
    };
    struct SpriteItem {
        const SpriteRenderer* sprite = nullptr; // valid for the frame being drawn
        glm::mat4 model{1.f};                   // object to world
    };
    struct TextItem {
        const TextMesh* text = nullptr; // valid for the frame being drawn
        glm::mat4 model{1.f};           // object to world
    };
    struct View {
        glm::mat4 view{1.f};              // world to GL eye space
        glm::mat4 proj{1.f};              // eye to clip space
        glm::mat4 viewProj{1.f};          // world to clip space
        glm::vec3 position{0.f};          // the eye, world
        glm::vec3 forward{0.f, 0.f, 1.f}; // the look direction, world
        const Camera* camera = nullptr;   // the main camera; null: nothing 3D is drawn
        CameraView volume;                // the camera's view volume, for the frame's sphere tests
        float aspect = 1.f;               // width / height
    };
    struct Environment { // light and air of the scene, derived from the camera's background
        glm::vec3 background{0.3f, 0.5f, 0.7f}; // the camera's background colour
        glm::vec3 horizon{0.7f};                // sky and fog at the horizon
        glm::vec3 zenith{0.5f};                 // sky overhead
        glm::vec3 sunDir{0.f, 1.f, 0.f};        // towards the sun, unit
        glm::vec3 sunColor{1.f};                // sunlight, linear rgb
        glm::vec3 skyAmbient{0.5f};             // light from above
        glm::vec3 groundAmbient{0.2f};          // light from below
        glm::vec2 fog{200.f, 600.f};            // fog starts, and is complete, at these distances
        float storm = 0.f; // 0 fair .. 1 stormy: rougher sea, more whitecaps
    };

    Renderer() = default;
    bool init(std::string* error, std::unique_ptr<TextRasterizer> fonts);
    const GpuMesh* mesh(const std::string& name);
    GLuint spriteTexture(const std::string& name);
    // Makes `name`'s texture from its painted pixels (consumed); 0, logged, when it has none.
    GLuint uploadPicture(const std::string& name, bool painted, std::vector<uint8_t>& rgba);
    // Paints the interface's pictures that first show in this frame on a few threads at once.
    void paintInterfacePictures(int width, int height);
    void computeView(World& world, int width, int height);
    void computeEnvironment();
    void gather(World& world);
    void gatherObject(GameObject& g, const glm::mat4& parent, int depth);
    void setLightUniforms(const GlProgram& p) const;
    void drawOpaque();
    bool shadeWater(float seconds, int width, int height);
    void layWater(float seconds, bool shaded, int width, int height);
    GLsizei seaIndexCount() const;
    float seaReach() const;
    bool prepareWaterTarget(int width, int height);
    void setSeaGrid(const GlProgram& p, const glm::mat4& viewProj, float seconds) const;
    void drawSea(const glm::mat4& viewProj, float seconds, glm::ivec2 target, int cell);
    void buildViewGrid(glm::ivec2 size, int cell);
    void drawFoam(const glm::mat4& viewProj, float seconds);
    struct FoamInstance { // one surf or hull quad as the foam shader's instance attributes take it: 14 floats
        float quad[4];     // world x, z of its first corner; x, z of its first edge
        float axisB[2];    // world x, z of its second edge
        float shape[4];    // island: x, z, radius; hull: x, z, half length, wake strength
        float shapeDir[4]; // hull: bow direction x, z, beam
    };
    struct InstanceAttribute { // one float attribute of an instance
        GLuint location = 0;   // attribute location
        GLint components = 1;  // floats
        size_t offset = 0;     // bytes into the instance
    };
    void instancedSquare(GLuint& vao, GLuint& vbo, GLsizeiptr capacity, size_t stride,
                         std::initializer_list<InstanceAttribute> attributes) const;
    void measureSeaView();
    bool seaCoversView() const;
    unsigned seaParts() const;
    void drawSky();
    void drawBlended(uint64_t frame);
    void drawMeshRun(const GpuMesh& m, size_t count);
    void drawSprite(const SpriteItem& s);
    void drawText(const TextItem& t, uint64_t frame);
    void drawInterface(World& world, int width, int height, uint64_t frame);
    void drawTextField(const UiElement& e, uint64_t frame, double now);
    struct UiQuad { // one rectangle of the interface, as the interface shader takes it
        glm::vec2 min{0.f};        // bottom left, window pixels
        glm::vec2 size{0.f};       // window pixels
        Color color{1.f};          // rgba 0..1, not premultiplied
        int mode = 0;              // what the shader draws (see kUiFragment)
        float unit = 1.f;          // window pixels per design pixel
        float pad = 0.f;           // pixels drawn round the rectangle (shadows, rims)
        glm::vec2 fill{1.f, 0.f};  // amount shown 0..1, fill method 0 none, 1 across, 2 up, 3 round
        float grey = 0.f;          // 0..1 washed out to grey
        GLuint texture = 0;        // read by modes 2 (picture) and 3 (text); 0 for the others
    };
    struct UiInstance { // one UiQuad as the interface shader's instance attributes take it: 14 floats
        float rect[4];  // min x, y, size x, y
        float color[4]; // rgba
        float style[4]; // unit, pad, grey, mode
        float fill[2];  // amount, method
    };
    // Queues `q` behind the quads before it: one instanced draw lays a run of quads of one shader
    // variant and texture, in order, so blending is as if each were drawn alone.
    void drawUiQuad(const UiQuad& q);
    void flushUi(); // draws the queued run
    // Once a scene has been shown a few frames: an interface variant the complete one has stood in for
    // (rehearseInterface), else the sky's pass if it has never run, else one mesh and one picture of
    // the libraries not made yet, else one shader variant not built yet, else, once, rehearseBlended,
    // the world's font, and the interface variants never drawn.
    void makeOneAhead();
    // When everything else is made, one a frame: a see-through mesh, sprites and texts drawn over no
    // pixel (steps below kBlendedRehearsals).
    void rehearseBlended(unsigned step);
    static constexpr unsigned kBlendedRehearsals = 7;
    // The interface variant `key` drawn over no pixel in the interface's state, with a text's texture
    // bound as most runs of the interface leave it (a picture for the picture mode), after which it
    // draws for real (the battle's fire button, which the hangar never shows, compiled its state in the
    // battle's first frame).
    void rehearseInterface(unsigned key);
    // Opens the font the scene's texts are rasterised with and renders its figures and the bots'
    // handle letters once, so a battle's first plates find their glyphs made (nothing is kept or shown).
    void warmWorldFont();
    // The foam variant `key` drawn over no pixel of the water's picture (once rehearsing_, one a frame).
    void rehearseFoam(const glm::mat4& viewProj, unsigned key);
    // False when nothing of the element (its picture, its text or text field at the most any text of
    // theirs can spread) can reach the window's pixels: it is then skipped, pictures and text unmade.
    static bool mayShow(const UiElement& e, int width, int height);
    void uploadInstances(const std::vector<size_t>& order, size_t from, size_t to);
    void trackWakes(World& world);

    Log* log_ = nullptr;                       // the world's, during draw(): content errors go there
    bool desktop_ = true;                      // desktop GL (else GL ES)
    std::unique_ptr<GlProgram> meshProgram_;   // lit, instanced meshes
    std::unique_ptr<ShaderVariants> seaProgram_;  // the sea, by the parts it needs (seaParts)
    std::unique_ptr<ShaderVariants> foamProgram_; // surf and wakes over the sea, by parts and kind
    std::unique_ptr<GlProgram> waterProgram_;  // lays the half-size water picture on the sea
    std::unique_ptr<GlProgram> skyProgram_;    // the sky behind
    std::unique_ptr<GlProgram> quadProgram_;   // sprites and text in the scene
    std::unique_ptr<ShaderVariants> uiProgram_;   // the interface, by mode and fill
    std::unique_ptr<TextRasterizer> rasterizer_; // fonts
    std::unique_ptr<TextCache> textCache_;     // text textures by owner

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    MeshLibrary meshLibrary_;                  // mesh builders by name
    SpriteLibrary spriteLibrary_;              // picture painters by name
    std::unordered_map<std::string, GpuMesh, StringHash, std::equal_to<>> meshes_; // built on first use
    std::unordered_set<std::string, StringHash, std::equal_to<>> unknownMeshes_;   // logged once each
    std::unordered_map<std::string, GLuint, StringHash, std::equal_to<>> sprites_;  // 0 = not drawable
    GLuint quadVao_ = 0, quadVbo_ = 0;         // unit quad, triangle strip
    GLuint skyVao_ = 0, skyVbo_ = 0;           // one triangle over the screen
    GLuint waterQuadVao_ = 0, waterQuadVbo_ = 0; // a square of the flat water, triangle strip
    GLuint viewGridVao_ = 0, viewGridVbo_ = 0, viewGridIbo_ = 0; // the sea grid on the water target's pixels
    GLsizei viewGridIndices_ = 0;              // its triangles' indices
    glm::ivec2 viewGridSize_{0};               // pixels of the target it was built for
    int viewGridCell_ = 0;                     // and pixels a cell
    GLuint instanceVbo_ = 0;                   // per-instance data, refilled per batch
    GLsizeiptr instanceCapacity_ = 0;          // bytes allocated in instanceVbo_
    GLuint whiteTexture_ = 0;                  // 1 x 1 white
    GLuint waterFbo_ = 0;                      // the sea and foam are shaded into this
    GLuint waterTexture_ = 0;                  // its colour: half the window's size, rounded up
    glm::ivec2 waterSize_{0};                  // texels of waterTexture_ (0: not made yet)
    bool waterFailed_ = false;                 // no such target on this GL: the sea is shaded at full size

    View view_;                                // this frame's camera
    Environment env_;                          // this frame's light
    Stats stats_;                              // of the last frame
    UiLayout layout_;                          // the interface as last drawn
    std::vector<MeshItem> meshItems_;          // this frame's visible meshes
    std::vector<size_t> opaque_;               // indices into meshItems_, sorted by mesh
    std::vector<SpriteItem> spriteItems_;      // this frame's sprites
    std::vector<TextItem> textItems_;          // this frame's text meshes
    std::vector<Blended> blended_;             // everything transparent, in drawing order once sorted
    std::vector<Instance> instances_;          // staging for uploads
    const GpuMesh* seaMesh_ = nullptr;         // the sea renderer's mesh, when the scene has one
    Color seaColor_{0.2f, 0.4f, 0.6f, 1.f};    // the sea renderer's colour
    float seaLevel_ = 0.f;                     // height of the sea object, world units
    std::vector<glm::vec4> islands_;           // x, z, radius (surf)
    bool seaFillsView_ = false;                // every corner of the view meets the sea inside the far plane
    glm::vec2 seaCorners_[4]{};                // then where (world x, z)
    float seaFarthest_ = 0.f;                  // and the farthest of them from the eye, world units
    bool seaViewGrid_ = false;                 // the sea may be shaded on the view grid (it fills the grown view)
    glm::vec3 seaFocus_{0.f};                  // the sea grid's centre this frame, world
    float seaRadius_ = 50.f;                   // and its radius, world units
    glm::vec3 zone_{0.f};                      // x, z, radius of the closing zone wall (radius 0: none)
    struct Wake {
        uint64_t uid = 0;            // the hull's mesh renderer
        glm::vec3 position{0.f};     // world
        glm::vec2 forward{0.f, 1.f}; // the bow's direction on the water
        float halfLength = 2.5f;     // world units
        float beam = 1.6f;           // world units
    };
    struct HullTrack {
        glm::vec3 position{0.f}; // world position when last seen
        float strength = 0.f;    // 0..1 wake, from the speed
        uint64_t seen = 0;       // frame
    };
    std::vector<Wake> hulls_;                  // this frame's hulls
    std::vector<glm::vec4> wakePos_, wakeDir_; // uniforms: x, z, half length, strength / dir x, z, beam
    std::unordered_map<uint64_t, HullTrack> hullTracks_; // by mesh renderer uid
    double lastTime_ = -1.0;                   // world seconds at the last frame
    float drawnFraction_ = 0.f;                // share of a physics step drawn ahead of the last step, 0 to 1
    uint64_t caretOwner_ = 0;                  // uid of the focused text field whose caret blinks (0: none)
    std::string caretText_;                    // its text when last seen: a change restarts the blink
    double caretSince_ = 0.0;                  // world seconds of its last keystroke or focus
    uint64_t gatherOrder_ = 0;                 // counts transparent things as they are gathered
    uint64_t scenesSeen_ = 0;                  // the world's scene loads when last drawn
    uint64_t shownInScene_ = 0;                // frames drawn since the scene was loaded
    std::vector<std::string> meshesAhead_;     // the mesh library's names, when first made ahead
    std::vector<std::string> picturesAhead_;   // the picture library's, likewise
    size_t nextMeshAhead_ = 0;                 // into meshesAhead_: the next one to make
    size_t nextPictureAhead_ = 0;              // into picturesAhead_
    bool completeShaders_ = false;             // every shader with all its parts (setCompleteShaders)
    bool fullSizeWater_ = false;               // the sea shaded at the frame's size (setFullSizeWater)
    bool makeAhead_ = true;                    // setMakeAhead
    bool skyEverDrawn_ = false;                // the sky's pass has run once (for real or over no pixel)
    unsigned blendedRehearsed_ = 0;            // rehearseBlended steps run so far
    bool rehearsing_ = false;                  // everything else is made ahead: the foam's variants are drawn
    unsigned foamRehearsed_ = 0;               // foam variants drawn over no pixel so far (keys below it)
    uint32_t uiKeysReady_ = 0;                 // bit k: the interface variant k has drawn (or been rehearsed)
    uint32_t uiKeysWanted_ = 0;                // bit k: the complete variant drew in place of variant k
    unsigned uiRehearsed_ = 0;                 // interface variants drawn over no pixel so far
    bool fontWarmed_ = false;                  // warmWorldFont has run
    const GlProgram* uiCurrent_ = nullptr;     // the interface variant in use while the interface is drawn
    std::vector<UiInstance> uiRun_;            // quads queued for one draw
    const GlProgram* uiRunProgram_ = nullptr;  // their variant
    GLuint uiRunTexture_ = 0;                  // and texture (0: none read)
    GLuint uiVao_ = 0, uiInstanceVbo_ = 0;     // the unit square with the interface's instance attributes
    GLsizeiptr uiInstanceCapacity_ = 0;        // bytes allocated in uiInstanceVbo_
    std::vector<FoamInstance> foamRun_;        // quads of one foam kind queued for one draw
    GLuint foamVao_ = 0, foamInstanceVbo_ = 0; // the unit square with the foam's instance attributes
    GLsizeiptr foamInstanceCapacity_ = 0;      // bytes allocated in foamInstanceVbo_
    bool batchInterface_ = true;               // setBatchedInterface
    glm::vec2 uiScreen_{1.f};                  // the window while the interface is drawn, pixels
};

} // namespace eng
