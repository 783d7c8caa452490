#pragma once
#include "app/Options.h"

namespace app {

/// --prepare-scene IN --out OUT: applies the buy-point set-up to a scene file. Exit code.
int PrepareScene(const Options& options);

}  // namespace app
