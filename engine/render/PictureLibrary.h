#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace eng {

/// Pictures the game draws for itself, by exact name ("@badge"): a sprite or a material that
/// names one shows it when no file of that name is in the assets folder. Each picture is made
/// the first time it is asked for, so a run that never shows it never pays for it.
class PictureLibrary {
public:
    using Maker = std::function<Image()>;

    /// Adds the picture `make` draws under `name`; a name added again is drawn by the new maker.
    void Add(const std::string& name, Maker make);
    bool Has(const std::string& name) const { return makers_.count(name) != 0; }
    /// Draws the picture named `name` into `out`; false when no picture has that name.
    bool Make(const std::string& name, Image& out) const;
    /// Every name added, sorted.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Maker> makers_;
};

}  // namespace eng
