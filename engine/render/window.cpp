#include "engine/render/window.h"

#include "engine/core/world.h"
#include "engine/render/joystick_overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/sanitizer_support.h"
#include "engine/render/screenshot.h"
#include "engine/ui/widgets.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <map>

namespace eng {

namespace {

// The joystick stays drawn for this many frames after the axes were last read: physics steps, which
// read them, do not run in every frame of a fast display.
constexpr uint64_t kSteerFrames = 60;
// The interface is designed on this canvas; the joystick's radius is given in its units.
constexpr glm::vec2 kReference{1920.f, 1080.f};
constexpr float kReferenceMatch = 0.5f;

// Movement keys by position (scancode), so WASD sits under the same fingers on any layout.
constexpr uint8_t kKeyRight = 1, kKeyLeft = 2, kKeyUp = 4, kKeyDown = 8;
uint8_t movementBit(SDL_Scancode s) {
    switch (s) {
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_RIGHT: return kKeyRight;
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_LEFT: return kKeyLeft;
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_UP: return kKeyUp;
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_DOWN: return kKeyDown;
    default: return 0;
    }
}

GamepadState::Axis padAxis(Uint8 axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return GamepadState::Axis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return GamepadState::Axis::LeftY;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadState::Axis::RightTrigger;
    default: return GamepadState::Axis::Other;
    }
}

// The digit keys 1 to 9, top row or keypad, as the key names "1" to "9" (level-up cards); nullptr else.
const char* digitKey(SDL_Keycode k) {
    static constexpr const char* kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (k >= SDLK_1 && k <= SDLK_9) return kDigits[k - SDLK_1];
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return kDigits[k - SDLK_KP_1];
    return nullptr;
}

GamepadState::Button padButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadState::Button::A;
    case SDL_CONTROLLER_BUTTON_B: return GamepadState::Button::B;
    case SDL_CONTROLLER_BUTTON_X: return GamepadState::Button::X;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadState::Button::Y;
    case SDL_CONTROLLER_BUTTON_START: return GamepadState::Button::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadState::Button::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadState::Button::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadState::Button::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadState::Button::DpadRight;
    default: return GamepadState::Button::Other;
    }
}

