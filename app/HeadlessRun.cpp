#include "app/HeadlessRun.h"

#include <cmath>
#include <string>

#include "character/Controller.h"
#include "level/GameManager.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/core/World.h"
#include "platform/core/WorldHash.h"
#include "platform/math/Format.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;
constexpr double kGraceSeconds = 5.0;

enum class Outcome { Running, Won, Lost };

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        default: return "still running";
    }
}

Outcome Judge(World& world) {
    Controller* player = world.FindFirst<Controller>();
    ingamemanage* rules = world.FindFirst<ingamemanage>();
    if (player != nullptr && player->health <= 0.0f) return Outcome::Lost;
    if (rules != nullptr && rules->onetm) return rules->losegm ? Outcome::Lost : Outcome::Won;
    return Outcome::Running;
}

void PrintStatus(World& world, std::FILE* out) {
    ingamemanage* rules = world.FindFirst<ingamemanage>();
    Controller* player = world.FindFirst<Controller>();
    int chasing = 0;
    for (myenemctr* c : world.FindAll<myenemctr>())
        if (c->flwplr || c->startflw) ++chasing;
    std::string time = rules != nullptr ? rules->TimeText() : "--:--";
    std::string kills = rules != nullptr ? rules->KillText() : "-/-";
    std::string health = player != nullptr ? FormatF0(player->health) : "-";
    std::fprintf(out, "t=%s time %s kills %s health %s chasing %d\n", FormatF0(world.GetTime().time).c_str(),
                 time.c_str(), kills.c_str(), health.c_str(), chasing);
}

// The game-over menu the game manager opens for a dead character.
bool GameOverShown(World& world) {
    GameManager* manager = world.FindFirst<GameManager>();
    UIManager* ui = manager != nullptr ? manager->currentUIManager.Get() : nullptr;
    SceneObject* menu = ui != nullptr ? ui->SinglePlayerGame.SinglePlayerGameGameOver.MainObject.Get() : nullptr;
    return menu != nullptr && menu->ActiveInHierarchy();
}

}  // namespace

int RunHeadless(World& world, const GameOptions& options, std::FILE* out) {
    ingamemanage* rules = world.FindFirst<ingamemanage>();
    // By default: until the outcome is settled, at most the level's limit plus a grace period.
    double limit = options.seconds ? *options.seconds
                                   : (rules != nullptr ? static_cast<double>(rules->mtime) : 0.0) + kGraceSeconds;
    const bool untilSettled = !options.seconds;
    const long long maxFrames = static_cast<long long>(std::ceil(limit / kFrameStep));
    double nextStatus = 1.0;
    Outcome outcome = Outcome::Running;
    for (long long frame = 0; frame < maxFrames && !world.QuitRequested(); ++frame) {
        world.Tick(kFrameStep);
        if (world.GetTime().time + 1e-9 >= nextStatus) {
            PrintStatus(world, out);
            nextStatus += 1.0;
        }
        outcome = Judge(world);
        if (untilSettled && outcome != Outcome::Running) break;
    }
    // A lost level ends on the game-over menu: let the game manager open it.
    bool gameOver = GameOverShown(world);
    for (int frame = 0; outcome == Outcome::Lost && !gameOver && frame < 60; ++frame) {
        world.Tick(kFrameStep);
        gameOver = GameOverShown(world);
    }
    PrintStatus(world, out);
    std::fprintf(out, "outcome: %s\n", OutcomeName(outcome));
    if (gameOver) std::fprintf(out, "menu: game over\n");
    std::fprintf(out, "hash: %s\n", HashWorldHex(world).c_str());
    return 0;
}
