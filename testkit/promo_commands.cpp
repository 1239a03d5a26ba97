// Scenario commands of the promotion layer:
//   promo server [delay SECONDS] [error STATUS] [flood MB] [folder DIR]
//       starts the local promotion server (tools/promo-server) on a free port before the game
//       starts and points JAds.xmlUrlAndroid and JAds.imagePathUrl at it, so the configuration and
//       the pictures come from it. DIR is inside the asset folder (default: promo). The server
//       stops with the run.
//   promo settle [SECONDS]
//       runs frames (at least one) until no outside work is open, for at most SECONDS of game
//       time (default 10). A convenience only: frames are paced while a request is open, so a
//       plain `wait` sees what the server sent in that time; a request still open at the end is
//       no failure (a stalling server is a case to test).
// Depends on engine/platform (scenario, settings), engine/scene_io (asset root),
// promo_server_process.h.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "engine/platform/scenario.h"
#include "engine/platform/settings.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/outside_work.h"
#include "engine/web/web.h"
#include "testkit/promo_server_process.h"

namespace game {
namespace {

using Args = std::vector<std::string>;

std::unique_ptr<promo::PromoServerProcess>& server() {
    static std::unique_ptr<promo::PromoServerProcess> s;
    return s;
}

constexpr const char* kUsage = "needs promo server [delay S] [error STATUS] [flood MB] [folder DIR] | promo settle [SECONDS]";

std::string checkSettle(const Args& a) {
    double n = 0;
    if (a.size() > 2) return kUsage;
    if (a.size() == 2 && (!engine::parseScenarioNumber(a[1], n) || n <= 0 || n > 600))
        return "promo settle needs a number of seconds above 0 (at most 600), found \"" + a[1] + "\"";
    return {};
}

void runSettle(engine::ScenarioContext& ctx, const Args& a) {
    double seconds = 10;
    if (a.size() == 2) engine::parseScenarioNumber(a[1], seconds);
    const long most = std::max(1L, static_cast<long>(std::ceil(seconds * ctx.fps() - 1e-6)));
    long frames = 0;
    do {
        ctx.runFrames(1);
        ++frames;
        if (ctx.engine().web().active() == 0 && engine::OutsideWork::open() == 0) return;
    } while (frames < most);
    engine::Log::info("promo settle: " + std::to_string(ctx.engine().web().active()) + " web requests still open after " +
                      std::to_string(frames) + " frames");
}

std::string readOptions(const Args& a, promo::PromoServerOptions& o) {
    if (a.empty() || a[0] != "server") return kUsage;
    for (std::size_t i = 1; i < a.size(); i += 2) {
        if (i + 1 >= a.size()) return "\"" + a[i] + "\" needs a value";
        const std::string& key = a[i];
        const std::string value = engine::unquoteWord(a[i + 1]);
        double n = 0;
        if (key == "folder") {
            if (value.empty() || value[0] == '/' || value.find("..") != std::string::npos)
                return "the folder must lie inside the asset folder, found \"" + value + "\"";
            o.folder = value;
            continue;
        }
        if (!engine::parseScenarioNumber(value, n) || n < 0) return key + " needs a number of 0 or more, found \"" + value + "\"";
        if (key == "delay") o.delay = n;
        else if (key == "error" && n >= 400 && n <= 599 && n == static_cast<int>(n)) o.errorStatus = static_cast<int>(n);
        else if (key == "flood" && n > 0) o.floodMegabytes = n;
        else return "unknown or bad option \"" + key + " " + value + "\"";
    }
    return {};
}

ZV_ON_REGISTER(promo_commands) {
    engine::ScenarioCommands::add({"promo settle",
                                   [](const Args& a) {
                                       Args all{"settle"};
                                       all.insert(all.end(), a.begin(), a.end());
                                       return checkSettle(all);
                                   },
                                   [](engine::ScenarioContext& ctx, const Args& a) {
                                       Args all{"settle"};
                                       all.insert(all.end(), a.begin(), a.end());
                                       runSettle(ctx, all);
                                   }});
    engine::ScenarioCommands::add({"promo",
                                   [](const Args& a) {
                                       promo::PromoServerOptions o;
                                       return readOptions(a, o);
                                   },
                                   [](engine::ScenarioContext& ctx, const Args& a) {
                                       promo::PromoServerOptions o;
                                       readOptions(a, o);
                                       o.folder = engine::SceneIO::assetRoot() + "/" + (o.folder.empty() ? "promo" : o.folder);
                                       auto s = std::make_unique<promo::PromoServerProcess>();
                                       std::string error;
                                       if (!s->start(o, error)) return ctx.fail("the promotion server running", error);
                                       engine::Settings::set("JAds.xmlUrlAndroid", s->configUrl());
                                       engine::Settings::set("JAds.imagePathUrl", s->imageFolderUrl());
                                       engine::Log::info("promotion server on " + s->baseUrl());
                                       server() = std::move(s);
                                   },
                                   true});
}

}  // namespace
}  // namespace game
