// The store page's tabs and button flash.
#include "game/frontend/store_page.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace game {

// Shows one tab panel at a time and lights images for a moment. TapStore records the index, and
// SetCurrentStoreDetail rebuilds the panels from that field alone, so it can also be run by
// itself. Flash switches an image on and leaves switching it off to a routine.
void StorePage::Awake() { instance = this; }

void StorePage::TapStore(int i) {
    currentStoreTap = i;
    SetCurrentStoreDetail();
}

void StorePage::SetCurrentStoreDetail() {
    // Hiding comes before the range check, so a bad index leaves no panel showing. Indexes count
    // from 0: the initial value 1 means the second panel.
    for (const auto& tab : storeTaps)
        if (engine::GameObject* g = tab.get()) g->SetActive(false);
    if (currentStoreTap < 0 || static_cast<std::size_t>(currentStoreTap) >= storeTaps.size()) {
        engine::Log::warn("StorePage: no tab " + std::to_string(currentStoreTap) + " among " +
                          std::to_string(storeTaps.size()));
        return;
    }
    if (engine::GameObject* g = storeTaps[static_cast<std::size_t>(currentStoreTap)].get()) g->SetActive(true);
}

void StorePage::Flash(engine::Image* img) {
    if (!img) return;
    img->setEnabled(true);
    startRoutine(FlashOff(engine::Ref<engine::Image>(img)), "Flash");
}

engine::Routine StorePage::FlashOff(engine::Ref<engine::Image> img) {
    co_await engine::WaitForSeconds{kFlashSeconds};
    // The reference is resolved again after the wait, because the image may have gone in the
    // meantime.
    if (engine::Image* i = img.get()) i->setEnabled(false);
}

ZV_TYPE(StorePage, engine::Behaviour) {
    t.staticField("instance", &StorePage::instance);
    t.field("storeTaps", &StorePage::storeTaps);
    t.field("currentStoreTap", &StorePage::currentStoreTap);
    t.op("TapStore", &StorePage::TapStore);
    t.op("SetCurrentStoreDetail", &StorePage::SetCurrentStoreDetail);
    // A button names the image to flash by its object path ("Canvas/Store/Tab1/Glow").
    t.rawOp("Flash", engine::ArgKind::Text, false, [](StorePage* self, const engine::OpArg& a) {
        engine::Engine* e = engine::Engine::current();
        engine::GameObject* g = e ? e->find(a.text) : nullptr;
        engine::Image* img = g ? g->getComponent<engine::Image>() : nullptr;
        // A missing engine, object or Image component all end here as a null image, with the path
        // logged.
        if (!img) {
            engine::Log::warn("StorePage.Flash: no image at \"" + a.text + "\"");
            return;
        }
        self->Flash(img);
    });
}

}  // namespace game
