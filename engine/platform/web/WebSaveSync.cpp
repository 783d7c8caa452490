/*
 * Forwards save requests to the page's Module.restaurantSave object and reads its counter, flags
 * and error texts back; nothing is stored on this side, so that object must exist before any call.
 */
#include "engine/platform/web/WebSaveSync.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace eng {

namespace {

EM_JS(void, web_save_request, (), { Module["restaurantSave"].request(); });
EM_JS(int, web_save_completed, (), { return Module["restaurantSave"].completed; });
EM_JS(int, web_save_busy, (), { var s = Module["restaurantSave"]; return s.busy || s.again ? 1 : 0; });

// A copy of one of the save's texts, freed by the caller.
EM_JS(char*, web_save_text, (int which), {
    var save = Module["restaurantSave"];
    var text = String((which === 0 ? save.loadError : save.lastError) || "");
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

// Copies the text and frees the script's buffer. 0 picks the load error, any other value the last
// sync's; an unset one comes back empty.
std::string Text(int which) {
    char* text = web_save_text(which);
    std::string out = text;
    std::free(text);
    return out;
}

}  // namespace

std::string WebSaveSync::LoadError() { return Text(0); }
void WebSaveSync::Request() { web_save_request(); }
int WebSaveSync::Completed() { return web_save_completed(); }
bool WebSaveSync::Busy() { return web_save_busy() != 0; }
std::string WebSaveSync::LastError() { return Text(1); }

}  // namespace eng
