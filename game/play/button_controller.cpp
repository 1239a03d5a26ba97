// Trigger buttons.
#include "game/play/button_controller.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace game {

void ButtonController::OnTriggerStay(engine::Collider&) {
    // Stay messages repeat for as long as the contact lasts, so only the first gets past this
    // check; OnTriggerExit clears the flag and arms the button again.
    if (isStay) return;
    // Set before messageTo is looked up, so a button with no target warns once per stay instead of
    // on every repeat.
    isStay = true;
    if (engine::GameObject* g = messageTo.get()) g->SendMessage("AnimateIn");
    else engine::Log::warn("ButtonController: " + (gameObject() ? gameObject()->path() : std::string("?")) +
                           " has no object to animate");
    playSound("ButtonIn");
}

void ButtonController::OnTriggerExit(engine::Collider&) {
    isStay = false;
    if (engine::GameObject* g = messageTo.get()) g->SendMessage("AnimateOut");
    playSound("ButtonOut");
}

void ButtonController::playSound(const char* resource) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    // The old sound must go before soundObj is overwritten below, since that reference is the only
    // hold this class has on it.
    if (engine::GameObject* old = soundObj.get()) e->destroy(old);
    engine::Vec3 at = gameObject() ? gameObject()->transform.position() : engine::Vec3{};
    soundObj = e->instantiate(engine::TemplateRef{resource}, at, engine::Quat{});
}

ZV_TYPE(ButtonController, engine::Behaviour) {
    t.field("messageTo", &ButtonController::messageTo);
    t.field("soundObj", &ButtonController::soundObj);
    t.field("isStay", &ButtonController::isStay);
}

}  // namespace game
