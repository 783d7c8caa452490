#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {

namespace {

// Holds the device's lock for a scope so the callback never sees a half-changed voice list.
class DeviceLock {
public:
    explicit DeviceLock(uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    uint32_t device_;
};

// Sound libraries print their complaints to standard error while SDL probes them (ALSA with
// no sound card, eight lines): for the scope, standard error goes to a scratch file, whose
// lines then go to the debug log instead of the player's terminal.
class StderrToLog {
public:
    StderrToLog() {
        std::fflush(stderr);
        scratch_ = std::tmpfile();
        saved_ = scratch_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && dup2(fileno(scratch_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~StderrToLog() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            std::rewind(scratch_);
            char line[512];
            while (std::fgets(line, sizeof line, scratch_)) {
                line[std::strcspn(line, "\n")] = 0;
                Log::Debug("audio: ", line);
            }
        }
        if (scratch_) std::fclose(scratch_);
    }
    StderrToLog(const StderrToLog&) = delete;
    StderrToLog& operator=(const StderrToLog&) = delete;

private:
    std::FILE* scratch_ = nullptr;
    int saved_ = -1;
};

std::string CurrentDriver() {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string* error, const SdlAudioOptions& options) {
    std::unique_ptr<SdlAudioDevice> self(new SdlAudioDevice());
    StderrToLog quiet;
    std::string firstError;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        self->ownsSubsystem_ = true;
        if (self->OpenOnce(options, firstError)) return self;
    } else {
        firstError = std::string("SDL audio did not start: ") + SDL_GetError();
    }

    // Fall back to the dummy driver. The hint must override SDL_AUDIODRIVER from the
    // environment, and is reset once SDL's audio has started so it does not stick.
    if (self->ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    self->ownsSubsystem_ = false;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) self->ownsSubsystem_ = true;
    // Someone else holding the subsystem keeps the old driver alive through our quit.
    if (self->ownsSubsystem_ && CurrentDriver() != "dummy") {
        SDL_AudioQuit();
        if (SDL_AudioInit("dummy") != 0) firstError += std::string("; dummy driver: ") + SDL_GetError();
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    std::string secondError;
    if (self->ownsSubsystem_ && self->OpenOnce(options, secondError)) {
        self->fallback_ = true;
        return self;
    }
    if (error) *error = firstError + (secondError.empty() ? std::string() : "; then on the dummy driver: " + secondError);
    return nullptr;  // the destructor lets go of the subsystem
}

bool SdlAudioDevice::OpenOnce(const SdlAudioOptions& options, std::string& error) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = options.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(options.bufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    if (id != 0 && have.format != AUDIO_F32SYS && have.format != AUDIO_S16SYS) {
        // A format the mixer does not write: let SDL convert from float instead.
        SDL_CloseAudioDevice(id);
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    if (id == 0) {
        error = std::string("no audio output on driver \"") + CurrentDriver() + "\": " + SDL_GetError();
        return false;
    }
    device_ = id;
    float_ = have.format == AUDIO_F32SYS;
    sampleRate_ = have.freq;
    driver_ = CurrentDriver();
    mixer_ = std::make_unique<Mixer>(sampleRate_);
    SDL_PauseAudioDevice(device_, 0);  // the callback starts only now that the mixer exists
    return true;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    if (!self->mixer_) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    if (self->float_) {
        self->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
    } else {
        self->mixer_->MixS16(reinterpret_cast<int16_t*>(stream), bytes / static_cast<int>(2 * sizeof(int16_t)));
    }
}

void SdlAudioDevice::StartVoice(const PlayRequest& request) {
    DeviceLock lock(device_);
    mixer_->Start(request.source, request.clip, request.offset, request.params);
}

void SdlAudioDevice::Stop(uint64_t source) {
    DeviceLock lock(device_);
    mixer_->Stop(source);
}

void SdlAudioDevice::SetParams(uint64_t source, const VoiceParams& params) {
    DeviceLock lock(device_);
    mixer_->SetParams(source, params);
}

void SdlAudioDevice::Seek(uint64_t source, double seconds) {
    DeviceLock lock(device_);
    mixer_->Seek(source, seconds);
}

size_t SdlAudioDevice::ActiveVoices() const {
    DeviceLock lock(device_);
    return mixer_->ActiveCount();
}

void SdlAudioDevice::SetMasterVolume(float volume) {
    DeviceLock lock(device_);
    mixer_->SetMasterVolume(volume);
}

}  // namespace eng
