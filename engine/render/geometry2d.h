// Plane geometry the renderer needs: the shapes of progress timers, convex polygons cut to a
// rectangle, and the winding of a polygon. All of it works in whatever space the caller uses.
#pragma once

#include <vector>

#include "engine/geometry.h"

namespace engine::render {

// The part of the unit square swept clockwise from twelve o'clock around `midpoint` (clamped to
// the square) for `fraction` (0..1) of a turn: a fan, the midpoint first, then the boundary points
// in the order of the sweep. Empty when nothing is swept.
void radialFan(Vec2 midpoint, float fraction, std::vector<Vec2>& out);

// The part of the unit square a bar shows at `fraction` (0..1): along each axis the shown
// extent grows from the midpoint at the change rate (0 = always whole), kept inside the square.
Rect barRect(Vec2 midpoint, Vec2 rate, float fraction);

// Cuts a convex polygon (either winding) to an axis-aligned rectangle; `out` receives the convex
// result (fewer than 3 points when nothing is left).
void clipConvexToRect(const std::vector<Vec2>& polygon, const Rect& rect, std::vector<Vec2>& out);

}  // namespace engine::render
