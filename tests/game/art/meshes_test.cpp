// Procedural meshes and pictures, built without GL: everything the content names exists, hulls grow
// as the catalogue says, and the geometry is sound (finite, unit normals, valid indices).
#include "engine/render/mesh_library.h"
#include "engine/render/sprite_library.h"
#include "game/art/meshes.h"
#include "game/art/sprite_art.h"

#include "tests/support/content_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace {

// The library a window build draws from: the engine's primitives and the game's art.
eng::MeshLibrary gameMeshes() {
    // A new library is built and returned by value on each call, so no test sees names another has
    // added. addMeshes puts the game's art beside the primitives the library already holds.
    eng::MeshLibrary library;
    game::art::addMeshes(library);
    return library;
}

TEST(Meshes, EveryMeshTheContentNamesIsBuilt) {
    const std::set<std::string> named = test_support::contentValues({"mesh"});
    // Without a floor on the count, a content scan that found nothing would leave the loop below
    // with no names to check and the test would pass.
    ASSERT_GT(named.size(), 20u);
    const eng::MeshLibrary library = gameMeshes();
    for (const std::string& m : named) EXPECT_FALSE(library.build(m).vertices.empty()) << m;
    // An unknown name gives an empty mesh rather than an error, which is why the loop above can
    // take empty vertices to mean "not built".
    EXPECT_TRUE(library.build("noSuchMesh").vertices.empty());
    EXPECT_TRUE(game::art::buildMesh("cube").vertices.empty()) << "the primitives are the engine's, not the game's";
}

TEST(Meshes, EveryMeshIsWellFormed) {
    for (const std::string& name : gameMeshes().names()) {
        const eng::MeshData m = gameMeshes().build(name);
        // This must stop the test rather than just record a failure: max_element on an empty range
        // returns end(), which the bounds check below would dereference.
        ASSERT_FALSE(m.indices.empty()) << name;
        EXPECT_EQ(m.indices.size() % 3, 0u) << name;
        // Comparing the largest index with the vertex count covers all the indices at once.
        EXPECT_LT(*std::max_element(m.indices.begin(), m.indices.end()), m.vertices.size()) << name;
        float r = 0.f;
        for (const eng::MeshVertex& v : m.vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z)) << name;
            // Only the normal check is skipped for "sea"; its positions, indices and radius are
            // held to the same rules as the others.
            if (name != "sea") {
                EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f) << name;
            }
            r = std::max(r, glm::length(v.position));
        }
        // The radius is measured from the mesh's own origin to its farthest vertex, not from the
        // middle of its bounds.
        EXPECT_FLOAT_EQ(m.radius, r) << name;
    }
}

// Length (along x, bow at +x) and beam (along z) of a hull mesh's waterline and deck, bowsprit left out.
void hullExtent(const eng::MeshData& m, float& length, float& beam) {
    // The x bounds start far outside any hull, so the first vertex that passes the height cut
    // replaces both.
    float minX = 1e9f, maxX = -1e9f, maxZ = 0.f;
    for (const eng::MeshVertex& v : m.vertices) {
        if (v.position.y > 1.25f) continue; // the bowsprit rises above the deck
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        maxZ = std::max(maxZ, std::fabs(v.position.z));
    }
    length = maxX - minX;
    // Only the widest side is measured and then doubled, which takes the hull to be symmetric
    // about z = 0: a widest |z| of 0.8 gives a beam of 1.6.
    beam = 2.f * maxZ;
}

