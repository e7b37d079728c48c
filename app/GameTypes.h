#pragma once
// Registers every component type of the platform and the game, so content files can name them.

void RegisterGameTypes();
