// TrueType fonts for the renderer: opened once per (file, size) and kept for the program's life,
// and the real text metrics that labels are measured with while a renderer exists.
#pragma once

#include <string>

#include "engine/geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Assets;
}

namespace engine::sdl {

// The font of that asset name at that size, found by `assets` (the default font stands in for a
// missing one); null, with one warning, when no font file can be opened.
TTF_Font* openFont(Assets& assets, const std::string& name, float size);

// The size of a text (lines split at '\n') in the named font found by `assets`; an estimate
// when no font opens.
Size measureText(Assets& assets, const std::string& text, const std::string& font, float size);

// True when the text needs the multi-line renderer.
bool isMultiline(const std::string& text);

}  // namespace engine::sdl
