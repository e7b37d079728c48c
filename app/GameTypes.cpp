#include "app/GameTypes.h"

#include "level/LevelTypes.h"

void RegisterGameTypes() { RegisterLevelTypes(); }
