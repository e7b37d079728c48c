#pragma once
// Registers the level's component types so content files can name them.

void RegisterLevelTypes();
