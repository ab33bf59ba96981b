#pragma once
// The game in a browser page. The browser owns the frame loop (emscripten_set_main_loop, one frame per
// animation frame; nothing blocks, so no ASYNCIFY): each frame delivers analytics (no threads here),
// runs FrameStep and keeps the page's text box over a focused text field. The page (web/page.js)
// reports visibility and the WebGL context's loss and return, and drives the console for tests.
#include <memory>

namespace eng {
class Window;
}

namespace app {

class Session;

// Hands the session and its window to the browser's frame loop and returns at once.
int runInBrowser(std::unique_ptr<Session> session, std::unique_ptr<eng::Window> window);

} // namespace app
