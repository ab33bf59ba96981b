// Content and values nested far deeper than any real file must be refused with a message, never walked
// recursively into a stack overflow.
#include "engine/core/field_access.h"
#include "tests/engine/core/test_world.h"

#include <gtest/gtest.h>

namespace {

std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

TEST(CoreHostileContent, DeeplyNestedSceneIsRejectedWithAMessage) {
    bst::TestWorld tw;
    std::string error;
    const std::string text =
        R"({"objects":[{"name":"a","components":[{"type":"Label","text":)" + nested(100000) + "}]}]}";
    EXPECT_FALSE(tw.world().templates().compileSceneText(text, "scenes/deep.json", &error));
    EXPECT_NE(error.find("scenes/deep.json"), std::string::npos) << error;
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(CoreHostileContent, DeepValueForAScalarFieldIsRefusedWithoutCopying) {
    eng::FieldInfo f;
    f.name = "text";
    f.kind = eng::FieldKind::String;
    const eng::Json deep = eng::Json::parse(nested(100000));
    eng::Json out;
    std::string error;
    EXPECT_FALSE(eng::checkFieldValue(f, deep, &out, &error));
    f.kind = eng::FieldKind::Object;
    eng::Json ref = eng::Json::object();
    ref["ref"] = "a";
    ref["junk"] = eng::Json::parse(nested(100000)); // moved in, never copied
    EXPECT_FALSE(eng::checkFieldValue(f, ref, &out, &error));
}

} // namespace
