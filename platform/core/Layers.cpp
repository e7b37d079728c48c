/*
 * Maps layer names to indices 0 to 31 and back through a fixed array of strings, where an empty
 * string marks an unnamed layer. Construction fills in the built-in names. GetMask relies on
 * NameToLayer, so both match names exactly.
 */
#include "platform/core/Layers.h"

#include "platform/core/Log.h"

namespace platform {

Layers::Layers() { ResetToDefaults(); }

const Layers& Layers::Defaults() {
    static const Layers defaults;
    return defaults;
}

int Layers::NameToLayer(std::string_view name) const {
    // Without this check an empty name would match the first unnamed layer, 3 in the built-in
    // table.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string_view Layers::LayerToName(int layer) const {
    if (layer < 0 || layer >= 32) return {};
    return names_[static_cast<std::size_t>(layer)];
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // "Water" and "UI" give bits 4 and 5, so 48.
        if (l >= 0) m |= 1u << l;
    }
    return LayerMask(m);
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) {
        Log::Error("Layers", "layer index out of range: " + std::to_string(layer));
        return;
    }
    names_[static_cast<std::size_t>(layer)] = std::move(name);
}

void Layers::ResetToDefaults() {
    for (auto& s : names_) s.clear();
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

}  // namespace platform
