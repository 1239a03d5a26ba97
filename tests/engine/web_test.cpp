// Tests of the web client against a real HTTP server (tests/support/http_test_server.h, on
// cpp-httplib) on 127.0.0.1, run in a thread inside the test. Covers form POSTs, picture GETs, redirects, every failure path, the frame pump
// never blocking, cancelling and tearing down with transfers in flight.
// Depends on engine/web, engine/platform/log, cpp-httplib, stb_image_write (from Debian's libstb).
#include <gtest/gtest.h>

// Debian ships cpp-httplib as a compiled library; its pkg-config flags carry the defines below, so
// the server-backed tests are built exactly when the program is compiled and linked against it.
#if __has_include(<httplib.h>) && defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "engine/web/web.h"
#include "tests/support/http_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<std::string, std::string>>;

// `pixels` must hold w * h * comp bytes with no padding between rows, since the row stride passed
// is w * comp. stb hands the encoded bytes to a plain C function pointer, so the lambda captures
// nothing and reaches `out` through the context pointer, appending each piece as it comes.
std::string encodePng(int w, int h, int comp, const std::vector<std::uint8_t>& pixels) {
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, comp, pixels.data(), w * comp);
    return out;
}

// The bit-by-bit CRC-32 that PNG chunks carry: it starts from all ones, takes the lowest bit first
// and is inverted at the end. The loop reads unsigned char because a signed 0x89 would be
// sign-extended and disturb the upper 24 bits.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // `0u - (crc & 1u)` is all ones when the bit about to be shifted out is 1 and zero
        // otherwise, so the polynomial is mixed in only in the first case, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG wants its numbers: 5000 is 0x1388 and is appended as 00 00
// 13 88.
void putBe32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFFu);
}

// A well-formed PNG signature and header chunk announcing w x h, with no pixel data behind it.
std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    std::string out = "\x89PNG\r\n\x1a\n";
    // The chunk type sits in the same string as the data because a PNG checksum covers both, while
    // the length written ahead of them counts the data alone.
    std::string ihdr = "IHDR";
    putBe32(ihdr, w);
    putBe32(ihdr, h);
    // The explicit length 5 is needed: three of these bytes are zero, and a string built from the
    // bare literal would stop at the first of them.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    // 13 is four bytes of width, four of height and the five bytes above; the "IHDR" tag is not
    // counted.
    putBe32(out, 13);
    out += ihdr;
    putBe32(out, crc32(ihdr));
    // The closing chunk has no data, so its length is 0 and its checksum covers the type name
    // only.
    putBe32(out, 0);
    out += "IEND";
    putBe32(out, crc32("IEND"));
    return out;
}

// A 3x2 RGBA picture whose every byte differs, so a flipped or swizzled decode shows.
const std::vector<std::uint8_t>& samplePixels() {
    // The 24 values run from 10 in steps of 9 up to 10 + 23 * 9 = 217, so none wraps around in a
    // byte and none repeats. Alpha differs from pixel to pixel too, which would reveal a decoder
    // that forces it to 255 or multiplies it into the colours.
    static const std::vector<std::uint8_t> px = [] {
        std::vector<std::uint8_t> v(3 * 2 * 4);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(10 + i * 9);
        return v;
    }();
    return px;
}

// A copy of what the server got in one POST, both as the raw body and as the fields the server
// parsed from it. It is copied because the request object belongs to the handler call and the test
// reads the values later.
struct SeenPost {
    std::string body, contentType, method;
    std::multimap<std::string, std::string> params;
};

// 6 MiB that no byte shift, loss or repeat leaves unchanged: every 4-byte word holds its index.
const std::string& largeBody() {
    // Built once, at first use, and then shared by the route that sends it and the test that
    // compares it. The two may run on different threads, which is fine since initialising a
    // function-level static is thread-safe and the string is const afterwards. It has 1,572,864
    // words, beginning 00 00 00 00, 00 00 00 01.
    static const std::string body = [] {
        std::string b;
        for (std::uint32_t i = 0; i < (6u << 20) / 4; ++i) putBe32(b, i);
        return b;
    }();
    return body;
}

