#pragma once
// Objects that handles can name, and the weak handles themselves.
//
// Every scene object and component is an Object with a slot in one handle table. A Handle<T> stores the
// slot index and the slot's generation; destroying the object bumps the generation, so every handle to it
// tests empty from that moment, even while the memory is still alive until the end of the frame. A freed
// slot is reused only with a new generation, so a stale handle can never name a newer object.

#include <cstdint>
#include <cstddef>
#include <functional>
#include <type_traits>

namespace platform {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Unique among live objects, stable for the object's life; never 0 and never -1.
    int InstanceId() const { return instanceId_; }
    /// True from the moment destroy was requested.
    bool IsDestroyed() const { return destroyed_; }

protected:
    Object();

private:
    friend class HandleTable;
    friend class World;
    template <class T>
    friend class Handle;

    void MarkDestroyed();

    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    int instanceId_ = 0;
    bool destroyed_ = false;
};

/// The process-wide table behind handles. Single-threaded, like the rest of the game.
class HandleTable {
public:
    static Object* Resolve(std::uint32_t slot, std::uint32_t generation);
    static std::size_t LiveSlots();

private:
    friend class Object;
    static void Acquire(Object& object);
    static void Invalidate(Object& object);
    static void Release(Object& object);
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    /// Names a live object; an empty handle for null or an object already destroyed.
    explicit Handle(const T* target) {
        if (target != nullptr && !target->IsDestroyed()) {
            slot_ = target->slot_;
            generation_ = target->generation_;
        }
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Handle(const Handle<U>& other) : slot_(other.slot_), generation_(other.generation_) {}

    /// The target, or null once it has been destroyed.
    T* Get() const {
        if (slot_ == 0) return nullptr;
        Object* o = HandleTable::Resolve(slot_, generation_);
        return static_cast<T*>(o);
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool Empty() const { return Get() == nullptr; }
    void Reset() { slot_ = generation_ = 0; }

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

    std::uint64_t Key() const { return (static_cast<std::uint64_t>(generation_) << 32) | slot_; }

private:
    template <class U>
    friend class Handle;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

template <class T>
Handle<T> MakeHandle(const T* target) {
    return Handle<T>(target);
}

}  // namespace platform
