#pragma once
// Small components of list rows in the networked game's menus: a row that fills its list's width, and an
// item's icon.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/display/Texture.h"

class UIPreset final : public platform::Component {
    PLATFORM_COMPONENT(UIPreset)
public:
    enum class Content { Player = 0, Room = 1 };
    Content ContentType = Content::Player;

    static void Describe(auto& f) { f.Field("ContentType", &UIPreset::ContentType); }

    /// A player row takes the width of the nearest vertical list above it, inside its padding, and hangs from
    /// its upper-left corner; its height stays.
    void OnUpdate() override;
};

class UIManagerItemIcon final : public platform::Component {
    PLATFORM_COMPONENT(UIManagerItemIcon)
public:
    std::shared_ptr<const platform::Texture> itemIcon;

    static void Describe(auto& f) { f.Field("itemIcon", &UIManagerItemIcon::itemIcon); }
};

PLATFORM_ENUM_NAMES(UIPreset::Content, "Player", "Room")
