#pragma once
// An event trigger: code-built entries that call listeners on pointer events of its object (the hold
// buttons of the touch controls use pointer-down and pointer-up). Like a handler for every pointer event,
// it takes them all, so they do not travel on to its parents.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Signal.h"
#include "platform/ui/UIPointer.h"
#include "platform/ui/UIRect.h"

namespace platform {

class UIEventTrigger final : public Component, public UIEventHandler {
    PLATFORM_COMPONENT(UIEventTrigger)

    struct Entry {
        UIEventKind kind;
        /// Shared so that a listener clearing the entries cannot pull the list from under the call.
        std::shared_ptr<Signal<const PointerEventData&>> callback;
    };

    static void Describe(auto& f) { f.template Requires<UIRect>(); }

    /// Adds an entry for kind with one listener; returns the entry (more listeners can be added to it).
    Entry& AddEntry(UIEventKind kind, std::function<void(const PointerEventData&)> listener);
    void ClearEntries() { entries_.clear(); }
    const std::vector<Entry>& Entries() const { return entries_; }

    std::uint32_t HandledEvents() const override;
    void OnUIEvent(UIEventKind kind, const PointerEventData& data) override;

private:
    std::vector<Entry> entries_;
};

}  // namespace platform
