/*
 * Draws to a canvas through WebGL2 and turns the browser's events into one stream of pointer and
 * key events. Open makes the context, registers the listeners and sizes the canvas; UpdateSize
 * then keeps the sizes that the position conversions divide by. The browser's callbacks reach the
 * object through their user pointer and append to queue_, which TakeEvents empties once per call.
 * Mouse and touch share a single pointer: mouseHeld_ and fingerHeld_ decide who has it, so each
 * Down is followed by one Up before the next Down.
 */
#include "engine/platform/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// The page's cap on the drawing's pixels per CSS pixel (Module.maxPixelRatio), 0 for none.
EM_JS(double, web_max_pixel_ratio, (), {
    var cap = Number(Module["maxPixelRatio"]);
    return cap > 0 ? cap : 0;
});

EM_BOOL TouchCallback(int type, const EmscriptenTouchEvent* e, void* self) {
    static_cast<WebCanvas*>(self)->OnTouch(type, e);
    // No scrolling, zooming or mouse events made up from the touch; a cancel cannot be refused.
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

// Returning true suppresses the browser's default action, here also for moves and releases
// elsewhere in the window.
EM_BOOL MouseCallback(int type, const EmscriptenMouseEvent* e, void* self) {
    static_cast<WebCanvas*>(self)->OnMouse(type, e);
    return EM_TRUE;
}

// Only a key the game takes is kept from the browser.
EM_BOOL KeyCallback(int, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebCanvas*>(self)->OnKey(e) ? EM_TRUE : EM_FALSE;
}

// Once focus is lost the release may never be reported, so a held pointer is let go here.
EM_BOOL BlurCallback(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebCanvas*>(self)->ReleasePointer();
    return EM_FALSE;
}

}  // namespace