// Clipboard text for a one-line field: line breaks and other control characters are dropped.
std::string pastable(const char* text) {
    std::string out;
    for (const char* c = text; c && *c; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (u >= 0x20 && u != 0x7f) out.push_back(*c);
    }
    return out;
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<Renderer> renderer;       // goes before the context it lives in
    std::unique_ptr<JoystickOverlay> overlay; // likewise
    std::map<int32_t, SDL_GameController*> controllers; // open controllers by joystick instance id
    bool padsStarted = false;                 // SDL's controller subsystem is ours to quit
    ~Impl() {
        for (auto& [id, c] : controllers) SDL_GameControllerClose(c);
        overlay.reset();
        renderer.reset();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        if (padsStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string* error) {
    WindowOptions options;
    options.title = title;
    options.width = width;
    options.height = height;
    return open(options, error);
}

bool Window::displayNamed() {
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    return SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY") || (forced && *forced);
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error, WindowFailure* failure) {
    WindowFailure ignored = WindowFailure::None;
    WindowFailure& why = failure ? *failure : ignored;
    why = WindowFailure::NoDisplay;
    // Without a display SDL quietly falls back to an invisible offscreen window; a player would see
    // nothing at all, so only accept that when it was asked for by name.
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (!displayNamed()) {
        *error = "DISPLAY is not set";
        return nullptr;
    }
    // Finding and opening the fonts (fontconfig, about 10 ms) needs no GL: it runs beside the window's
    // and context's creation, and the renderer takes the result.
    std::string fontError;
    auto makeFonts = [&fontError] { return TextRasterizer::create(&fontError); };
    std::future<std::unique_ptr<TextRasterizer>> fonts;
#ifdef __EMSCRIPTEN__
    fonts = std::async(std::launch::deferred, makeFonts); // a page has no threads: made when taken
#else
    try {
        fonts = std::async(std::launch::async, makeFonts);
    } catch (const std::system_error&) {
        fonts = std::async(std::launch::deferred, makeFonts); // threads refused: made when taken
    }
#endif
    // Fingers are handled as fingers; SDL's mouse copy of each touch would press a button twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && std::string(driver) == "offscreen" && !(forced && *forced)) {
        *error = "no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    why = WindowFailure::NoGraphics;
    auto w = std::unique_ptr<Window>(new Window());
    w->impl_ = std::make_unique<Impl>();
    // A missing controller subsystem only means no controllers.
    w->impl_->padsStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    const char* gles = SDL_getenv("BROADSIDE_GLES");
    const bool es = gles && std::strcmp(gles, "1") == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->windowedSize_ = {std::max(options.width, 1), std::max(options.height, 1)};
    w->impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        w->windowedSize_.x, w->windowedSize_.y, flags);
    if (!w->impl_->window) {
        *error = SDL_GetError();
        return nullptr;
    }
    w->fullscreen_ = (SDL_GetWindowFlags(w->impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowMinimumSize(w->impl_->window, 320, 240);
    w->impl_->gl = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->gl) {
        *error = SDL_GetError();
        return nullptr;
    }
    pinGraphicsDrivers();
    SDL_StopTextInput(); // on only while a text field has the keyboard
    w->chooseSwapInterval(options.fpsCap);
    w->refreshSize();
    std::unique_ptr<TextRasterizer> rasterizer = fonts.get();
    if (!rasterizer) {
        *error = fontError;
        return nullptr;
    }
    w->impl_->renderer = Renderer::create(error, std::move(rasterizer));
    if (!w->impl_->renderer) return nullptr;
    w->impl_->overlay = JoystickOverlay::create(error);
    if (!w->impl_->overlay) return nullptr;
    why = WindowFailure::None;
    return w;
}

Window::~Window() = default;

Renderer& Window::renderer() { return *impl_->renderer; }

bool Window::rebuildRenderer(std::string* error) {
    // The mesh and picture recipes are plain CPU data the game registered at start: they move to the
    // new renderer, which builds its GL objects from them again on first use.
    MeshLibrary meshes = std::move(impl_->renderer->meshLibrary());
    SpriteLibrary sprites = std::move(impl_->renderer->spriteLibrary());
    impl_->overlay.reset();
    impl_->renderer.reset();
    // Deleting what belonged to the lost context flags errors; they are not the new renderer's.
    while (glGetError() != GL_NO_ERROR) {
    }
    impl_->renderer = Renderer::create(error);
    if (!impl_->renderer) return false;
    impl_->renderer->meshLibrary() = std::move(meshes);
    impl_->renderer->spriteLibrary() = std::move(sprites);
    impl_->overlay = JoystickOverlay::create(error);
    return impl_->overlay != nullptr;
}

void Window::chooseSwapInterval(int fpsCap) {
    if (fpsCap >= 0) {
        // Uncapped or capped by the loop: the swap must not wait as well. Refused under Xvfb: harmless.
        swapInterval_ = SDL_GL_SetSwapInterval(0) == 0 ? 0 : SDL_GL_GetSwapInterval();
        return;
    }
    // Adaptive vsync tears a late frame instead of halving the rate; plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) == 0) swapInterval_ = -1;
    else if (SDL_GL_SetSwapInterval(1) == 0) swapInterval_ = 1;
    else swapInterval_ = 0;
}

void Window::refreshSize() { SDL_GL_GetDrawableSize(impl_->window, &width_, &height_); }

void Window::setFullscreen(bool on) {
    if (on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = on;
    if (!on) SDL_SetWindowSize(impl_->window, windowedSize_.x, windowedSize_.y);
    refreshSize();
}

void Window::waitForEvents(int timeoutMs) { SDL_WaitEventTimeout(nullptr, std::max(timeoutMs, 1)); }

glm::vec2 Window::toPixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.f;
    const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.f;
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(height_) - (static_cast<float>(y) + 0.5f) * sy};
}

glm::vec2 Window::fingerToPixels(float x, float y) const {
    return {std::clamp(x, 0.f, 1.f) * static_cast<float>(width_),
            (1.f - std::clamp(y, 0.f, 1.f)) * static_cast<float>(height_)};
}

const UiLayout& Window::layout(World& world) {
    if (!layoutValid_) {
        layout_.build(world, width_, height_);
        layoutValid_ = true;
    }
    return layout_;
}

void Window::pointerDown(PointerId id, glm::vec2 p, World& world) {
    focus_.clear(); // the pointer is in use: no ring
    const float scale = UiLayout::canvasScale(kReference, kReferenceMatch,
                                              glm::vec2(static_cast<float>(width_), static_cast<float>(height_)));
    LaidOutPointer ui(ui_, layout(world));
    touch_.down(ui, id, p, glm::vec2(static_cast<float>(width_), static_cast<float>(height_)), scale);
    layoutValid_ = false; // a text field that lost the keyboard has committed: the world may differ
}

void Window::pointerMove(PointerId id, glm::vec2 p, World& world) {
    if (touch_.controlOf(id) == TouchControls::Control::None) return; // a hovering mouse
    LaidOutPointer ui(ui_, layout(world));
    touch_.move(ui, id, p);
}

void Window::pointerUp(PointerId id, glm::vec2 p, World& world) {
    LaidOutPointer ui(ui_, layout(world));
    touch_.up(ui, id, p);
    layoutValid_ = false; // a button may have opened or closed a panel
}

void Window::releaseAll(World& world) {
    LaidOutPointer ui(ui_, layout_); // letting go hit-tests nothing: the layout as it stands will do
    touch_.releaseAll(ui);
    gamepads_.releaseAll();
    movementKeys_ = 0;
    axesHeld_ = false;
    world.input().releaseAll();
    layoutValid_ = false;
}

void Window::handleWindowEvent(World& world, const SDL_Event& e) {
    switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: releaseAll(world); break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimized_ = true;
        releaseAll(world);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: minimized_ = false; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        refreshSize();
        layoutValid_ = false;
        const Uint32 flags = SDL_GetWindowFlags(impl_->window);
        // Only a plain window's size is worth remembering: not the fullscreen, maximised or iconified one.
        if (!(flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(impl_->window, &ww, &wh);
            if (ww > 0 && wh > 0) windowedSize_ = {ww, wh};
        }
        break;
    }
    default: break;
    }
}

