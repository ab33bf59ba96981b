#pragma once
// Window shapes the layout tests play the game in: the desktop's usual windows and phones held
// either way.
namespace test_support {

struct WindowShape {
    const char* name; // test case name
    int width;        // window pixels
    int height;
};

// Every shape the game is shipped for: 16:9, 4:3, 21:9 and two upright phones.
inline constexpr WindowShape kShippedWindowShapes[] = {
    {"wide16x9", 1920, 1080},     {"desk4x3", 1280, 960},       {"ultra21x9", 2560, 1080},
    {"portrait9x16", 1080, 1920}, {"phone720x1280", 720, 1280},
};

} // namespace test_support
