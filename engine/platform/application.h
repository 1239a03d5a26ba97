// The application as the game sees it: opening links, quitting, the app's identifiers and OS
// description, the frame-rate and screen-sleep requests. Class-wide, main thread.
// Links are checked here (http, https and market only) and recorded in the journal; the actual
// opening is left to a handler the desktop front end installs, so headless runs open nothing.
// Depends on engine/platform/settings.h (platform.*) and engine/platform/log.h.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
public:
    static constexpr int SleepNeverSleep = -1;
    static constexpr int SleepSystemSetting = -2;

    // Checks the link; an accepted one is journalled as "url <URL>" and handed to the opener.
    // A refused one only logs a warning. Answers whether it was accepted.
    static bool openURL(std::string_view url);
    // Empty when the link may be opened, otherwise why not.
    static std::string checkURL(std::string_view url);

    using UrlOpener = std::function<void(const std::string&)>;
    static void setUrlOpener(UrlOpener opener);
    // Installs the desktop opener: store links go to their web page, in the system browser.
    static void useSystemBrowser();

    // The web page that stands in for a link on a machine without the store app: market links
    // map under the setting platform.storeWebBase; http(s) links are unchanged; refused links
    // give the empty text.
    static std::string browserUrlFor(std::string_view url);
    // Starts xdg-open with the link as its single argument (no shell). Desktop only.
    static void openWithSystemBrowser(const std::string& url);

    // Journals "quit" once and raises quitRequested(); the frame loop ends the run.
    static void quit();
    static bool quitRequested();

    static std::string identifier();
    static std::string productName();
    static std::string operatingSystem();
    static std::string platform();
    static void setPlatform(std::string_view name);

    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static int sleepTimeout();
    static void setSleepTimeout(int value);

    static void reset();
};

}  // namespace engine
