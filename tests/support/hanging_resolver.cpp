// The hanging resolver (see hanging_resolver.h).
#include "tests/support/hanging_resolver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Never destroyed: lookups may still hang in them while the process exits.
struct Gate {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
};
Gate& gate() {
    static Gate* g = new Gate;
    return *g;
}
std::atomic<int> gLookups{0}, gAll{0};

// A null node is a legal getaddrinfo argument, so it goes to the system's resolver. The suffix
// keeps its dot (k is 10): "a.hang.test" has 11 characters and hangs, "xhang.test" does not, and
// bare "hang.test" needs the second comparison.
bool hangs(const char* node) {
    if (!node) return false;
    const std::size_t n = std::strlen(node);
    constexpr const char suffix[] = ".hang.test";
    constexpr std::size_t k = sizeof suffix - 1;
    return (n > k && std::strcmp(node + n - k, suffix) == 0) || std::strcmp(node, "hang.test") == 0;
}

}  // namespace

extern "C" {

int hangingResolverLookups() { return gLookups.load(); }
int resolverLookups() { return gAll.load(); }

void hangingResolverRelease() {
    Gate& g = gate();
    {
        std::lock_guard lock(g.mutex);
        // Never set back to false, so a lookup that arrives later finds the predicate true and
        // fails without waiting.
        g.released = true;
    }
    g.wake.notify_all();
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    ++gAll;
    if (hangs(node)) {
        // Counted before the wait, so a caller can see that a lookup has started while it still
        // hangs.
        ++gLookups;
        // A process that preloads this can show it really hung: one byte a hanging lookup.
        if (const char* mark = std::getenv("HANGING_RESOLVER_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "h", 1);
                ::close(fd);
            }
        }
        Gate& g = gate();
        std::unique_lock lock(g.mutex);
        g.wake.wait(lock, [&g] { return g.released; });
        return EAI_AGAIN;
    }
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // RTLD_NEXT finds the next getaddrinfo after this object's. A plain call by name would come
    // back here and recurse.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real ? real(node, service, hints, res) : EAI_FAIL;
}

}  // extern "C"
