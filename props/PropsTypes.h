#pragma once

/// Registers the level props' component types with the content loader.
void RegisterPropsTypes();
