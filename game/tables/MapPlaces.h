// Where the case map puts its markers: the home button and the sites of cases 1..10, in design
// units from the case menu's origin (the centre of the map picture), before the screen's scale.
// Data only: the game, the pack generator and the tests all read it from here.
#pragma once

#include <array>

#include "engine/geometry.h"

namespace map_places {

inline constexpr engine::Vec2 kHomePlace{-1446, -126};
inline constexpr std::array<engine::Vec2, 10> kCasePlaces{{
    {-1399, -300},
    {-1213, -589},
    {-926, -384},
    {-622, -492},
    {-673, -164},
    {-264, -265},
    {-321, -641},
    {92, -497},
    {263, -417},
    {361, -167},
}};

}  // namespace map_places
