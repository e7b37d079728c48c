#include "platform/core/Handle.h"

#include <cassert>
#include <vector>

namespace platform {

namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used: an empty handle
    std::uint32_t freeHead = 0;
    std::size_t live = 0;
    int nextInstanceId = 1;
};

Table& GetTable() {
    static Table table;
    return table;
}

}  // namespace

Object::Object() { HandleTable::Acquire(*this); }

Object::~Object() { HandleTable::Release(*this); }

void Object::MarkDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    HandleTable::Invalidate(*this);
}

Object* HandleTable::Resolve(std::uint32_t slot, std::uint32_t generation) {
    Table& t = GetTable();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

std::size_t HandleTable::LiveSlots() { return GetTable().live; }

void HandleTable::Acquire(Object& object) {
    Table& t = GetTable();
    std::uint32_t index;
    if (t.freeHead != 0) {
        index = t.freeHead;
        t.freeHead = t.slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    s.object = &object;
    s.nextFree = 0;
    object.slot_ = index;
    object.generation_ = s.generation;
    // Instance ids count up and skip 0 and -1 when they wrap.
    object.instanceId_ = t.nextInstanceId++;
    if (t.nextInstanceId == -1 || t.nextInstanceId == 0) t.nextInstanceId = 1;
    ++t.live;
}

void HandleTable::Invalidate(Object& object) {
    Table& t = GetTable();
    Slot& s = t.slots[object.slot_];
    assert(s.object == &object);
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
}

void HandleTable::Release(Object& object) {
    Table& t = GetTable();
    Slot& s = t.slots[object.slot_];
    assert(s.object == &object);
    if (!object.destroyed_) {
        ++s.generation;
        if (s.generation == 0) s.generation = 1;
    }
    s.object = nullptr;
    s.nextFree = t.freeHead;
    t.freeHead = object.slot_;
    --t.live;
}

}  // namespace platform