TEST(Meshes, HullsGrowFromFiveToNinePointEightUnits) {
    const float lengths[6] = {5.0f, 5.8f, 6.6f, 7.6f, 8.6f, 9.8f};
    float lastLength = 0.f, lastBeam = 0.f;
    for (int i = 0; i < 6; ++i) {
        float length = 0.f, beam = 0.f;
        hullExtent(game::art::buildMesh("hull" + std::to_string(i)), length, beam);
        EXPECT_NEAR(length, lengths[i], 0.5f) << "hull" << i;
        EXPECT_NEAR(beam, 1.6f + 0.24f * static_cast<float>(i), 0.1f) << "hull" << i;
        // The length tolerance alone would let neighbours swap order: hull0 may measure up to 5.5
        // and hull1 as little as 5.3. Comparing with the previous hull is what proves growth.
        EXPECT_GT(length, lastLength);
        EXPECT_GT(beam, lastBeam);
        lastLength = length;
        lastBeam = beam;
    }
    for (int i = 0; i < 6; ++i) {
        const eng::MeshData m = game::art::buildMesh("hull" + std::to_string(i));
        // The footprint is compared with the catalogue functions, x as length and y as beam, and
        // not with the measured vertices, which are allowed to differ by the tolerances above.
        EXPECT_FLOAT_EQ(m.footprint.x, game::art::hullLength(i)) << "the wake is as long as the hull";
        EXPECT_FLOAT_EQ(m.footprint.y, game::art::hullBeam(i));
    }
    EXPECT_EQ(game::art::buildMesh("sail").footprint, glm::vec2(0.f)) << "only hulls leave wakes";
    EXPECT_FLOAT_EQ(game::art::hullLength(0), 5.f);
    EXPECT_FLOAT_EQ(game::art::hullLength(5), 9.8f);
    EXPECT_FLOAT_EQ(game::art::hullBeam(5), 2.8f);
    EXPECT_FLOAT_EQ(game::art::hullLength(99), 9.8f) << "out-of-range hull numbers are clamped, not read past the table";
}

TEST(Meshes, RangeRingAndZoneWallHaveUnitRadius) {
    for (const char* name : {"ring", "zoneRing", "zoneWall"}) {
        const eng::MeshData m = game::art::buildMesh(name);
        float maxR = 0.f;
        // The distance is taken in the xz plane only, so the height of the wall does not count
        // towards its radius.
        for (const eng::MeshVertex& v : m.vertices) maxR = std::max(maxR, std::hypot(v.position.x, v.position.z));
        EXPECT_NEAR(maxR, 1.f, 1e-4f) << name << ": its scale is the radius shown";
    }
    float top = 0.f;
    for (const eng::MeshVertex& v : game::art::buildMesh("zoneWall").vertices) top = std::max(top, v.position.y);
    EXPECT_NEAR(top, 6.f, 0.5f);
}

TEST(Sprites, EveryPictureTheContentNamesIsDrawn) {
    // Sprite fields: images and sprite renderers, the shop icons and the skill panel's icons.
    const std::set<std::string> named = test_support::contentValues({"sprite", "Icon", "SkillIco"});
    ASSERT_GT(named.size(), 20u);
    eng::SpriteLibrary library;
    game::art::addSprites(library);
    for (const std::string& s : named) {
        if (s == "Icon") continue; // a template's own placeholder value, replaced when the grid is filled
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(game::art::drawSprite(s, 64, rgba)) << s;
        // Drawing directly proves the picture can be painted; drawing through the library proves
        // addSprites made it reachable by that name. Either can fail without the other.
        EXPECT_TRUE(library.draw(s, 64, rgba)) << s << " is registered";
    }
    // The reverse direction: names the library offers must paint even if no content uses them.
    for (const std::string& s : library.names()) {
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(library.draw(s, 32, rgba)) << s << " is registered and painted";
    }
    std::vector<uint8_t> unknown;
    EXPECT_FALSE(library.draw("noSuchPicture", 64, unknown));
    EXPECT_TRUE(library.draw("skill_anyOther", 64, unknown)) << "every skill_ name gets at least a star";
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(game::art::drawSprite("noSuchPicture", 64, rgba));
    EXPECT_TRUE(rgba.empty());
    EXPECT_FALSE(game::art::drawSprite("slow", 0, rgba));
    // A side of 1 << 20 is 1,048,576 pixels, so at four bytes a pixel the buffer would need 4 TiB.
    EXPECT_FALSE(game::art::drawSprite("slow", 1 << 20, rgba)) << "an absurd size is refused, not allocated";
}