void Window::handleKey(World& world, const SDL_Event& e) {
    const SDL_Keycode k = e.key.keysym.sym;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    if (!e.key.repeat && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))) {
        setFullscreen(!fullscreen_);
        return;
    }
    if (InputField* f = ui_.focused()) {
        // While a text field has the keyboard, keys edit it instead of playing.
        if (k == SDLK_BACKSPACE) {
            f->backspace();
        } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) {
            ui_.focus(nullptr);
            layoutValid_ = false;
        } else if (k == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            f->type(pastable(text));
            SDL_free(text);
        }
        return;
    }
    if (navigationKey(world, k, (e.key.keysym.mod & KMOD_SHIFT) != 0)) return;
    if (e.key.repeat) return;
    movementKeys_ |= movementBit(e.key.keysym.scancode);
    if (k == SDLK_SPACE) world.input().pressKey("space");
    else if (k == SDLK_ESCAPE) world.input().pressKey("escape");
    else if (const char* digit = digitKey(k)) world.input().pressKey(digit);
}

bool Window::navigationKey(World& world, int32_t k, bool shift) {
    switch (k) {
    case SDLK_TAB: return navigate(world, shift ? FocusMove::Previous : FocusMove::Next);
    case SDLK_LEFT: navigate(world, FocusMove::Left); return false; // arrows also steer in a battle
    case SDLK_RIGHT: navigate(world, FocusMove::Right); return false;
    case SDLK_UP: navigate(world, FocusMove::Up); return false;
    case SDLK_DOWN: navigate(world, FocusMove::Down); return false;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return activateFocus(world);
    case SDLK_ESCAPE: return goBack(world);
    default: return false;
    }
}

bool Window::navigate(World& world, FocusMove move) { return focus_.move(layout(world), move); }

bool Window::activateFocus(World& world) {
    const bool taken = focus_.activate(layout(world), ui_);
    layoutValid_ = false; // the press may have opened or closed a panel
    return taken;
}

bool Window::goBack(World& world) {
    const bool taken = focus_.back(layout(world));
    layoutValid_ = false;
    return taken;
}

bool Window::gamepadNavigation(World& world, GamepadState::Button button) {
    switch (button) {
    case GamepadState::Button::DpadUp: return navigate(world, FocusMove::Up);
    case GamepadState::Button::DpadDown: return navigate(world, FocusMove::Down);
    case GamepadState::Button::DpadLeft: return navigate(world, FocusMove::Left);
    case GamepadState::Button::DpadRight: return navigate(world, FocusMove::Right);
    case GamepadState::Button::A: return activateFocus(world);
    case GamepadState::Button::B:
        // B is the screen's way back; with none it keeps its battle meaning (a level-up card).
        return goBack(world);
    default: return false;
    }
}

