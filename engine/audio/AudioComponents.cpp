#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

void RegisterAudioComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry::Instance().Register<AudioSource>("AudioSource");
    // A misspelt clip name would otherwise only show as a missing sound at play time.
    AddSceneValidator([](Scene& scene, LoadContext& ctx) {
        const AudioClips* clips = &scene.Service<AudioClips>();
        if (!clips) return;
        for (AudioSource* source : scene.FindAll<AudioSource>(true))
            if (!source->Clip().empty() && !clips->Contains(source->Clip()))
                ctx.Fail(ctx.PathOf(source) + "/clip", "no audio clip named \"" + source->Clip() + "\"");
    });
}

}  // namespace eng
