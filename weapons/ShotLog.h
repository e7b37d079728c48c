#pragma once
// What the weapons fired this frame, for the trace: one record per shot with what it hit. It exists only
// when something asks for it (the trace creates it), so play without a trace records nothing; records have
// fixed room and are cleared by their reader, so recording allocates nothing.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/World.h"

class ShotLog final : public platform::WorldSystem {
public:
    static constexpr std::size_t kMaxShots = 32;  ///< per frame; more are counted, not kept
    static constexpr std::size_t kMaxHits = 16;   ///< per shot (pellets and continuations included)
    static constexpr std::size_t kNameSize = 48;

    struct Name {
        std::array<char, kNameSize> text{};
        void Set(std::string_view s);
        std::string_view View() const;
    };
    struct Hit {
        Name object;
        int bone = -1;        ///< the body part hit (BodyPartCollider::BodyPart), -1 for none
        float damage = 0.0f;  ///< what the hit dealt; a flying bullet's own damage, dealt when it arrives
        bool flying = false;  ///< the target of a flying bullet, not yet reached
    };
    struct Shot {
        Name character;  ///< the carrier
        Name weapon;
        int attack = 0;
        int pellets = 0;
        std::size_t hitCount = 0;
        std::array<Hit, kMaxHits> hits;
    };

    explicit ShotLog(platform::World& world) : WorldSystem(world) {}

    /// Starts a record; null when the frame's room is used up.
    Shot* Begin(std::string_view character, std::string_view weapon, int attack);
    /// The pellets of the shot being recorded.
    void SetPellets(int pellets) {
        if (open_ != nullptr) open_->pellets = pellets;
    }
    /// Adds a hit to the shot being recorded (ignored without one or beyond kMaxHits).
    void AddHit(std::string_view object, int bone, float damage, bool flying);

    std::size_t Count() const { return count_; }
    const Shot& At(std::size_t i) const { return shots_[i]; }
    void Clear();

private:
    std::array<Shot, kMaxShots> shots_;
    std::size_t count_ = 0;
    Shot* open_ = nullptr;
};
