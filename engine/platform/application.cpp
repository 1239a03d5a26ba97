// Application state and link handling. The system browser is started with posix_spawnp and the
// link as one argv entry, so no character of a link can reach a shell.
// Depends on settings, log, and POSIX spawn/wait.
#include "engine/platform/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/settings.h"

// Checks links, hands accepted ones to an installed opener and holds the application's run-time
// state. openURL runs checkURL, journals the link and calls the opener; useSystemBrowser installs
// one that maps the link with browserUrlFor and starts xdg-open on it. Links open nothing until an
// opener is set. The quit flag, frame rate, sleep timeout, platform name and opener share one
// AppState, which reset() replaces as a whole, while the identifiers and the OS text come from
// Settings.
extern char** environ;

namespace engine {

namespace {

struct AppState {
    Application::UrlOpener opener;
    bool quitRequested = false;
    int targetFrameRate = -1;
    int sleepTimeout = Application::SleepSystemSetting;
    std::string platform = "Android";
};

AppState& state() {
    static AppState s;
    return s;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A scheme starts with a letter; digits, '+', '-' and '.' are accepted only after that.
bool isSchemeChar(char c, bool first) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) != 0) return true;
    return !first && (std::isdigit(u) != 0 || c == '+' || c == '-' || c == '.');
}

}  // namespace

std::string Application::checkURL(std::string_view url) {
    if (url.empty()) return "empty URL";
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 text in a link is accepted. Refusing everything up to
        // 0x20 also rules out embedded NUL bytes, which openWithSystemBrowser needs for its C
        // string.
        if (u <= 0x20 || u == 0x7f) return "contains a space or control character";
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "no scheme";
    // Everything before the first colon must be a scheme. "localhost:80" therefore has the scheme
    // localhost and is refused as not allowed, while "a/b:c" has no scheme because of the slash.
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(url[i], i == 0)) return "no scheme";
    // Lowercasing first makes HTTP and http equal in the comparison.
    const std::string scheme = lowerAscii(url.substr(0, colon));
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return "scheme \"" + scheme + "\" is not allowed";
    if (colon + 1 == url.size()) return "nothing after the scheme";
    return {};
}

bool Application::openURL(std::string_view url) {
    const std::string why = checkURL(url);
    if (!why.empty()) {
        Log::warn("refused to open URL \"" + std::string(url) + "\": " + why);
        return false;
    }
    const std::string link(url);
    // Journalled before the opener runs, so the record exists even when the opener throws or none
    // is installed.
    Journal::record("url " + link);
    if (state().opener) {
        try {
            state().opener(link);
        } catch (const std::exception& e) {
            // A failing opener is logged and goes no further; the result stays true because it
            // reports acceptance, not a successful opening.
            Log::error("opening URL \"" + link + "\" failed: " + e.what());
        } catch (...) {
            Log::error("opening URL \"" + link + "\" failed");
        }
    }
    return true;
}

void Application::setUrlOpener(UrlOpener opener) { state().opener = std::move(opener); }

void Application::useSystemBrowser() {
    setUrlOpener([](const std::string& url) { openWithSystemBrowser(browserUrlFor(url)); });
}

std::string Application::browserUrlFor(std::string_view url) {
    if (!checkURL(url).empty()) return {};
    // The colon is certain to exist here, since checkURL refuses links without one.
    const auto colon = url.find(':');
    if (lowerAscii(url.substr(0, colon)) != "market") return std::string(url);

    // market://PATH?QUERY: the store's web pages use the same query keys (id, q).
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    const auto q = rest.find('?');
    const std::string_view path = rest.substr(0, q);
    // The query keeps its '?', so it can be appended as it is. Path "details" with query "?id=abc"
    // becomes the base followed by /store/apps/details?id=abc.
    const std::string_view query = q == std::string_view::npos ? std::string_view() : rest.substr(q);
    std::string base = Settings::get("platform.storeWebBase", "https://apps.zevrando.example");
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string page;
    if (path == "details") page = "/store/apps/details";
    else if (path == "dev") page = "/store/apps/dev";
    else if (path == "search") page = "/store/search";
    else page = "/store/" + std::string(path);
    return base + page + std::string(query);
}

void Application::openWithSystemBrowser(const std::string& url) {
    // Checked again: this is the last step before another program sees the text.
    const std::string why = checkURL(url);
    if (!why.empty()) {
        Log::warn("refused to open URL \"" + url + "\": " + why);
        return;
    }
    std::vector<char> program{'x', 'd', 'g', '-', 'o', 'p', 'e', 'n', '\0'};
    // argv takes pointers to mutable, NUL-terminated text, hence the copies of both strings.
    std::vector<char> arg(url.begin(), url.end());
    arg.push_back('\0');
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
    const int rc = posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::warn(std::string("could not start xdg-open: ") + std::strerror(rc));
        return;
    }
    // Reap the helper without holding up the frame loop.
    std::thread([pid] {
        int status = 0;
        // The thread has its own copy of pid, because it can outlive this call. Without the wait,
        // the finished child would stay behind as a zombie.
        waitpid(pid, &status, 0);
    }).detach();
}

void Application::quit() {
    // Repeated calls change nothing, so "quit" is journalled once until reset() lowers the flag.
    if (state().quitRequested) return;
    state().quitRequested = true;
    Journal::record("quit");
}

bool Application::quitRequested() { return state().quitRequested; }

std::string Application::identifier() { return Settings::get("platform.identifier"); }
std::string Application::productName() { return Settings::get("platform.productName"); }
std::string Application::operatingSystem() { return Settings::get("platform.os"); }
std::string Application::platform() { return state().platform; }
void Application::setPlatform(std::string_view name) { state().platform = std::string(name); }

int Application::targetFrameRate() { return state().targetFrameRate; }
void Application::setTargetFrameRate(int fps) { state().targetFrameRate = fps; }
int Application::sleepTimeout() { return state().sleepTimeout; }
void Application::setSleepTimeout(int value) { state().sleepTimeout = value; }

// This also drops the opener, so links open nothing until one is installed again.
void Application::reset() { state() = AppState{}; }

}  // namespace engine
