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

// The picture of one object of a level: the picture is cut to what is drawn, so its box is what
// the player sees, in the scene (scale 1) and in the tray (at the level's icon scale).
struct ObjectPicture {
    int type;
    float side;          // the unit square the object is drawn in, in pixels
    int width, height;   // of the picture
    float drawX, drawY;  // where the square's centre lies in the picture
};
// The ten pictures of a level. Each is sized so that its tray icon is about the same size as
// the others' (about 44 to 56 pixels on its longer side at its icon scale), and so that in the
// scene it lies inside the screen, clear of the HUD strips and of the other objects.
std::vector<ObjectPicture> levelObjectPictures(int caseNo, int levelNo);
// At drawing scale `scale`: the same picture with that many times the pixels across.
Canvas drawObjectPicture(const ObjectPicture& p, int variant, int scale = 1);

// --- scenes ---
// The scene of a level at the design size, objects not included; clutter keeps clear of them.
// At drawing scale `scale`: the same scene with that many times the pixels across.
Canvas drawScene(int caseNo, int levelNo, int scale = 1);

// --- a round figure, used for suspects, the loading and menu characters ---
struct Figure {
    RGBA coat, trousers, skin, hair, shoes;
    int hairStyle = 0;  // 0 short, 1 long, 2 bald-ish, 3 curly
    bool hat = false, cap = false, lipstick = false, earring = false, glovesOn = false;
    RGBA gloves, earringColor;
    bool stripedShirt = false, sticker = false, phone = false, badge = false;
    std::vector<int> tools;  // object types: the first in the right hand, the others at the belt
    std::string shoeTag;     // the shoe size, on a tag by the shoes
    std::string bloodGroup;  // on a blood-test badge on the chest
};
// Draws the figure standing in the box (x, y, w, h): feet on the bottom edge, head at the top.
void drawFigure(Canvas& c, const Figure& f, float x, float y, float w, float h);

}  // namespace assetgen
