// Contact counter: counts and remembers the last other side. Depends on engine/core, engine/physics.
#include "kits/effects/contact_counter.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace kits {

// Tallies the contact callbacks of its object and remembers the latest other side for scripts to
// read. Each callback first passes counts(), which applies filterTag; entries also record name and
// tag, and a collision entry its impact speed. Stay and exit callbacks change counters alone, so
// lastOther still names the other side after the contact has ended. ResetCounts() clears the
// results but keeps label and filterTag, so one counter can serve several checks in a row.
void ContactCounter::ResetCounts() {
    triggerEnters = triggerStays = triggerExits = 0;
    collisionEnters = collisionStays = collisionExits = 0;
    lastOther.clear();
    lastTag.clear();
    lastImpact = 0;
}

bool ContactCounter::counts(const engine::Collider* other) const {
    // Without a filter a missing collider still counts; with one it is turned away, having no tag
    // to compare.
    return filterTag.empty() || (other && other->compareTag(filterTag));
}

void ContactCounter::OnTriggerEnter(engine::Collider& o) {
    if (!counts(&o)) return;
    ++triggerEnters;
    lastOther = o.name();
    lastTag = o.tag();
}
void ContactCounter::OnTriggerStay(engine::Collider& o) {
    if (counts(&o)) ++triggerStays;
}
void ContactCounter::OnTriggerExit(engine::Collider& o) {
    if (counts(&o)) ++triggerExits;
}

void ContactCounter::OnCollisionEnter(engine::Collision& c) {
    if (!counts(c.collider)) return;
    ++collisionEnters;
    // A contact without a collider empties the name and tag, so that those of an earlier contact
    // are not left behind.
    lastOther = c.collider ? c.collider->name() : std::string();
    lastTag = c.collider ? c.collider->tag() : std::string();
    // A relative velocity of (3, 4, 0) gives 5. Trigger entries leave this value alone, so it can
    // belong to an earlier contact than lastOther.
    lastImpact = c.relativeVelocity.length();
}
void ContactCounter::OnCollisionStay(engine::Collision& c) {
    if (counts(c.collider)) ++collisionStays;
}
void ContactCounter::OnCollisionExit(engine::Collision& c) {
    if (counts(c.collider)) ++collisionExits;
}

ZV_TYPE(ContactCounter, engine::Behaviour) {
    t.field("label", &ContactCounter::label);
    t.field("filterTag", &ContactCounter::filterTag);
    t.field("triggerEnters", &ContactCounter::triggerEnters);
    t.field("triggerStays", &ContactCounter::triggerStays);
    t.field("triggerExits", &ContactCounter::triggerExits);
    t.field("collisionEnters", &ContactCounter::collisionEnters);
    t.field("collisionStays", &ContactCounter::collisionStays);
    t.field("collisionExits", &ContactCounter::collisionExits);
    t.field("lastOther", &ContactCounter::lastOther);
    t.field("lastTag", &ContactCounter::lastTag);
    t.field("lastImpact", &ContactCounter::lastImpact);
    t.op("ResetCounts", &ContactCounter::ResetCounts);
}

}  // namespace kits
