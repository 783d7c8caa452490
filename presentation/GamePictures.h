#pragma once
#include <string>
#include <vector>

namespace eng {
class PictureLibrary;
}

namespace game {

/// Adds the game's own pictures to the renderer's library: a picture of every dish the kitchen
/// can make ("@burger", "@fries", "@pizza", "@cake", "@drink", "@coffee", "@icecream",
/// "@donut"), for order bubbles and counters, and of its money ("@money", "@coin"). Scenes name
/// them as sprites; each is drawn (128 x 128, outlined, clear around the shape) the first time
/// it is shown.
void AddGamePictures(eng::PictureLibrary& pictures);

/// The names AddGamePictures adds, in the order it adds them.
std::vector<std::string> GamePictureNames();

}  // namespace game
