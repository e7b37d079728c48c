#pragma once
// Reading the animation files through the content's field reader (internal to platform/animation).

#include <nlohmann/json.hpp>

#include "platform/core/Reflection.h"

namespace platform::animation_read {

/// Reads every element of the list j[key] as a described record R and hands it to use(record, element).
/// Each element's faults are reported where they stand, like a scene's. A strict list (keys and events,
/// where a half-read element would play wrongly) leaves out the elements with a fault; any other keeps
/// the fields that read and the defaults of the others. skip lists members that use reads itself.
template <class R, class F>
void ForEachRecord(const Json& j, const char* key, ReadContext& ctx, bool strict, F&& use,
                   std::initializer_list<std::string_view> skip = {}) {
    auto it = j.find(key);
    if (it == j.end()) return;
    ReadScope s(ctx, key);
    if (!it->is_array()) {
        ctx.Error("expected a list");
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        ReadScope si(ctx, i);
        const Json& e = (*it)[i];
        if (!e.is_object()) {
            ctx.Error("expected an object");
            continue;
        }
        R record{};
        const int before = ctx.Errors();
        TypeOf<R>().ReadFields(&record, e, ctx, skip);
        if (!strict || ctx.Errors() == before) use(record, e);
    }
}

}  // namespace platform::animation_read
