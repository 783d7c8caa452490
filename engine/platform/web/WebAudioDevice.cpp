/*
 * Mixes the game's voices on demand for a Web Audio node in the page. Open makes the browser's
 * context, then a Mixer at that context's sample rate. From there the browser drives: the node
 * asks for frames, the exported restaurant_web_audio_mix hands the request to the device in
 * g_open, and Mix leaves interleaved stereo samples in the wasm heap for the script to copy out.
 * The context, the node and the unlock and pause flags live in Module.restaurantAudio, which the
 * pause, state and close calls read. The node itself is made asynchronously, after Open has
 * returned.
 */
#include "engine/platform/web/WebAudioDevice.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// The device that answers the page's requests. It does not own it: the caller of Open does, and
// the destructor clears this pointer.
WebAudioDevice* g_open = nullptr;

// Makes the context and its output node; 0 without Web Audio. The node pulls mixed frames from
// the open device: an AudioWorklet asks the page's thread for a chunk whenever less than
// `aheadFrames` are queued on the audio thread. Pages outside a secure context have no
// worklets; they fall back to the older script processor.
EM_JS(int, web_audio_open, (int chunkFrames, int aheadFrames), {
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try { ctx = new Context(); } catch (e) { return 0; }
    var audio = { ctx: ctx, node: null, kind: "none", unlocked: false, paused: false };
    // `n` stereo frames, interleaved, in the wasm heap; null when no device is open.
    var mixed = function(n) {
        // The view is taken afresh for each request, because HEAPF32 is replaced when the wasm
        // memory grows. `ptr` is a byte address, so `ptr >> 2` is its index in floats: address
        // 4096 is float 1024.
        var ptr = Module["_restaurant_web_audio_mix"](n);
        return ptr ? HEAPF32.subarray(ptr >> 2, (ptr >> 2) + 2 * n) : null;
    };
    var processor = [
        "class RestaurantMixer extends AudioWorkletProcessor {",
        "  constructor(options) {",
        "    super();",
        "    this.chunk = options.processorOptions.chunk;",
        "    this.ahead = options.processorOptions.ahead;",
        "    this.queue = []; this.at = 0; this.queued = 0; this.asked = 0;",
        "    this.port.onmessage = (e) => {",
        "      var n = e.data.length / 2;",
        "      this.asked -= this.chunk; this.queued += n;",
        "      if (n > 0) this.queue.push(e.data);",
        "    };",
        "  }",
        "  process(inputs, outputs) {",
        "    var left = outputs[0][0], right = outputs[0][1] || left, n = left.length, i = 0;",
        "    while (i < n && this.queue.length > 0) {",
        "      var buffer = this.queue[0], take = Math.min(n - i, buffer.length / 2 - this.at);",
        "      for (var k = 0; k < take; ++k) {",
        "        left[i + k] = buffer[2 * (this.at + k)];",
        "        right[i + k] = buffer[2 * (this.at + k) + 1];",
        "      }",
        "      i += take; this.at += take; this.queued -= take;",
        "      if (2 * this.at >= buffer.length) { this.queue.shift(); this.at = 0; }",
        "    }",
        "    while (this.queued + this.asked < this.ahead) { this.port.postMessage(this.chunk); this.asked += this.chunk; }",
        "    return true;",
        "  }",
        "}",
        "registerProcessor('restaurant-mixer', RestaurantMixer);",
    ].join("\n");
    var script = function() {
        // No inputs, two output channels. Web Audio accepts only powers of two from 256 to 16384
        // as an explicit buffer size here, so `chunkFrames` has to be one of them for this path to
        // work.
        var node = ctx.createScriptProcessor(chunkFrames, 0, 2);
        node.onaudioprocess = function(ev) {
            var out = ev.outputBuffer, n = out.length, samples = mixed(n);
            var left = out.getChannelData(0), right = out.getChannelData(1);
            if (!samples) { left.fill(0); right.fill(0); return; }
            for (var i = 0; i < n; ++i) { left[i] = samples[2 * i]; right[i] = samples[2 * i + 1]; }
        };
        node.connect(ctx.destination);
        audio.node = node;
        audio.kind = "script";
    };
    // Some browsers (headless ones, kiosks) would start at once: the game still waits for the
    // first gesture, so it sounds the same everywhere; a page already touched (the player
    // tapped while it loaded) starts straight away.
    var activation = navigator.userActivation;
    audio.unlocked = !!(activation && activation.hasBeenActive);
    if (audio.unlocked && ctx.state !== "running") ctx.resume();
    var waiting = ctx.state === "running" && !audio.unlocked ? ctx.suspend() : Promise.resolve();
    if (ctx.audioWorklet && typeof AudioWorkletNode !== "undefined") {
        var url = URL.createObjectURL(new Blob([processor], { type: "text/javascript" }));
        // The module loads only after a pending suspend has settled. A failure in any of these
        // steps, the node's construction included, lands in the catch below and falls back to the
        // script processor.
        waiting.then(function() { return ctx.audioWorklet.addModule(url); }).then(function() {
            URL.revokeObjectURL(url);
            if (Module["restaurantAudio"] !== audio) return;  // closed meanwhile
            var node = new AudioWorkletNode(ctx, "restaurant-mixer", {
                numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
                processorOptions: { chunk: chunkFrames, ahead: aheadFrames } });
            // Answers one request of the processor; `e.data` is the number of frames wanted. With
            // chunks of 1024 and 4096 ahead, the processor's first call sends four requests.
            node.port.onmessage = function(e) {
                var samples = mixed(e.data);
                // An empty answer still settles the request.
                var copy = new Float32Array(samples ? samples.length : 0);
                // The samples are copied because the buffer is transferred to the audio thread,
                // which the wasm heap's own buffer cannot be.
                if (samples) copy.set(samples);
                node.port.postMessage(copy, [copy.buffer]);
            };
            node.connect(ctx.destination);
            audio.node = node;
            audio.kind = "worklet";
        }).catch(function(e) {
            console.warn("restaurant: sound through the older script processor: " + e);
            if (Module["restaurantAudio"] === audio) script();
        });
    } else {
        waiting.then(script);
    }
    // Browsers let a page make sound only from a gesture's handler.
    var unlock = function(e) {
        // Events dispatched by a script are no user gesture, so they must not count as the unlock.
        if (!e.isTrusted) return;
        audio.unlocked = true;
        // A gesture during a pause is only remembered; web_audio_pause resumes the context later.
        if (!audio.paused && ctx.state !== "running") ctx.resume();
    };
    ["touchstart", "touchend", "mousedown", "keydown"].forEach(function(type) {
        document.addEventListener(type, unlock, { capture: true, passive: true });
    });
    Module["restaurantAudio"] = audio;
    return ctx.sampleRate | 0;
});

