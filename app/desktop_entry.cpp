// The entry point of the window module (libzevrando-desktop.so, see window_loader.h).
#include "app/desktop_app.h"
#include "app/window_loader.h"

extern "C" __attribute__((visibility("default"))) int zevrando_run_desktop(const engine::DesktopOptions* options,
                                                                         std::ostream* out, std::ostream* err) {
    return engine::runDesktop(*options, *out, *err);
}

// The loader and the module must agree on the entry's type.
[[maybe_unused]] static constexpr engine::RunDesktopEntry kEntryHasTheLoadersType = &zevrando_run_desktop;