// The HTTP server of one test, with the routes below.
class TestServer {
public:
    // The routes are all registered before the server starts, so no request can arrive ahead of
    // its handler. Handlers run outside the test's thread; whatever they share with the test goes
    // through `mutex_` or an atomic counter.
    TestServer() {
        httplib::Server& svr_ = http_.server();
        svr_.Post("/config", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                post_ = SeenPost{req.body, req.get_header_value("Content-Type"), req.method, req.params};
            }
            // Both the stored post and the count are in place before the handler returns its
            // answer, so a test that has received the answer can read either without further
            // waiting.
            ++configHits;
            // The answer repeats the decoded `appid`: a post of appid=zevrando comes back ending
            // in "appId:zevrando", which shows the field was understood by the server and not
            // merely delivered.
            res.set_content("sno:1#comId:maker#appId:" + req.get_param_value("appid"), "text/plain");
        });
        svr_.Get("/pic.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(encodePng(3, 2, 4, samplePixels()), "image/png");
        });
        // One channel per pixel, so the client has to widen it to RGBA by itself.
        svr_.Get("/grey.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(encodePng(2, 1, 1, {0, 200}), "image/png");
        });
        svr_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/pic.png"); });
        svr_.Get("/redirect-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1/pic.png");
        });
        // Redirects to itself for ever, so only the client's own limit on redirects ends the
        // request.
        svr_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        svr_.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server broke", "text/plain");
        });
        svr_.Get("/corrupt.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("this is not a picture at all", "image/png");
        });
        // 5000 is over the default side limit of 4096. With no pixel data in the file, an error
        // naming the size can only come from a check made on the header, before decoding.
        svr_.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pngHeaderOnly(5000, 5000), "image/png");
        });
        // Each side is exactly at the 4096 limit and passes, but 4096 * 4096 = 16,777,216 pixels
        // is four times the 4,194,304 allowed, so this reaches the separate limit on area.
        svr_.Get("/square4096.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pngHeaderOnly(4096, 4096), "image/png");
        });
        // Small enough for both size limits, so the request gets as far as decoding and fails
        // there for want of pixels.
        svr_.Get("/header-only.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(pngHeaderOnly(16, 16), "image/png");
        });
        svr_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(10000, 'x'), "text/plain");
        });
        // The same 10000 bytes as "/big" but sent in chunks, with no Content-Length to announce
        // them: the client can notice the excess only by counting what it receives.
        svr_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // httplib calls this again and again with the number of bytes sent so far: twenty
            // chunks of 500 bring the offset to 10000, and `done` then ends the body. Returning
            // the result of `write` stops the sending once the connection is gone.
            res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= 10000) {
                    sink.done();
                    return true;
                }
                const std::string chunk(500, 'y');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        svr_.Post("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(largeBody(), "application/octet-stream");
        });
        svr_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the answer is held back, so a test can wait for the count to rise and
            // then know its request is at the server and still unanswered.
            ++stallHits;
            http_.holdBack(5);
            res.set_content("late", "text/plain");
        });
        http_.start();
    }
    int port() const { return http_.port(); }
    std::string url(const std::string& path) const { return http_.url(path); }
    // Returns a copy made under the lock, because a handler may replace `post_` at any moment.
    SeenPost lastPost() {
        std::lock_guard<std::mutex> lock(mutex_);
        return post_;
    }

    // Atomic because handlers raise them on server threads while the test polls them. Like the
    // mutex, they are declared before `http_` and so are destroyed after it.
    std::atomic<int> configHits{0};
    std::atomic<int> stallHits{0};

private:
    std::mutex mutex_;
    SeenPost post_;
    testhttp::Server http_;  // last: stopped first, while the routes' state is still there
};

