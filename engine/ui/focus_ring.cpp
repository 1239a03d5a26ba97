// The focus ring (see focus_ring.h).
#include "engine/ui/focus_ring.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_hit.h"

namespace engine {

namespace {

Rect rectOf(const Button* b) {
    const auto* rt = b->getComponent<RectTransform>();
    return rt ? rt->worldRectOnCanvas() : Rect{};
}

Rect viewOf(const ScrollRect& s) {
    if (s.viewport) return s.viewport->worldRectOnCanvas();
    const auto* rt = s.getComponent<RectTransform>();
    return rt ? rt->worldRectOnCanvas() : Rect{};
}

// The nearest enabled scroll view above the button.
ScrollRect* scrollAbove(const Button* b) {
    for (GameObject* g = b->gameObject()->parent(); g; g = g->parent())
        if (ScrollRect* s = g->getComponent<ScrollRect>(); s && s->enabled) return s;
    return nullptr;
}

bool listsKey(const std::string& keys, const std::string& key) {
    std::istringstream in(keys);
    std::string k;
    while (in >> k)
        if (k == key) return true;
    return false;
}

}  // namespace

bool FocusRing::reachable(Engine& e, Button* b) {
    if (!b || !b->isInteractable()) return false;
    Rect r = rectOf(b);
    if (!(r.width > 1) || !(r.height > 1)) return false;
    Vec2 c = r.center();
    // Scroll views clip what they hold: a button scrolled out of its view is out of reach.
    for (GameObject* g = b->gameObject()->parent(); g; g = g->parent())
        if (ScrollRect* s = g->getComponent<ScrollRect>(); s && s->enabled && !viewOf(*s).contains(c)) return false;
    // The hit-test also refuses points off the canvas.
    return UiHit::topButtonAt(e, c) == b;
}

std::vector<Button*> FocusRing::candidates(Engine& e) {
    std::vector<Button*> list;
    for (Button* b : e.findObjectsOfType<Button>())
        if (reachable(e, b)) list.push_back(b);
    // Reading order: rows from the top (centres within half a button's height share a row), each
    // row from the left.
    std::sort(list.begin(), list.end(), [](Button* a, Button* b) { return rectOf(a).center().y > rectOf(b).center().y; });
    std::vector<Button*> out;
    std::size_t rowStart = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        bool newRow = i == list.size();
        if (!newRow && i > rowStart) {
            Rect first = rectOf(list[rowStart]), here = rectOf(list[i]);
            newRow = first.center().y - here.center().y > 0.5f * std::min(first.height, here.height);
        }
        if (!newRow) continue;
        std::sort(list.begin() + static_cast<std::ptrdiff_t>(rowStart), list.begin() + static_cast<std::ptrdiff_t>(i),
                  [](Button* a, Button* b) { return rectOf(a).center().x < rectOf(b).center().x; });
        out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(rowStart), list.begin() + static_cast<std::ptrdiff_t>(i));
        rowStart = i;
    }
    return out;
}

void FocusRing::focus(Button* b) {
    focused_ = b;
    if (!b) return;
    // A button half out of its scroll view is brought wholly into it.
    ScrollRect* s = scrollAbove(b);
    if (!s) return;
    Rect view = viewOf(*s), r = rectOf(b);
    Vec2 d{0, 0};
    if (r.x < view.x) d.x = view.x - r.x;
    else if (r.x + r.width > view.x + view.width) d.x = view.x + view.width - (r.x + r.width);
    if (r.y < view.y) d.y = view.y - r.y;
    else if (r.y + r.height > view.y + view.height) d.y = view.y + view.height - (r.y + r.height);
    if (d.x != 0 || d.y != 0) s->scrollBy(d);
}

void FocusRing::move(Engine& e, Vec2 dir) {
    Button* current = focused_.get();
    if (!current || !reachable(e, current)) {
        std::vector<Button*> list = candidates(e);
        focus(list.empty() ? nullptr : list.front());
        return;
    }
    auto nearestAhead = [&]() -> Button* {
        Vec2 from = rectOf(current).center();
        Button* best = nullptr;
        float bestScore = 1e30f;
        for (Button* b : candidates(e)) {
            if (b == current) continue;
            Vec2 d = rectOf(b).center() - from;
            float along = d.x * dir.x + d.y * dir.y;
            if (along <= 1) continue;
            float across = std::fabs(d.x * dir.y - d.y * dir.x);
            float score = along + across * 2.5f;
            if (score < bestScore) {
                bestScore = score;
                best = b;
            }
        }
        return best;
    };
    Button* next = nearestAhead();
    // At the edge of a scroll view the view moves on, a button's size at a time, until the next
    // button comes into it or the content ends.
    ScrollRect* s = next ? nullptr : scrollAbove(current);
    const Vec2 start = rectOf(current).center();
    for (int tries = 0; s && !next && tries < 16; ++tries) {
        Rect r = rectOf(current);
        Vec2 before = r.center();
        s->scrollBy({-dir.x * r.width, -dir.y * r.height});
        if ((rectOf(current).center() - before).length() < 0.5f) break;
        next = nearestAhead();
    }
    if (next) {
        focus(next);
    } else if (s) {
        s->scrollBy(start - rectOf(current).center());  // nothing further: the view goes back
    }
}

void FocusRing::step(Engine& e, int delta) {
    std::vector<Button*> list = candidates(e);
    if (list.empty()) {
        focused_.reset();
        return;
    }
    auto it = std::find(list.begin(), list.end(), focused_.get());
    if (it == list.end()) {
        focus(delta >= 0 ? list.front() : list.back());
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    std::ptrdiff_t i = ((it - list.begin()) + delta % n + n) % n;
    focus(list[static_cast<std::size_t>(i)]);
}

void FocusRing::press(Engine& e) {
    if (Button* b = focused_.get(); b && reachable(e, b)) {
        b->click();
        return;
    }
    move(e, {0, 0});
}

void FocusRing::validate(Engine& e) {
    if (focused_ && !reachable(e, focused_.get())) focused_.reset();
}

int FocusRing::pressKey(Engine& e, const std::string& key) {
    std::vector<Button*> hit;
    for (Button* b : e.findObjectsOfType<Button>())
        if (!b->keys.empty() && listsKey(b->keys, key) && reachable(e, b)) hit.push_back(b);
    for (Button* b : hit) b->click();
    return static_cast<int>(hit.size());
}

// Buttons' keys take effect in the frame's input phase, headless as in the window.
ZV_ENGINE_MODULE(button_keys) {
    Engine* engine = &e;
    e.addHook(Phase::Input, "button-keys", [engine] {
        for (const std::string& k : Input::keysDown()) FocusRing::pressKey(*engine, k);
    });
}

}  // namespace engine
