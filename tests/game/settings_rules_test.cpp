// The game's settings with a range or a fixed set of words, declared where they are used (web,
// ad kit, services, menus, autopilot), refuse anything else at --set: the runner stops before the
// run starts, with the message naming what is allowed; the shipped file keeps every rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/settings.h"

namespace {

TEST(SettingsRules, GameSettingsRefuseValuesOutsideTheirRules) {
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors)) << errors.front();
    struct Case {
        const char* set;
        const char* error;  // nullptr when the value is taken
    };
    const Case cases[] = {
        {"web.maxBody=-1", "setting \"web.maxBody\" must be a whole number from 1 to 2147483647, not \"-1\""},
        {"web.maxBody=0", "setting \"web.maxBody\" must be a whole number from 1 to 2147483647, not \"0\""},
        {"web.timeout=0", "setting \"web.timeout\" must be a number above 0 and at most 86400, not \"0\""},
        {"web.maxPictureSide=5000", "setting \"web.maxPictureSide\" must be a whole number from 1 to 4096, not \"5000\""},
        {"web.maxHeldPixels=0", "setting \"web.maxHeldPixels\" must be a whole number from 1 to 2147483647, not \"0\""},
        {"ads.google=maybe", "setting \"ads.google\" must be one of \"ready\", \"empty\", not \"maybe\""},
        {"game.menu=", "setting \"game.menu\" must be one of \"car\", \"bike\", not \"\""},
        {"game.autopilot=yes", "setting \"game.autopilot\" must be one of \"off\", \"on\", \"demo\", not \"yes\""},
        {"services.signin=later", "setting \"services.signin\" must be one of \"ok\", \"failed\", not \"later\""},
        {"services.dependencies=gone",
         "setting \"services.dependencies\" must be one of \"available\", \"disabled\", \"invalid\", \"missing\", "
         "\"permission\", \"updaterequired\", \"updating\", \"other\", not \"gone\""},
        {"web.maxBody=1", nullptr},
        {"game.menu=bike", nullptr},
        {"ads.video=empty", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        std::string error;
        EXPECT_EQ(engine::Settings::applyOverride(c.set, error), c.error == nullptr);
        EXPECT_EQ(error, c.error ? c.error : "");
    }
    ASSERT_TRUE(engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors));  // the shipped values again
}

}  // namespace