// Pumps "frames" until every request is done or the time runs out.
bool pumpUntilDone(engine::WebClient& client, const std::vector<std::shared_ptr<engine::WebRequest>>& requests,
                   double seconds = 5.0) {
    // A steady clock keeps the deadline in place if the system time is changed during the test.
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    auto allDone = [&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->done(); });
    };
    while (!allDone() && Clock::now() < until) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked afresh instead of reporting how the loop ended, so a request that finishes in the last
    // pump before the deadline still counts. An empty list is done at once, without a pump.
    return allDone();
}

// Both texts must be in the same line, not merely somewhere in the log. Left empty, `b` is found
// in every line and so asks for nothing.
bool containsLine(const std::vector<std::string>& lines, const std::string& a, const std::string& b = {}) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

class WebTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a server
    // that got no port.
    void SetUp() override { ASSERT_GT(server.port(), 0); }
    TestServer server;         // declared first: outlives the client, whose connections close first
    engine::WebClient client;
};

// --- Form POST -----------------------------------------------------------------------------------

TEST_F(WebTest, FormPostReachesServerAndAnswerComesBack) {
    // The journal is shared by the whole program, so the test notes its length first and compares
    // only the lines added after that.
    const std::size_t journalMark = engine::Journal::total();
    const std::string url = server.url("/config");
    auto req = client.postForm(url, {{"appid", "zevrando"}});
    EXPECT_EQ(req->kind(), engine::WebRequest::Kind::PostForm);
    EXPECT_EQ(req->url(), url);
    // Posting only queues the request: it is unfinished and counted as active until pumping
    // carries it through.
    EXPECT_FALSE(req->done());
    EXPECT_EQ(client.active(), 1u);
    ASSERT_TRUE(pumpUntilDone(client, {req}));

    EXPECT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->text(), "sno:1#comId:maker#appId:zevrando");
    EXPECT_EQ(req->picture(), nullptr);
    EXPECT_EQ(client.active(), 0u);

    const SeenPost seen = server.lastPost();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "appid=zevrando");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    // Comparing the whole list proves there is exactly one line for the request, and that the form
    // fields are not written into it.
    EXPECT_EQ(engine::Journal::since(journalMark), std::vector<std::string>{"web POST " + url});
}

TEST_F(WebTest, LargeBodyArrivesWholeOverSeveralPumps) {
    // A pump takes at most about a megabyte of bodies; the transfer pauses and the rest must
    // come out in order at the next pumps, none lost or doubled.
    auto req = client.postForm(server.url("/large"), {{"appid", "zevrando"}});
    int pumps = 0;
    // Pumps by hand instead of calling pumpUntilDone so that the pumps can be counted for the
    // failure message, and with ten seconds instead of five.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!req->done() && Clock::now() < until) {
        client.pump();
        ++pumps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(req->text().size(), largeBody().size());
    // EXPECT_TRUE on the comparison instead of EXPECT_EQ, which would print both 6 MiB strings on
    // a mismatch.
    EXPECT_TRUE(req->text() == largeBody()) << "the body came out changed after " << pumps << " pumps";
}

