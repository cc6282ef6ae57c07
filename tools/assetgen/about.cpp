// The game's own page, "about.html": how to play, the credits and the version. More and More
// Games open it when no other page is set: the desktop program from the pack, the browser from
// the site, where the site's builder puts the pack's copy. One page, for both.
//
// It stands alone (no pictures, fonts or script files of its own), so that it opens from a file
// and offline. In the browser its "Your progress" part keeps and brings back a copy of the
// progress through the tab that runs the game (web/page/progress-copy.js answers it); opened
// from a file it names the desktop program's two options instead.
#include <string>

#include "tools/assetgen/pack.h"

#ifndef CASEFILE_VERSION
#error "CASEFILE_VERSION must be the game's version (the project's version in CMake)"
#endif

namespace assetgen {

namespace {

// The page as one raw string. It begins right after the opening bracket so that the doctype is the
// first thing in the output, and it ends at the first closing bracket followed directly by a
// double quote, so neither the text nor the script may contain that pair. Comments put inside
// become part of the page. The script shows the "copy" block and hides the desktop hint only over
// http or https with BroadcastChannel present. Each request carries a fresh id and waits 2000 ms;
// an answer with an unknown or expired id is dropped, so several open pages can share the channel.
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
  button { font: 15px/1.3 sans-serif; color: #f1dca0; background: #241c0e; cursor: pointer;
           border: 1px solid #8a6d34; border-radius: 8px; padding: 7px 12px; margin: 0.3em 0.4em 0.3em 0; }
  textarea { width: 100%; box-sizing: border-box; height: 4.5em; font: 12px/1.3 monospace;
             color: #e8e2d4; background: #0d0b07; border: 1px solid #4a3d22; border-radius: 6px; }
  #said { color: #f1dca0; min-height: 1.5em; }
  code { color: #f1dca0; }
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

<h2>Your progress</h2>
<p>A copy of your progress you can hold: a small file (or a code to copy) that brings it back in
  this browser or another, after the browser cleared its storage, or on another device. Bringing
  a copy back never lowers what you already have.</p>
<div id="copy" hidden>
  <button type="button" id="keep">Keep a copy of my progress</button>
  <button type="button" id="bring">Bring back my progress</button>
  <input type="file" id="file" accept=".txt,text/plain" hidden>
  <p>Or paste the code here and bring it back:</p>
  <textarea id="code" aria-label="The code of your progress"></textarea>
  <button type="button" id="paste">Bring back this code</button>
  <p id="said" role="status"></p>
</div>
<p id="desktop">On the desktop, <code>casefile --export-progress FILE</code> keeps a copy and
  <code>casefile --import-progress FILE</code> brings it back.</p>
<script>
(function () {
  // The game's tab answers (web/page/progress-copy.js); this page keeps no progress of its own.
  if (!/^https?:$/.test(location.protocol) || typeof BroadcastChannel !== "function") return;
  document.getElementById("copy").hidden = false;
  document.getElementById("desktop").hidden = true;
  var channel = new BroadcastChannel("casefile-progress-copy"), waiting = {}, next = 1;
  var said = document.getElementById("said"), code = document.getElementById("code");
  channel.onmessage = function (e) {
    var w = e.data && waiting[e.data.id];
    if (!w) return;
    delete waiting[e.data.id];
    clearTimeout(w.timer);
    w.answer(e.data);
  };
  function ask(message, answer) {
    var id = "about-" + Date.now() + "-" + next++;
    message.id = id;
    waiting[id] = { answer: answer, timer: setTimeout(function () {
      delete waiting[id];
      said.textContent = "Open the game in another tab of this browser, then try again here.";
    }, 2000) };
    said.textContent = "";
    channel.postMessage(message);
  }
  function bring(text) {
    ask({ ask: "bring", text: text }, function (a) {
      said.textContent = a.result.message +
        (a.result.read && a.result.raised > 0 ? " The game starts again to show it." : "");
    });
  }
  document.getElementById("keep").onclick = function () {
    ask({ ask: "copy" }, function (a) {
      var link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([a.text + "\n"], { type: "text/plain" }));
      link.download = a.name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      code.value = a.text;
      said.textContent = "A small file, " + a.name + ", is on its way to your downloads; the code " +
        "above is the same copy.";
    });
  };
  var file = document.getElementById("file");
  document.getElementById("bring").onclick = function () { file.click(); };
  file.onchange = function () {
    var f = file.files && file.files[0];
    if (!f) return;
    if (f.size > 65536) { said.textContent = "This file is far too big to be a Casefile progress copy."; return; }
    f.text().then(bring);
    file.value = "";
  };
  document.getElementById("paste").onclick = function () { bring(code.value); };
})();
</script>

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

// Adds one job to the list and builds nothing itself: the page is filled in and handed over only
// when that job is run with an Output. Jobs already in the list are left as they are, and calling
// this twice would queue the same page twice.
void addAboutJob(std::vector<Job>& jobs) {
    // The lambda captures nothing. It uses only the constant page text and the version literal,
    // which both last as long as the program, so the job can run long after this function has
    // returned. Keep it so: a captured reference to a local would dangle by then.
    jobs.push_back([](Output& out) {
        // Works on a copy, because the template is constant and must keep its mark. Each run
        // therefore starts from the unfilled page, and running the job again gives the same
        // result.
        std::string page = kPage;
        // Must match the placeholder in the page's last paragraph letter for letter. It stands
        // there once; a second one elsewhere in the page would stay unfilled, since only the first
        // match is replaced.
        const std::string mark = "@VERSION@";
        // With a version of "1.2.3", the nine characters of the mark give way to five and the line
        // reads "Casefile, version 1.2.3". If the mark were missing from the page, find would
        // return npos and replace would throw std::out_of_range, so the job stops here before any
        // page is handed over. The macro has to expand to a quoted string, and its text goes in
        // without HTML escaping, so it must not hold characters such as "<" or "&".
        page.replace(page.find(mark), mark.size(), CASEFILE_VERSION);
        // Comes last so that the output receives the page with its version already in place. The
        // name is the one under which the game's page is looked up, so a change here has to be
        // made wherever the page is opened or copied too.
        out.bytes("about.html", page);
    });
}

}  // namespace assetgen
