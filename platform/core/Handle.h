#pragma once
// Objects that handles can name, and the weak handles themselves.
//
// Every scene object and component is an Object with a slot in its world's handle table. A Handle<T> stores
// the table, the slot index and the slot's generation; destroying the object bumps the generation, so every
// handle to it tests empty from that moment, even while the memory is still alive until the end of the
// frame. A freed slot is reused only with a new generation, so a stale handle can never name a newer object.
// Each world has its own table: ids and slots of two worlds never mix, and the handles of a world that is
// gone test empty.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace platform {

class HandleTable;

namespace detail {
/// The live tables by registry place. A place is reused by a later table with a new generation, so the
/// handles of a world that is gone never reach its successor.
struct HandleRegistry {
    struct Place {
        HandleTable* table = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
    };
    std::vector<Place> places{Place{}};  // place 0 is never used
    std::uint32_t freeHead = 0;
};
/// Inline so that a handle resolves without a call (effect pools and hit lists test many handles a shot).
inline HandleRegistry& GetHandleRegistry() {
    static HandleRegistry registry;
    return registry;
}
}  // namespace detail

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Unique among the live objects of its world, stable for the object's life; never 0 and never -1 once
    /// the object belongs to a world (a component gets its id when it is added to an object).
    int InstanceId() const { return instanceId_; }
    /// True from the moment destroy was requested.
    bool IsDestroyed() const { return destroyed_; }

protected:
    Object() = default;

private:
    friend class HandleTable;
    friend class World;
    friend class SceneObject;
    template <class T>
    friend class Handle;

    void MarkDestroyed();

    HandleTable* table_ = nullptr;  ///< null until the object belongs to a world
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    int instanceId_ = 0;
    bool destroyed_ = false;
};

/// A world's table behind handles. Single-threaded, like the rest of the game. Tables find each other
/// through a small registry of live tables, so a handle outliving its world resolves to nothing.
class HandleTable {
public:
    HandleTable();
    ~HandleTable();
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    /// Objects of this table that have not been freed yet.
    std::size_t LiveSlots() const { return live_; }

    /// The object of a handle's fields, or null when its table is gone or its slot moved on.
    static Object* Resolve(std::uint32_t table, std::uint32_t tableGeneration, std::uint32_t slot,
                           std::uint32_t generation) {
        const detail::HandleRegistry& r = detail::GetHandleRegistry();
        if (table >= r.places.size()) return nullptr;
        const detail::HandleRegistry::Place& p = r.places[table];
        if (p.generation != tableGeneration || p.table == nullptr) return nullptr;
        return p.table->Lookup(slot, generation);
    }

private:
    friend class Object;
    friend class World;
    friend class SceneObject;
    template <class T>
    friend class Handle;

    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
    };

    /// Gives object a slot and an instance id.
    void Acquire(Object& object);
    void Invalidate(Object& object);
    void Release(Object& object);
    Object* Lookup(std::uint32_t slot, std::uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object : nullptr;
    }

    std::vector<Slot> slots_{Slot{}};  // slot 0 is never used: an empty handle
    std::uint32_t freeHead_ = 0;
    std::size_t live_ = 0;
    int nextInstanceId_ = 1;
    std::uint32_t index_ = 0;       ///< place in the registry of live tables
    std::uint32_t generation_ = 0;  ///< the registry place's generation while this table holds it
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    /// Names a live object; an empty handle for null or an object already destroyed.
    explicit Handle(const T* target) {
        if (target != nullptr && !target->IsDestroyed() && target->table_ != nullptr) {
            table_ = target->table_->index_;
            tableGeneration_ = target->table_->generation_;
            slot_ = target->slot_;
            generation_ = target->generation_;
        }
    }
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other)
        : table_(other.table_),
          tableGeneration_(other.tableGeneration_),
          slot_(other.slot_),
          generation_(other.generation_) {}

    /// The target, or null once it has been destroyed.
    T* Get() const {
        if (slot_ == 0) return nullptr;
        Object* o = HandleTable::Resolve(table_, tableGeneration_, slot_, generation_);
        return static_cast<T*>(o);
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool Empty() const { return Get() == nullptr; }
    void Reset() { table_ = tableGeneration_ = slot_ = generation_ = 0; }

    /// Two empty handles are equal; otherwise equal when they name the same object.
    template <class U>
    bool operator==(const Handle<U>& other) const {
        const Object* a = Get();
        const Object* b = other.Get();
        return a == b;
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    /// Handle to the same object as a more derived type; empty when it is not one.
    template <class U>
    Handle<U> As() const {
        if (T* t = Get()) return Handle<U>(dynamic_cast<U*>(t));
        return {};
    }

    /// Unique among the handles of one world's objects.
    std::uint64_t Key() const { return (static_cast<std::uint64_t>(generation_) << 32) | slot_; }

private:
    template <class U>
    friend class Handle;
    std::uint32_t table_ = 0;
    std::uint32_t tableGeneration_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

template <class T>
Handle<T> MakeHandle(const T* target) {
    return Handle<T>(target);
}

}  // namespace platform
