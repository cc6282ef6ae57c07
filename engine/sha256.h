// SHA-256 of a byte string, for the checks of the files the game writes and reads back (the
// progress copy). Small and self-contained, so the browser build has it too.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

}  // namespace engine
