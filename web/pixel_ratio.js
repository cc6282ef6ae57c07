// SDL gives the canvas as many pixels as the display has (CSS size x devicePixelRatio); the page
// may ask for fewer (see pixelRatio in casefile-page.js), since past the game's own pictures'
// resolution more pixels cost the browser time and show nothing more: 1024 across at 1 x, more
// while the scene is zoomed and drawn from its sharper copies. SDL asks again on every resize.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__sig: "d",
  emscripten_get_device_pixel_ratio: function () {
    var page = Module["casefilePage"];
    if (page && page.pixelRatio) return page.pixelRatio();
    return (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
  },
});
