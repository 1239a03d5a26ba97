// A tiny HTTP/1.1 server on 127.0.0.1 for the ad tests and the ad benchmark: one thread per
// connection, one request per connection, each answered by a function of the request. An answer
// can be delayed, stall until the server stops, or carry a body of any size (sent in pieces).
// Raw POSIX sockets, so it needs no library beyond the system's.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace adstest {

// Each connection gets its own worker thread, which reads the request, records it, asks the
// handler for a reply and sends that. The handler can therefore run on several threads at once,
// and whatever it captures must outlive the server. Waiting loops watch a shared stop flag, so
// destroying the server also ends stalled or half-sent answers.
struct HttpRequest {
    std::string method, path, body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::size_t fillerBytes = 0;  // sent after `body`: that many 'x'
    double delaySeconds = 0;
    // Wins over delaySeconds; the connection is held open until the server stops, then closed
    // without a byte sent.
    bool stall = false;           // never answer
};

class TinyHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit TinyHttpServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // On failure no thread starts and port() stays 0, which a test can check before using
        // url().
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 64) != 0) return;
        socklen_t len = sizeof addr;
        // The address was bound with port 0, so the system picked a free port; it is read back
        // here.
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~TinyHttpServer() {
        stop_ = true;
        // The acceptor goes first: once it has ended, no new worker can be added behind the swap
        // below.
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Joining happens outside the lock, because a worker still needs the mutex to record
            // its request and would otherwise deadlock.
            workers.swap(workers_);
        }
        for (auto& w : workers) w.join();
        if (fd_ >= 0) ::close(fd_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<HttpRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms timeout lets the loop notice stop_ even when nobody connects; a bare
            // accept would block.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            workers_.emplace_back([this, c] { serve(c); });
        }
    }

    // Waits up to `seconds`, or until the server stops.
    void pause(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    bool sendAll(int c, const char* data, std::size_t n) {
        while (n > 0 && !stop_) {
            // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE
            // that ends the process. A send may take only part of the data, hence the loop.
            ssize_t k = ::send(c, data, n, MSG_NOSIGNAL);
            if (k <= 0) return false;
            data += k;
            n -= static_cast<std::size_t>(k);
        }
        return n == 0;
    }

    void serve(int c) {
        std::string in;
        char buf[8192];
        std::size_t headerEnd = std::string::npos, want = 0;
        while (!stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t k = ::recv(c, buf, sizeof buf, 0);
            if (k <= 0) break;
            in.append(buf, static_cast<std::size_t>(k));
            if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
                std::string lower = in.substr(0, headerEnd);
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
                const std::size_t at = lower.find("content-length:");
                // 15 is the length of "content-length:", and strtoul skips the space after it.
                // Without the header the body counts as empty.
                want = at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 15, nullptr, 10);
            }
            // The 4 is the blank line's "\r\n\r\n": with headerEnd 100 and a 14-byte body, reading
            // ends at 118 bytes.
            if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + want) break;
        }
        if (headerEnd == std::string::npos) {
            ::close(c);
            return;
        }
        HttpRequest req;
        const std::size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
        req.method = in.substr(0, sp1);
        // For "POST /x HTTP/1.1" the spaces are at 4 and 7, so the path is 2 characters from 5.
        req.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
        req.body = in.substr(headerEnd + 4, want);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before replying, so a client holding its answer already finds the request
            // in requests().
            requests_.push_back(req);
        }
        HttpReply r = handler_(req);
        if (r.stall) pause(1e9);
        else if (r.delaySeconds > 0) pause(r.delaySeconds);
        if (!stop_) {
            const std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                                     std::to_string(r.body.size() + r.fillerBytes) + "\r\nConnection: close\r\n\r\n";
            bool ok = sendAll(c, head.data(), head.size()) && sendAll(c, r.body.data(), r.body.size());
            const std::string filler(64 * 1024, 'x');
            // 50 MB goes out as 800 blocks of 64 KB, never held in memory whole; a failed send
            // ends the loop.
            for (std::size_t left = r.fillerBytes; ok && left > 0;) {
                const std::size_t n = std::min(left, filler.size());
                ok = sendAll(c, filler.data(), n);
                left -= n;
            }
        }
        ::close(c);
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    // Guards workers_ and requests_; mutable so that the const requests() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<HttpRequest> requests_;
};

}  // namespace adstest
