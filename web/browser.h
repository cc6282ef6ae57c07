// What the game's browser program asks of its page (web/page/casefile-page.js).
#pragma once

#include <string>

#include "engine/assets.h"

namespace web {

// Opens a page in a new tab; false when the browser refused (a pop-up blocker).
bool openPage(const std::string& url);
// Puts a text on the clipboard; false when the browser has no clipboard for the page.
bool copyToClipboard(const std::string& text);
// The page's "More" address (data-more-url on the page, or ?more-url= in its address).
std::string moreUrl();
// Shows a message over the game's place on the page (the game cannot run).
void showFailure(const std::string& message);
// Whether an asset of the pack is in place under /pack yet, still coming, or cannot be fetched
// now; asking fetches its part first.
engine::Availability assetAvailability(const std::string& name);
// The asset will be needed soon: its part is fetched first.
void wantAsset(const std::string& name);
// The first frame has been drawn: the page takes its loading bar away.
void firstFrameShown();
// The game draws a picture larger than the design's (a zoomed scene), or no longer does: the page
// gives the canvas as many pixels as the display has while it does, up to a limit, and goes back
// to its usual cap when it stops.
void setZoomed(bool zoomed);
// The game's sound is open: the page keeps it silent until the player's first gesture.
void soundOpened();
// The picture that covers most of the screen now, as the path of its file (the page makes the
// side bands of its colours).
void backdropPicture(const std::string& path);
// The page was opened for a script (?script in its address): the game moves only when script
// lines say so, from the launch frame on, exactly as a headless run does.
bool startsScripted();
// The page was opened with ?debug: the engine's debug lines go to the console.
bool wantsDebugLines();
// The browser's back (a phone's back gesture, the back button) is the device's back key: the
// game went on after one, so the page takes its own history entry back to catch the next.
void backKeptByGame();
// The game asked to close after the browser's back: the page goes back past its own entry.
void leavePage();
// Writes one line to the browser's console.
void consoleLine(const std::string& line);

}  // namespace web
