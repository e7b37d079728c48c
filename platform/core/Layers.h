#pragma once
// A world's named layer table (layers 0-31), filled from the project's settings.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Reflection.h"

namespace platform {

class Layers {
public:
    /// The built-in table: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
    Layers();

    /// Layer index for name, or -1 when no layer has that name.
    int NameToLayer(std::string_view name) const;
    /// Name of layer index, or "" when unnamed or out of range.
    std::string_view LayerToName(int layer) const;
    /// Mask with the bit of every named layer; unknown names add no bit.
    LayerMask GetMask(std::initializer_list<std::string_view> names) const;
    /// Names a layer; out-of-range indices are refused with a log line.
    void SetName(int layer, std::string name);
    /// Restores the built-in table.
    void ResetToDefaults();

    /// The built-in table, for readers that belong to no world.
    static const Layers& Defaults();

private:
    std::array<std::string, 32> names_;
};

}  // namespace platform