// The battle's edge pointers: one picture a heading, each the arrow turned that far clockwise, so a
// quarter turn of "pointer0" is "pointer90"; names past a whole turn or with other text are refused.
TEST(Sprites, PointersTurnWithTheirHeading) {
    constexpr int n = 32;
    const auto draw = [](const std::string& name) {
        std::vector<uint8_t> rgba;
        // EXPECT is needed here because a gtest ASSERT returns without a value, which does not
        // compile in a lambda that returns the pixels.
        EXPECT_TRUE(game::art::drawSprite(name, n, rgba)) << name;
        return rgba;
    };
    const auto near = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        // Sizes are compared first because the loop indexes both buffers by the length of the
        // first.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 2) return false; // rounding of the turned outline
        return true;
    };
    const std::vector<uint8_t> up = draw("pointer0");
    EXPECT_TRUE(near(up, draw("arrowUp"))) << "heading 0 is the plain up arrow";
    EXPECT_TRUE(near(draw("pointer90"), draw("arrowRight")));
    EXPECT_TRUE(near(draw("pointer180"), draw("arrowDown")));
    // An eighth turn must differ, which also shows that the tolerance of 2 per channel is not
    // loose enough to match any two pointers.
    EXPECT_FALSE(near(draw("pointer45"), up));
    eng::SpriteLibrary library;
    game::art::addSprites(library);
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(library.draw("pointer345", n, rgba));
    // In order: no heading, a full turn, a sign, trailing text, and a heading far past a full
    // turn.
    for (const char* bad : {"pointer", "pointer360", "pointer-5", "pointer9x", "pointer1234"})
        EXPECT_FALSE(game::art::drawSprite(bad, n, rgba)) << bad;
}

TEST(Sprites, SkillAndHullPicturesAreDistinctAndPremultiplied) {
    // Each picture is compared with all those before it, so the 22 names are checked pairwise, 231
    // comparisons in total.
    std::vector<std::vector<uint8_t>> seen;
    const char* names[] = {"skill_double", "skill_triple", "skill_reload",   "skill_bulletspeed", "skill_accuracy",
                           "skill_range",  "skill_speed",  "skill_mobility", "skill_damage",      "hull0",
                           "hull3",        "hull5",        "slow",           "captain0",          "captain1",
                           "captain9",     "statHp",       "statChain",      "statMine",          "coin",
                           "arrowUp",      "arrowDown"};
    for (const char* n : names) {
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(game::art::drawSprite(n, 48, rgba)) << n;
        // The pixel loop reads four bytes at a time up to i + 3, so a wrong size has to end the
        // test here.
        ASSERT_EQ(rgba.size(), 48u * 48u * 4u);
        int opaque = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            // With premultiplied alpha the colour is already scaled by coverage: half-transparent
            // white is stored as about 128, 128, 128, 128, so a channel above alpha means the
            // scaling was missed.
            EXPECT_LE(std::max({rgba[i], rgba[i + 1], rgba[i + 2]}), rgba[i + 3]) << n << ": colour never exceeds alpha";
            if (rgba[i + 3] > 200) ++opaque;
        }
        // 48 * 48 / 20 is 115 in integer division, so at least 116 of the 2304 pixels must be
        // nearly opaque.
        EXPECT_GT(opaque, 48 * 48 / 20) << n << " has a visible shape";
        for (const auto& other : seen) EXPECT_NE(other, rgba) << n << " looks like another picture";
        seen.push_back(rgba);
    }
    std::vector<uint8_t> byNumber, byName;
    // Unlike the names above, these three are meant to share one picture: a skill can be asked for
    // by number or by either of two words.
    game::art::drawSprite("skill_2", 48, byNumber);
    game::art::drawSprite("skill_reload", 48, byName);
    EXPECT_EQ(byNumber, byName);
    game::art::drawSprite("skill_recharge", 48, byName);
    EXPECT_EQ(byNumber, byName);
}

} // namespace
