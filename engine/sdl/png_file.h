// Writing a drawn picture to a PNG file, checked to the last byte.
#pragma once

#include <filesystem>
#include <string>

struct SDL_Surface;

namespace engine::sdl {

// Writes the surface as a PNG file; false with a message when the picture cannot be made or the
// file not written whole (a file left half written is removed).
bool writePNG(SDL_Surface* surface, const std::filesystem::path& file, std::string* error);

}  // namespace engine::sdl
