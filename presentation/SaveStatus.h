#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class UiText;
}

namespace game {

/// One quiet HUD line while progress is not reaching the save file ("Progress is not being
/// saved: disk full"); hidden again as soon as a save gets through. Play is never held up.
class SaveStatus : public eng::Component {
public:
    eng::Ref<eng::UiText> label;  // its object is shown only while saves fail
    std::string prefix = "Progress is not being saved: ";

    static void Reflect(eng::Reflector<SaveStatus>& r);
    void Start() override;
    void LateUpdate() override;

private:
    void Show(const std::string& problem);
    std::string shown_;
};

}  // namespace game
