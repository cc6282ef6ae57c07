// The game draws again only what changed over the last frame (engine/sdl/sdl_renderer.cpp), so
// its canvas keeps its drawing buffer from one frame to the next. SDL asks WebGL for the context
// without saying so; the request is made here, for the game's own canvas only. With
// "kept-frame=0" in the page's address every frame is drawn whole, as before.
(function () {
  if (typeof HTMLCanvasElement == "undefined") return;
  if (typeof location != "undefined" && /[?&]kept-frame=0(&|$)/.test(location.search)) return;
  var getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    if ((type == "webgl" || type == "webgl2" || type == "experimental-webgl") &&
        this === Module["canvas"]) {
      attributes = Object.assign({}, attributes || {}, { preserveDrawingBuffer: true });
    }
    return getContext.call(this, type, attributes);
  };
})();
