#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SequenceHandle.h"

namespace eng {
class UiText;
}

namespace game {

/// The game-wide pop-up: shows a short text with a small grow, hold and shrink animation,
/// then hides itself.
class NoticePopUp : public eng::Component {
public:
    /// The pop-up of the running scene; a destroyed one counts as none.
    static eng::Ref<NoticePopUp> Instance;

    static void Reflect(eng::Reflector<NoticePopUp>& r);
    void Start() override;
    void OnDestroy() override;
    void ShowMessage(const std::string& message);

private:
    eng::Ref<eng::GameObject> popUp;
    eng::Ref<eng::UiText> messageTxt;
    eng::Ease ease = eng::Ease::OutQuad;
    eng::LoopType loopType = eng::LoopType::Yoyo;
    eng::SequenceHandle popSequence;
};

}  // namespace game
