#include "ai/AIArea.h"

#include "character/Controller.h"

std::shared_ptr<AIHelper::Opponent> AIArea::FindOpponent(const Controller& controller) const {
    for (const auto& record : allPlayersInScene)
        if (record && record->controller.Get() == &controller) return record;
    return nullptr;
}
