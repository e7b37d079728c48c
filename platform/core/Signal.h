#pragma once
// Listener lists with ids: click listeners of buttons, device notifications, trigger entries.
//
// A listener is a std::function stored under an id. It can be removed by id, all can be cleared, and a
// listener added with an owner (a component or object) is skipped and dropped once that owner is
// destroyed, so a handler can never run on a freed subscriber. Listeners added or removed while the
// signal is being invoked take effect safely: a removed one is not called again, an added one waits for
// the next invocation. Subscription is the RAII form: the listener ends when the subscription does, and
// a subscription that outlives its signal ends harmlessly.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace platform {

using ListenerId = std::uint64_t;

namespace detail {

struct SignalCore {
    virtual ~SignalCore() = default;
    virtual void Remove(ListenerId id) = 0;
};

}  // namespace detail

/// Ends its listener when destroyed or reset. Move-only.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SignalCore> core, ListenerId id) : core_(std::move(core)), id_(id) {}
    Subscription(Subscription&& o) noexcept : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            core_ = std::move(o.core_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    /// Removes the listener now (no effect when the signal is gone or the listener already ended).
    void Reset() {
        if (id_ != 0) {
            if (auto core = core_.lock()) core->Remove(id_);
        }
        id_ = 0;
        core_.reset();
    }
    /// True while the listener is registered with a live signal.
    bool Active() const { return id_ != 0 && !core_.expired(); }
    ListenerId Id() const { return id_; }

private:
    std::weak_ptr<detail::SignalCore> core_;
    ListenerId id_ = 0;
};

template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    Signal() : core_(std::make_shared<Core>()) {}
    /// Copies start with no listeners: listeners belong to the object that registered them.
    Signal(const Signal&) : core_(std::make_shared<Core>()) {}
    Signal& operator=(const Signal&) { return *this; }
    /// Moving keeps the listeners (a signal stored in a growing vector keeps working).
    Signal(Signal&& o) noexcept : core_(std::exchange(o.core_, std::make_shared<Core>())) {}
    Signal& operator=(Signal&& o) noexcept {
        if (this != &o) core_ = std::exchange(o.core_, std::make_shared<Core>());
        return *this;
    }

    /// Adds a listener; returns its id (never 0).
    ListenerId AddListener(Fn fn) { return core_->Add(std::move(fn), Handle<Object>{}, false); }
    /// Adds a listener that ends when owner is destroyed.
    ListenerId AddListener(const Object& owner, Fn fn) {
        return core_->Add(std::move(fn), Handle<Object>(&owner), true);
    }
    /// The RAII form of AddListener.
    [[nodiscard]] Subscription Subscribe(Fn fn) { return Subscription(core_, AddListener(std::move(fn))); }
    [[nodiscard]] Subscription Subscribe(const Object& owner, Fn fn) {
        return Subscription(core_, AddListener(owner, std::move(fn)));
    }
    void RemoveListener(ListenerId id) { core_->Remove(id); }
    void RemoveAllListeners() { core_->Clear(); }
    /// Number of listeners that would run now (owners alive).
    int ListenerCount() const { return core_->Count(); }

    /// Calls every live listener in the order they were added.
    void Invoke(Args... args) const {
        auto core = core_;  // keeps the list alive if a listener destroys the signal's owner
        ++core->depth;
        const std::size_t n = core->slots.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!core->slots[i].live) continue;
            if (core->slots[i].owned && core->slots[i].owner.Empty()) {
                core->slots[i].live = false;
                continue;
            }
            Fn fn = core->slots[i].fn;  // the slot may move if a listener adds another
            fn(args...);
        }
        if (--core->depth == 0) core->Compact();
    }

private:
    struct Slot {
        ListenerId id;
        Fn fn;
        Handle<Object> owner;
        bool owned;
        bool live;
    };
    struct Core final : detail::SignalCore {
        std::vector<Slot> slots;
        ListenerId next = 1;
        int depth = 0;
        ListenerId Add(Fn fn, Handle<Object> owner, bool owned) {
            Compact();
            ListenerId id = next++;
            slots.push_back(Slot{id, std::move(fn), owner, owned, true});
            return id;
        }
        void Remove(ListenerId id) override {
            for (Slot& s : slots)
                if (s.id == id) s.live = false;
            Compact();
        }
        void Clear() {
            for (Slot& s : slots) s.live = false;
            Compact();
        }
        int Count() const {
            int c = 0;
            for (const Slot& s : slots)
                if (s.live && (!s.owned || !s.owner.Empty())) ++c;
            return c;
        }
        void Compact() {
            if (depth > 0) return;
            std::erase_if(slots, [](const Slot& s) { return !s.live || (s.owned && s.owner.Empty()); });
        }
    };

    std::shared_ptr<Core> core_;
};

}  // namespace platform