WebCanvas::~WebCanvas() {
    // Without a context Open registered no listeners, so there is nothing to undo.
    if (context_ <= 0) return;
    const char* s = selector_.c_str();
    // The listeners hold a raw pointer to this object and must be gone before it is. Targets and
    // event types have to match those registered in Open.
    emscripten_set_touchstart_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(s, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

void WebCanvas::Open(const std::string& selector) {
    selector_ = selector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;  // as the window build: no multisampling
    attributes.premultipliedAlpha = EM_FALSE;
    // The buffer's content is not kept once it has been shown, so each frame has to be drawn in
    // full.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attributes);
    // Thrown before context_ is set and before any listener exists, so the destructor then does
    // nothing.
    if (context <= 0) throw WebPlatformError("this browser gives no WebGL2 context, which the game needs to draw");
    context_ = context;
    emscripten_webgl_make_context_current(context);

    const char* s = selector_.c_str();
    emscripten_set_touchstart_callback(s, this, EM_TRUE, TouchCallback);
    emscripten_set_touchmove_callback(s, this, EM_TRUE, TouchCallback);
    emscripten_set_touchend_callback(s, this, EM_TRUE, TouchCallback);
    emscripten_set_touchcancel_callback(s, this, EM_TRUE, TouchCallback);
    emscripten_set_mousedown_callback(s, this, EM_TRUE, MouseCallback);
    // Moves and the release are followed outside the canvas too, so a drag never sticks.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, MouseCallback);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, MouseCallback);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, KeyCallback);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, BlurCallback);
    // Gives the conversions nonzero divisors before the first event can arrive.
    UpdateSize();
}

// For a CSS size of 390 x 844 at a device ratio of 3 with a cap of 2, the ratio becomes 2 and the
// canvas 780 x 1688 pixels.
bool WebCanvas::UpdateSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    // Written as a negation so that NaN falls back to 1 as well as zero and negative values.
    if (!(ratio > 0)) ratio = 1;
    if (double cap = web_max_pixel_ratio(); cap > 0) ratio = std::min(ratio, cap);
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    // A canvas without layout measures 0; the pixel size, at least 1, then stands in so that no
    // conversion divides by zero. These are stored before the early return because zoom can change
    // them alone: 400 at ratio 2 and 800 at ratio 1 both give 800 pixels.
    cssWidth_ = cssW > 0 ? cssW : w;
    cssHeight_ = cssH > 0 ? cssH : h;
    pixelRatio_ = ratio;
    // Setting a canvas's size clears it, even when the size is the same, so it is done only on a
    // change.
    if (w == drawableWidth_ && h == drawableHeight_) return false;
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    drawableWidth_ = w;
    drawableHeight_ = h;
    return true;
}

float WebCanvas::ToPixelsX(double cssX) const {
    return static_cast<float>(cssX * drawableWidth_ / cssWidth_);
}

// Flips the axis: with 844 CSS pixels drawn as 1688, a cssY of 0 gives 1688, 100 gives 1488 and
// 844 gives 0.
float WebCanvas::ToPixelsY(double cssY) const {
    return static_cast<float>(drawableHeight_ - cssY * drawableHeight_ / cssHeight_);
}

void WebCanvas::OnTouch(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenTouchEvent*>(event);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are merely still down; only the changed ones belong to
        // this event.
        if (!t.isChanged) continue;
        float x = ToPixelsX(static_cast<double>(t.targetX));
        float y = ToPixelsY(static_cast<double>(t.targetY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (fingerHeld_ || mouseHeld_) continue;  // only the first finger drives the pointer
            fingerHeld_ = true;
            // Later events are matched by this identifier. A second finger that stays down after
            // the first lifts does not take over; it has to touch again.
            fingerId_ = t.identifier;
            queue_.push_back(InputEvent::Down(0, x, y));
        } else if (!fingerHeld_ || t.identifier != fingerId_) {
            continue;
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            queue_.push_back(InputEvent::Move(0, x, y));
        } else if (type == EMSCRIPTEN_EVENT_TOUCHEND) {
            fingerHeld_ = false;
            queue_.push_back(InputEvent::Up(0, x, y));
        } else {
            // A cancelled touch (the system took it) ends where the finger last was.
            fingerHeld_ = false;
            queue_.push_back(InputEvent::Up(0));
        }
    }
}

void WebCanvas::OnMouse(int type, const void* event) {
    const auto* e = static_cast<const EmscriptenMouseEvent*>(event);
    // While a finger has the pointer, mouse events are dropped.
    if (fingerHeld_) return;
    // The window's listeners report window coordinates; the canvas fills the page from its
    // top left, so these are the canvas's too.
    float x = ToPixelsX(static_cast<double>(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? e->targetX : e->clientX));
    float y = ToPixelsY(static_cast<double>(type == EMSCRIPTEN_EVENT_MOUSEDOWN ? e->targetY : e->clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 || mouseHeld_) return;
        mouseHeld_ = true;
        queue_.push_back(InputEvent::Down(0, x, y));
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // Moves are queued with no button held too, so hovering is reported.
        queue_.push_back(InputEvent::Move(0, x, y));
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        // Ignores a release whose press began outside the canvas, or whose Up was already sent by
        // ReleasePointer.
        if (e->button != 0 || !mouseHeld_) return;
        mouseHeld_ = false;
        queue_.push_back(InputEvent::Up(0, x, y));
    }
}

bool WebCanvas::OnKey(const void* event) {
    const auto* e = static_cast<const EmscriptenKeyboardEvent*>(event);
    // Combinations such as Ctrl+R stay the browser's shortcuts.
    if (e->repeat || e->ctrlKey || e->altKey || e->metaKey) return false;
    // One printable character: a letter or a digit. Everything else stays the browser's.
    if (std::strlen(e->key) != 1) return false;
    // The key's name is UTF-8, so a length of one byte means a single ASCII character: "Enter" has
    // five, "é" two.
    char c = e->key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    queue_.push_back(InputEvent::KeyPress(0, c));
    return true;
}

std::vector<InputEvent> WebCanvas::TakeEvents() {
    std::vector<InputEvent> out;
    // The swap leaves queue_ empty, so an event is handed out once.
    out.swap(queue_);
    return out;
}

void WebCanvas::ReleasePointer() {
    if (!mouseHeld_ && !fingerHeld_) return;
    // Clearing both flags makes the real release, should it still come, produce no second Up.
    mouseHeld_ = fingerHeld_ = false;
    queue_.push_back(InputEvent::Up(0));
}

}  // namespace eng
