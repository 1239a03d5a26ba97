// Starts tools/promo-server as a child process on a free loopback port, for the game's own tests,
// benchmarks and the `promo server` scenario command. The child is stopped when this object goes
// (and by the kernel when this process dies). No shell is involved: the program and its options
// are passed as arguments.
// The program is looked up as "promo-server" next to the running program or up to two folders
// above it (the build tree puts it at its root), unless a path is given.
// Depends on POSIX (fork, exec, pipes) and the standard library.
#pragma once
#include <string>
#include <sys/types.h>

namespace game::promo {

struct PromoServerOptions {
    std::string folder;         // empty: the server's default (the shipped assets/promo)
    double delay = 0;           // seconds before every answer
    int errorStatus = 0;        // 0: none
    double floodMegabytes = 0;  // 0: none
    std::string program;        // empty: look it up
};

class PromoServerProcess {
public:
    PromoServerProcess() = default;
    ~PromoServerProcess();
    PromoServerProcess(const PromoServerProcess&) = delete;
    PromoServerProcess& operator=(const PromoServerProcess&) = delete;

    // Starts the server and waits (up to 5 s) until it listens. False with `error` set otherwise.
    bool start(const PromoServerOptions& options, std::string& error);
    void stop();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    std::string baseUrl() const;         // http://127.0.0.1:PORT
    std::string configUrl() const;       // ...selectgamecontroller.php
    std::string imageFolderUrl() const;  // .../imgads/

    // The promo-server program found near the running one, or empty.
    static std::string findProgram();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace game::promo
