// What the line-up's cards say and what each suspect visibly shows. The suspects' pictures and
// the cards are drawn from this table, and the tests check with it that every clue of a case is
// seen on the culprit and clearly missing on the other suspect, and that every marker card tells
// the truth about the suspect it stands over. The cards' file names are the game's line-up table's
// (game/tables/LineUpTable.h); this table only says what each card shows.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "game/tables/LineUpTable.h"

namespace assetgen::lineup {

enum class Trait {
    Tool,        // value: the object type held in a hand or worn at the belt
    Hair,        // value: the hair colour
    Coat,        // value: the coat colour
    BloodGroup,  // value: the letter on the blood-test badge on the chest (0: a test card)
    ShoeSize,    // value: the size on the tag by the shoes
    Footprint,   // value: a shoe size, shown as a footprint
    Lipstick,
    Taller,   // the taller of the two suspects
    Gloves,   // value: the gloves' colour
    Earring,  // value: the earring's colour
    Sticker,
    StripedShirt,
    Cap,
    Phone,
    NoPhone,
};

struct Card {
    const char* name;
    Trait trait;
    uint32_t value;
    const char* caption;
};

inline constexpr uint32_t kBlonde = 0xf4d35e, kRedHair = 0xc8553d, kBlack = 0x111111;
inline constexpr uint32_t kRedCoat = 0xc0392b, kGreenCoat = 0x3c8d2f, kBlueCoat = 0x2a6fdb;
inline constexpr uint32_t kLeather = 0x7b4b2a, kWool = 0x9aa3ad;
inline constexpr uint32_t kGold = 0xf2c14e, kSilver = 0xd8dee6;
// Object types of the pack's object library.
inline constexpr int kKey = 0, kCup = 1, kScissors = 13, kHammer = 20, kBulb = 31;

namespace cards = arrest::cards;
inline constexpr Card kCards[] = {
    {cards::kCase1Tool1, Trait::Tool, kHammer, "HAMMER"},
    {cards::kCase1Tool2, Trait::Tool, kKey, "KEY"},
    {cards::kCase1Tool3, Trait::Tool, kScissors, "SCISSORS"},
    {cards::kCase9Tool, Trait::Tool, kBulb, "LIGHT BULB"},
    {cards::kHairButton, Trait::Hair, kBlonde, "BLONDE HAIR"},
    {cards::kCase8Hair, Trait::Hair, kRedHair, "RED HAIR"},
    {cards::kClothColorButton, Trait::Coat, kRedCoat, "RED COAT"},
    {cards::kCase4ClothColor, Trait::Coat, kGreenCoat, "GREEN COAT"},
    {cards::kCase7ClothColor, Trait::Coat, kBlueCoat, "BLUE COAT"},
    {cards::kPanelBloodGroup, Trait::BloodGroup, 'B', "BLOOD GROUP B"},
    {cards::kCase5Blood, Trait::BloodGroup, 'A', "BLOOD GROUP A"},
    // The blood markers stand over both suspects: they only say that the blood was tested; the
    // suspects' badges give the groups.
    {cards::kTopBlood, Trait::BloodGroup, 0, "BLOOD TEST"},
    {cards::kCase5Blood1, Trait::BloodGroup, 0, "BLOOD TEST"},
    {cards::kCase5Blood2, Trait::BloodGroup, 0, "BLOOD TEST"},
    {cards::kCase3FootPrint, Trait::Footprint, 42, "FOOTPRINT SIZE 42"},
    {cards::kCase1ShoesSize, Trait::ShoeSize, 44, "SHOE SIZE 44"},
    {cards::kCase3Shoes1, Trait::ShoeSize, 42, "SHOE SIZE 42"},
    {cards::kCase3Shoes2, Trait::ShoeSize, 38, "SHOE SIZE 38"},
    {cards::kCase3Lip, Trait::Lipstick, 0, "LIPSTICK MARK"},
    {cards::kCase3Height, Trait::Taller, 0, "THE TALLER ONE"},
    {cards::kCase4Gloves, Trait::Gloves, kLeather, "LEATHER GLOVES"},
    {cards::kCase4Gloves2, Trait::Gloves, kLeather, "LEATHER GLOVES"},
    {cards::kCase4Gloves1, Trait::Gloves, kWool, "WOOL GLOVES"},
    {cards::kCase4Earring, Trait::Earring, kGold, "GOLD EARRING"},
    {cards::kCase8Earring, Trait::Earring, kSilver, "SILVER EARRING"},
    {cards::kCase5Sticker, Trait::Sticker, 0, "STAR STICKER"},
    {cards::kCase5TShirt, Trait::StripedShirt, 0, "STRIPED T-SHIRT"},
    {cards::kCase6Cap, Trait::Cap, 0, "FLAT CAP"},
    {cards::kCase7Mbl, Trait::Phone, 0, "MOBILE PHONE"},
    {cards::kCase7MobileYes, Trait::Phone, 0, "HAS A MOBILE"},
    {cards::kCase7MobileNo, Trait::NoPhone, 0, "NO MOBILE"},
};

constexpr const Card* findCard(std::string_view name) {
    for (const Card& c : kCards)
        if (name == c.name) return &c;
    return nullptr;
}

// What a suspect's picture shows.
struct Look {
    uint32_t hair, coat;
    char bloodGroup;  // on a badge on the chest; 0: no badge
    int shoeSize;     // on a tag by the shoes; 0: no tag
    bool lipstick;
    uint32_t gloves;   // 0: bare hands
    uint32_t earring;  // 0: none
    bool sticker, stripedShirt, cap, phone;
    std::array<int, 3> tools;  // object types, -1: none; the first is held in the right hand
};

inline constexpr std::array<int, 3> kNoTools{-1, -1, -1};

// The suspects of each case, left then right (the game's line-up tells who is the culprit).
// clang-format off
inline constexpr std::array<Look, 2> kLooks[] = {
    // case 1: the culprit (left) carries the three tools; both wear size 44
    {{{0x8d6e63, 0x5c6b73, 0, 44, false, 0, 0, false, false, false, false, {kHammer, kKey, kScissors}},
      {0x2b1d14, 0x6d6875, 0, 44, false, 0, 0, false, false, false, false, {kCup, -1, -1}}}},
    // case 2: blonde, red coat, group B (left) against black hair, grey coat, group O
    {{{kBlonde, kRedCoat, 'B', 0, false, 0, 0, false, false, false, false, kNoTools},
      {kBlack, 0x6d6875, 'O', 0, false, 0, 0, false, false, false, false, kNoTools}}},
    // case 3: the culprit (right) is taller, wears lipstick and size 42
    {{{0x5b3a20, 0x8d6b4f, 0, 38, false, 0, 0, false, false, false, false, kNoTools},
      {kBlack, 0x4a4e69, 0, 42, true, 0, 0, false, false, false, false, kNoTools}}},
    // case 4: leather gloves, a gold earring and a green coat (left) against wool gloves, navy
    {{{0x2b1d14, kGreenCoat, 0, 0, false, kLeather, kGold, false, false, false, false, kNoTools},
      {0x5b3a20, 0x2a4d8f, 0, 0, false, kWool, 0, false, false, false, false, kNoTools}}},
    // case 5: group A, a star sticker and a striped shirt (left) against group B
    {{{0x8d6e63, 0x5c6b73, 'A', 0, false, 0, 0, true, true, false, false, kNoTools},
      {0x2b1d14, 0x6d6875, 'B', 0, false, 0, 0, false, false, false, false, kNoTools}}},
    // case 6: lipstick, red hair and scissors (left); both wear size 44
    {{{kRedHair, 0x4a4e69, 0, 44, true, 0, 0, false, false, false, false, {kScissors, -1, -1}},
      {kBlack, 0x5c6b73, 0, 44, false, 0, 0, false, false, false, false, kNoTools}}},
    // case 7: a phone, leather gloves and a blue coat (right)
    {{{0x5b3a20, 0x8d6b4f, 0, 0, false, 0, 0, false, false, false, false, kNoTools},
      {kBlack, kBlueCoat, 0, 0, false, kLeather, 0, false, false, false, true, kNoTools}}},
    // case 8: group A, red hair and a silver earring (left) against group B, black hair
    {{{kRedHair, 0x6d6875, 'A', 0, false, 0, kSilver, false, false, false, false, kNoTools},
      {kBlack, 0x8d6b4f, 'B', 0, false, 0, 0, false, false, false, false, kNoTools}}},
    // case 9: scissors, a light bulb and a red coat (right); sizes as the markers say
    {{{0x8d6e63, kGreenCoat, 0, 42, false, 0, 0, false, false, false, false, kNoTools},
      {0x2b1d14, kRedCoat, 0, 38, false, 0, 0, false, false, false, false, {kScissors, kBulb, -1}}}},
    // case 10: the culprit (left) is taller, group B, with a flat cap; the other is group O
    {{{kBlack, 0x4a4e69, 'B', 0, false, 0, 0, false, false, true, false, kNoTools},
      {0x8d6e63, 0x5c6b73, 'O', 0, false, 0, 0, false, false, false, false, kNoTools}}},
};
// clang-format on
static_assert(std::size(kLooks) == arrest::kLineUps.size(),
              "every line-up needs the looks of its two suspects here");

// How far apart two colours look (distance in RGB, 0..441).
inline float colourDistance(uint32_t a, uint32_t b) {
    const auto channel = [](uint32_t c, int shift) {
        return static_cast<float>(c >> shift & 0xff);
    };
    const float dr = channel(a, 16) - channel(b, 16), dg = channel(a, 8) - channel(b, 8);
    const float db = channel(a, 0) - channel(b, 0);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// Colours closer than this are the same colour to the eye; farther than kDifferent, plainly not.
inline constexpr float kSame = 30, kDifferent = 110;

enum class Seen { Yes, No, Unclear };

inline Seen colourSeen(uint32_t shown, uint32_t asked) {
    if (shown == 0) return Seen::No;
    const float d = colourDistance(shown, asked);
    return d <= kSame ? Seen::Yes : (d >= kDifferent ? Seen::No : Seen::Unclear);
}

constexpr Seen yesNo(bool b) {
    return b ? Seen::Yes : Seen::No;
}

// Whether `look` shows what `card` says. `taller`: the suspect is the taller of the two. A card
// without a value (a blood test) is seen on anyone who shows a value of its kind.
inline Seen shows(const Look& look, const Card& card, bool taller) {
    switch (card.trait) {
        case Trait::Tool:
            for (int t : look.tools)
                if (t == static_cast<int>(card.value)) return Seen::Yes;
            return Seen::No;
        case Trait::Hair:
            return colourSeen(look.hair, card.value);
        case Trait::Coat:
            return colourSeen(look.coat, card.value);
        case Trait::BloodGroup:
            if (card.value == 0) return yesNo(look.bloodGroup != 0);
            return yesNo(look.bloodGroup == static_cast<char>(card.value));
        case Trait::ShoeSize:
        case Trait::Footprint:
            return yesNo(look.shoeSize == static_cast<int>(card.value));
        case Trait::Lipstick:
            return yesNo(look.lipstick);
        case Trait::Taller:
            return yesNo(taller);
        case Trait::Gloves:
            return colourSeen(look.gloves, card.value);
        case Trait::Earring:
            return colourSeen(look.earring, card.value);
        case Trait::Sticker:
            return yesNo(look.sticker);
        case Trait::StripedShirt:
            return yesNo(look.stripedShirt);
        case Trait::Cap:
            return yesNo(look.cap);
        case Trait::Phone:
            return yesNo(look.phone);
        case Trait::NoPhone:
            return yesNo(!look.phone);
    }
    return Seen::Unclear;
}

}  // namespace assetgen::lineup
