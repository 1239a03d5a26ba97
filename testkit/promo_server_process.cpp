// Child-process handling of the local promotion server.
#include "testkit/promo_server_process.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace game::promo {

namespace {

// Runs promo-server as a child process and finds out which port it got. start() ends any earlier
// child, forks with the child's output on a pipe, and takes the port from the first line it
// prints; stop() asks the child to end, then forces it, and collects its exit status. Both work on
// pid_, which is above 0 while there is a child to collect, and port_, which the URL methods read
// and which is valid only after start() has returned true.
std::string numberArg(double v) {
    char buf[32];
    // %g drops needless zeros: 0.5 gives "0.5" and 2 gives "2".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Reads the child's first line ("promo-server listening on http://127.0.0.1:PORT").
bool readListeningLine(int fd, std::string& line, int timeoutMs) {
    // One deadline for the whole line, so interrupted waits and partial reads can't stretch the
    // timeout.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[256];
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        const ssize_t got = ::read(fd, buf, sizeof buf);
        // Zero means the pipe closed: a child that died or failed to exec ends the wait at once.
        // Text read so far stays in line for the error message.
        if (got <= 0) return false;
        line.append(buf, static_cast<std::size_t>(got));
        if (line.size() > 4096) return false;
    }
    // Keeps the text before the newline; anything read after it is dropped.
    line.resize(line.find('\n'));
    return true;
}

}  // namespace

// Can block for about 3 s if the server is slow to end.
PromoServerProcess::~PromoServerProcess() { stop(); }

std::string PromoServerProcess::findProgram() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path dir = exe.parent_path();
    // Tries the program's own folder and two above it: for /b/x/y/prog these are /b/x/y, /b/x and
    // /b. The count ends the loop, as the parent of the root is the root itself.
    for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
        const std::filesystem::path candidate = dir / "promo-server";
        if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

bool PromoServerProcess::start(const PromoServerOptions& o, std::string& error) {
    stop();
    const std::string program = o.program.empty() ? findProgram() : o.program;
    if (program.empty()) {
        error = "promo-server was not found next to this program (build the promo-server target)";
        return false;
    }
    std::vector<std::string> args{program, "--port", "0", "--quiet"};
    if (!o.folder.empty()) args.insert(args.end(), {"--folder", o.folder});
    if (o.delay > 0) args.insert(args.end(), {"--delay", numberArg(o.delay)});
    if (o.errorStatus) args.insert(args.end(), {"--error", std::to_string(o.errorStatus)});
    if (o.floodMegabytes > 0) args.insert(args.end(), {"--flood", numberArg(o.floodMegabytes)});
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps the pipe ends out of other programs this process starts, which could
    // hold the pipe open. The copy dup2 makes as the child's stdout lacks the flag and so survives
    // the exec.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent id reveals that.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Set before waiting for the line, so that stop() can end the child if the start fails.
    pid_ = pid;
    std::string line;
    const bool up = readListeningLine(out[0], line, 5000);
    ::close(out[0]);  // the server is quiet from here; it ignores a closed pipe
    const auto at = line.rfind(':');
    if (!up || at == std::string::npos || (port_ = std::atoi(line.c_str() + at + 1)) <= 0) {
        error = "promo-server did not start (" + (line.empty() ? std::string("no answer") : line) + ")";
        stop();
        return false;
    }
    return true;
}

void PromoServerProcess::stop() {
    // Besides making repeated calls harmless, this keeps -1 from kill(), where it would address
    // every process this one may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {  // up to 3 s, then for good
        // Returns 0 while the child still runs, so the loop polls every 10 ms, 300 times; on exit
        // this call also removes the zombie.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            port_ = 0;
            return;
        }
        ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = 0;
}

std::string PromoServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string PromoServerProcess::configUrl() const { return baseUrl() + "/mobilegames/datagames/selectgamecontroller.php"; }
std::string PromoServerProcess::imageFolderUrl() const { return baseUrl() + "/mobilegames/datagames/imgads/"; }

}  // namespace game::promo
