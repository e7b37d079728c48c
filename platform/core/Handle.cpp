/*
 * Gives objects generation-checked slots in their world's table, and gives each table a
 * generation-checked place in one shared registry. Acquire binds an object to a slot,
 * MarkDestroyed makes its handles test empty while the object still exists, and Release returns
 * the slot when the object is freed. Both levels chain their free entries through nextFree, with
 * index 0 as the end of the chain.
 */
#include "platform/core/Handle.h"

#include <cassert>
#include <limits>

namespace platform {

namespace {

using Registry = detail::HandleRegistry;

Registry& GetRegistry() { return detail::GetHandleRegistry(); }

}  // namespace

HandleTable::HandleTable() {
    Registry& r = GetRegistry();
    if (r.freeHead != 0) {
        index_ = r.freeHead;
        r.freeHead = r.places[index_].nextFree;
    } else {
        index_ = static_cast<std::uint32_t>(r.places.size());
        r.places.emplace_back();
    }
    // Taken only after emplace_back, which may move the places.
    Registry::Place& p = r.places[index_];
    p.table = this;
    p.nextFree = 0;
    generation_ = p.generation;
}

HandleTable::~HandleTable() {
    // Objects still bound to the table (none, when the world freed them first) lose it quietly.
    for (Slot& s : slots_)
        if (s.object != nullptr) s.object->table_ = nullptr;
    Registry& r = GetRegistry();
    Registry::Place& p = r.places[index_];
    p.table = nullptr;
    ++p.generation;
    // Generations wrap from 4294967295 to 1, skipping 0.
    if (p.generation == 0) p.generation = 1;
    p.nextFree = r.freeHead;
    r.freeHead = index_;
}

void HandleTable::Acquire(Object& object) {
    assert(object.table_ == nullptr);
    std::uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.object = &object;
    s.nextFree = 0;
    object.table_ = this;
    object.slot_ = index;
    object.generation_ = s.generation;
    // Instance ids count up from 1 and start again at 1 after the largest int: never 0, never -1.
    object.instanceId_ = nextInstanceId_;
    nextInstanceId_ = nextInstanceId_ == std::numeric_limits<int>::max() ? 1 : nextInstanceId_ + 1;
    ++live_;
}

void HandleTable::Invalidate(Object& object) {
    Slot& s = slots_[object.slot_];
    assert(s.object == &object);
    // The slot keeps its object pointer, because Release still has to find it there.
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
}

void HandleTable::Release(Object& object) {
    Slot& s = slots_[object.slot_];
    assert(s.object == &object);
    // MarkDestroyed has already moved the generation on. A slot at 5 goes to 6 there and stays 6
    // here, so the next object gets 6 and old handles holding 5 fail.
    if (!object.destroyed_) {
        ++s.generation;
        if (s.generation == 0) s.generation = 1;
    }
    s.object = nullptr;
    s.nextFree = freeHead_;
    freeHead_ = object.slot_;
    --live_;
}

Object::~Object() {
    if (table_ != nullptr) table_->Release(*this);
}

void Object::MarkDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    if (table_ != nullptr) table_->Invalidate(*this);
}

}  // namespace platform