// A suspended context stops pulling frames, so the voices stand still and go on from the same
// place. Unpausing before any gesture leaves the context suspended, and the unlock handler starts
// it.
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
    if (audio.node) {
        // The handler goes first, so that no late request reaches the mixer. Setting
        // Module.restaurantAudio to null at the end also makes a worklet still loading give up.
        if (audio.kind === "script") audio.node.onaudioprocess = null;
        else audio.node.port.onmessage = null;
        audio.node.disconnect();
    }
    audio.ctx.close();
    Module["restaurantAudio"] = null;
});

// The node's kind when `node` is nonzero, else the context's state; "none" when nothing is open.
// The text is allocated with _malloc and the caller frees it.
EM_JS(char*, web_audio_state, (int node), {
    var audio = Module["restaurantAudio"];
    var state = node ? (audio ? audio.kind : "none") : (audio ? audio.ctx.state : "none");
    var size = lengthBytesUTF8(state) + 1;
    var text = _malloc(size);
    stringToUTF8(state, text, size);
    return text;
});

}  // namespace

std::unique_ptr<WebAudioDevice> WebAudioDevice::Open(std::string* error, int chunkFrames, int aheadFrames) {
    // A second open would overwrite Module.restaurantAudio and leave the first context without
    // anyone to close it.
    if (g_open) {
        if (error) *error = "the page's sound is already in use";
        return nullptr;
    }
    int rate = web_audio_open(chunkFrames, aheadFrames);
    if (rate <= 0) {
        if (error) *error = "this browser has no Web Audio";
        return nullptr;
    }
    std::unique_ptr<WebAudioDevice> self(new WebAudioDevice());
    // At the context's own rate, the mixed frames go to the node without resampling.
    self->mixer_ = std::make_unique<Mixer>(rate);
    g_open = self.get();
    return self;
}

WebAudioDevice::~WebAudioDevice() {
    web_audio_close();
    if (g_open == this) g_open = nullptr;
}

void WebAudioDevice::SetPaused(bool paused) { web_audio_pause(paused ? 1 : 0); }

std::string WebAudioDevice::State() { return Text(0); }

std::string WebAudioDevice::NodeKind() { return Text(1); }

// Copies the script's text into a string before freeing the buffer it came in.
std::string WebAudioDevice::Text(int node) {
    char* text = web_audio_state(node);
    std::string state = text;
    std::free(text);
    return state;
}

// Two floats per frame: 1024 frames fill 2048 floats. The pointer returned holds until the next
// call, which may reallocate the buffer. The peak covers the device's whole life and is not reset
// between calls.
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

// Called by the script as Module._restaurant_web_audio_mix, so it needs C linkage and must survive
// dead code removal. Null makes the script processor write silence and the worklet get an empty
// answer.
extern "C" EMSCRIPTEN_KEEPALIVE float* restaurant_web_audio_mix(int frames) {
    return eng::g_open ? eng::g_open->Mix(frames) : nullptr;
}
