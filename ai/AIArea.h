#pragma once
// An AI zone: a navigation surface that also coordinates the soldiers standing on its area of the mesh. It
// finds its soldiers and covers at start, spawns more from its spawn list, keeps the zone's record of every
// player character and of the characters its soldiers know about, hands out search points, switches its
// soldiers to attack and deals the targets among them, judges which cover points are hidden from the known
// characters, and ends the attack when nobody has been perceived for a while.

#include <memory>
#include <vector>

#include "ai/AIHelper.h"
#include "ai/Cover.h"
#include "ai/MovementBehavior.h"
#include "common/HelperRecords.h"
#include "level/SpawnZone.h"
#include "platform/navigation/NavSurface.h"

class AIController;
class Controller;

class AIArea : public platform::NavSurface {
    PLATFORM_COMPONENT(AIArea)

    std::vector<platform::Handle<SpawnZone>> spawnZones;  ///< used by spawn records of method 0
    std::vector<Helper::EnemyToSpawn> enemiesToSpawn;
    AIHelper::CommunicationBetweenAIs communicationBetweenAIs =
        AIHelper::CommunicationBetweenAIs::CommunicateWithEachOther;
    float disableAttackStateTime = 15.0f;  ///< attack ends after this long without perceiving anyone. [Units: s]
    /// The zone neither spawns soldiers nor reacts to explosions; false in this game.
    bool multiplayerMatch = false;

    // ---- Runtime ----
    std::vector<platform::Handle<AIController>> allEnemiesInZone;
    std::vector<platform::Handle<Cover>> allCoversInZone;
    std::vector<AIHelper::CoverPoint*> suitableCoverPoints;  ///< owned by their covers
    /// The zone's own record of every living character.
    AIHelper::OpponentList allPlayersInScene;
    /// Characters the zone's soldiers know about (records shared with the soldiers that added them).
    AIHelper::OpponentList allKnowPlayersInZone;
    std::vector<platform::Handle<platform::SceneObject>> pointsToCheck;          ///< every search point
    std::vector<platform::Handle<platform::SceneObject>> assignedPointsToCheck;  ///< those given to a soldier
    float findPlayersTimer = 0.0f;
    float getCoversTimeout = 0.0f;
    float endAttackTimer = 0.0f;
    bool hasAnyPlayerInZone = false;
    bool globalAttackState = false;
    std::uint32_t navMeshArea = 1;  ///< bit mask of the zone's area
    std::array<platform::RaycastHit, 2> coversRaycasts{};

    static void Describe(auto& f) {
        NavSurface::Describe(f);
        f.Field("spawnZones", &AIArea::spawnZones)
            .Field("enemiesToSpawn", &AIArea::enemiesToSpawn)
            .Field("communicationBetweenAIs", &AIArea::communicationBetweenAIs)
            .Field("disableAttackStateTime", &AIArea::disableAttackStateTime)
            .AtLeast(0)
            .Field("multiplayerMatch", &AIArea::multiplayerMatch)
            .StartPriority(-100);
    }

    void OnStart() override;
    void OnUpdate() override;

    /// The zone's record of the character controlled by controller, or null.
    AIHelper::OpponentPtr FindOpponent(const Controller& controller) const;
    /// The character stands on this zone's area of the mesh.
    bool InZone(const Controller& controller) const;
    bool Independent() const {
        return communicationBetweenAIs == AIHelper::CommunicationBetweenAIs::IndependentOpponents;
    }

    // ---- Soldiers and characters ----
    void GetAllEnemies();
    void GetAllCovers();
    /// Adds the soldier to allEnemiesInZone (dropping destroyed entries first) and sets its zone.
    void Enlist(AIController& soldier);
    /// A dead soldier leaves the zone: its search points are dropped from both point lists, its cover point
    /// is freed, it leaves every character's attackers and the zone's soldiers. Nothing in a multiplayer match.
    void Discharge(AIController& soldier);
    /// A character's first frame: adds a record for it to the zone and to each of its soldiers unless one
    /// exists.
    void AddPlayerToGlobalList(Controller& controller);
    void FindPlayers();
    void ClearEmptyPlayers();
    /// Makes every soldier forget the character of opponent (null is ignored); with removeFromGlobalList the
    /// zone forgets it too and the soldiers drop their own records at their next frame.
    void ClearEmptyPlayer(const AIHelper::OpponentPtr& opponent, bool removeFromGlobalList);
    /// The zone knows the character (a record in allKnowPlayersInZone).
    bool Knows(const platform::Handle<Controller>& character) const;

    // ---- Spawning ----
    /// One frame of every spawn record (the spawning routine calls it each frame).
    void SpawnStep();

    // ---- Targets, search and attack ----
    void ManagePlayersBetweenOpponents();
    void GenerateCheckPoints(const AIHelper::OpponentPtr& opponent, AIController* originalAI);
    void GenerateCheckPoints(const AIHelper::OpponentList& visiblePlayers, AIController* originalAI);
    void GenerateAttackPoints(AIController* originalAI);
    void SetAttackState(AIController& aiController);
    void SetWarningState(AIController& aiController, platform::SceneObject* firstPoint);
    void SetPointToEnemy(AIController& aiController, platform::SceneObject* point);
    void AssignPointsToEnemies(AIController* originalAI, platform::SceneObject* firstPoint);
    void ManagePointsToCheck(AIController* originalAI);
    void ClearPoints();
    void EndAttack();
    void SetWarningStateToAllEnemies();
    void GenerateRandomCheckPoints();
    void CheckExplosion(const platform::Vec3& explosionPosition);
    /// Removes the point from both point lists and destroys its object.
    void DropPoint(platform::SceneObject* point);

    // ---- Covers ----
    void GetSuitableCovers();
    AIHelper::CoverPoint* GetSuitableCoverPoint(AIController& aiController);
    void SetSuitableCoverPoint(AIController& aiController);

    /// Rebuilds the zone's navigation surface and its area mask from the current geometry.
    void Rebuild();

private:
    platform::Routine SpawnRoutine();
    void ResetCheckPoints(const AIHelper::OpponentPtr& opponent);
    /// In IndependentOpponents mode, soldiers in Waypoints other than originalAI are left out.
    bool Skipped(const AIController& soldier, const AIController* originalAI) const;
    void GenerateAdditionalPoints(platform::SceneObject* firstPoint);
};
