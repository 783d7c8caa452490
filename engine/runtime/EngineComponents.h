#pragma once

namespace eng {

/// Registers every engine component class (colliders, agents, renderers, UI, audio) by name.
void RegisterEngineComponents();

}  // namespace eng
