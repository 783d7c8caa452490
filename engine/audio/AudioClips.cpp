/*
 * Keeps the game's clips under unique names and fills that set one by one or from a folder of WAV
 * files. Folder loading lists and sorts the paths first, then passes each decoded clip to Add,
 * which refuses empty and repeated names. Clips are shared as const pointers, so a caller can hold
 * one independently of the map.
 */
#include "engine/audio/AudioClips.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/audio/AudioError.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/LoadError.h"

namespace eng {

std::shared_ptr<const AudioClip> AudioClips::Add(AudioClip clip) {
    if (clip.Name().empty()) throw AudioError("an audio clip needs a name");
    if (clips_.count(clip.Name())) throw AudioError("two audio clips are named \"" + clip.Name() + "\"");
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    // The key comes from the shared clip, because the parameter was moved from on the line above.
    clips_.emplace(shared->Name(), shared);
    return shared;
}

void AudioClips::AddWavFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        // Makes "HIT.WAV" count as a WAV file. The unsigned char parameter matters, since
        // std::tolower is undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".wav" && it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) throw AudioError(folder + ": cannot list the sound folder (" + ec.message() + ")");
    std::sort(files.begin(), files.end());  // the same order (and the same clash message) everywhere
    // A file here is part of the scene's data: a fault in it is the scene's (exit 2), named.
    for (const auto& f : files) {
        // is_regular_file follows links, so a link to a file elsewhere gets this far and has to be
        // caught here.
        if (!InsideFolder(folder, f.filename().string()))
            throw LoadError(f.string() + ": leads out of the sound folder " + folder + " through a link");
        try {
            // A failure here leaves the files already added in the library.
            Add(AudioClip::FromWav(f.string(), f.stem().string()));
        } catch (const AudioError& e) {
            throw LoadError(e.what());
        }
    }
}

std::shared_ptr<const AudioClip> AudioClips::Find(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::Names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (auto& [name, clip] : clips_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace eng
