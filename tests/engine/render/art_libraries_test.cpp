// The engine's libraries of meshes and pictures by name: what the engine holds itself, what a
// registration adds or replaces, and how a picture name finds its painter.
#include "engine/render/mesh_library.h"
#include "engine/render/sprite_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MeshLibrary, HoldsTheEnginePrimitivesAndTakesRegistrationsByName) {
    eng::MeshLibrary library;
    EXPECT_EQ(library.names(), (std::vector<std::string>{"cube", "sphere", "cylinder", "sea", "plainGrid"}));
    for (const std::string& name : library.names()) EXPECT_FALSE(library.build(name).vertices.empty()) << name;
    EXPECT_FALSE(library.has("hull0")) << "the game's art is the game's to register";
    EXPECT_TRUE(library.build("hull0").vertices.empty());

    int builds = 0;
    library.add("tiny", [&] {
        ++builds;
        eng::MeshData m;
        m.vertices.resize(3);
        m.indices = {0, 1, 2};
        return m;
    });
    EXPECT_TRUE(library.has("tiny"));
    EXPECT_EQ(builds, 0) << "registering builds nothing";
    EXPECT_EQ(library.build("tiny").indices.size(), 3u);
    EXPECT_EQ(builds, 1);
    library.add("cube", [] { return eng::MeshData{}; });
    EXPECT_TRUE(library.build("cube").vertices.empty()) << "a second registration of a name replaces the first";
    EXPECT_EQ(library.names().size(), 6u);
}

// A painter that writes `mark` into every byte, so the test can tell which one ran.
eng::SpriteLibrary::Paint marker(uint8_t mark) {
    return [mark](std::string_view, int size, std::vector<uint8_t>& rgba) {
        rgba.assign(static_cast<size_t>(size * size * 4), mark);
        return true;
    };
}

TEST(SpriteLibrary, ExactNamesBeforeTheLongestPrefix) {
    eng::SpriteLibrary library;
    std::vector<uint8_t> rgba{1, 2, 3};
    EXPECT_FALSE(library.draw("coin", 8, rgba)) << "the engine paints no picture itself";
    EXPECT_TRUE(rgba.empty());

    library.addPrefix("skill_", marker(1));
    library.addPrefix("skill_big", marker(2));
    library.add("skill_bigger", marker(3));
    struct Case {
        const char* name;
        int mark; // 0: not drawn
    };
    for (const Case& c : {Case{"skill_reload", 1}, Case{"skill_bigRange", 2}, Case{"skill_bigger", 3},
                          Case{"skill", 0}, Case{"coin", 0}}) {
        const bool drawn = library.draw(c.name, 4, rgba);
        EXPECT_EQ(drawn, c.mark != 0) << c.name;
        if (drawn) EXPECT_EQ(rgba.at(0), c.mark) << c.name;
        else EXPECT_TRUE(rgba.empty()) << c.name;
    }
    EXPECT_EQ(library.names(), std::vector<std::string>{"skill_bigger"}) << "prefixes are not names";
}

} // namespace
