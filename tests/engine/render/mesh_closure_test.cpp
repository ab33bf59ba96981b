// Which meshes hide their own back faces: the check on small meshes of known shape, the engine's and the
// game's meshes it must find closed, and real frames drawn with back faces culled against drawn whole.
#include "engine/render/mesh_closure.h"
#include "engine/render/mesh_library.h"
#include "game/art/meshes.h"
#include "tests/engine/render/render_env.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using eng::MeshBuilder;
using eng::MeshClosure;
using eng::MeshData;

MeshData cube() {
    MeshBuilder b;
    b.box(glm::vec3(0.f), glm::vec3(0.5f));
    return b.finish(false);
}

// The cube with the two triangles of its first face wound the other way.
MeshData cubeWithAFlippedFace() {
    MeshData m = cube();
    std::swap(m.indices[1], m.indices[2]);
    std::swap(m.indices[4], m.indices[5]);
    return m;
}

MeshData insideOut() {
    MeshData m = cube();
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) std::swap(m.indices[t + 1], m.indices[t + 2]);
    return m;
}

MeshData openQuad() {
    MeshBuilder b;
    b.quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0});
    return b.finish(false);
}

MeshData cubeMissingAFace() {
    MeshData m = cube();
    m.indices.erase(m.indices.begin(), m.indices.begin() + 6);
    return m;
}

// Every corner its own vertex with its own normal (a flat-shaded box already is); the check must join
// them by position.
MeshData smoothSphere() {
    MeshBuilder b;
    b.sphere({1.f, 2.f, 3.f}, {0.5f, 0.8f, 0.3f}, 7, 11);
    return b.finish(false);
}

// Two boxes sharing an edge: that edge is used by four triangles.
MeshData boxesOnAnEdge() {
    MeshBuilder b;
    b.box({0.f, 0.f, 0.f}, glm::vec3(0.5f));
    b.box({1.f, 1.f, 0.f}, glm::vec3(0.5f));
    return b.finish(false);
}

MeshData onlyDegenerate() {
    MeshData m;
    m.vertices.resize(3);
    m.vertices[2].position = {1.f, 0.f, 0.f};
    m.indices = {0, 1, 2};
    return m;
}

// A primitive made by the builder's own shapes.
MeshData built(const std::function<void(MeshBuilder&)>& make) {
    MeshBuilder b;
    make(b);
    return b.finish(false);
}

struct ClosureCase {
    const char* name;
    std::function<MeshData()> mesh;
    MeshClosure expected;
};

TEST(MeshClosure, TellsClosedSolidsFromEverythingElse) {
    const ClosureCase cases[] = {
        {"cube", cube, MeshClosure::Closed},
        {"cube with a flipped face", cubeWithAFlippedFace, MeshClosure::Inconsistent},
        {"cube inside out", insideOut, MeshClosure::Inward},
        {"open quad", openQuad, MeshClosure::Open},
        {"cube missing a face", cubeMissingAFace, MeshClosure::Open},
        {"smooth sphere, split normals", smoothSphere, MeshClosure::Closed},
        {"two boxes on one edge", boxesOnAnEdge, MeshClosure::Inconsistent},
        {"only a degenerate triangle", onlyDegenerate, MeshClosure::Empty},
        {"cylinder with caps", [] { return built([](MeshBuilder& b) { b.cylinder({0, 0, 0}, 0.5f, 0.3f, 1.f, 14, true, true); }); },
         MeshClosure::Closed},
        {"cylinder without a top", [] { return built([](MeshBuilder& b) { b.cylinder({0, 0, 0}, 0.5f, 0.3f, 1.f, 10, true, false); }); },
         MeshClosure::Open},
        {"cone", [] { return built([](MeshBuilder& b) { b.cylinder({0, 0, 0}, 0.5f, 0.f, 1.f, 7, true, false); }); },
         MeshClosure::Closed},
        {"slanted tube with caps", [] { return built([](MeshBuilder& b) { b.tube({0, 0, 0}, {1, 2, -1}, 0.2f, 0.1f, 5, true); }); },
         MeshClosure::Closed},
        {"dome", [] { return built([](MeshBuilder& b) { b.dome({0, 0, 0}, {0.4f, 0.3f, 0.2f}, 5, 13); }); },
         MeshClosure::Closed},
        {"sphere through a transform", [] { return built([](MeshBuilder& b) {
             b.setTransform(glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, 0.42f)));
             b.sphere({0, 0, 0}, glm::vec3(0.3f), 5, 9);
         }); }, MeshClosure::Closed},
    };
    for (const ClosureCase& c : cases) EXPECT_EQ(eng::meshClosure(c.mesh()), c.expected) << c.name;
}

