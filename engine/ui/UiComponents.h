#pragma once

namespace eng {

/// Registers RectElement, UiImage, UiText and UiButton and the load-time checks of their
/// values. Calling it again does nothing.
void RegisterUiComponents();

}  // namespace eng
