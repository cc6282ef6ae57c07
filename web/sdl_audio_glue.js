// SDL's browser audio calls two helpers that emscripten links only for its own SDL port; the
// game builds SDL from source, so it asks for them here.
mergeInto(LibraryManager.library, {
  casefile_audio_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  casefile_audio_helpers: function () {},
});
