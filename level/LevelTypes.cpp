/*
 * Passes the level's component types to platform::TypeOf one by one; the results are dropped,
 * since the call itself is what registers a type. A new level component needs its header included
 * here and its own line in the function, which must run before content naming the type is loaded.
 */
#include "level/LevelTypes.h"

#include "level/GameManager.h"
#include "level/GenerateFloor.h"
#include "level/SpawnZone.h"
#include "level/StealthZone.h"
#include "level/checkmyint.h"
#include "level/deleteffect.h"
#include "level/homecontrol.h"
#include "level/ingamemanage.h"
#include "level/mybullett.h"
#include "level/myenemctr.h"
#include "level/myhomebtn.h"
#include "level/mysingelton.h"
#include "level/mytextdes.h"
#include "level/shootbul.h"

void RegisterLevelTypes() {
    platform::TypeOf<GameManager>();
    platform::TypeOf<SpawnZone>();
    platform::TypeOf<StealthZone>();
    platform::TypeOf<GenerateFloor>();
    platform::TypeOf<ingamemanage>();
    platform::TypeOf<myenemctr>();
    platform::TypeOf<homecontrol>();
    platform::TypeOf<myhomebtn>();
    platform::TypeOf<mysingelton>();
    platform::TypeOf<checkmyint>();
    platform::TypeOf<deleteffect>();
    platform::TypeOf<mybullett>();
    platform::TypeOf<shootbul>();
    platform::TypeOf<mytextdes>();
}
