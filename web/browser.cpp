/*
 * Carries calls between the C++ game and the web page that hosts it. Outward, each function in
 * namespace web hands its arguments to a small JavaScript body, which passes strings on as
 * JavaScript text and returns plain numbers or a malloc'd string. Inward, two exported C functions
 * let the page read the player's progress and merge a kept copy into it. Both work on the store
 * from web::servedStore(), which is null until the game has started, and both return text that the
 * caller must free.
 */
#include "web/browser.h"

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/progress_copy.h"
#include "engine/tree_json.h"
#include "game/app/ProgressRepair.h"
#include "web/browser_store.h"

// Each call goes to the page's object `casefilePage` (web/page/casefile-page.js); a page without it
// (a test harness) makes every call a no-op.
// clang-format off
EM_JS(int, casefile_open_page, (const char* url), {
    return Module.casefilePage ? Module.casefilePage.openPage(UTF8ToString(url)) : 0;
});
EM_JS(int, casefile_copy_text, (const char* text), {
    return Module.casefilePage ? Module.casefilePage.copyText(UTF8ToString(text)) : 0;
});
// Returns memory from the C heap, which web::moreUrl() frees. lengthBytesUTF8 leaves out the
// terminating zero, hence the + 1: a two-byte "é" needs 3.
EM_JS(char*, casefile_more_url, (), {
    var url = Module.casefilePage ? Module.casefilePage.moreUrl() : "";
    var size = lengthBytesUTF8(url) + 1;
    var p = _malloc(size);
    stringToUTF8(url, p, size);
    return p;
});
EM_JS(void, casefile_show_failure, (const char* text), {
    if (Module.casefilePage) Module.casefilePage.showFailure(UTF8ToString(text));
});
// Without a page object the answer is 0, which assetAvailability reads as Ready, so a harness
// never waits for an asset.
EM_JS(int, casefile_asset_availability, (const char* name), {
    return Module.casefilePage ? Module.casefilePage.assetAvailability(UTF8ToString(name)) : 0;
});
EM_JS(void, casefile_want_asset, (const char* name), {
    if (Module.casefilePage) Module.casefilePage.wantAsset(UTF8ToString(name));
});
EM_JS(void, casefile_first_frame, (), {
    if (Module.casefilePage) Module.casefilePage.firstFrame();
});
// From here on the method itself is tested too, so a page object may leave it out. The calls above
// make no such test and need their methods to exist.
EM_JS(void, casefile_sound_opened, (), {
    if (Module.casefilePage && Module.casefilePage.soundOpened) Module.casefilePage.soundOpened();
});
EM_JS(void, casefile_backdrop_picture, (const char* path), {
    if (Module.casefilePage && Module.casefilePage.backdropPicture)
        Module.casefilePage.backdropPicture(UTF8ToString(path));
});
EM_JS(void, casefile_set_zoomed, (int zoomed), {
    if (Module.casefilePage && Module.casefilePage.setZoomed) Module.casefilePage.setZoomed(zoomed != 0);
});
// Reads a property rather than calling a method; any truthy value becomes 1.
EM_JS(int, casefile_starts_scripted, (), {
    return Module.casefilePage && Module.casefilePage.scripted ? 1 : 0;
});
EM_JS(int, casefile_wants_debug, (), {
    return Module.casefilePage && Module.casefilePage.debug ? 1 : 0;
});
EM_JS(void, casefile_back_kept, (), {
    if (Module.casefilePage && Module.casefilePage.backKept) Module.casefilePage.backKept();
});
EM_JS(void, casefile_leave_page, (), {
    if (Module.casefilePage && Module.casefilePage.leavePage) Module.casefilePage.leavePage();
});
// Goes straight to the browser's console, so lines appear even without a page object.
EM_JS(void, casefile_console_line, (const char* text), {
    console.log(UTF8ToString(text));
});
// clang-format on

namespace web {

bool openPage(const std::string& url) {
    return casefile_open_page(url.c_str()) != 0;
}

bool copyToClipboard(const std::string& text) {
    return casefile_copy_text(text.c_str()) != 0;
}

std::string moreUrl() {
    // The text is copied into a std::string before the buffer is freed; a null pointer becomes an
    // empty string.
    char* p = casefile_more_url();
    std::string url = p ? p : "";
    std::free(p);
    return url;
}

void showFailure(const std::string& message) {
    casefile_show_failure(message.c_str());
}

engine::Availability assetAvailability(const std::string& name) {
    // These numbers are a contract with the page's assetAvailability: 0 ready, 1 coming, anything
    // else unreachable.
    switch (casefile_asset_availability(name.c_str())) {
        case 0:
            return engine::Availability::Ready;
        case 1:
            return engine::Availability::Coming;
        default:
            return engine::Availability::Unreachable;
    }
}

void wantAsset(const std::string& name) {
    casefile_want_asset(name.c_str());
}

void firstFrameShown() {
    casefile_first_frame();
}

void soundOpened() {
    casefile_sound_opened();
}

void backdropPicture(const std::string& path) {
    casefile_backdrop_picture(path.c_str());
}

void setZoomed(bool zoomed) {
    casefile_set_zoomed(zoomed ? 1 : 0);
}

bool startsScripted() {
    return casefile_starts_scripted() != 0;
}

bool wantsDebugLines() {
    return casefile_wants_debug() != 0;
}

void backKeptByGame() {
    casefile_back_kept();
}

void leavePage() {
    casefile_leave_page();
}

void consoleLine(const std::string& line) {
    casefile_console_line(line.c_str());
}

}  // namespace web

namespace {

// Uses malloc because the text leaves C++ and its receiver releases it with free. The size
// includes the terminating zero, so empty text still gets one byte; a failed allocation returns
// null.
char* newText(const std::string& text) {
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

}  // namespace

extern "C" {

// The progress copy the page offers to keep (web/page/progress-copy.js): a text the caller frees,
// empty before the game has started.
EMSCRIPTEN_KEEPALIVE char* casefile_progress_copy() {
    engine::Settings* store = web::servedStore();
    return newText(store ? engine::writeProgressCopy(*store) : std::string());
}

// Brings back a copy the player kept, merged by the progress rules (nothing is lowered), then the
// progress keys brought into agreement. Answers {"read", "saved", "raised", "message"} as JSON, a
// text the caller frees.
EMSCRIPTEN_KEEPALIVE char* casefile_progress_bring_back(const char* text) {
    engine::Settings* store = web::servedStore();
    if (!store)
        return newText(
            R"({"read":false,"saved":false,"raised":0,"message":"the game has not started yet"})");
    // A null text is imported as an empty one.
    const engine::ProgressCopyImport result = engine::importProgressCopy(*store, text ? text : "");
    size_t raised = result.changed.size();
    // Mending follows the import because it works on the merged keys, and is skipped when the copy
    // could not be read. Its repairs add to the count: 3 changed and 2 mended give "raised":5.
    if (result.read) raised += ProgressRepair::mendProgressKeys(*store).size();
    // Only the message needs escaping: a quote in it would end the JSON string early, while the
    // other values are bare booleans and a number.
    return newText(std::string("{\"read\":") + (result.read ? "true" : "false") + ",\"saved\":" +
                   (result.saved ? "true" : "false") + ",\"raised\":" + std::to_string(raised) +
                   ",\"message\":\"" + engine::jsonEscape(result.message) + "\"}");
}
}
