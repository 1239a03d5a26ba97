// Promotion picture addresses and downloads.
#include "game/promo/promo_pictures.h"

#include "engine/platform/log.h"
#include "engine/web/web.h"

namespace game::promo {

std::string pictureUrl(const std::string& folder, const std::string& name) {
    return folder + engine::WebClient::encodePathSegment(name);
}

namespace {

// The picture of a finished request, or null with a log line saying why.
std::shared_ptr<const engine::Picture> pictureOf(const engine::WebRequest& r) {
    if (r.ok() && r.picture()) return r.picture();
    engine::Log::info("promotion picture " + r.url() + " not loaded: " + (r.error().empty() ? "no picture" : r.error()));
    return nullptr;
}

}  // namespace

// One request into the holder. The awaitable is a named local: GCC 12 destroys a temporary
// awaitable with a capturing lambda twice when the co_await sits in a loop.
engine::Routine fetchInto(engine::Ref<engine::RawImage> holder, std::string url, std::shared_ptr<bool> arrived) {
    engine::Engine* e = engine::Engine::current();
    if (!e || url.empty()) co_return;
    std::shared_ptr<engine::WebRequest> r = e->web().getPicture(url);
    engine::WaitUntil finished{[r] { return r->done(); }};
    co_await finished;
    if (auto pic = pictureOf(*r)) {
        *arrived = true;
        if (auto* h = holder.get()) h->texture = pic;
    }
}

engine::Routine loadPicture(engine::Ref<engine::RawImage> holder, std::string first, std::string second) {
    auto arrived = std::make_shared<bool>(false);
    co_await fetchInto(holder, std::move(first), arrived);
    if (*arrived || second.empty()) co_return;
    co_await fetchInto(holder, std::move(second), arrived);
}

engine::Sprite ConvertTextureToSprite(const std::shared_ptr<const engine::Picture>& fromTexture) {
    if (!fromTexture || fromTexture->width <= 0 || fromTexture->height <= 0) return {};
    engine::Sprite s = engine::Sprite::fromPicture(fromTexture);
    s.pivot = {0.5f, 0.5f};
    return s;
}

void placeInSlot(engine::Image* slot, const engine::Sprite& picture) {
    if (!slot) return;
    if (!picture.empty()) slot->sprite = picture;
    slot->setEnabled(!slot->sprite.empty());
}

engine::RawImage* copyHolder(engine::GameObject* holderTemplate) {
    engine::Engine* e = engine::Engine::current();
    if (!holderTemplate || !e) return nullptr;
    engine::Transform* parent = holderTemplate->transform.parent();
    engine::GameObject* copy = e->instantiate(holderTemplate, parent);
    if (!copy) return nullptr;
    auto* holder = copy->getComponent<engine::RawImage>();
    if (!holder) holder = copy->addComponent<engine::RawImage>();
    holder->texture.reset();
    return holder;
}

}  // namespace game::promo
