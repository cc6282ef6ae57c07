// The pictures of the pack, drawn with the raster helpers.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/raster.h"

namespace assetgen {

// The dark ink every outline of the game's art is drawn with.
RGBA ink();

// --- the object library: small things with clear silhouettes ---
int objectTypeCount();
const char* objectTypeName(int type);
// Draws object `type` filling a square of side `size` centred on (cx, cy); `variant` shifts its
// colours.
void drawObject(Canvas& c, int type, float cx, float cy, float size, int variant);

// The ten object types of a level (all different).
std::vector<int> levelObjectTypes(int caseNo, int levelNo);
// The side of the square picture of object i of a level, in pixels: as large as the objects'
// spacing allows, inside the screen, never below 44.
int objectPictureSize(int caseNo, int levelNo, int index);

// --- scenes ---
// The scene of a level at 1024 x 768, objects not included; clutter keeps clear of them.
Canvas drawScene(int caseNo, int levelNo);

// --- a round figure, used for suspects, the loading and menu characters ---
struct Figure {
    RGBA coat, trousers, skin, hair, shoes;
    int hairStyle = 0;  // 0 short, 1 long, 2 bald-ish, 3 curly
    bool hat = false, cap = false, lipstick = false, earring = false, glovesOn = false;
    RGBA gloves, earringColor;
    bool stripedShirt = false, sticker = false, phone = false, badge = false;
    std::vector<int> tools;  // object types: the first in the right hand, the others at the belt
    std::string shoeTag, chestTag;  // small captions drawn by the shoes / on the chest
};
// Draws the figure standing in the box (x, y, w, h): feet on the bottom edge, head at the top.
void drawFigure(Canvas& c, const Figure& f, float x, float y, float w, float h);

}  // namespace assetgen
