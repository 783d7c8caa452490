/*
 * Runs an SDL window with an OpenGL 3.3 core context, turns SDL's mouse, touch and key events into
 * the engine's input events, and reads frames back as pixels or PNG files. Opening brings up SDL
 * video once per process, then makes the window and its context; closing drops only those two, so
 * a window can be opened again. Mouse and touch share pointer 0, and the two held flags decide
 * which of them owns it. Positions come out in drawable pixels with y counted from the bottom,
 * using sizes refreshed at open and on size changes.
 */
#include "engine/platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/sdl/PlatformError.h"
#include "engine/render/gl/GlApi.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace eng {

namespace {

// A null name gives false, so Open never builds its error message from a null driver name.
bool IsHeadlessDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// Returns 0 for keys that are to be dropped. SDL gives arrows, function keys and the keypad codes
// far above 128, so keypad Enter has to be mapped before the range test. Letters come out
// lowercase: 'A' (65) becomes 'a' (97).
int KeyCode(const SDL_Keysym& keysym) {
    SDL_Keycode sym = keysym.sym;
    if (sym == SDLK_KP_ENTER) return SDLK_RETURN;
    if (sym <= 0 || sym >= 128) return 0;
    if (sym >= 'A' && sym <= 'Z') return sym - 'A' + 'a';
    return sym;
}

// Mesa's software rasteriser starts a thread per core of the machine, not per core this process
// may run on: pinned to fewer cores, the extra threads only take turns (about a tenth fewer
// frames on two of fifteen cores). A value the user set stands.
void MatchSoftwareRasterThreadsToCores() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return;
    const int count = CPU_COUNT(&cores);
    if (count > 0) setenv("LP_NUM_THREADS", std::to_string(count).c_str(), 0);
}

}  // namespace

SdlWindow::~SdlWindow() { Close(); }

void SdlWindow::Open(const WindowOptions& options) {
    if (window_) throw PlatformError("window is already open");
    if (options.width <= 0 || options.height <= 0)
        throw PlatformError("window size must be positive, got " + std::to_string(options.width) + "x" +
                            std::to_string(options.height));
    // Video and the GL driver come up once and stay to the end of the process: taking them down
    // unloads the driver, and the leak checker of sanitizer builds then takes the driver's own
    // allocations for leaks with no library left to name them by.
    static bool videoUp = false;
    if (!videoUp) {
        // Has to come before the GL library loads, so the variable is in place when the driver
        // starts its threads.
        MatchSoftwareRasterThreadsToCores();
        // The override priority beats a driver named in the environment. The first successful
        // start fixes the driver for the whole process, since later opens skip this block.
        if (options.allowOffscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw PlatformError(std::string("no display for a window (SDL video: ") + SDL_GetError() + ")");
        videoUp = true;
        // One load that is never undone keeps the driver in memory when the window goes.
        SDL_GL_LoadLibrary(nullptr);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Checked on each open, not just the first: after an offscreen start, a later open without
    // allowOffscreen throws here.
    if (!options.allowOffscreen && IsHeadlessDriver(driver))
        throw PlatformError(std::string("no display for a window: SDL came up with its '") + driver +
                            "' video driver (is DISPLAY set?)");

    // SDL reads these attributes while creating the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        // Copied before Close, whose own SDL calls could replace the error text.
        std::string why = SDL_GetError();
        Close();
        throw PlatformError("cannot open a window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        Close();
        throw PlatformError("cannot make an OpenGL 3.3 core context: " + why);
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // Xvfb refuses a swap interval; that only means frames are not paced by the display.
    vsync_ = SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) == 0 && options.vsync;

    // Clears what an earlier window left behind, so an old quit request or held pointer does not
    // carry over.
    quit_ = false;
    resized_ = false;
    mouseHeld_ = false;
    fingerHeld_ = false;
    UpdateDrawableSize();
}

// Also cleans up after an Open that failed halfway, so each handle is tested by itself. The
// context goes before its window, and nulling both makes a second call do nothing.
void SdlWindow::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

std::string SdlWindow::VideoDriver() const {
    const char* name = window_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return name ? name : "";
}

// Mouse positions arrive in window units while rendering uses pixels; on a high-density display
// these can differ, for example 800x600 against 1600x1200.
void SdlWindow::UpdateDrawableSize() {
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
}

float SdlWindow::ToPixelsX(float windowX) const {
    return windowWidth_ > 0 ? windowX * static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_) : windowX;
}

// Flips the axis as well as scaling, because SDL counts y downwards: with a window height of 600
// and 1200 pixels, y 0 gives 1200 and y 600 gives 0.
float SdlWindow::ToPixelsY(float windowY) const {
    float scale = windowHeight_ > 0 ? static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_) : 1.0f;
    return static_cast<float>(drawableHeight_) - windowY * scale;
}

