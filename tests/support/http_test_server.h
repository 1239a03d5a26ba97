// The HTTP server of the tests and benchmarks: cpp-httplib on 127.0.0.1, bound to port 0 (the
// kernel picks a free port, read back before anyone connects), in a thread of its own.
// Either every request gets the answer of one function (a status, a body, filler bytes after it,
// a delay, or a stall until the server stops), or a test adds its own routes to server() before
// start(). Stalled and delayed answers end when the server stops, so tearing down never waits.
// Depends on cpp-httplib (Debian's compiled library) and the standard library.
#pragma once
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

struct Request {
    std::string method, path, body, contentType;
    std::multimap<std::string, std::string> params;
};

struct Reply {
    int status = 200;
    std::string body;
    std::size_t fillerBytes = 0;  // sent after `body`: that many 'x'
    double delaySeconds = 0;
    bool stall = false;  // answers only when the server stops
};

class Server {
public:
    using Handler = std::function<Reply(const Request&)>;

    // Routes of the caller's own, added to server() before start().
    Server() = default;
    // Every request, whatever its method and path, answered by `handler`; started at once.
    explicit Server(Handler handler) : handler_(std::move(handler)) {
        auto serve = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
        svr_.Get(".*", serve);
        svr_.Post(".*", serve);
        start();
    }
    ~Server() { stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    httplib::Server& server() { return svr_; }
    void start() {
        // One request a connection: a kept-alive connection would hold the server's stop for its
        // whole read time-out (5 s) when the client outlives the server.
        svr_.set_keep_alive_max_count(1);
        port_ = svr_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        // httplib's stop() is a no-op until the listening loop runs: a stop that came first
        // would leave the loop listening for ever and the join hanging.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!svr_.is_running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        svr_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Waits up to `seconds`, less when the server stops; false when it stops (for custom routes).
    bool holdBack(double seconds) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
        return !stopping_;
    }

    int port() const { return port_; }  // 0 or less: the server could not listen
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        Request seen{req.method, req.path, req.body, req.get_header_value("Content-Type"), req.params};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(seen);
        }
        const Reply r = handler_(seen);
        if (r.stall ? !holdBack(1e9) : r.delaySeconds > 0 && !holdBack(r.delaySeconds)) {
            res.status = 503;
            return;
        }
        res.status = r.status;
        if (r.fillerBytes == 0) {
            res.set_content(r.body, "text/plain");
            return;
        }
        auto body = std::make_shared<std::string>(r.body);
        res.set_content_provider(r.body.size() + r.fillerBytes, "text/plain",
                                 [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     static const std::string filler(64 * 1024, 'x');
                                     if (offset < body->size()) {
                                         const std::size_t n = std::min(length, body->size() - offset);
                                         return sink.write(body->data() + offset, n);
                                     }
                                     return sink.write(filler.data(), std::min(length, filler.size()));
                                 });
    }

    Handler handler_;
    httplib::Server svr_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Request> requests_;
};

}  // namespace testhttp

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testhttp {

// A loopback port held for as long as this object lives, so no one else can take it. Refusing:
// bound but never listening, every connection is refused. Silent: listening but never accepting,
// so the kernel completes handshakes into the backlog and clients then wait for ever.
class QuietPort {
public:
    enum class Mode { Refusing, Silent };
    explicit QuietPort(Mode mode = Mode::Refusing) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            (mode == Mode::Refusing || ::listen(fd_, 256) == 0) &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
    }
    ~QuietPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    QuietPort(const QuietPort&) = delete;
    QuietPort& operator=(const QuietPort&) = delete;
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testhttp
