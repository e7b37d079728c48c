#include "ai/AIController.h"

#include "ai/AIArea.h"

void RegisterAITypes() {
    platform::TypeOf<AIController>();
    platform::TypeOf<AIArea>();
}