TEST_F(WebTest, FormEncodingOfAwkwardValuesSurvivesTheTrip) {
    const Fields fields = {{"name with space", "a&b=c"},
                           {"emoji", "z\xC3\xA9 \xE2\x9C\x93"},  // "zé ✓"
                           {"empty", ""},
                           {"plus+tilde~*", "100%"}};
    // Form rules differ from those for a path segment: a space becomes "+", so a real plus must
    // become %2B, and "~" is escaped while "*" is not. Letters beyond ASCII are escaped byte by
    // byte in UTF-8, é giving %C3%A9.
    EXPECT_EQ(engine::WebClient::formEncode(fields),
              "name+with+space=a%26b%3Dc&emoji=z%C3%A9+%E2%9C%93&empty=&plus%2Btilde%7E*=100%25");
    EXPECT_EQ(engine::WebClient::formEncode({}), "");

    auto req = client.postForm(server.url("/config"), fields);
    ASSERT_TRUE(pumpUntilDone(client, {req}));
    ASSERT_TRUE(req->ok()) << req->error();
    const SeenPost seen = server.lastPost();
    // The count guards the field with the empty value, which has to arrive as a field of its own
    // and not be dropped. It is fatal because the lookups below rely on it.
    ASSERT_EQ(seen.params.size(), fields.size());
    for (const auto& [name, value] : fields) {
        auto it = seen.params.find(name);
        ASSERT_NE(it, seen.params.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
}

TEST(WebEncode, PathSegmentKeepsOnlyUnreserved) {
    // Here a space is %20, as "+" means a plain plus in a path. "/", "?" and "#" are escaped so
    // that a name holding them stays one segment and starts no query or fragment. Dots are
    // unreserved, so ".." comes through as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"StuntBike3.png", "StuntBike3.png"},
        {"Stunt Bike 3", "Stunt%20Bike%203"},
        {"a/b?c#d&e=f+g", "a%2Fb%3Fc%23d%26e%3Df%2Bg"},
        {"-._~", "-._~"},
        {"..", ".."},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"100%", "100%25"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(engine::WebClient::encodePathSegment(in), out) << in;
}

// --- Pictures ------------------------------------------------------------------------------------

TEST_F(WebTest, PictureRoundTripGivesRgbaTopRowFirst) {
    const std::size_t journalMark = engine::Journal::total();
    // The three requests are under way together and finished by the same pumping, so this also
    // covers several transfers in one client.
    auto rgba = client.getPicture(server.url("/pic.png"));
    auto grey = client.getPicture(server.url("/grey.png"));
    auto redirected = client.getPicture(server.url("/redirect"));
    EXPECT_EQ(rgba->kind(), engine::WebRequest::Kind::GetPicture);
    ASSERT_TRUE(pumpUntilDone(client, {rgba, grey, redirected}));

    ASSERT_TRUE(rgba->ok()) << rgba->error();
    ASSERT_NE(rgba->picture(), nullptr);
    EXPECT_EQ(rgba->picture()->width, 3);
    EXPECT_EQ(rgba->picture()->height, 2);
    EXPECT_EQ(rgba->picture()->rgba, samplePixels());
    EXPECT_EQ(rgba->text(), encodePng(3, 2, 4, samplePixels()));  // the raw bytes are kept

    ASSERT_TRUE(grey->ok()) << grey->error();
    // Each grey value is repeated for red, green and blue and given full alpha: 200 becomes 200,
    // 200, 200, 255.
    EXPECT_EQ(grey->picture()->rgba, (std::vector<std::uint8_t>{0, 0, 0, 255, 200, 200, 200, 255}));

    ASSERT_TRUE(redirected->ok()) << redirected->error();
    // The status is that of the final answer, not the 302 on the way to it.
    EXPECT_EQ(redirected->status(), 200);
    EXPECT_EQ(redirected->picture()->rgba, samplePixels());

    const auto journal = engine::Journal::since(journalMark);
    // A redirected request has one line, with the URL first asked for; the hop to "/pic.png" adds
    // none.
    EXPECT_EQ(journal, (std::vector<std::string>{"web GET " + server.url("/pic.png"),
                                                 "web GET " + server.url("/grey.png"),
                                                 "web GET " + server.url("/redirect")}));
}

TEST_F(WebTest, PicturesHeldAtOnceStayWithinTheirBudget) {
    // The budget counts pixels, not bytes: one picture takes 3 * 2 = 6 of the 8, and a second
    // would make 12.
    client.setMaxHeldPixels(8);  // one 3x2 picture fits, two do not
    auto first = client.getPicture(server.url("/pic.png"));
    ASSERT_TRUE(pumpUntilDone(client, {first}));
    ASSERT_TRUE(first->ok()) << first->error();
    EXPECT_EQ(client.heldPixels(), 6);
    auto second = client.getPicture(server.url("/pic.png"));
    ASSERT_TRUE(pumpUntilDone(client, {second}));
    EXPECT_EQ(second->error(), "picture 3x2 refused: the pictures held would pass 8 pixels");
    // `first` must be the only owner left for this to work, so the client may not keep a finished
    // request alive. `second` was refused and holds no pixels, which is why the count falls to 0
    // and not to some remainder.
    first.reset();  // the last holder lets go of the pixels
    EXPECT_EQ(client.heldPixels(), 0);
    auto third = client.getPicture(server.url("/pic.png"));
    ASSERT_TRUE(pumpUntilDone(client, {third}));
    EXPECT_TRUE(third->ok()) << third->error();
}

// --- Failures ------------------------------------------------------------------------------------

TEST_F(WebTest, FailuresCarryClearErrorsAndAreLogged) {
    // One request with the limits in force for it and the outcome expected. The limits are part of
    // the row so that a single small picture or body can meet different ones.
    struct Case {
        std::string path;
        bool post;
        std::size_t maxBody;
        int maxSide;
        std::string error;  // exact, or a prefix when it ends in "..."
        long status;
    };
    // The order matters, as the checks at the end pick out rows 0 and 7 by index. The status is
    // that of the last answer received: 200 where the transfer worked but its content was refused,
    // 302 where the client would not follow any further.
    const std::vector<Case> cases = {
        {"/broken", true, 8u << 20, 4096, "HTTP 500", 500},
        {"/missing.png", false, 8u << 20, 4096, "HTTP 404", 404},
        {"/corrupt.png", false, 8u << 20, 4096, "picture is not a JPEG or PNG picture", 200},
        {"/huge.png", false, 8u << 20, 4096, "picture 5000x5000 exceeds 4096x4096", 200},
        {"/square4096.png", false, 8u << 20, 4096, "picture 4096x4096 has more than 4194304 pixels", 200},
        {"/header-only.png", false, 8u << 20, 4096, "picture could not be decoded", 200},
        {"/pic.png", false, 8u << 20, 2, "picture 3x2 exceeds 2x2", 200},
        {"/big", false, 1000, 4096, "body larger than 1000 bytes", 200},
        {"/big-chunked", false, 1000, 4096, "body larger than 1000 bytes", 200},
        {"/loop", false, 8u << 20, 4096, "too many redirects", 302},
        {"/redirect-ftp", false, 8u << 20, 4096, "redirected to a URL that is not http or https...", 302},
    };
    // One at a time: the test server's listen backlog is small, and a burst of connections beyond
    // it costs a one-second SYN retry.
    const std::size_t logMark = engine::Log::total();
    std::vector<std::shared_ptr<engine::WebRequest>> requests;
    for (const Case& c : cases) {
        // Set before the request is made, and the previous request is already done by then, so no
        // row runs under the limits of another.
        client.setMaxBody(c.maxBody);
        client.setMaxPictureSide(c.maxSide);
        requests.push_back(c.post ? client.postForm(server.url(c.path), {{"appid", "zevrando"}})
                                  : client.getPicture(server.url(c.path)));
        ASSERT_TRUE(pumpUntilDone(client, {requests.back()})) << c.path;
    }
    const auto log = engine::Log::since(logMark);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const auto& r = *requests[i];
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(r.done());
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.picture(), nullptr);
        EXPECT_EQ(r.status(), c.status);
        // With the dots cut off, rfind from position 0 finds the rest only at the very start of
        // the error, which makes it a prefix test. The log check below still needs the full error
        // text, whichever way it was matched here.
        if (c.error.size() > 3 && c.error.compare(c.error.size() - 3, 3, "...") == 0)
            EXPECT_EQ(r.error().rfind(c.error.substr(0, c.error.size() - 3), 0), 0u) << r.error();
        else
            EXPECT_EQ(r.error(), c.error);
        EXPECT_TRUE(containsLine(log, server.url(c.path) + " failed", r.error())) << "no log line";
    }
    EXPECT_EQ(requests[0]->text(), "server broke");  // an error page is still readable
    EXPECT_EQ(requests[7]->text(), "");              // a body cut off at the cap is dropped
    EXPECT_EQ(client.active(), 0u);
}

