// The desktop window: an SDL2 window with an OpenGL 3.3 core context (libepoxy resolves the entry
// points), vsync, fullscreen toggling, the screen-saver switch, and reading back what was drawn
// (for screenshots and pixel tests). SDL's subsystems are started here on demand; a machine with
// no display makes open() fail with the reason, so the caller can say so and carry on headless.
// Depends on SDL2, libepoxy, stb_image_write (PNG), engine/platform/log.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Zevrando";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // tests and benchmarks that only read pixels back
};

struct PixelSize {
    int width = 0, height = 0;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with `error` set (no display, no OpenGL 3.3) and nothing open.
    bool open(const WindowOptions& options, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    void swap();
    PixelSize drawableSize() const;  // pixels of the framebuffer
    PixelSize windowSize() const;    // the window in screen points (mouse coordinates)
    bool minimized() const;
    bool fullscreen() const { return fullscreen_; }
    void setFullscreen(bool on);
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    // The screen saver (and display sleep) allowed or held off, as the game asks.
    void allowScreenSaver(bool allowed);
    bool vsync() const { return vsync_; }
    std::uint32_t id() const;
    SDL_Window* sdl() const { return window_; }
    const std::string& glRenderer() const { return glRenderer_; }

    // The framebuffer as RGBA rows top to bottom.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    static bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height,
                         std::string& error);

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    int screenSaverState_ = -1;
    std::string glRenderer_;
};

}  // namespace engine
