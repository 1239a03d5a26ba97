// Movers set going by triggers.
#include "game/play/simple_ai.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace game {

void SimpleAI::Start() { _aiAgent = getComponent<engine::NavMeshAgent>(); }

void SimpleAI::MoveNow() {
    engine::Log::debug("Moving Now");
    // The trigger may fire before Start has run (the vehicle spawns inside it).
    if (!_aiAgent) _aiAgent = getComponent<engine::NavMeshAgent>();
    engine::NavMeshAgent* agent = _aiAgent.get();
    engine::GameObject* to = destination.get();
    std::string where = gameObject() ? gameObject()->path() : std::string("?");
    if (!agent) {
        engine::Log::warn("SimpleAI: " + where + " has no navigation agent");
        return;
    }
    if (!to) {
        engine::Log::warn("SimpleAI: " + where + " has no destination");
        return;
    }
    agent->setDestination(to->transform.position());
}

ZV_TYPE(SimpleAI, engine::Behaviour) {
    t.field("destination", &SimpleAI::destination);
    t.field("_aiAgent", &SimpleAI::_aiAgent);
    t.op("MoveNow", &SimpleAI::MoveNow);
}

}  // namespace game