TEST_F(WebTest, ConnectionRefused) {
    testhttp::QuietPort refusing;
    ASSERT_GT(refusing.port(), 0);
    const std::string url = refusing.url("/config");

    const std::size_t logMark = engine::Log::total();
    auto req = client.postForm(url, {{"appid", "zevrando"}});
    ASSERT_TRUE(pumpUntilDone(client, {req}));
    EXPECT_FALSE(req->ok());
    // The status stays 0 when no HTTP answer came at all, which tells this apart from an error
    // status sent by a server.
    EXPECT_EQ(req->status(), 0);
    EXPECT_EQ(req->error(), "connection refused");
    EXPECT_TRUE(containsLine(engine::Log::since(logMark), url, "connection refused"));
}

TEST_F(WebTest, OnlyHttpAndHttpsUrlsLeave) {
    // Two kinds of refusal: a URL that parses but has another scheme, and text that is no complete
    // URL, for lack of a scheme, a host or everything.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ftp://127.0.0.1/pic.png", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"market://details?id=com.example", "only http and https"},
        {"gopher://127.0.0.1:70/", "only http and https"},
        {"127.0.0.1/no-scheme", "not a valid URL"},
        {"http://", "not a valid URL"},
        {"", "not a valid URL"},
    };
    const std::size_t journalMark = engine::Journal::total();
    const std::size_t logMark = engine::Log::total();
    for (const auto& [url, error] : cases) {
        SCOPED_TRACE(url);
        auto get = client.getPicture(url);
        auto post = client.postForm(url, {{"appid", "zevrando"}});
        for (const auto& r : {get, post}) {
            EXPECT_TRUE(r->done());  // at once, before any pump
            EXPECT_FALSE(r->ok());
            EXPECT_NE(r->error().find(error), std::string::npos) << r->error();
            EXPECT_EQ(r->status(), 0);
        }
        // For the empty URL the text looked for is "web GET  failed", with two spaces. Only the
        // GET line is checked, though the POST is refused as well.
        EXPECT_TRUE(containsLine(engine::Log::since(logMark), "web GET " + url + " failed", error));
    }
    EXPECT_EQ(client.active(), 0u);
    // Refused requests were never queued, so a pump has nothing to send; the journal is read after
    // it to prove that.
    client.pump();
    EXPECT_TRUE(engine::Journal::since(journalMark).empty());  // nothing left the game

    // Upper-case schemes are still http.
    auto upper = client.getPicture("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/pic.png");
    ASSERT_TRUE(pumpUntilDone(client, {upper}));
    EXPECT_TRUE(upper->ok()) << upper->error();
}

