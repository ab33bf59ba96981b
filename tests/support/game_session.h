#pragma once
#include "app/session.h"
#include "engine/render/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace test_support {

// A session of the real game on the shipped content, seeded so a test replays exactly, drawing into a
// window the test opens (windowFor). The profile stays in memory unless `o` names one. Null (with a test
// failure) if it cannot start.
inline std::unique_ptr<app::Session> windowedGame(uint64_t seed, app::Options o = {}) {
    if (o.profile.empty()) o.profile = ":memory:";
    o.content = BROADSIDE_CONTENT;
    o.seed = seed;
    o.seedGiven = true;
    std::string error;
    auto s = app::Session::create(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
}

// The same without a window.
inline std::unique_ptr<app::Session> headlessGame(uint64_t seed, app::Options o = {}) {
    o.headless = true;
    return windowedGame(seed, std::move(o));
}

// A game window of `width` x `height` pixels with no frame pacing (a test steps frames as fast as it
// likes). Null (with a test failure) if it cannot open.
inline std::unique_ptr<eng::Window> windowFor(int width, int height) {
    eng::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.fpsCap = 0;
    std::string error;
    auto w = eng::Window::open(wo, &error);
    EXPECT_TRUE(w) << error;
    return w;
}

} // namespace test_support