std::vector<InputEvent> SdlWindow::TakeEvents() {
    std::vector<InputEvent> out;
    // Describes the latest call only, whereas quit_ is not cleared here and so outlasts the call
    // that set it.
    resized_ = false;
    if (!window_) return out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    quit_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int oldW = drawableWidth_, oldH = drawableHeight_;
                    UpdateDrawableSize();
                    // SDL can report a size change that leaves the pixel size as it was; that one
                    // does not count as a resize.
                    if (oldW != drawableWidth_ || oldH != drawableHeight_) resized_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (mouseHeld_ || fingerHeld_)) {
                    // The release will go to another window; without this the pointer stays held.
                    mouseHeld_ = fingerHeld_ = false;
                    out.push_back(InputEvent::Up(0));
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL can repeat a touch as mouse events carrying this id; taking them too would
                // report the same touch twice. A finger already down keeps the mouse out.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerHeld_) break;
                mouseHeld_ = true;
                out.push_back(InputEvent::Down(0, ToPixelsX(static_cast<float>(e.button.x)),
                                               ToPixelsY(static_cast<float>(e.button.y))));
                break;
            case SDL_MOUSEMOTION:
                // The button is not tested, so moves are also sent while nothing is pressed.
                if (e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) break;
                out.push_back(InputEvent::Move(0, ToPixelsX(static_cast<float>(e.motion.x)),
                                               ToPixelsY(static_cast<float>(e.motion.y))));
                break;
            case SDL_MOUSEBUTTONUP:
                // Only a press that was accepted can be released, so a press already ended by lost
                // focus does not produce a second Up.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
                mouseHeld_ = false;
                out.push_back(InputEvent::Up(0, ToPixelsX(static_cast<float>(e.button.x)),
                                             ToPixelsY(static_cast<float>(e.button.y))));
                break;
            case SDL_FINGERDOWN:
                // The first finger down owns the pointer until it lifts. Its id is kept so that
                // motion and release of other fingers are ignored.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerHeld_ || mouseHeld_) break;
                fingerHeld_ = true;
                fingerId_ = e.tfinger.fingerId;
                // SDL gives finger positions as fractions of the window, so they scale straight to
                // pixels: y 0.25 on a height of 1200 gives 900 from the bottom.
                out.push_back(InputEvent::Down(0, e.tfinger.x * static_cast<float>(drawableWidth_),
                                               (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)));
                break;
            case SDL_FINGERMOTION:
                if (!fingerHeld_ || e.tfinger.fingerId != fingerId_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                out.push_back(InputEvent::Move(0, e.tfinger.x * static_cast<float>(drawableWidth_),
                                               (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)));
                break;
            case SDL_FINGERUP:
                if (!fingerHeld_ || e.tfinger.fingerId != fingerId_ || e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                fingerHeld_ = false;
                out.push_back(InputEvent::Up(0, e.tfinger.x * static_cast<float>(drawableWidth_),
                                             (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)));
                break;
            case SDL_KEYDOWN:
                // A key held down sends one press, not a stream of them.
                if (e.key.repeat) break;
                if (int code = KeyCode(e.key.keysym)) out.push_back(InputEvent::KeyPress(0, code));
                break;
            default:
                break;
        }
    }
    return out;
}

void SdlWindow::SetSize(int width, int height) {
    if (window_ && width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

void SdlWindow::Present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

std::vector<std::uint8_t> SdlWindow::ReadPixels() const {
    std::vector<std::uint8_t> rows;
    // An empty result is how SavePng learns that there is no frame.
    if (!window_ || drawableWidth_ <= 0 || drawableHeight_ <= 0) return rows;
    const size_t stride = static_cast<size_t>(drawableWidth_) * 4;
    std::vector<std::uint8_t> gl(stride * static_cast<size_t>(drawableHeight_));
    // Selects the window's own framebuffer in case an offscreen one is bound, and leaves it bound
    // for reading.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, drawableWidth_, drawableHeight_, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    // GL's rows start at the bottom; pictures start at the top.
    rows.resize(gl.size());
    // With a height of 3, picture row 0 is copied from GL row 2, and row 2 from GL row 0.
    for (int y = 0; y < drawableHeight_; ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * stride],
                    &gl[static_cast<size_t>(drawableHeight_ - 1 - y) * stride], stride);
    // Forces every pixel opaque, so alpha left by blending does not make the picture see-through.
    for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    return rows;
}

bool SdlWindow::SavePng(const std::string& path, std::string* error) const {
    std::vector<std::uint8_t> rows = ReadPixels();
    if (rows.empty()) {
        if (error) *error = "no frame to save (the window is not open)";
        return false;
    }
    if (!stbi_write_png(path.c_str(), drawableWidth_, drawableHeight_, 4, rows.data(), drawableWidth_ * 4)) {
        if (error) *error = "cannot write the screenshot " + path;
        return false;
    }
    return true;
}

}  // namespace eng
