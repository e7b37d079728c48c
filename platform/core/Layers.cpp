#include "platform/core/Layers.h"

#include <array>

#include "platform/core/Log.h"

namespace platform {

namespace {
std::array<std::string, 32>& Table() {
    static std::array<std::string, 32> table = [] {
        std::array<std::string, 32> t;
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        return t;
    }();
    return table;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    const auto& t = Table();
    for (int i = 0; i < 32; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Table()[layer];
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) m |= 1u << l;
    }
    return LayerMask(m);
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= 32) {
        Log::Error("Layers", "layer index out of range: " + std::to_string(layer));
        return;
    }
    Table()[layer] = std::move(name);
}

void Layers::ResetToDefaults() {
    auto& t = Table();
    for (auto& s : t) s.clear();
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
}

}  // namespace platform
