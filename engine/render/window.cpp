#include "engine/render/window.h"

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/sanitizer_support.h"
#include "engine/render/screenshot.h"
#include "engine/ui/widgets.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstring>

namespace eng {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<Renderer> renderer; // goes before the context it lives in
    ~Impl() {
        renderer.reset();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
};

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, std::string* error) {
    // Without a display SDL quietly falls back to an invisible offscreen window; a player would see
    // nothing at all, so only accept that when it was asked for by name.
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    const bool display = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    if (!display && !(forced && *forced)) {
        *error = "DISPLAY is not set";
        return nullptr;
    }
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
    auto w = std::unique_ptr<Window>(new Window());
    w->impl_ = std::make_unique<Impl>();
    const char* gles = SDL_getenv("BROADSIDE_GLES");
    const bool es = gles && std::strcmp(gles, "1") == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->impl_->window) {
        *error = SDL_GetError();
        return nullptr;
    }
    w->impl_->gl = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->gl) {
        *error = SDL_GetError();
        return nullptr;
    }
    pinGraphicsDrivers();
    SDL_StopTextInput(); // on only while a text field has the keyboard
    SDL_GL_SetSwapInterval(1); // may be refused (Xvfb); then frames are paced by the loop's clock
    w->refreshSize();
    w->impl_->renderer = Renderer::create(error);
    if (!w->impl_->renderer) return nullptr;
    return w;
}

Window::~Window() = default;

Renderer& Window::renderer() { return *impl_->renderer; }

void Window::refreshSize() { SDL_GL_GetDrawableSize(impl_->window, &width_, &height_); }

glm::vec2 Window::toPixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.f;
    const float sy = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.f;
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(height_) - (static_cast<float>(y) + 0.5f) * sy};
}

void Window::updateKeyboardAxes(World& world) {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    const float right = (k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) ? 1.f : 0.f;
    const float left = (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]) ? 1.f : 0.f;
    const float up = (k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) ? 1.f : 0.f;
    const float down = (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]) ? 1.f : 0.f;
    const bool held = right + left + up + down > 0.f;
    if (held || keysHeld_) {
        world.input().setAxis("Horizontal", right - left);
        world.input().setAxis("Vertical", up - down);
    }
    keysHeld_ = held;
    world.input().setPointerHeld(mouseHeld_ || keysHeld_);
}

bool Window::pump(World& world) {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                mouseHeld_ = false;
                keysHeld_ = false;
                pointer_.cancel();
                pointer_.focus(nullptr); // leaving the window finishes the typing
                world.input().releaseAll();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                refreshSize();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            layout_.build(world, width_, height_);
            if (!pointer_.down(layout_, toPixels(e.button.x, e.button.y))) mouseHeld_ = true;
            break;
        case SDL_MOUSEMOTION:
            if (pointer_.capturing()) {
                layout_.build(world, width_, height_);
                pointer_.move(layout_, toPixels(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_.capturing()) {
                layout_.build(world, width_, height_);
                pointer_.up(layout_, toPixels(e.button.x, e.button.y));
            } else {
                mouseHeld_ = false;
            }
            break;
        case SDL_TEXTINPUT:
            if (InputField* f = pointer_.focused()) f->type(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (InputField* f = pointer_.focused()) {
                // While a text field has the keyboard, keys edit it instead of playing.
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_BACKSPACE) f->backspace();
                else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE) pointer_.focus(nullptr);
                break;
            }
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_SPACE) world.input().pressKey("space");
            else if (e.key.keysym.sym == SDLK_ESCAPE) world.input().pressKey("escape");
            break;
        default: break;
        }
    }
    // Text entry follows the focus (on phones this raises the on-screen keyboard).
    const bool typing = pointer_.focused() != nullptr;
    if (typing != textInput_) {
        if (typing) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInput_ = typing;
    }
    if (!typing) updateKeyboardAxes(world);
    if (height_ > 0) world.setViewAspect(static_cast<float>(width_) / static_cast<float>(height_));
    return open;
}

void Window::render(World& world) { impl_->renderer->draw(world, width_, height_); }

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

void Window::readPixels(std::vector<uint8_t>& rgba) const { readFramebuffer(width_, height_, rgba); }

bool Window::screenshot(const std::string& path, std::string* error) const {
    std::vector<uint8_t> rgba;
    readPixels(rgba);
    return writePng(path, width_, height_, rgba, error);
}

} // namespace eng
