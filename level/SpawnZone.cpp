/*
 * Reads a zone's facing from its object's rotation, without pitch or roll.
 */
#include "level/SpawnZone.h"

#include "platform/core/SceneObject.h"

float SpawnZone::Yaw() const { return Owner().GetTransform().EulerAngles().y; }
