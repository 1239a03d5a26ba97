// Loading the window front end (see window_loader.h).
#include "app/window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <ostream>
#include <string>

#include "app/demo.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// The folder of the running program, from the kernel; empty when it cannot be read.
std::string programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int runWindow(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    const std::string folder = programFolder();
    const std::string module = (folder.empty() ? std::string(".") : folder) + "/" + kDesktopModule;
    std::string why;
    // Never closed: the window's libraries keep threads and exit handlers until the process ends.
    if (void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (auto entry = reinterpret_cast<RunDesktopEntry>(dlsym(handle, kRunDesktopEntry)))
            return entry(&options, &out, &err);
        why = module + " has no " + kRunDesktopEntry;
    } else {
        const char* e = dlerror();
        why = e ? e : "cannot load " + module;
    }
    Log::warn("no window front end: " + why);
    err << "zevrando: the window front end could not be loaded (" << why << "); running headless instead"
        << std::endl;
    return runHeadless(options.runner, out, err);
}

}  // namespace engine