// --- Time and lifecycle --------------------------------------------------------------------------

TEST_F(WebTest, StalledServerTimesOut) {
    // Well below the five seconds pumpUntilDone allows, so the client's own time-out ends the
    // request and not the end of the pumping.
    client.setTimeout(0.5);
    const std::size_t logMark = engine::Log::total();
    auto req = client.getPicture(server.url("/stall"));
    // How long a pump takes while the server stalls is a figure of bench_web; here the request
    // must end by its time-out while frames go on.
    ASSERT_TRUE(pumpUntilDone(client, {req}));
    EXPECT_GE(server.stallHits.load(), 1);  // the request really was waiting on the server
    EXPECT_EQ(req->error(), "timed out after 0.5 s");
    EXPECT_EQ(req->status(), 0);
    EXPECT_TRUE(containsLine(engine::Log::since(logMark), server.url("/stall"), "timed out after 0.5 s"));
}

TEST_F(WebTest, UnpumpedRequestsWaitAndCancelEndsThem) {
    auto req = client.postForm(server.url("/config"), {{"appid", "zevrando"}});
    // Another client's whole round trip to the same server: had the first request gone out
    // unpumped, the server would have seen it by now.
    {
        // A client of its own, because pumping the fixture's client would send the very request
        // that has to stay unsent.
        engine::WebClient other;
        auto probe = other.postForm(server.url("/config"), {{"appid", "probe"}});
        ASSERT_TRUE(pumpUntilDone(other, {probe}));
    }
    EXPECT_FALSE(req->done());
    EXPECT_EQ(client.active(), 1u);
    EXPECT_EQ(server.configHits.load(), 1) << "only the other client's request arrived";
    EXPECT_EQ(server.lastPost().body, "appid=probe");

    // Cancelling takes effect inside the call: the request is done and no longer active before any
    // further pump.
    req->cancel();
    EXPECT_TRUE(req->done());
    EXPECT_FALSE(req->ok());
    EXPECT_EQ(req->error(), "cancelled");
    EXPECT_EQ(client.active(), 0u);
    // Neither a later pump nor a repeated cancel may bring the request back or replace its error.
    client.pump();
    req->cancel();  // a second cancel changes nothing
    EXPECT_EQ(req->error(), "cancelled");

    // cancelAll on transfers already talking to the server.
    const int stalledBefore = server.stallHits.load();
    auto a = client.getPicture(server.url("/stall"));
    auto b = client.getPicture(server.url("/stall"));
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (server.stallHits.load() < stalledBefore + 2 && Clock::now() < until) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.stallHits.load(), stalledBefore + 2);
    client.cancelAll();
    EXPECT_EQ(client.active(), 0u);
    EXPECT_EQ(a->error(), "cancelled");
    EXPECT_EQ(b->error(), "cancelled");

    // The client still works afterwards.
    auto again = client.postForm(server.url("/config"), {{"appid", "zevrando"}});
    ASSERT_TRUE(pumpUntilDone(client, {again}));
    EXPECT_TRUE(again->ok()) << again->error();
}

