// fallHandler: a fall zone below the course. The vehicle (a collider tagged "Player") falling into
// it crashes the level; the zone then switches itself off so one fall counts once. When a crash
// continue puts a vehicle back (Rearm), the zones that went off come on again, so every fall ends
// the ride however many continues came before.
// Depends on engine/physics (triggers), play_links.h.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace game {

class fallHandler : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    // Switches on again every zone a fall switched off (zones gone with their scene are skipped).
    static void Rearm();

private:
    static inline std::vector<engine::Ref<engine::GameObject>> fallenInto_;
};

}  // namespace game
