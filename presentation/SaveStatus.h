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
    eng::Ref<eng::UiText> label;
    // Shown only while saves fail (a panel behind the label, say); the label's own object
    // when not set.
    eng::Ref<eng::GameObject> line;
    std::string prefix = "Progress is not being saved: ";

    static void Reflect(eng::Reflector<SaveStatus>& r);
    void Start() override;
    void LateUpdate() override;

private:
    void Show(const std::string& problem);
    std::string shown_;
};

}  // namespace game
