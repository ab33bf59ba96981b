#pragma once
#include "app/session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace test_support {

// A headless session of the real game on the shipped content, seeded so a test replays exactly.
// The profile stays in memory unless `o` names one. Null (with a test failure) if it cannot start.
inline std::unique_ptr<app::Session> headlessGame(uint64_t seed, app::Options o = {}) {
    o.headless = true;
    if (o.profile.empty()) o.profile = ":memory:";
    o.content = BROADSIDE_CONTENT;
    o.seed = seed;
    o.seedGiven = true;
    std::string error;
    auto s = app::Session::create(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

} // namespace test_support
