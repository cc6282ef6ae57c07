// A standing figure in the game's outlined style: suspects, the detective and the police officer.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"

namespace assetgen {

namespace {

// A hand, or a gloved hand with its cuff.
void drawHand(Canvas& c, float x, float y, float u, const RGBA& color, bool gloved, float line) {
    // The cuff goes first, from 5.5u to 2.5u above the hand's centre; the hand reaches 3.8u up and
    // covers the cuff's lower edge.
    if (gloved)
        c.draw(roundRect(x - 4 * u, y - 5.5f * u, 8 * u, 3 * u, 1 * u), color.scaled(0.8f), ink(),
               line);
    c.draw(circle(x, y, 3.8f * u), color, ink(), line);
}

}  // namespace

// Paints from back to front, so the order of the blocks decides what covers what. Heights are
// multiples of u from top or feet, which lets the figure scale with h; w affects only the centre
// and the body's width.
void drawFigure(Canvas& c, const Figure& f, float x, float y, float w, float h) {
    const float cx = x + w / 2;
    // One hundredth of the figure's height; a hat stands above the head, so room is left for it.
    const float u = h / (f.hat ? 105 : 100);
    const float line = std::max(2.0f, u * 0.8f);
    // The hat's crown rises 1.8 head radii, or 13.5u, above headY, which is 4.5u above top; the 5u
    // shift keeps it in the box. For h = 210 with a hat, u is 2 and top is y + 10.
    const float top = y + (f.hat ? 5 * u : 0), feet = y + h;
    const float headR = 7.5f * u;
    const float headY = top + 9 * u;
    const float shoulder = top + 20 * u, hip = top + 55 * u;
    // A narrow box slims the body without changing its height: with u = 2 and w = 80 it is 49.6
    // wide instead of 60.
    const float bodyW = std::min(w * 0.62f, 30 * u);

    // Legs and shoes.
    c.draw(roundRect(cx - bodyW * 0.42f, hip - 2 * u, bodyW * 0.36f, feet - hip - 3 * u, 2 * u),
           f.trousers, ink(), line);
    c.draw(roundRect(cx + bodyW * 0.06f, hip - 2 * u, bodyW * 0.36f, feet - hip - 3 * u, 2 * u),
           f.trousers, ink(), line);
    // The legs end at feet - 5u, just where the shoes begin. Each shoe is half the body's width,
    // so the two meet at cx.
    const float shoeW = bodyW * 0.5f;
    c.draw(roundRect(cx - bodyW * 0.5f, feet - 5 * u, shoeW, 5 * u, 2 * u), f.shoes, ink(), line);
    c.draw(roundRect(cx + bodyW * 0.0f, feet - 5 * u, shoeW, 5 * u, 2 * u), f.shoes, ink(), line);
    // Arms behind the coat.
    const float armW = 5 * u;
    // The ends of the arms match the hands drawn later: this one stops at hip, the other 4u
    // higher, because that hand is raised to hold things. Move an arm and its hand together.
    c.draw(capsule(cx - bodyW / 2 - armW * 0.3f, shoulder + 3 * u, cx - bodyW / 2 - armW * 0.6f,
                   hip, armW / 2),
           f.coat.scaled(0.85f), ink(), line);
    c.draw(capsule(cx + bodyW / 2 + armW * 0.3f, shoulder + 3 * u, cx + bodyW / 2 + armW * 0.8f,
                   hip - 4 * u, armW / 2),
           f.coat.scaled(0.85f), ink(), line);
    // Coat.
    c.draw(roundRect(cx - bodyW / 2, shoulder, bodyW, hip - shoulder + 6 * u, 5 * u), f.coat, ink(),
           line);
    if (f.stripedShirt) {
        const Shape shirt =
            roundRect(cx - bodyW * 0.2f, shoulder + 1 * u, bodyW * 0.4f, 22 * u, 2 * u);
        // White first, then the stripes, then the outline over the stripes' ends. The stripes
        // start 3, 7, 11, 15 and 19u below the shoulder; the last ends at 20.8u, inside the
        // shirt's lower edge at 23u.
        c.fill(shirt, hex(0xffffff));
        for (float sy = shoulder + 3 * u; sy < shoulder + 22 * u; sy += 4 * u)
            c.fill(rect(cx - bodyW * 0.2f, sy, bodyW * 0.4f, 1.8f * u), hex(0x1d3557));
        c.stroke(shirt, ink(), line * 0.7f);
    } else {
        c.draw(polygon({{cx - bodyW * 0.16f, shoulder},
                        {cx + bodyW * 0.16f, shoulder},
                        {cx, shoulder + 12 * u}}),
               hex(0xf4f1e8), ink(), line * 0.7f);
    }
    // The coat's front seam runs from the collar's tip, 12u below the shoulder, to the coat's
    // lower edge at hip + 6u.
    c.fill(rect(cx - 0.4f * u, shoulder + 12 * u, 0.8f * u, hip - shoulder - 6 * u),
           ink().withAlpha(0.6f));
    // Sticker and badge share the left side of the chest but can appear together: the badge spans
    // 5.5u to 12.5u below the shoulder, the sticker 15.5u to 24.5u. The blood group takes the
    // right side.
    if (f.sticker)
        c.draw(star(cx - bodyW * 0.28f, shoulder + 20 * u, 4.5f * u, 2 * u, 5), hex(0xfee440),
               ink(), line * 0.6f);
    if (f.badge)
        c.draw(star(cx - bodyW * 0.25f, shoulder + 9 * u, 3.5f * u, 1.6f * u, 5), hex(0xf2c14e),
               ink(), line * 0.6f);
    if (!f.bloodGroup.empty()) {
        // The blood-test badge: a drop and the group.
        const float bx = cx + bodyW * 0.04f, by = shoulder + 14 * u, bw = bodyW * 0.44f, bh = 9 * u;
        c.draw(roundRect(bx, by, bw, bh, 1.5f * u), hex(0xf4f1e8), ink(), line * 0.6f);
        const float dx = bx + bh * 0.45f, dy = by + bh * 0.55f, r = bh * 0.26f;
        // Circle and triangle are joined before drawing, so the outline runs round the whole drop
        // and not across it.
        c.draw(unite(circle(dx, dy + r * 0.3f, r),
                     polygon({{dx - r * 0.9f, dy}, {dx, dy - r * 1.7f}, {dx + r * 0.9f, dy}})),
               hex(0xb3202a), ink(), line * 0.4f);
        c.text(f.bloodGroup, bx + bw * 0.65f, by + bh * 0.52f, fonts().sansBold,
               std::max(9, static_cast<int>(6.5f * u)), hex(0xb3202a));
    }
    // Hands: gloved or bare.
    const RGBA hand = f.glovesOn ? f.gloves : f.skin;
    drawHand(c, cx - bodyW / 2 - armW * 0.6f, hip + 1 * u, u, hand, f.glovesOn, line);
    const float rhx = cx + bodyW / 2 + armW * 0.8f, rhy = hip - 3 * u;
    // Starts at 1 because tool 0 belongs in the hand. Tool 1 hangs a quarter of the body's width
    // left of centre, tool 2 as far right; a third would land at 0.75, outside the coat. An empty
    // list skips the loop.
    for (size_t i = 1; i < f.tools.size(); ++i)
        drawObject(c, f.tools[i], cx - bodyW * 0.25f + (i - 1) * bodyW * 0.5f, hip - 1 * u, 11 * u,
                   2);
    if (!f.tools.empty()) drawObject(c, f.tools[0], rhx + 4 * u, rhy + 2 * u, 16 * u, 2);
    if (f.phone) {
        c.draw(roundRect(rhx - 2 * u, rhy - 13 * u, 7 * u, 12 * u, 1.2f * u), hex(0x2b2d42), ink(),
               line * 0.7f);
        c.fill(rect(rhx - 1 * u, rhy - 12 * u, 5 * u, 8 * u), hex(0x4cc9f0));
    }
    // Drawn after the held tool and the phone, so that the hand overlaps them and seems to grip
    // them.
    drawHand(c, rhx, rhy, u, hand, f.glovesOn, line);
    // Neck and head.
    c.draw(rect(cx - 2.5f * u, headY + headR - 1 * u, 5 * u, shoulder - headY - headR + 2 * u),
           f.skin, ink(), line);
    // Must come before the head, which covers the inner edges of both locks.
    if (f.hairStyle == 1) {
        // Long hair falls behind the head to the shoulders, on both sides.
        c.draw(roundRect(cx - headR * 1.2f, headY - headR * 0.6f, headR * 0.6f, headR * 2.1f,
                         headR * 0.3f),
               f.hair, ink(), line);
        c.draw(roundRect(cx + headR * 0.6f, headY - headR * 0.6f, headR * 0.6f, headR * 2.1f,
                         headR * 0.3f),
               f.hair, ink(), line);
    }
    c.draw(circle(cx, headY, headR), f.skin, ink(), line);
    switch (f.hairStyle) {
        // Long hair gets the same top as short hair; its side locks are already there.
        case 0:
        case 1:
            c.draw(ellipse(cx, headY - headR * 0.55f, headR * 1.02f, headR * 0.55f), f.hair, ink(),
                   line);
            break;
        case 3:
            // Six curls from -0.85 to +0.85 head radii, 0.34 apart; with a radius of 0.32 they
            // overlap into one mass.
            for (int i = 0; i < 6; ++i)
                c.draw(circle(cx - headR * 0.85f + i * headR * 0.34f, headY - headR * 0.75f,
                              headR * 0.32f),
                       f.hair, ink(), line * 0.7f);
            break;
        // Style 2 and any unlisted value get just a small patch on the crown.
        default:
            c.draw(ellipse(cx, headY - headR * 0.85f, headR * 0.5f, headR * 0.2f), f.hair, ink(),
                   line * 0.7f);
            break;
    }
    // Face.
    c.fill(circle(cx - headR * 0.35f, headY + headR * 0.05f, std::max(1.2f, headR * 0.1f)), ink());
    // The floor of 1.2 pixels keeps the eyes visible on small figures; it applies once the head's
    // radius drops below 12.
    c.fill(circle(cx + headR * 0.35f, headY + headR * 0.05f, std::max(1.2f, headR * 0.1f)), ink());
    if (f.lipstick)
        c.draw(ellipse(cx, headY + headR * 0.52f, headR * 0.42f, headR * 0.2f), hex(0xd00032),
               ink(), line * 0.5f);
    else
        c.fill(capsule(cx - headR * 0.25f, headY + headR * 0.5f, cx + headR * 0.25f,
                       headY + headR * 0.5f, std::max(0.8f, headR * 0.05f)),
               ink());
    if (f.earring)
        c.draw(circle(cx - headR * 1.0f, headY + headR * 0.45f, headR * 0.3f), f.earringColor,
               ink(), line * 0.5f);
    // Hats follow the hair so that they cover it. The crown comes after the brim and its bottom
    // edge lies on the brim's centre line.
    if (f.hat) {
        c.draw(ellipse(cx, headY - headR * 0.7f, headR * 1.6f, headR * 0.3f), hex(0x3b3f4a), ink(),
               line);
        c.draw(roundRect(cx - headR * 0.9f, headY - headR * 1.8f, headR * 1.8f, headR * 1.1f,
                         headR * 0.3f),
               hex(0x3b3f4a), ink(), line);
    }
    // A cap needs no extra room: its top is 1.15 head radii above headY, still 0.375u below top.
    if (f.cap) {
        c.draw(ellipse(cx - headR * 0.2f, headY - headR * 0.55f, headR * 1.1f, headR * 0.6f),
               hex(0x6b705c), ink(), line);
        c.draw(ellipse(cx + headR * 0.9f, headY - headR * 0.35f, headR * 0.8f, headR * 0.2f),
               hex(0x4a4e3e), ink(), line);
    }
    // The tag starts just beyond the right shoe, which ends at half the body's width. The text is
    // centred in it, 9u across and 3.5u down, and its size never falls below 8.
    if (!f.shoeTag.empty()) {
        c.draw(roundRect(cx + bodyW * 0.55f, feet - 11 * u, 18 * u, 7 * u, 1.5f * u), hex(0xf4f1e8),
               ink(), line * 0.6f);
        c.text(f.shoeTag, cx + bodyW * 0.55f + 9 * u, feet - 7.5f * u, fonts().sansBold,
               std::max(8, static_cast<int>(4.2f * u)), ink());
    }
}

}  // namespace assetgen
