// promo-server: plays the maker's promotion server on 127.0.0.1 for development, tests and
// `scripts/play --promo`.
//   POST /mobilegames/datagames/selectgamecontroller.php   form field "appid" -> the text of
//        FOLDER/config/<appid>.txt (404 for an unknown app, 400 without a usable appid)
//   GET  /mobilegames/datagames/imgads/<name>              the file FOLDER/imgads/<name>
// Options make it misbehave on purpose: a delay before every answer (a stalling server), a fixed
// error status, or a flood of filler bytes instead of the content.
// Prints "promo-server listening on http://127.0.0.1:PORT" once it accepts connections (PORT 0
// picks a free port), then one line per request unless --quiet. SIGINT/SIGTERM stop it.
// Depends on cpp-httplib (Debian's compiled library) and the standard library.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigPath = "/mobilegames/datagames/selectgamecontroller.php";
constexpr const char* kPicturePrefix = "/mobilegames/datagames/imgads/";

struct Options {
    int port = 8787;
    std::string folder = ZV_ASSET_DIR "/promo";
    double delay = 0;
    int errorStatus = 0;
    double floodMegabytes = 0;
    bool quiet = false;
};

void usage(std::ostream& out) {
    out << "usage: promo-server [--port N] [--folder DIR] [--delay SECONDS] [--error STATUS] [--flood MB] [--quiet]\n"
           "  --port N        listen on 127.0.0.1:N; 0 picks a free port (default 8787)\n"
           "  --folder DIR    what is served: DIR/config/<appid>.txt and DIR/imgads/<picture>\n"
           "                  (default " ZV_ASSET_DIR "/promo)\n"
           "  --delay S       wait S seconds before every answer (a stalling server)\n"
           "  --error STATUS  answer every request with this HTTP status (400..599)\n"
           "  --flood MB      answer every request with MB megabytes of filler, without a length\n"
           "  --quiet         no line per request\n";
}

// Accepts what strtod takes, so "0.5" and "1e3" both pass. The range test also turns away "nan"
// and "inf", and the empty check is needed because strtod leaves `end` on the terminator of an
// empty string too.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0 && out < 1e9;
}

// Exit status 2 on a bad command line.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` on to the option's value. The name is compared first in each condition below,
        // so only the matching option consumes an argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        double n = 0;
        if (a == "--help" || a == "-h") {
            usage(std::cout);
            std::exit(0);
        } else if (a == "--quiet") {
            // The chain relies on a failed check falling through to the last branch. With "--port
            // 80.5" the value is already in `v`, 80.5 differs from 80, and the message shows both
            // the option and the refused text.
            o.quiet = true;
        } else if (a == "--port" && value(v) && parseNumber(v, n) && n <= 65535 && n == static_cast<int>(n)) {
            o.port = static_cast<int>(n);
        } else if (a == "--folder" && value(v) && !v.empty()) {
            o.folder = v;
        } else if (a == "--delay" && value(v) && parseNumber(v, n)) {
            o.delay = n;
        } else if (a == "--error" && value(v) && parseNumber(v, n) && n >= 400 && n <= 599 && n == static_cast<int>(n)) {
            o.errorStatus = static_cast<int>(n);
        } else if (a == "--flood" && value(v) && parseNumber(v, n) && n > 0 && n <= 4096) {
            o.floodMegabytes = n;
        } else {
            std::cerr << "promo-server: bad option \"" << a << "\"" << (v.empty() ? "" : " \"" + v + "\"") << "\n";
            usage(std::cerr);
            return false;
        }
    }
    return true;
}