TEST_F(WebTest, DestroyingTheClientMidTransferEndsRequests) {
    // Declared outside the block so that the requests outlive their client. They cover both states
    // it can leave behind: one waiting on the server and one still queued. Each must end as
    // cancelled, or code holding it would wait for ever.
    std::shared_ptr<engine::WebRequest> inFlight, neverPumped;
    {
        engine::WebClient local;
        inFlight = local.getPicture(server.url("/stall"));
        const auto until = Clock::now() + std::chrono::seconds(3);
        while (server.stallHits.load() < 1 && Clock::now() < until) {
            local.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(server.stallHits.load(), 1);
        // Made after the last pump, so it cannot have been sent when the client goes.
        neverPumped = local.postForm(server.url("/config"), {{"appid", "zevrando"}});
    }
    for (const auto& r : {inFlight, neverPumped}) {
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
        EXPECT_EQ(r->error(), "cancelled");
    }
}

TEST(WebSettings, NonsenseValuesAreRefused) {
    engine::WebClient client;
    EXPECT_EQ(client.timeout(), 30.0);
    EXPECT_EQ(client.maxBody(), 8u * 1024u * 1024u);
    EXPECT_EQ(client.maxPictureSide(), 4096);
    // Refused values leave the earlier setting untouched; they are neither clamped nor reported
    // here. NaN has its own line because every ordering comparison with it is false, so a check
    // written as `<= 0` would let it in.
    client.setTimeout(0);
    client.setTimeout(-1);
    client.setTimeout(std::numeric_limits<double>::quiet_NaN());
    client.setMaxBody(0);
    client.setMaxPictureSide(0);
    EXPECT_EQ(client.timeout(), 30.0);
    EXPECT_EQ(client.maxBody(), 8u * 1024u * 1024u);
    EXPECT_EQ(client.maxPictureSide(), 4096);
    // A sound value is still taken after the refused ones, so the checks above do not pass merely
    // because the setter does nothing.
    client.setTimeout(2.5);
    EXPECT_EQ(client.timeout(), 2.5);
}

}  // namespace

#else

// Stands in for the whole suite when the server library is not set up, so that a wrong build shows
// as a failure and not as tests that quietly vanish.
TEST(WebSetup, TestServerLibraryIsLinked) {
    FAIL() << "engine_tests must be compiled and linked with cpp-httplib (pkg-config cpp-httplib): "
              "the web client tests need its HTTP server";
}

#endif
