// The screen the game is laid out on: every position in the tables and the screens is a point of
// it, in design units with the origin at the bottom-left corner and y up. The game hands it to the
// engine, which stretches it to the window or canvas; the platforms, the asset checker, the pack
// generator and the benchmarks read it from here too (a picture of the whole screen, an offscreen
// output of one pixel per unit, the default window).
#pragma once

#include "engine/geometry.h"

inline constexpr int kDesignWidth = 1024;
inline constexpr int kDesignHeight = 768;
inline constexpr engine::Size kDesignSize{kDesignWidth, kDesignHeight};
