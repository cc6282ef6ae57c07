// Where the case messages put their picture lines (design units, before the screen's scale): the
// briefing's five, and the ending's seven with how much of each is shown from the start.
// Data only: the game, the pack generator and the tests all read it from here.
#pragma once

#include <array>

namespace message_lines {

struct StartLine {
    float x, y;
};
inline constexpr std::array<StartLine, 5> kStartLines{
    {{505, 508}, {506, 446}, {502, 384}, {503, 324}, {515, 267}}};

// The first two lines of the ending are shown whole at once.
struct EndLine {
    float percentage, x, y;
};
inline constexpr std::array<EndLine, 7> kEndLines{{{100, 506, 526},
                                                   {100, 508, 476},
                                                   {0, 512, 422},
                                                   {0, 504, 368},
                                                   {0, 514, 319},
                                                   {0, 520, 269},
                                                   {0, 519, 219}}};

}  // namespace message_lines
