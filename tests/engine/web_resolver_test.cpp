// The web client while name lookups hang (tests/support/hanging_resolver.h takes over the
// resolver of this program): pumping, a time-out, cancelling and destroying the client all return
// while the lookup still hangs, and reserved ".invalid" names fail at once without a lookup.
// Depends on engine/web and the hanging resolver.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "engine/web/web.h"
#include "tests/support/hanging_resolver.h"

namespace {

// Runs `body` on its own thread; a call that waited on the lookup would never come back, so the
// bound is only there to turn a hang into a failure (the lookups are then let go).
void withoutHanging(const std::function<void()>& body) {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        hangingResolverRelease();
        done.wait();
        FAIL() << "a web client call waited on a name lookup";
    }
    done.get();
}

bool pumpUntil(engine::WebClient& client, const std::function<bool()>& ready) {
    for (int i = 0; i < 20000 && !ready(); ++i) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ready();
}

TEST(WebResolver, AHangingLookupHoldsNoCall) {
    withoutHanging([] {
        engine::WebClient client;
        client.setTimeout(0.2);
        const int before = hangingResolverLookups();
        auto timed = client.getPicture("http://promo.hang.test/mobilegames/datagames/imgads/icon.jpg");
        ASSERT_TRUE(pumpUntil(client, [&] { return timed->done(); }));
        EXPECT_GT(hangingResolverLookups(), before) << "the lookup really hung";
        EXPECT_EQ(timed->error(), "timed out after 0.2 s");

        // Cancelled, and left in flight when its client goes, while the lookup hangs.
        client.setTimeout(30);
        auto cancelled = client.postForm("http://config.hang.test/selectgamecontroller.php", {{"appid", "zevrando"}});
        const int started = hangingResolverLookups();
        ASSERT_TRUE(pumpUntil(client, [&] { return hangingResolverLookups() > started; }));
        client.cancelAll();
        EXPECT_EQ(cancelled->error(), "cancelled");

        std::shared_ptr<engine::WebRequest> inFlight;
        {
            engine::WebClient local;
            inFlight = local.getPicture("http://pictures.hang.test/a.png");
            const int now = hangingResolverLookups();
            ASSERT_TRUE(pumpUntil(local, [&] { return hangingResolverLookups() > now; }));
        }
        EXPECT_EQ(inFlight->error(), "cancelled");
    });
}

TEST(WebResolver, ReservedInvalidNamesFailAtOnceWithoutALookup) {
    const int before = resolverLookups();
    engine::WebClient client;
    for (const char* url : {"http://promo.zevrando.invalid/mobilegames/datagames/selectgamecontroller.php",
                            "https://INVALID/", "http://a.b.Invalid./x.png", "http://user@x.invalid:8080/"}) {
        SCOPED_TRACE(url);
        auto r = client.getPicture(url);
        EXPECT_TRUE(r->done());
        EXPECT_EQ(r->error().rfind("could not resolve host: ", 0), 0u) << r->error();
    }
    auto post = client.postForm("http://promo.zevrando.invalid/c.php", {{"appid", "zevrando"}});
    EXPECT_EQ(post->error(), "could not resolve host: promo.zevrando.invalid");
    client.pump();
    EXPECT_EQ(client.active(), 0u);
    EXPECT_EQ(resolverLookups(), before);
    // A name that only looks alike is looked up as usual.
    client.setTimeout(0.2);
    auto alike = client.getPicture("http://invalid.hang.test/x.png");
    EXPECT_FALSE(alike->done());
    client.cancelAll();
}

}  // namespace
