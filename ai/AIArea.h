#pragma once
// An AI zone: a navigation surface that also coordinates the soldiers standing on its area of the mesh and
// keeps the zone's record of every player character. Spawning, search points, covers and target sharing fill
// this class in with their own work.

#include <memory>
#include <vector>

#include "ai/AIHelper.h"
#include "platform/navigation/NavSurface.h"

class AIController;
class Controller;

class AIArea : public platform::NavSurface {
    PLATFORM_COMPONENT(AIArea)

    AIHelper::CommunicationBetweenAIs communicationBetweenAIs =
        AIHelper::CommunicationBetweenAIs::CommunicateWithEachOther;
    float disableAttackStateTime = 15.0f;  ///< attack ends after this long without perceiving anyone. [Units: s]
    /// The zone neither spawns soldiers nor reacts to explosions; false in this game.
    bool multiplayerMatch = false;

    // ---- Runtime ----
    std::vector<platform::Handle<AIController>> allEnemiesInZone;
    /// The zone's own record of every living character.
    std::vector<std::shared_ptr<AIHelper::Opponent>> allPlayersInScene;
    /// Characters the zone's soldiers know about (records shared with the soldiers).
    std::vector<std::shared_ptr<AIHelper::Opponent>> allKnowPlayersInZone;

    static void Describe(auto& f) {
        NavSurface::Describe(f);
        f.Field("communicationBetweenAIs", &AIArea::communicationBetweenAIs)
            .Field("disableAttackStateTime", &AIArea::disableAttackStateTime)
            .Field("multiplayerMatch", &AIArea::multiplayerMatch)
            .StartPriority(-100);
    }

    /// The zone's record of the character controlled by controller, or null.
    std::shared_ptr<AIHelper::Opponent> FindOpponent(const Controller& controller) const;

    /// A character's first frame: adds a record for it to the zone and to each of its soldiers unless one
    /// exists.
    void AddPlayerToGlobalList([[maybe_unused]] Controller& controller) {}
    /// Makes every soldier forget the character of opponent (null is allowed and ignored); with
    /// removeFromGlobalList the zone forgets it too. The zone drops the first record of that character
    /// from allPlayersInScene (with removeFromGlobalList) and from allKnowPlayersInZone; the soldiers'
    /// side comes with their perception and does nothing yet.
    void ClearEmptyPlayer(const std::shared_ptr<AIHelper::Opponent>& opponent, bool removeFromGlobalList);
    /// Re-deals the targets among the zone's soldiers.
    void ManagePlayersBetweenOpponents() {}
};
