#pragma once
// The whole JSON library, for the files that parse, build or walk JSON documents themselves (loaders, the
// state hash, tools, tests). Component headers include only Reflection.h, which names the type and reads and
// writes values through its own functions, so the library is compiled where it is used.

#include <nlohmann/json.hpp>

#include "platform/core/Reflection.h"
