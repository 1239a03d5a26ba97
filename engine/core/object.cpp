// The slot table behind Ref<T>: freed slots are reused with a new generation.
#include "engine/core/object.h"

namespace engine {

namespace {
struct Slots {
    std::vector<std::uint32_t> generation{0};  // slot 0 unused
    std::vector<std::uint32_t> freeList;
    std::size_t live = 0;
};
Slots& slots() {
    static Slots s;
    return s;
}
}  // namespace

Handle ObjectDB::acquire() {
    Slots& s = slots();
    ++s.live;
    if (!s.freeList.empty()) {
        std::uint32_t i = s.freeList.back();
        s.freeList.pop_back();
        return {i, s.generation[i]};
    }
    s.generation.push_back(1);
    return {static_cast<std::uint32_t>(s.generation.size() - 1), 1};
}

void ObjectDB::release(Handle h) {
    Slots& s = slots();
    if (!alive(h)) return;
    --s.live;
    std::uint32_t& g = s.generation[h.index];
    g = (g == 0xffffffffu) ? 1 : g + 1;  // odd wrap-around keeps 0 reserved
    s.freeList.push_back(h.index);
}

bool ObjectDB::alive(Handle h) {
    const Slots& s = slots();
    return h.generation != 0 && h.index < s.generation.size() && s.generation[h.index] == h.generation;
}

std::size_t ObjectDB::liveCount() { return slots().live; }

}  // namespace engine
