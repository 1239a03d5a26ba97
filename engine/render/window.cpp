// The SDL window and its OpenGL context (see window.h).
#include "engine/render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/platform/log.h"
#include "engine/platform/sdl/sdl_system.h"

namespace engine {

Window::~Window() { close(); }

// On success the window holds one SdlSystem video acquisition, which close() gives back. Each
// failure after the acquisition releases it again and leaves window_ null, so a failed open can
// simply be retried.
bool Window::open(const WindowOptions& o, std::string& error) {
    // Reopening drops the previous window first; otherwise its handles would be overwritten and
    // its video acquisition never released.
    close();
    // The window is the game's surface: no compositor bypass games, no SDL screen-saver default.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Without a display SDL would settle for an invisible off-screen window: a game nobody sees.
    // A video driver named in SDL_VIDEODRIVER is taken as asked.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as unset, here and for the two display variables
    // below.
    const bool explicitDriver = chosen && *chosen;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!explicitDriver && !(x11 && *x11) && !(wayland && *wayland)) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (!SdlSystem::acquire(SDL_INIT_VIDEO, error)) {
        error = "no display (" + error + ")";
        return false;
    }
    // Checked only once video is up, because SDL picks its driver during initialisation. A display
    // variable may be set and yet lead to no working display, leaving SDL on one of these
    // fallbacks.
    if (const char* drv = SDL_GetCurrentVideoDriver(); !explicitDriver && drv &&
        (std::string(drv) == "offscreen" || std::string(drv) == "dummy" || std::string(drv) == "evdev")) {
        error = std::string("no display (only SDL's \"") + drv + "\" video driver works here)";
        SdlSystem::release(SDL_INIT_VIDEO);
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Each side falls back on its own: a request of 0 x 600 opens at 1280 x 600.
    int w = o.width > 0 ? o.width : 1280, h = o.height > 0 ? o.height : 720;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error = std::string("the window cannot be made (") + SDL_GetError() + ")";
        SdlSystem::release(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 1, 1);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SdlSystem::release(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. vsync_
    // becomes true only if it was asked for and the driver accepted it.
    vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    const GLubyte* r = glGetString(GL_RENDERER);
    glRenderer_ = r ? reinterpret_cast<const char*>(r) : "unknown";
    // A refused switch is only logged, so open still succeeds with an ordinary window.
    if (o.fullscreen) setFullscreen(true);
    return true;
}

// window_ serves as the guard, so repeated calls do nothing and the video acquisition is released
// once. The context goes before the window it was made for, and video last.
void Window::close() {
    if (!window_) return;
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SdlSystem::release(SDL_INIT_VIDEO);
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Counts framebuffer pixels, which can exceed windowSize() on a high-DPI display: at a scale of 2,
// a 1280 x 720 window can have 2560 x 1440 pixels.
PixelSize Window::drawableSize() const {
    PixelSize s;
    if (window_) SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
    return s;
}

PixelSize Window::windowSize() const {
    PixelSize s;
    if (window_) SDL_GetWindowSize(window_, &s.width, &s.height);
    return s;
}

// A hidden window counts as minimized too; a closed one does not.
bool Window::minimized() const {
    return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

void Window::setFullscreen(bool on) {
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warn(std::string("the window cannot change to ") + (on ? "fullscreen" : "a window") + ": " + SDL_GetError());
        return;
    }
    // Reached only after SDL accepted the change, so a failed switch keeps the previous state.
    fullscreen_ = on;
}

void Window::allowScreenSaver(bool allowed) {
    int state = allowed ? 1 : 0;
    // Repeated requests for the same state stop here, so this can be called every frame without
    // reaching SDL.
    if (state == screenSaverState_) return;
    screenSaverState_ = state;
    if (allowed) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

std::uint32_t Window::id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

// Reads the framebuffer bound for reading, so the context must be current. After a swap the back
// buffer's contents are undefined, so read before it. On false the output arguments are untouched.
bool Window::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    if (!window_) return false;
    PixelSize s = drawableSize();
    if (s.width <= 0 || s.height <= 0) return false;
    width = s.width;
    height = s.height;
    std::vector<std::uint8_t> flipped(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    rgba.resize(flipped.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // OpenGL returns the bottom row first, while images start at the top: with a height of 720,
    // output row 0 comes from row 719.
    for (int y = 0; y < height; ++y)
        std::copy_n(flipped.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<std::size_t>(y) * row);
    // The window has no alpha to speak of: a screenshot is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Window::writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
                      std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no picture to write";
        return false;
    }
    // The last argument is the row stride in bytes: 1920 pixels take 7680.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
