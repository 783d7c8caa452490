#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

/// The clips of the game by name, a cross-scene service (scene().Service<AudioClips>()).
/// Filled at start, before a scene that names clips loads: while it is provided, loading a
/// scene checks that every AudioSource's clip is here.
class AudioClips {
public:
    /// Adds a clip; a second clip of the same name is an AudioError.
    std::shared_ptr<const AudioClip> Add(AudioClip clip);
    /// Loads every .wav file of `folder` (not its subfolders), named by file name without
    /// extension. Throws AudioError for a folder that cannot be listed; LoadError naming the
    /// file for a bad file, a clash of names or a link that leads out of the folder.
    void AddWavFolder(const std::string& folder);
    /// The clip, or nullptr for an unknown or empty name.
    std::shared_ptr<const AudioClip> Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return clips_.count(name) != 0; }
    /// Names in alphabetical order.
    std::vector<std::string> Names() const;
    size_t Size() const { return clips_.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace eng
