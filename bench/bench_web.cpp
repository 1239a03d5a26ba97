// Benchmarks of the web client's per-frame cost: pump() with transfers stuck on a server that
// accepts connections and never answers (a listening socket nobody reads), pumps while name
// lookups hang (tests/support/hanging_resolver.h takes over this program's resolver), whole
// engine frames while hostile pictures arrive, and the encoders. A pump has to stay in the
// microseconds however many requests are waiting; no frame may wait on a lookup or a decode.
// Depends on engine/web, engine/core, the tests' HTTP server and hanging resolver, stb_image_write
// and Google Benchmark.
#include <benchmark/benchmark.h>

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/web/web.h"
#include "tests/support/hanging_resolver.h"
#include "tests/support/http_test_server.h"

namespace {

void BM_PumpWithStalledTransfers(benchmark::State& state) {
    testhttp::QuietPort server(testhttp::QuietPort::Mode::Silent);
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

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// This thread's CPU time: on a loaded machine a frame's wall time also counts the time the thread
// was not running; its CPU time is the work the frame really did.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Pumps while every lookup hangs: requests whose names never resolve, one of them timing out and
// one cancelled each round. The longest pump is the figure (target: under 20 ms; it never waits).
void BM_PumpWhileLookupsHang(benchmark::State& state) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    engine::WebClient client;
    client.setTimeout(0.05);
    double worstMs = 0, worstCpuMs = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        for (int i = 0; i < 8; ++i)
            requests.push_back(client.getPicture("http://p" + std::to_string(i) + ".hang.test/x.png"));
        for (int frame = 0; frame < 120 && !std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->done(); });
             ++frame) {
            const auto t = Clock::now();
            const double cpu = threadCpuMs();
            client.pump();
            if (frame == 2) requests[0]->cancel();
            worstMs = std::max(worstMs, msSince(t));
            worstCpuMs = std::max(worstCpuMs, threadCpuMs() - cpu);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        client.cancelAll();
    }
    state.counters["worst_pump_ms"] = worstMs;
    state.counters["worst_pump_cpu_ms"] = worstCpuMs;
    state.counters["hanging_lookups"] = hangingResolverLookups();
}
BENCHMARK(BM_PumpWhileLookupsHang)->Unit(benchmark::kMillisecond)->Iterations(10);

void append(void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); }

// A PNG header announcing w x h with no pixels behind it: what a hostile 49 KB 4096x4096 file
// looks like to everything before the decode.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    std::string out = "\x89PNG\r\n\x1a\n";
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFFu);
    };
    be32(13);
    out += "IHDR";
    be32(w);
    be32(h);
    out += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);
    return out;
}

// Whole engine frames while eight pictures arrive at once: an HDR file, oversized PNG headers,
// a broken JPEG, and large real pictures that must be decoded (off the frame). The longest frame
// is the figure (target: under 5 ms).
void BM_FrameWhileHostilePicturesArrive(benchmark::State& state) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    std::string jpeg, png;
    {
        std::vector<unsigned char> px(2048u * 2048u * 3u);
        // A busy, photo-like picture: gradients with some grain (about a megabyte as JPEG).
        for (std::size_t i = 0; i < px.size(); ++i) {
            const std::size_t x = (i / 3) % 2048, y = (i / 3) / 2048;
            px[i] = static_cast<unsigned char>((x * (i % 3 + 1) + y * 3 + ((i * 2654435761u) >> 28)) & 0xFF);
        }
        stbi_write_jpg_to_func(append, &jpeg, 2048, 2048, 3, px.data(), 85);
        stbi_write_png_to_func(append, &png, 1024, 1024, 3, px.data(), 1024 * 3);
    }
    std::string hdr;
    {
        std::vector<float> px(64u * 64u * 3u, 4.0f);
        stbi_write_hdr_to_func(append, &hdr, 64, 64, 3, px.data());
    }
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/a.hdr", hdr},
        {"/b.png", pngHeader(4096, 4096)},
        {"/c.png", pngHeader(65535, 65535)},
        {"/d.jpg", jpeg.substr(0, jpeg.size() / 3)},
        {"/e.jpg", jpeg},
        {"/f.jpg", jpeg},
        {"/g.png", png},
        {"/h.jpg", jpeg},
    };
    testhttp::Server server;
    for (const auto& [path, bytes] : files) {
        server.server().Get(path, [bytes = bytes](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, "application/octet-stream");
        });
    }
    server.start();
    engine::Engine e;
    double worstMs = 0, worstCpuMs = 0;
    int decoded = 0, refused = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::WebRequest>> requests;
        for (const auto& [path, bytes] : files) requests.push_back(e.web().getPicture(server.url(path)));
        for (int frame = 0; frame < 6000 && !std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->done(); });
             ++frame) {
            const auto t = Clock::now();
            const double cpu = threadCpuMs();
            e.frame(1.0 / 60);
            worstMs = std::max(worstMs, msSince(t));
            worstCpuMs = std::max(worstCpuMs, threadCpuMs() - cpu);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        for (const auto& r : requests) {
            (r->ok() ? decoded : refused) += 1;
            if (std::getenv("ZV_BENCH_VERBOSE")) std::fprintf(stderr, "%s: %s\n", r->url().c_str(), r->error().c_str());
        }
    }
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["worst_frame_cpu_ms"] = worstCpuMs;
    state.counters["decoded"] = decoded;
    state.counters["refused"] = refused;
}
BENCHMARK(BM_FrameWhileHostilePicturesArrive)->Unit(benchmark::kMillisecond)->Iterations(5);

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