void Window::handle(World& world, const SDL_Event& e, bool& open) {
    switch (e.type) {
    case SDL_QUIT: open = false; break;
    case SDL_WINDOWEVENT: handleWindowEvent(world, e); break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            pointerDown(PointerId::mouse(), toPixels(e.button.x, e.button.y), world);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) pointerMove(PointerId::mouse(), toPixels(e.motion.x, e.motion.y), world);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            pointerUp(PointerId::mouse(), toPixels(e.button.x, e.button.y), world);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // the mouse, already handled as the mouse
        const PointerId id{static_cast<int64_t>(e.tfinger.touchId), static_cast<int64_t>(e.tfinger.fingerId)};
        const glm::vec2 p = fingerToPixels(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) pointerDown(id, p, world);
        else if (e.type == SDL_FINGERMOTION) pointerMove(id, p, world);
        else pointerUp(id, p, world);
        break;
    }
    case SDL_TEXTINPUT:
        if (InputField* f = ui_.focused()) f->type(e.text.text);
        break;
    case SDL_KEYDOWN: handleKey(world, e); break;
    case SDL_KEYUP: movementKeys_ &= static_cast<uint8_t>(~movementBit(e.key.keysym.scancode)); break;
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (impl_->controllers.count(id)) SDL_GameControllerClose(c); // already open: SDL counts opens
            else impl_->controllers[id] = c;
            gamepads_.added(id);
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = impl_->controllers.find(e.cdevice.which); it != impl_->controllers.end()) {
            SDL_GameControllerClose(it->second);
            impl_->controllers.erase(it);
        }
        gamepads_.removed(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const std::string_view key = gamepads_.axis(e.caxis.which, padAxis(e.caxis.axis), e.caxis.value);
        if (!key.empty()) world.input().pressKey(key);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (down && gamepadNavigation(world, padButton(e.cbutton.button))) break;
        const std::string_view key = gamepads_.button(e.cbutton.which, padButton(e.cbutton.button), down);
        if (!key.empty()) world.input().pressKey(key);
        break;
    }
    default: break;
    }
}

void Window::updateAxes(World& world) {
    glm::vec2 axes(0.f);
    bool held = false;
    if (touch_.steering()) {
        axes = touch_.axes();
        held = true;
    } else if (gamepads_.steering()) {
        axes = gamepads_.axes();
        held = true;
    } else if (!ui_.focused()) {
        const auto on = [this](uint8_t bit) { return (movementKeys_ & bit) ? 1.f : 0.f; };
        axes = {on(kKeyRight) - on(kKeyLeft), on(kKeyUp) - on(kKeyDown)};
        held = movementKeys_ != 0;
    }
    // Axes are written only while something gives them, and once more to centre them on release.
    if (held || axesHeld_) {
        world.input().setAxis("Horizontal", axes.x);
        world.input().setAxis("Vertical", axes.y);
    }
    axesHeld_ = held;
    world.input().setPointerHeld(held);
}

void Window::trackSteering(World& world) {
    const uint64_t reads = world.input().axisReads();
    const uint64_t frame = world.time().frameCount;
    if (reads != axisReadsSeen_) {
        axisReadsSeen_ = reads;
        steerFrame_ = frame;
        steeringScene_ = true;
    } else if (frame > steerFrame_ + kSteerFrames) {
        steeringScene_ = false;
    }
}

bool Window::pump(World& world) {
    SDL_Event e;
    bool open = true;
    layoutValid_ = false; // the world has run since the last pump
    while (SDL_PollEvent(&e)) handle(world, e, open);
    // Text entry follows the focus (on phones this raises the on-screen keyboard).
    const bool typing = ui_.focused() != nullptr;
    if (typing != textInput_) {
        if (typing) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInput_ = typing;
    }
    updateAxes(world);
    trackSteering(world);
    if (height_ > 0) world.setViewAspect(static_cast<float>(width_) / static_cast<float>(height_));
    return open;
}

void Window::render(World& world) {
    impl_->renderer->draw(world, width_, height_);
    if (joystickShown()) impl_->overlay->draw(touch_.joystick().view(), width_, height_);
}

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

void Window::readPixels(std::vector<uint8_t>& rgba) const { readFramebuffer(width_, height_, rgba); }

bool Window::screenshot(const std::string& path, std::string* error) const {
    std::vector<uint8_t> rgba;
    readPixels(rgba);
    return writePng(path, width_, height_, rgba, error);
}

} // namespace eng
