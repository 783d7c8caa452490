#pragma once

namespace eng {

/// Registers Camera, MeshFilter, MeshRenderer, SkinnedMeshRenderer, SpriteRenderer,
/// ParticleEffect, WorldText and Animator, and the load-time checks of their values and of the
/// scene's materials. Calling it again does nothing.
void RegisterRenderComponents();

}  // namespace eng
