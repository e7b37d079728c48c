/*
 * Stores shots and their hits in fixed arrays that are reused after Clear. Begin opens a record
 * and later AddHit calls fill it until the next Begin or Clear.
 */
#include "weapons/ShotLog.h"

#include <algorithm>
#include <cstring>

void ShotLog::Name::Set(std::string_view s) {
    // Keeps one byte for the terminator, so at most 47 characters are stored and longer names are
    // cut. View stops at that terminator, which hides leftovers of a longer earlier name.
    const std::size_t n = std::min(s.size(), kNameSize - 1);
    std::memcpy(text.data(), s.data(), n);
    text[n] = '\0';
}

std::string_view ShotLog::Name::View() const { return std::string_view(text.data()); }

ShotLog::Shot* ShotLog::Begin(std::string_view character, std::string_view weapon, int attack) {
    if (count_ >= kMaxShots) {
        // Closing the record keeps the hits of a shot that found no room from being added to the
        // previous one.
        open_ = nullptr;
        return nullptr;
    }
    Shot& s = shots_[count_++];
    s.character.Set(character);
    s.weapon.Set(weapon);
    s.attack = attack;
    s.pellets = 0;
    s.hitCount = 0;
    open_ = &s;
    return open_;
}

void ShotLog::AddHit(std::string_view object, int bone, float damage, bool flying) {
    if (open_ == nullptr || open_->hitCount >= kMaxHits) return;
    Hit& h = open_->hits[open_->hitCount++];
    h.object.Set(object);
    h.bone = bone;
    h.damage = damage;
    h.flying = flying;
}

void ShotLog::Clear() {
    count_ = 0;
    open_ = nullptr;
}