// Only plain names are served: no folders, nothing hidden, nothing that climbs out.
bool plainName(const std::string& name, std::size_t maxLength) {
    // Refusing a leading dot covers "." and ".." as well as hidden files.
    if (name.empty() || name.size() > maxLength || name[0] == '.') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

// The id becomes part of a file name, so its characters come from a short list with no separators:
// "my.game-1" passes, "a/b" and ".x" do not. The loop uses unsigned char because isalnum is
// undefined for negative values.
bool appIdOk(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return id[0] != '.';
}

// Reads the whole file into memory and leaves `out` alone on failure. An empty file counts as
// success with empty text, while a folder or a missing path gives false.
bool readFile(const fs::path& p, std::string& out) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string contentTypeOf(const std::string& name) {
    // The comparison is case-sensitive: "a.JPG" is sent as application/octet-stream.
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

// Owns the HTTP server and the options that shape its answers. run() blocks its caller until
// stop() is called from another thread; the two share `stopping_`, which also releases the
// handlers that are sitting out a delay.
class PromoServer {
public:
    explicit PromoServer(Options o) : opt_(std::move(o)) {}

    int run() {
        setUpRoutes();
        int port = opt_.port;
        if (port == 0) {
            // Returns the port the kernel picked, which the line printed below passes on to
            // whoever started the program.
            port = server_.bind_to_any_port("127.0.0.1");
            if (port < 0) return fail("no free port on 127.0.0.1");
        } else if (!server_.bind_to_port("127.0.0.1", port)) {
            return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
        }
        std::error_code ec;
        if (!fs::is_directory(opt_.folder, ec))
            std::cerr << "promo-server: warning: folder " << opt_.folder << " does not exist; every answer is 404\n";
        std::printf("promo-server listening on http://127.0.0.1:%d\n", port);
        // Standard output is fully buffered when it is a pipe, so without the flush a script
        // waiting for the port would not see this line.
        std::fflush(stdout);
        const bool ok = server_.listen_after_bind();
        // A stop that was asked for counts as success whatever the listening call returned.
        return ok || stopping_ ? 0 : fail("the server stopped unexpectedly");
    }

    void stop() {
        {
            // The flag changes under the mutex so that a handler between testing it and going to
            // sleep cannot miss the wake-up.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Delayed handlers are woken before the server is stopped, as they would otherwise keep
        // its worker threads busy until their delay ran out.
        wake_.notify_all();
        server_.stop();
    }

private:
    int fail(const std::string& why) {
        std::cerr << "promo-server: " << why << "\n";
        return 1;
    }

    // Waits out the delay, or less when the server is stopping. False when stopping.
    bool holdBack() {
        if (opt_.delay <= 0) return true;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(opt_.delay), [this] { return stopping_; });
        return !stopping_;
    }

    // The misbehaviours shared by every route; true when the answer is already made.
    bool misbehave(httplib::Response& res) {
        // The delay comes first and so applies to errors, floods and normal answers alike. After
        // it a fixed error status wins over a flood.
        if (!holdBack()) {
            res.status = 503;
            return true;
        }
        if (opt_.errorStatus) {
            res.status = opt_.errorStatus;
            res.set_content("error " + std::to_string(opt_.errorStatus) + "\n", "text/plain");
            return true;
        }
        if (opt_.floodMegabytes > 0) {
            // The provider runs after this handler has returned, so the count of bytes left lives
            // on the heap and is shared with the lambda. With --flood 0.1 it starts at 104857: one
            // block of 65536 bytes, one of 39321, then a call that finds 0 and ends the body.
            auto left = std::make_shared<std::size_t>(static_cast<std::size_t>(opt_.floodMegabytes * 1024 * 1024));
            res.set_chunked_content_provider("application/octet-stream", [left](std::size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, '#');
                if (*left == 0) {
                    sink.done();
                    return true;
                }
                const std::size_t n = std::min(*left, block.size());
                *left -= n;
                return sink.write(block.data(), n);
            });
            return true;
        }
        return false;
    }

    void setUpRoutes() {
        server_.Post(kConfigPath, [this](const httplib::Request& req, httplib::Response& res) {
            if (misbehave(res)) return;
            const std::string appid = req.has_param("appid") ? req.get_param_value("appid") : "";
            // A missing field arrives here as an empty string, so it gets the same 400 as an id
            // with forbidden characters.
            if (!appIdOk(appid)) {
                res.status = 400;
                res.set_content("no usable appid\n", "text/plain");
                return;
            }
            std::string text;
            if (!readFile(fs::path(opt_.folder) / "config" / (appid + ".txt"), text)) {
                res.status = 404;
                res.set_content("unknown appid\n", "text/plain");
                return;
            }
            res.set_content(text, "text/plain; charset=utf-8");
        });
        // The group (.+) also matches slashes, so "a/b.jpg" reaches the handler and it is
        // plainName that turns it into a 404.
        server_.Get(R"(/mobilegames/datagames/imgads/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (misbehave(res)) return;
            const std::string name = req.matches[1];
            std::string bytes;
            if (!plainName(name, 255) || !readFile(fs::path(opt_.folder) / "imgads" / name, bytes)) {
                res.status = 404;
                res.set_content("no such picture\n", "text/plain");
                return;
            }
            res.set_content(bytes, contentTypeOf(name));
        });
        if (!opt_.quiet) {
            server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
                std::string what = req.path;
                // The app id travels as a form field, not in the path, so it is added to make
                // config requests tell apart in the log.
                if (req.has_param("appid")) what += " appid=" + req.get_param_value("appid");
                std::printf("%s %s -> %d\n", req.method.c_str(), what.c_str(), res.status);
                std::fflush(stdout);
            });
        }
    }

    Options opt_;
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) return 2;

    // Signals are taken by one thread with sigwait, so stopping never runs inside a handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Must come before any thread is started: new threads inherit the mask. A thread with these
    // signals unblocked could take one, and its default action would end the process without
    // stop().
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Writing to a client that has hung up would otherwise raise SIGPIPE and end the process.
    std::signal(SIGPIPE, SIG_IGN);

    PromoServer server(opt);
    std::atomic<bool> done{false};
    // Captures locals of main by reference, which holds because the thread is joined before main
    // returns.
    std::thread signals([&] {
        int sig = 0;
        while (!done) {
            if (sigwait(&set, &sig) == 0 && (sig == SIGINT || sig == SIGTERM)) break;
        }
        server.stop();
    });
    const int status = server.run();
    done = true;
    // When run() returns without a signal, for example because the port is taken, the thread is
    // still in sigwait. This SIGTERM wakes it so that the join can finish.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    return status;
}
