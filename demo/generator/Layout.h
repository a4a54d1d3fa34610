// Where the demo's things stand, in game units (1366 x 768): the scene definitions, the pictures
// drawn to fit them and the end-to-end runs that click them share these numbers.
#pragma once

namespace Demo::Layout {

struct Box {
    float x, y, w, h;
    constexpr float CentreX() const { return x + w / 2; }
    constexpr float CentreY() const { return y + h / 2; }
    constexpr bool Overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

struct Spot {
    float x, y;
};

// --- Harbour --------------------------------------------------------------------------------------
constexpr Box HarbourDoor{252, 428, 66, 130};
constexpr Box Boat{620, 440, 340, 200};
constexpr Box Crates{930, 452, 210, 160};
constexpr Box Barrel{452, 520, 80, 104};
constexpr Box Trap{250, 566, 160, 96};
constexpr Box Gull{600, 250, 100, 50};
constexpr Box Gull2{800, 300, 90, 45};
// How far each gull glides above and below its place.
constexpr float GullGlide = 12, Gull2Glide = 10;
constexpr Box Beam{1128, 70, 200, 200};
// The three things to find, each partly behind something: the wick behind the crates, the match
// box behind the barrel, the key under the lobster trap.
constexpr Box Wick{888, 540, 80, 80};
constexpr Box Matches{478, 560, 90, 60};
constexpr Box Key{196, 604, 110, 50};
// A pixel of each that shows (the wick's coil, the match box's stripe, the key's ring; the oil
// can's body, once the cupboard is open).
constexpr Spot WickShows{906, 582};
constexpr Spot MatchesShows{552, 594};
constexpr Spot KeyShows{203, 629};
constexpr Spot OilShows{797, 512};

// --- Cottage --------------------------------------------------------------------------------------
constexpr Box Cupboard{700, 260, 200, 320};
constexpr Box Oil{755, 436, 90, 100};
constexpr Box Television{340, 300, 220, 170};
constexpr Box Film{14, 13, 192, 144}; // where the film shows in the screen's picture
constexpr Box Stairs{1000, 300, 180, 260};
constexpr Box CottageBack{196, 560, 200, 80};

// --- Lighthouse top -------------------------------------------------------------------------------
constexpr Box Lamp{573, 250, 220, 280};
constexpr Box LampGlow{483, 150, 400, 400};
constexpr Box TopBack{196, 560, 200, 80};
constexpr Box Ending{420, 580, 760, 70};

// --- Interface ------------------------------------------------------------------------------------
constexpr Box Strip{0, 668, 1366, 100};
// The inventory slots (wick, matches, key, oil), and the icon inside each.
constexpr Box Slot(int i) { return {330.0f + i * 110.0f, 682, 90, 72}; }
constexpr Box Icon(int i) { return {343.0f + i * 110.0f, 686, 64, 64}; }
constexpr Box HintButton{950, 683, 70, 70};
constexpr Box MapButton{1032, 683, 70, 70};
constexpr Box PauseButton{1114, 683, 70, 70};
constexpr Box TaskPanel{186, 12, 310, 186};
constexpr Box Greeting{520, 16, 670, 96};
constexpr Box HintRing{0, 0, 140, 140};
constexpr Box Toast{560, 118, 420, 76};
// Notices show under the achievement's card, in the band above everything a player clicks.
constexpr Box Message{500, Toast.y + Toast.h + 2, 690, 42};

// What a notice must never hide while it shows: whatever can be clicked in any place or on the
// strip (a gull over the whole height it glides through), and the ending's words.
constexpr Box Glided(const Box& b, float glide) {
    return {b.x, b.y - glide, b.w, b.h + 2 * glide};
}
constexpr Box UnderNotices[] = {HarbourDoor, Glided(Gull, GullGlide), Glided(Gull2, Gull2Glide), Wick, Matches, Key,
                                Cupboard, Oil, Television, Stairs, CottageBack, Lamp, TopBack, Ending, HintButton,
                                MapButton, PauseButton, Slot(0), Slot(1), Slot(2), Slot(3)};
constexpr bool ClearOfAll(const Box& box) {
    for (const Box& other : UnderNotices)
        if (box.Overlaps(other)) return false;
    return true;
}
static_assert(ClearOfAll(Message) && !Message.Overlaps(Toast));

// --- Cursors --------------------------------------------------------------------------------------
// Where a click lands in each 32 x 32 cursor picture: the cursor files' hot spots, and the offset
// that puts that point of a drawn cursor at the mouse.
constexpr Spot ArrowHotSpot{1, 1};
constexpr Spot HandHotSpot{16, 2}; // the fingertip

// --- Map (the journal's page) ---------------------------------------------------------------------
constexpr Box MapPage{233, 80, 900, 560};
constexpr Spot MapHarbour{453, 460}, MapCottage{683, 280}, MapLighthouse{923, 410};
constexpr Box MapClose{553, 650, 260, 64};

// --- Pause screen ---------------------------------------------------------------------------------
constexpr Box PausePanel{423, 150, 520, 440};
constexpr Box ResumeButton{553, 240, 260, 64};
constexpr Box SaveButton{553, 324, 260, 64};

} // namespace Demo::Layout
