// Benchmarks of the web client's per-frame cost: pump() with transfers stuck on a server that
// accepts connections and never answers (a listening socket nobody reads), and the encoders.
// A pump has to stay in the microseconds however many requests are waiting.
// Depends on engine/web and Google Benchmark.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/web/web.h"

namespace {

// The kernel completes the handshakes into the backlog, so clients connect and then wait forever.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 256) != 0)
            return;
        socklen_t len = sizeof addr;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

void BM_PumpWithStalledTransfers(benchmark::State& state) {
    SilentServer server;
    if (server.port() == 0) {
        state.SkipWithError("could not open a listening socket");
        return;
    }
    engine::WebClient client;
    client.setTimeout(3600);
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    for (int i = 0; i < state.range(0); ++i)
        requests.push_back(client.getPicture("http://127.0.0.1:" + std::to_string(server.port()) + "/p" +
                                             std::to_string(i) + ".png"));
    // Let every transfer connect and send its request before timing.
    for (int i = 0; i < 50; ++i) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state) client.pump();
    state.counters["active"] = static_cast<double>(client.active());
}
BENCHMARK(BM_PumpWithStalledTransfers)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_FormEncode(benchmark::State& state) {
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"appid", "zevrando"}, {"note", "a value with spaces & symbols = caf\xC3\xA9"}};
    for (auto _ : state) benchmark::DoNotOptimize(engine::WebClient::formEncode(fields));
}
BENCHMARK(BM_FormEncode);

void BM_EncodePathSegment(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::WebClient::encodePathSegment("Stunt Bike Extreme 3.png"));
}
BENCHMARK(BM_EncodePathSegment);

}  // namespace

BENCHMARK_MAIN();