TEST(MeshClosure, ClosedPiecesGoFirstEachInItsOwnOrder) {
    MeshBuilder b;
    b.quad({0, 3, 0}, {1, 3, 0}, {1, 3, 1}, {0, 3, 1}, {0, 1, 0}); // an open sheet first
    b.box({0.f, 0.f, 0.f}, glm::vec3(0.5f));
    MeshData m = b.finish(false);
    const std::vector<uint32_t> before = m.indices;
    const size_t closed = eng::closedPiecesFirst(m);
    ASSERT_EQ(closed, 36u) << "the box's twelve triangles";
    EXPECT_TRUE(std::equal(m.indices.begin(), m.indices.begin() + 36, before.begin() + 6)) << "the box, in order";
    EXPECT_TRUE(std::equal(m.indices.begin() + 36, m.indices.end(), before.begin())) << "then the sheet";

    MeshData sheet = openQuad();
    EXPECT_EQ(eng::closedPiecesFirst(sheet), 0u);
    MeshData bad = cube();
    bad.indices.push_back(9999);
    bad.indices.push_back(0);
    bad.indices.push_back(1);
    EXPECT_EQ(eng::closedPiecesFirst(bad), 0u) << "an index out of range: nothing is culled";
    EXPECT_EQ(eng::meshClosure(bad), MeshClosure::Open);
}

// The meshes drawn most in a battle and the hangar: every triangle of hulls and islands, and the
// closed parts of the rest, may have their back faces culled.
TEST(MeshClosure, TheGamesSolidMeshesAreClosed) {
    eng::MeshLibrary library;
    game::art::addMeshes(library);
    for (const char* name : {"cube", "sphere", "cylinder", "island", "hull0", "hull1", "hull2", "hull3", "hull4", "hull5",
                             "captainHead", "bicorne", "bandana", "chainshot", "mine"})
        EXPECT_EQ(eng::meshClosure(library.build(name)), MeshClosure::Closed) << name;
    struct Mostly {
        const char* name;
        size_t closedTriangles; // of the mesh's closed pieces
    };
    for (const Mostly& m : {Mostly{"cannon", 268}, Mostly{"cannonLong", 268}, Mostly{"mortar", 136},
                            Mostly{"captainBody", 400}}) {
        MeshData data = library.build(m.name);
        EXPECT_EQ(eng::closedPiecesFirst(data) / 3, m.closedTriangles) << m.name;
    }
}

// Pixels that differ in some colour channel.
size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] ? 1 : 0;
    return n;
}

struct CullCase {
    const char* scene;   // a fixture scene (render fixtures) or the game's own
    bool content;        // on the game's content
    int frames;          // played before the frames compared
    // Pixels that may differ. A hull's stern wall has its outer and inner faces in one plane: drawn
    // whole, the back face of one wins a few of the other's pixels by rounding (dark specks); culled,
    // only the face towards the eye is drawn. A wrongly culled mirror image differs in some 60,000.
    size_t tolerance;
};

std::string cullCaseName(const ::testing::TestParamInfo<CullCase>& i) {
    return test_support::caseName("Scene", i.param.scene);
}

class BackFaceCulling : public ::testing::TestWithParam<CullCase> {};

TEST_P(BackFaceCulling, DrawsTheFrameOfEveryFaceDrawn) {
    const CullCase& c = GetParam();
    std::unique_ptr<eng::Window> window = gfx::openWindow(960, 540);
    std::unique_ptr<gfx::ContentWorld> cw;
    std::unique_ptr<bst::TestWorld> tw;
    eng::World* world = nullptr;
    if (c.content) {
        cw = std::make_unique<gfx::ContentWorld>(BROADSIDE_CONTENT);
        world = &cw->world();
    } else {
        eng::WorldConfig cfg;
        cfg.contentDir = gfx::renderFixtures();
        tw = std::make_unique<bst::TestWorld>(cfg);
        world = &tw->world();
    }
    std::string error;
    ASSERT_TRUE(world->loadSceneNow(c.scene, &error)) << error;
    for (int i = 0; i < c.frames; ++i) world->frame(1.f / 60.f);
    auto frame = [&] {
        std::vector<uint8_t> rgba;
        window->render(*world);
        window->readPixels(rgba);
        window->swap();
        return rgba;
    };
    const std::vector<uint8_t> culled = frame();
    const eng::Renderer::Stats withCulling = window->renderer().stats();
    window->renderer().setBackFaceCulling(false);
    const std::vector<uint8_t> whole = frame();
    const eng::Renderer::Stats without = window->renderer().stats();
    ASSERT_EQ(culled.size(), whole.size());
    EXPECT_GT(withCulling.culledDraws, 0);
    EXPECT_EQ(without.culledDraws, 0);
    EXPECT_EQ(withCulling.meshInstances, without.meshInstances);
    EXPECT_LE(differing(culled, whole), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackFaceCulling,
                         ::testing::Values(CullCase{"culling", false, 1, 40}, CullCase{"1", true, 60, 8},
                                           CullCase{"Menu", true, 30, 8}),
                         cullCaseName);

} // namespace
