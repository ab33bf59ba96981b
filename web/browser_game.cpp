#include "web/browser_game.h"

#include "app/console.h"
#include "app/frame_step.h"
#include "app/session.h"
#include "engine/audio/mixer.h"
#include "engine/core/game_object.h"
#include "engine/render/ui_layout.h"
#include "engine/render/window.h"
#include "engine/ui/widgets.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

namespace app {

namespace {

double nowSeconds() { return emscripten_get_now() / 1000.0; }

class BrowserGame {
public:
    BrowserGame(std::unique_ptr<Session> session, std::unique_ptr<eng::Window> window)
        : session_(std::move(session)), window_(std::move(window)), step_(*session_, *window_, nowSeconds()),
          console_(session_->world()) {
        console_.eventsSince = [this] { return session_->analyticsEventsSince(); };
        step_.restart(nowSeconds());
    }

    void frame() {
        if (game::OutboxAnalytics* analytics = session_->analytics()) analytics->poll();
        if (paused()) return;
        if (step_.run(nowSeconds()) == FrameStep::Result::Closed) emscripten_cancel_main_loop();
        followTextField();
    }

    // The console's answer to one line (tests and tools drive the running game through it).
    const std::string& command(const char* line) {
        answer_ = console_.execute(line);
        return answer_;
    }

    // Where the interface object `name` is on the page, as {"x","y","w","h"} in CSS pixels of the
    // canvas (top left origin), so a test can tap it as a player would; {} when it is not shown.
    const std::string& where(const char* name) {
        eng::UiLayout layout;
        layout.build(session_->world(), window_->width(), window_->height());
        answer_ = "{}";
        const double perCss = emscripten_get_device_pixel_ratio();
        for (const eng::UiElement& el : layout.elements()) {
            const eng::GameObject* g = el.object.get();
            if (!g || g->name() != name) continue;
            const double top = static_cast<double>(window_->height()) - el.max.y;
            answer_ = eng::Json{{"x", el.min.x / perCss}, {"y", top / perCss}, {"w", (el.max.x - el.min.x) / perCss},
                                {"h", (el.max.y - el.min.y) / perCss}}
                          .dump();
            break;
        }
        return answer_;
    }

    void setHidden(bool hidden) {
        if (hidden == hidden_) return;
        hidden_ = hidden;
        if (eng::Mixer* m = step_.mixer(); m && hidden) m->setGlobalVolume(0.f);
        if (!hidden) step_.restart(nowSeconds()); // the time away is not played
        session_->log().line(hidden ? "page hidden: the game is paused" : "page shown: the game goes on");
    }

    void setContextLost(bool lost) {
        if (lost == contextLost_) return;
        contextLost_ = lost;
        if (lost) {
            session_->log().line("graphics: the WebGL context was lost; waiting for it to come back");
            return;
        }
        std::string error;
        drawable_ = window_->rebuildRenderer(&error);
        session_->log().line(drawable_ ? "graphics: the WebGL context is back; meshes and textures were rebuilt"
                                       : "graphics: the WebGL context is back but drawing cannot restart: " + error);
        step_.restart(nowSeconds());
    }

    // The page's text box changed: the focused field takes its text, within the field's own limit.
    void typed(const char* text) {
        eng::InputField* f = window_->touch().interface().focused();
        if (!f) return;
        f->text.clear();
        f->type(text);
    }

    // Enter or leaving the page's text box ends the typing, as Enter does on a keyboard.
    void typingDone() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&e);
    }

private:
    bool paused() const { return hidden_ || contextLost_ || !drawable_; }

    // A phone shows its keyboard only for a focused page element, so while a text field has the
    // keyboard the page lays a text box over it (CSS pixels from the canvas's drawable pixels there).
    void followTextField() {
        eng::InputField* f = window_->touch().interface().focused();
        if (!f) {
            if (boxShown_) EM_ASM({ Module.broadsideHideTextBox(); });
            boxShown_ = false;
            return;
        }
        if (boxShown_) return;
        eng::UiLayout layout;
        layout.build(session_->world(), window_->width(), window_->height());
        for (const eng::UiElement& el : layout.elements()) {
            if (el.input != f) continue;
            const float top = static_cast<float>(window_->height()) - el.max.y;
            EM_ASM({ Module.broadsideShowTextBox($0, $1, $2, $3, UTF8ToString($4), $5); }, el.min.x, top,
                   el.max.x - el.min.x, el.max.y - el.min.y, f->text.c_str(), f->characterLimit);
            boxShown_ = true;
            return;
        }
    }

    std::unique_ptr<Session> session_;
    std::unique_ptr<eng::Window> window_;
    FrameStep step_;          // input, simulation, sound volume, drawing
    Console console_;         // the page's command hook
    std::string answer_;      // the last command's answer, read by the page before the next call
    bool hidden_ = false;     // the page is in the background
    bool contextLost_ = false; // WebGL is gone until the browser gives it back
    bool drawable_ = true;    // the renderer is alive (false after a failed rebuild)
    bool boxShown_ = false;   // the page's text box lies over the focused field
};

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* game) {
    static_cast<BrowserGame*>(game)->setHidden(e->hidden != 0);
    return EM_FALSE;
}

} // namespace

int runInBrowser(std::unique_ptr<Session> session, std::unique_ptr<eng::Window> window) {
    // Lives as long as the page: the browser's loop, callbacks and the page's hooks all use it.
    auto* game = new BrowserGame(std::move(session), std::move(window));
    emscripten_set_visibilitychange_callback(game, EM_FALSE, &onVisibility);
    EM_ASM({ Module.broadsideStarted($0); }, game);
    // 0: the browser's animation frames pace the loop (the display's rate, none while hidden).
    emscripten_set_main_loop_arg([](void* g) { static_cast<BrowserGame*>(g)->frame(); }, game, 0, 0);
    return 0;
}

} // namespace app

// The page's entry points (web/page.js calls them with the game it was given at start).
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* broadside_web_command(void* game, const char* line) {
    return static_cast<app::BrowserGame*>(game)->command(line).c_str();
}
EMSCRIPTEN_KEEPALIVE const char* broadside_web_where(void* game, const char* name) {
    return static_cast<app::BrowserGame*>(game)->where(name).c_str();
}
EMSCRIPTEN_KEEPALIVE void broadside_web_context(void* game, int lost) {
    static_cast<app::BrowserGame*>(game)->setContextLost(lost != 0);
}
EMSCRIPTEN_KEEPALIVE void broadside_web_typed(void* game, const char* text) {
    static_cast<app::BrowserGame*>(game)->typed(text);
}
EMSCRIPTEN_KEEPALIVE void broadside_web_typing_done(void* game) { static_cast<app::BrowserGame*>(game)->typingDone(); }
}
