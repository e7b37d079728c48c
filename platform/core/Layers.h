#pragma once
// The project's named layer table (layers 0-31).

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Reflection.h"

namespace platform {

class Layers {
public:
    /// Layer index for name, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// Name of layer index, or "" when unnamed or out of range.
    static std::string_view LayerToName(int layer);
    /// Mask with the bit of every named layer; unknown names add no bit.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    /// Names a layer; out-of-range indices are refused with a log line.
    static void SetName(int layer, std::string name);
    /// Restores the built-in table: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
    static void ResetToDefaults();
};

}  // namespace platform
