// The game program. Headless where there is no display: plays a level and prints what happens and how it
// ends. In a window: starts at the home screen.

#include <cstdio>

#include "app/Game.h"

int main(int argc, char** argv) { return RunGame(argc, argv, stdout, stderr); }
