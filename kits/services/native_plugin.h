// Stand-in of the phone's native plugin: the share sheet and short toasts.
// The share sheet journals "share <caption>|<message>" (a line break in the message is written as
// the two characters \n, so the journal keeps one line per effect) and answers an error text when
// it cannot take the attached image (a picture whose pixels do not match its size); nothing is
// shown then. Toasts journal "toast <text>". Main thread only.
// Depends on engine/platform (journal, log) and engine/web/web.h (Picture).
#pragma once
#include <memory>
#include <string>

#include "engine/web/web.h"

namespace kits {

class NativeShare {
public:
    // Empty when the sheet opened, otherwise what went wrong. `packageFilter` empty: any app.
    static std::string share(const std::string& caption, const std::string& message,
                             const std::shared_ptr<const engine::Picture>& image, const std::string& packageFilter);
    // How many images the last shown sheet carried (0 or 1), for tests.
    static int lastImageCount();
};

class Toast {
public:
    enum class Duration { Short, Long };
    static void show(const std::string& text, Duration duration = Duration::Short);
};

}  // namespace kits
