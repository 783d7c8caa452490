#include "engine/platform/web/WebAudioDevice.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

WebAudioDevice* g_open = nullptr;

// Makes the context and its node; 0 without Web Audio. The node pulls from the open device.
EM_JS(int, web_audio_open, (int bufferFrames), {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try { ctx = new Context(); } catch (e) { return 0; }
    var node = ctx.createScriptProcessor(bufferFrames, 0, 2);
    node.onaudioprocess = function(ev) {
        var out = ev.outputBuffer;
        var n = out.length;
        var ptr = Module["_restaurant_web_audio_mix"](n);
        var left = out.getChannelData(0), right = out.getChannelData(1);
        if (!ptr) { left.fill(0); right.fill(0); return; }
        var at = ptr >> 2;
        for (var i = 0; i < n; ++i) {
            left[i] = HEAPF32[at + 2 * i];
            right[i] = HEAPF32[at + 2 * i + 1];
        }
    };
    node.connect(ctx.destination);
    var audio = { ctx: ctx, node: node, unlocked: false, paused: false };
    // Browsers let a page make sound only from a gesture's handler.
    var unlock = function() {
        audio.unlocked = true;
        if (!audio.paused && ctx.state !== "running") ctx.resume();
    };
    ["touchstart", "touchend", "mousedown", "keydown"].forEach(function(type) {
        document.addEventListener(type, unlock, { capture: true, passive: true });
    });
    Module["restaurantAudio"] = audio;
    return ctx.sampleRate | 0;
});

EM_JS(void, web_audio_pause, (int paused), {
    var audio = Module["restaurantAudio"];
    if (!audio) return;
    audio.paused = !!paused;
    if (paused) audio.ctx.suspend();
    else if (audio.unlocked) audio.ctx.resume();
});

EM_JS(void, web_audio_close, (), {
    var audio = Module["restaurantAudio"];
    if (!audio) return;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
    audio.ctx.close();
    Module["restaurantAudio"] = null;
});

EM_JS(char*, web_audio_state, (), {
    var audio = Module["restaurantAudio"];
    var state = audio ? audio.ctx.state : "none";
    var size = lengthBytesUTF8(state) + 1;
    var text = _malloc(size);
    stringToUTF8(state, text, size);
    return text;
});

}  // namespace

std::unique_ptr<WebAudioDevice> WebAudioDevice::Open(std::string* error, int bufferFrames) {
    if (g_open) {
        if (error) *error = "the page's sound is already in use";
        return nullptr;
    }
    int rate = web_audio_open(bufferFrames);
    if (rate <= 0) {
        if (error) *error = "this browser has no Web Audio";
        return nullptr;
    }
    std::unique_ptr<WebAudioDevice> self(new WebAudioDevice());
    self->mixer_ = std::make_unique<Mixer>(rate);
    g_open = self.get();
    return self;
}

WebAudioDevice::~WebAudioDevice() {
    web_audio_close();
    if (g_open == this) g_open = nullptr;
}

void WebAudioDevice::SetPaused(bool paused) { web_audio_pause(paused ? 1 : 0); }

std::string WebAudioDevice::State() {
    char* text = web_audio_state();
    std::string state = text;
    std::free(text);
    return state;
}

float* WebAudioDevice::Mix(int frames) {
    buffer_.resize(static_cast<size_t>(frames) * 2);
    mixer_->Mix(buffer_.data(), frames);
    for (float s : buffer_) peak_ = std::max(peak_, std::fabs(s));
    mixedFrames_ += static_cast<uint64_t>(frames);
    return buffer_.data();
}

void WebAudioDevice::StartVoice(const PlayRequest& request) {
    mixer_->Start(request.source, request.clip, request.offset, request.params);
}

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE float* restaurant_web_audio_mix(int frames) {
    return eng::g_open ? eng::g_open->Mix(frames) : nullptr;
}
