// Shader variants: each is built on first use, one that does not compile leaves the complete shader in
// its place, and the renderer's variants (sea and foam without the zone's edge or fog where those add
// nothing, the interface by mode) draw exactly the pixels of the complete shaders in real scenes.
#include "engine/render/shader_variants.h"
#include "game/battle/game_manager.h"
#include "tests/engine/render/render_env.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace {

const char* const kVertex = R"(
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, 0.0, 1.0); }
)";

const char* const kFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef BROKEN
    this is not a shader;
#endif
#ifdef RED
    fragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    fragColor = vec4(0.0, 0.0, 1.0, 1.0);
#endif
}
)";

// Key 0 complete, 1 does not compile, 2 red.
std::string testDefines(unsigned key) {
    if (key == 1) return "#define BROKEN 1\n";
    if (key == 2) return "#define RED 1\n";
    return "";
}

TEST(ShaderVariants, BuiltOnFirstUseAndABrokenOneLeavesTheCompleteInItsPlace) {
    auto window = gfx::openWindow(64, 64);
    std::string error;
    auto v = eng::ShaderVariants::build("test", kVertex, kFragment, testDefines, 3, 0, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->builtCount(), 1u) << "only the complete variant at start";
    eng::GlProgram& complete = v->get(0);
    eng::GlProgram& red = v->get(2);
    EXPECT_NE(&red, &complete);
    EXPECT_EQ(v->builtCount(), 2u);
    EXPECT_EQ(&v->get(2), &red) << "built once";
    EXPECT_EQ(&v->get(1), &complete) << "a variant that does not compile draws with the complete one";
    EXPECT_EQ(&v->get(7), &complete) << "a key out of range too";
    EXPECT_EQ(v->builtCount(), 2u);
    auto broken = eng::ShaderVariants::build("test", kVertex, kFragment, testDefines, 3, 1, &error);
    EXPECT_FALSE(broken) << "a complete variant that does not compile is an error at start";
    EXPECT_NE(error.find("test"), std::string::npos) << error;
}

TEST(ShaderVariants, BuiltOneAtATimeAheadOfUseAndNeverTwice) {
    auto window = gfx::openWindow(64, 64);
    std::string error;
    auto v = eng::ShaderVariants::build("test", kVertex, kFragment, testDefines, 3, 0, &error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE(v->buildOne());
    EXPECT_EQ(v->builtCount(), 1u) << "key 1 does not compile: tried once, the complete one stands in";
    EXPECT_TRUE(v->buildOne());
    EXPECT_EQ(v->builtCount(), 2u) << "key 2";
    eng::GlProgram& red = v->get(2);
    EXPECT_EQ(v->builtCount(), 2u) << "drawing with it builds nothing more";
    EXPECT_NE(&red, &v->get(0));
    EXPECT_FALSE(v->buildOne()) << "nothing left to build, the broken one not tried again";
    EXPECT_EQ(v->builtCount(), 2u);
}

struct VariantCase {
    const char* scene; // real content scene
    int frames;        // played before the frame compared
    float zoneRadius;  // the zone wall's radius set before drawing (0: as the scene has it)
    bool zoneEdge;     // expected: the sea needs the zone's edge
};

class RendererVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(RendererVariants, DrawExactlyThePixelsOfTheCompleteShaders) {
    const VariantCase& c = GetParam();
    gfx::ContentWorld cw(BROADSIDE_CONTENT);
    auto window = gfx::openWindow(640, 360);
    std::string error;
    ASSERT_TRUE(cw.world().loadSceneNow(c.scene, &error)) << error;
    for (int i = 0; i < c.frames; ++i) cw.world().frame(1.f / 60.f);
    if (c.zoneRadius > 0.f) {
        auto* gm = cw.world().findComponent<game::GameManager>("GameManager");
        ASSERT_TRUE(gm);
        eng::GameObject* zone = gm->zone.get();
        ASSERT_TRUE(zone);
        zone->transform().setLocalScale(glm::vec3(c.zoneRadius, zone->transform().localScale().y, c.zoneRadius));
    }
    std::vector<uint8_t> variants, complete;
    eng::Renderer& r = window->renderer();
    window->render(cw.world());
    window->readPixels(variants);
    const eng::Renderer::Stats parts = r.stats();
    window->swap();
    r.setCompleteShaders(true);
    window->render(cw.world());
    window->readPixels(complete);
    window->swap();
    EXPECT_TRUE(r.stats().seaZoneEdge && r.stats().seaFog) << "the complete shaders have every part";
    r.setCompleteShaders(false);
    EXPECT_EQ(parts.seaZoneEdge, c.zoneEdge);
    EXPECT_FALSE(parts.seaFog) << "nothing in view is as far as the fog";
    ASSERT_EQ(variants.size(), complete.size());
    size_t differ = 0;
    for (size_t i = 0; i < variants.size(); ++i) differ += variants[i] != complete[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "bytes that differ";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RendererVariants,
    ::testing::Values(VariantCase{"Menu", 30, 0.f, false},
                      // The zone round the whole view, then its edge across the middle of it.
                      VariantCase{"1", 60, 2000.f, false}, VariantCase{"1", 60, 0.f, true},
                      VariantCase{"3", 60, 5.f, true}),
    [](const auto& i) {
        return test_support::caseName("Scene", i.param.scene, "Zone", static_cast<int>(i.param.zoneRadius));
    });

} // namespace
