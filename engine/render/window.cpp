#include "engine/render/window.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace eng {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ~Impl() {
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
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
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
    SDL_GL_SetSwapInterval(1); // may be refused (Xvfb); then frames are paced by the loop's clock
    SDL_GL_GetDrawableSize(w->impl_->window, &w->width_, &w->height_);
    return w;
}

Window::~Window() = default;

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
                world.input().releaseAll();
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GL_GetDrawableSize(impl_->window, &width_, &height_);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) mouseHeld_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) mouseHeld_ = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_SPACE) world.input().pressKey("space");
            else if (e.key.keysym.sym == SDLK_ESCAPE) world.input().pressKey("escape");
            break;
        default: break;
        }
    }
    updateKeyboardAxes(world);
    if (height_ > 0) world.setViewAspect(static_cast<float>(width_) / static_cast<float>(height_));
    return open;
}

void Window::present(World& world) {
    Color bg{0.1f, 0.2f, 0.3f, 1.f};
    if (GameObject* cam = world.mainCamera().get())
        if (auto* c = cam->getComponent<Camera>()) bg = c->background;
    glViewport(0, 0, width_, height_);
    glClearColor(bg.x, bg.y, bg.z, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(impl_->window);
}

} // namespace eng
