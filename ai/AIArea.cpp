#include "ai/AIArea.h"

#include "character/Controller.h"

std::shared_ptr<AIHelper::Opponent> AIArea::FindOpponent(const Controller& controller) const {
    for (const auto& record : allPlayersInScene)
        if (record && record->controller.Get() == &controller) return record;
    return nullptr;
}

void AIArea::ClearEmptyPlayer(const std::shared_ptr<AIHelper::Opponent>& opponent, bool removeFromGlobalList) {
    if (!opponent) return;
    // Copied first: the record may be one of those erased below.
    const platform::Handle<Controller> character = opponent->controller;
    auto dropFirst = [&](std::vector<std::shared_ptr<AIHelper::Opponent>>& records) {
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (*it && (*it)->controller == character) {
                records.erase(it);
                return;
            }
        }
    };
    if (removeFromGlobalList) dropFirst(allPlayersInScene);
    dropFirst(allKnowPlayersInZone);
}
