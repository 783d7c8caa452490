#pragma once

namespace eng {

/// Registers BoxCollider, SphereCollider, CapsuleCollider and CharacterController with the
/// component registry, so scene files can name them. Calling it again does nothing.
void RegisterPhysicsComponents();

}  // namespace eng
