// The game's own page, "about.html": how to play, the credits and the version. More and More
// Games open it when no other page is set: the desktop program from the pack, the browser from
// the site, where the site's builder puts the pack's copy. One page, for both.
//
// It stands alone (no pictures, fonts or scripts of its own), so that it opens from a file and
// offline.
#include <string>

#include "tools/assetgen/pack.h"

#ifndef CASEFILE_VERSION
#error "CASEFILE_VERSION must be the game's version (the project's version in CMake)"
#endif

namespace assetgen {

namespace {

const char* const kPage = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Casefile: how to play</title>
<style>
  html { background: #14110c; color: #e8e2d4; font: 17px/1.55 Georgia, "DejaVu Serif", serif; }
  body { max-width: 42em; margin: 0 auto; padding: 1.2em 1.4em 3em; }
  h1 { color: #d8b25a; font-size: 2.1em; letter-spacing: 0.06em; margin: 0.3em 0 0; }
  .tagline { color: #b9ad94; margin: 0 0 1.6em; font-style: italic; }
  h2 { color: #d8b25a; font-size: 1.2em; margin: 1.8em 0 0.4em; border-bottom: 1px solid #4a3d22;
       padding-bottom: 0.2em; }
  ol, ul { padding-left: 1.3em; }
  li { margin: 0.35em 0; }
  b { color: #f1dca0; font-weight: normal; }
  .version { margin-top: 2.5em; color: #8d836e; font-size: 0.9em; }
</style>
</head>
<body>
<h1>CASEFILE</h1>
<p class="tagline">Ten cases. One detective.</p>

<h2>How to play</h2>
<ol>
  <li>Pick a case on the <b>case map</b>. Each case opens with a briefing; a closed case opens
    the next one.</li>
  <li>A case has <b>three levels</b>. In each, find the ten objects the tray at the bottom asks
    for, a few at a time, before the two minutes run out: tap an object where you see it in the
    scene. The faster you are, the higher the score and the more stars (up to three).</li>
  <li>Stuck? The <b>hint</b> button in the lower left corner marks an object you have not found
    yet. It recharges for 20 seconds after each use.</li>
  <li>Halfway through the first level the scene's evidence photo lies in pieces: drag each
    <b>piece</b> to its place to put the photo together again.</li>
  <li>In the second level the objects hide in the dark: drag the <b>magnifying glass</b> over the
    scene to see them, and tap what it shows.</li>
  <li>After the third level comes the <b>line-up</b>: compare the clues with the two suspects and
    arrest the culprit. A wrong choice sends you back to the case's levels; the case stays open
    until you arrest the right one.</li>
</ol>
<p>The pause button stops the clock; the speaker button turns the sound on and off. Your
  progress is kept as you play.</p>

<h2>Credits</h2>
<ul>
  <li>Game, pictures and sounds: the Casefile developers. The pictures and sounds are drawn and
    synthesised by the game's own generator.</li>
  <li>Type: the DejaVu fonts (DejaVu Sans and DejaVu Serif), under the DejaVu fonts licence,
    which comes with the game in <b>fonts/LICENSE-DejaVu.txt</b>.</li>
  <li>Built on SDL2 with SDL_image, SDL_ttf and SDL_mixer, FreeType, SQLite and pugixml; in the
    browser, compiled to WebAssembly with Emscripten.</li>
</ul>

<p class="version">Casefile, version @VERSION@</p>
</body>
</html>
)";

}  // namespace

void addAboutJob(std::vector<Job>& jobs) {
    jobs.push_back([](Output& out) {
        std::string page = kPage;
        const std::string mark = "@VERSION@";
        page.replace(page.find(mark), mark.size(), CASEFILE_VERSION);
        out.bytes("about.html", page);
    });
}

}  // namespace assetgen
