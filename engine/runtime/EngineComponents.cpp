/*
 * Fills the registry in which scene loading and method bindings look classes up by name, so it has
 * to run before a scene file that names these components is decoded.
 */
#include "engine/runtime/EngineComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/nav/NavComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/runtime/Patrol.h"
#include "engine/runtime/Spinner.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/UiComponents.h"

namespace eng {

void RegisterEngineComponents() {
    RegisterPhysicsComponents();
    RegisterNavComponents();
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterAudioComponents();
    Registry::Instance().Register<Spinner>("Spinner");
    Registry::Instance().Register<Patrol>("Patrol");
}

}  // namespace eng
