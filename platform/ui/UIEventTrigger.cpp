#include "platform/ui/UIEventTrigger.h"

namespace platform {

UIEventTrigger::Entry& UIEventTrigger::AddEntry(UIEventKind kind,
                                                std::function<void(const PointerEventData&)> listener) {
    entries_.push_back(Entry{kind, std::make_shared<Signal<const PointerEventData&>>()});
    if (listener) entries_.back().callback->AddListener(std::move(listener));
    return entries_.back();
}

std::uint32_t UIEventTrigger::HandledEvents() const {
    return kAllPointerEvents | Bit(UIEventKind::Select) | Bit(UIEventKind::Deselect) | Bit(UIEventKind::Move) |
           Bit(UIEventKind::Submit) | Bit(UIEventKind::Cancel);
}

void UIEventTrigger::OnUIEvent(UIEventKind kind, const PointerEventData& data) {
    // A listener may clear the entries: walk by index over the entries there were when the event came.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].kind != kind) continue;
        auto callback = entries_[i].callback;
        callback->Invoke(data);
    }
}

}  // namespace platform
