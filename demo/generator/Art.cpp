// Drawing the demo's locations, objects, interface and cursors with shapes and gradients, in one
// dusk palette: navy and ember skies, slate sea, plum and umber wood, brass and cream highlights.
#include "Art.h"
#include "Layout.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace Demo {

namespace {

namespace L = Layout;

// Only these eight colours are shared by name; elsewhere the same strings are often passed to Hex
// directly (Slate's in the tower and the strip slots, Wood's in the barrel and the cottage table),
// so changing a constant here does not recolour those shapes.
const Rgba Ink = Hex("#141726");
const Rgba Brass = Hex("#d9a441");
const Rgba Cream = Hex("#f4e7c5");
const Rgba Umber = Hex("#5c3b27");
const Rgba Wood = Hex("#7b5136");
const Rgba Plum = Hex("#4a3b4f");
const Rgba Wine = Hex("#7a2f3a");
const Rgba Slate = Hex("#2a2d44");

// The lighthouse on its rock, far right of the harbour (its lantern dark until the lamp is lit).
void HarbourLighthouse(Canvas& c) {
    // The rock's base lies on y 430, the row where Harbour's sky gradient ends and the sea begins,
    // so the rock sits on the horizon.
    c.Polygon({{1100, 430}, {1160, 372}, {1290, 380}, {1366, 430}}, Ink);
    // The tower tapers from 66 units wide at its foot (x 1195 to 1261) to 30 at the top (1213 to
    // 1243), where the gallery slab at y 180 covers its end.
    c.Polygon({{1195, 378}, {1213, 180}, {1243, 180}, {1261, 378}}, Hex("#2a2d44"));
    // Each band is 25 units tall, rises 55 units and pulls in 2 units a side: band 0 spans y 305
    // to 330 and x 1199 to 1257, band 2 spans y 195 to 220 and x 1203 to 1253.
    for (int band = 0; band < 3; ++band)
        c.Polygon({{1199.0f + band * 2, 330.0f - band * 55}, {1202.0f + band * 2, 305.0f - band * 55},
                   {1254.0f - band * 2, 305.0f - band * 55}, {1257.0f - band * 2, 330.0f - band * 55}},
                  Wine);
    c.Rect(1200, 180, 1256, 186, Ink);
    // The lantern is drawn unlit here; the lit look comes from the separate HarbourBeam picture.
    c.Rect(1207, 158, 1249, 180, Hex("#3b3f5c"));
    // The two mullions at x 1221 and 1235 split the 42-unit lantern, 1207 to 1249, into three
    // 14-unit panes.
    c.Line(1221, 158, 1221, 180, 2, Ink);
    c.Line(1235, 158, 1235, 180, 2, Ink);
    // The roof's apex at x 1228 is the lantern's centre, (1207 + 1249) / 2.
    c.Polygon({{1200, 160}, {1228, 136}, {1256, 160}}, Ink);
}

Canvas Harbour() {
    Canvas c(1366, 768);
    // Everything above row 430 is sky; later shapes use 430 as the horizon.
    c.VerticalGradient(0, 430, Hex("#1c1f4d"), Hex("#f2925c"));
    c.Sparkle(0, 0, 1366, 220, 90, 1.2f, Hex("#fff6d8", 0.9f), 7);
    // The sun is centred on the horizon and drawn before the sea; the sea gradient painted from
    // row 430 down then covers the lower half of both the glow and the disc.
    c.Glow(640, 430, 260, Hex("#ffcf7a", 0.55f));
    c.Circle(640, 430, 70, Hex("#ffd98e"));
    // A far headland on the horizon, left.
    c.Polygon({{0, 430}, {0, 392}, {120, 380}, {260, 398}, {420, 414}, {520, 430}}, Hex("#4a3552", 0.85f));
    c.VerticalGradient(430, 768, Hex("#2b4a6b"), Hex("#0c1a2e"));
    // The sun's reflection widens and spreads out downward: row y = 440 + i²/2 and half-width 30 +
    // 9i give a 60-wide strip at 440 for i = 0, a 150-wide one at 490 for i = 10, and a 510-wide
    // one at 752.5 for i = 25, while alpha falls from 0.35 to 0.075.
    for (int i = 0; i < 26; ++i) {
        const float y = 440 + i * i * 0.5f;
        const float w = 30 + i * 9.0f;
        c.Rect(640 - w, y, 640 + w, y + 2 + i * 0.12f, Hex("#ffcf7a", 0.35f - i * 0.011f));
    }
    c.Sparkle(0, 440, 1366, 760, 160, 1.6f, Hex("#9fd0ff", 0.45f), 11);
    // The lighthouse is drawn after the sea so that its rock covers the water.
    HarbourLighthouse(c);
    // The jetty on the right, where the crates stand.
    for (float x : {900.0f, 1000.0f, 1100.0f, 1190.0f})
        c.Rect(x, 600, x + 14, 700, Hex("#241818"));
    // The deck is drawn after the posts at x 900, 1000, 1100 and 1190 and covers their tops at
    // rows 600 to 614.
    c.Rect(880, 598, 1230, 614, Hex("#5b4236"));
    // The plank seams are 44 apart, from x 880 to 1188, all within the deck's 880 to 1230.
    for (int i = 0; i < 8; ++i)
        c.Line(880.0f + i * 44, 599, 880.0f + i * 44, 613, 2, Hex("#241818", 0.8f));
    // The quay with its planks and bollard.
    c.Polygon({{0, 560}, {560, 560}, {600, 600}, {600, 768}, {0, 768}}, Hex("#3a2a2a"));
    for (int i = 0; i < 7; ++i)
        c.Rect(0, 575.0f + i * 28, 590, 577.0f + i * 28, Hex("#241818", 0.8f));
    c.Rect(0, 556, 562, 566, Hex("#5b4236"));
    // The bollard's post spans x 120 to 146, so the circle at x 133 centres its round head on the
    // post's top at y 520.
    c.Rect(120, 520, 146, 560, Ink);
    c.Circle(133, 520, 15, Ink);
    // The keeper's cottage on the quay.
    c.Rect(60, 300, 380, 560, Plum);
    // The roof runs from x 40 to 400 and overhangs the wall (60 to 380) by 20 a side; the chimney
    // after it is drawn on top of it.
    c.Polygon({{40, 305}, {220, 200}, {400, 305}}, Hex("#2b2232"));
    c.Rect(280, 215, 310, 270, Hex("#2b2232"));
    // The glow is centred on the window's middle (120, 390), and the two lines through that point
    // split the window into four panes.
    c.Rect(90, 360, 150, 420, Hex("#f7c66b"));
    c.Glow(120, 390, 70, Hex("#ffcf7a", 0.4f));
    c.Line(120, 360, 120, 420, 3, Plum);
    c.Line(90, 390, 150, 390, 3, Plum);
    c.Rect(244, 420, 326, 428, Hex("#2b2232"));
    // Grain comes last so that it covers every shape drawn before it.
    c.Grain(0.025f, 3);
    return c;
}

// The lighthouse's light over the harbour, shown once the lamp burns again.
Canvas HarbourBeam() {
    Canvas c(int(L::Beam.w), int(L::Beam.h));
    // cx and cy are the canvas centre, where the beam starts.
    const float cx = L::Beam.w / 2, cy = L::Beam.h / 2;
    c.Glow(cx, cy, 100, Hex("#ffe9a8", 0.8f));
    // The beam runs from the centre to the left edge. It is 8 units tall at the centre (cy − 4 to
    // cy + 4) and 44 at x 0 (cy − 26 to cy + 18), so it also tilts upward.
    c.Polygon({{cx, cy - 4}, {0, cy - 26}, {0, cy + 18}, {cx, cy + 4}}, Hex("#fff4c8", 0.35f));
    c.Circle(cx, cy, 9, Hex("#fffbe8"));
    return c;
}

Canvas Cottage() {
    Canvas c(1366, 768);
    c.VerticalGradient(0, 560, Hex("#5a3d34"), Hex("#3a2723"));
    // Fourteen wall seams, 3 wide, stand every 100 units from x 0 to 1300.
    for (int i = 0; i < 14; ++i)
        c.Rect(i * 100.0f, 0, i * 100.0f + 3, 560, Hex("#2e1f1c", 0.6f));
    c.Rect(0, 540, 1366, 560, Hex("#2e1f1c"));
    c.VerticalGradient(560, 768, Hex("#6b4b35"), Hex("#2f2018"));
    // The six floorboard lines are 34 apart, from y 590 to 760.
    for (int i = 0; i < 6; ++i)
        c.Line(0, 590.0f + i * 34, 1366, 590.0f + i * 34, 2, Hex("#2f2018", 0.6f));
    // A rug under the table.
    c.Polygon({{250, 600}, {670, 600}, {710, 664}, {210, 664}}, Hex("#7a2f3a", 0.8f));
    // A second trapezoid, inset in the first, gives the rug a border.
    c.Polygon({{272, 610}, {650, 610}, {680, 654}, {242, 654}}, Hex("#a8703f", 0.5f));
    // The window on the sea at dusk, between the shelf and the cupboard.
    const float wx0 = 520, wx1 = 672, wy0 = 96, wy1 = 262, mid = 186;
    c.Rect(wx0 - 10, wy0 - 10, wx1 + 10, wy1 + 10, Hex("#2a1d1a"));
    // Each row gets its own colour mixed by (y − wy0) / (mid − wy0): 0 at row 96, 0.5 at row 141
    // and 89/90 on the last sky row, 185. The pair is Harbour's sky.
    for (int y = int(wy0); y < int(mid); ++y)
        c.Rect(wx0, float(y), wx1, float(y + 1), Mix(Hex("#1c1f4d"), Hex("#f2925c"), (y - wy0) / (mid - wy0)));
    // The sun sits on the horizon row mid; the sea rect drawn next hides its lower half.
    c.Circle((wx0 + wx1) / 2, mid, 20, Hex("#ffd98e"));
    c.Rect(wx0, mid, wx1, wy1, Hex("#1f3a57"));
    c.Rect(wx0 + 30, mid + 4, wx1 - 30, mid + 7, Hex("#ffcf7a", 0.4f));
    // The crossbars run through the window's centre, x 596, and through the horizon row mid.
    c.Line((wx0 + wx1) / 2, wy0, (wx0 + wx1) / 2, wy1, 6, Hex("#2a1d1a"));
    c.Line(wx0, mid, wx1, mid, 6, Hex("#2a1d1a"));
    c.Rect(wx0 - 16, wy1 + 6, wx1 + 16, wy1 + 16, Hex("#6b4430"));
    // A shelf with jars over the table.
    c.Rect(300, 240, 480, 250, Wood);
    // All jar bottoms are at y 240, the top of the shelf board.
    c.Rect(316, 204, 346, 240, Hex("#8fb0a0", 0.8f));
    c.Rect(360, 214, 386, 240, Hex("#c98a2a", 0.8f));
    c.Rect(400, 196, 424, 240, Hex("#6d8fb5", 0.8f));
    c.Rect(438, 210, 462, 240, Hex("#b3262d", 0.7f));
    // The table with its lamp light.
    c.Glow(450, 420, 320, Hex("#ffc46b", 0.22f));
    // The legs hang from the underside of the tabletop at y 492.
    c.Rect(300, 470, 620, 492, Hex("#7b5136"));
    c.Rect(316, 492, 336, 640, Umber);
    c.Rect(584, 492, 604, 640, Umber);
    c.Grain(0.02f, 5);
    return c;
}

Canvas LighthouseTop() {
    Canvas c(1366, 768);
    c.VerticalGradient(0, 768, Hex("#0b0f2b"), Hex("#35305e"));
    c.Sparkle(0, 0, 1366, 460, 220, 1.3f, Hex("#fff6d8", 0.9f), 17);
    c.Circle(1080, 120, 46, Hex("#f5f0dc"));
    // A sky-coloured disc, offset by (20, −12) and drawn over the pale one, leaves a crescent. Its
    // colour is the top colour of the gradient, which near row 108 of 768 is still close to the
    // sky behind it.
    c.Circle(1100, 108, 42, Hex("#0b0f2b"));
    // Sea far below, then the gallery floor and its railing.
    c.VerticalGradient(430, 470, Hex("#1f3a57"), Hex("#2b4a6b"));
    c.Rect(0, 560, 1366, 768, Hex("#23243a"));
    // Twenty-eight balusters stand every 50 units from x 0 to 1350, between the rails at 462 to
    // 474 and 556 to 566.
    for (int i = 0; i < 28; ++i)
        c.Rect(i * 50.0f, 470, i * 50.0f + 8, 560, Hex("#555a78"));
    c.Rect(0, 462, 1366, 474, Hex("#6c7196"));
    c.Rect(0, 556, 1366, 566, Hex("#6c7196"));
    // The lantern room around the lamp.
    c.Rect(520, 220, 846, 560, Hex("#2c2f4a", 0.85f));
    // The last bar starts at 838, so its 8 units end at 846, the room's right edge.
    for (float x : {520.0f, 628.0f, 736.0f, 838.0f})
        c.Rect(x, 220, x + 8, 560, Hex("#1b1d30"));
    // The roof's apex at x 683 is the centre of the room, (520 + 846) / 2; the plinth at 600 to
    // 766 is centred there too.
    c.Polygon({{500, 222}, {683, 120}, {866, 222}}, Wine);
    c.Rect(600, 530, 766, 560, Hex("#4d5270"));
    c.Grain(0.02f, 9);
    return c;
}

// The lamp: an empty burner, with the wick in it, with oil in its reservoir, both, or burning.
Canvas Lamp(bool wick, bool oil, bool lit) {
    // DrawPictures uses five flag combinations. The lamp's parts are centred on x 110: the
    // reservoir (40 to 180), the chimney (55 to 165) and the flame.
    Canvas c(int(L::Lamp.w), int(L::Lamp.h));
    // The glow is drawn first so that every other part lies over it.
    if (lit) c.Glow(110, 120, 110, Hex("#ffe08a", 0.9f));
    // The reservoir, dark when dry and amber with oil.
    c.Rect(40, 200, 180, 262, Hex("#4d5270"));
    if (oil) {
        // The oil sits 8 units inside the reservoir; the lighter strip at rows 212 to 220 is its
        // surface.
        c.Rect(48, 212, 172, 256, Hex("#c98a2a"));
        c.Rect(48, 212, 172, 220, Hex("#f2c25c"));
    }
    c.Rect(40, 262, 180, 276, Brass);
    // The glass chimney and its burner.
    c.Rect(55, 60, 165, 200, lit ? Hex("#fff1b8", 0.9f) : Hex("#9fb2c8", 0.35f));
    c.Rect(90, 182, 130, 200, Brass);
    // With lit set, the wick is drawn even if wick is false; every lit call in DrawPictures also
    // passes wick as true.
    if (wick || lit) {
        c.Rect(101, 142, 119, 184, Cream);
        c.Line(104, 150, 116, 150, 2, Hex("#e2cf9f"));
        c.Line(104, 164, 116, 164, 2, Hex("#e2cf9f"));
        // The wick's tip is darker when lit.
        c.Rect(101, 136, 119, 144, lit ? Hex("#3a2a22") : Hex("#6b5a4a"));
    }
    // The burner ring and the brass caps come after the wick so they overlap its ends.
    c.Ring(110, 130, 40, 6, Brass);
    c.Rect(50, 48, 170, 62, Brass);
    c.Rect(50, 198, 170, 210, Brass);
    if (lit) {
        // The flame is drawn last so that it shows over the chimney glass.
        c.Polygon({{110, 96}, {124, 130}, {110, 148}, {96, 130}}, Hex("#ffb347"));
        c.Circle(110, 132, 12, Hex("#ffffff"));
    }
    return c;
}

Canvas LampGlow() {
    Canvas c(int(L::LampGlow.w), int(L::LampGlow.h));
    // Both glows are centred on (200, 200); the outer one's radius of 200 reaches x and y 0 and
    // 400.
    c.Glow(200, 200, 200, Hex("#ffd98e", 0.7f));
    c.Glow(200, 200, 90, Hex("#fff4c8", 0.6f));
    return c;
}

Canvas Boat() {
    Canvas c(int(L::Boat.w), int(L::Boat.h));
    c.Polygon({{10, 120}, {330, 120}, {290, 180}, {50, 180}}, Hex("#6d3b2f"));
    c.Rect(20, 120, 320, 130, Hex("#c9a36b"));
    c.Line(30, 150, 310, 150, 3, Hex("#4a271f"));
    // The mast runs from the masthead at (170, 20) down to the deck; the sails hang on either side
    // and the stay goes from the masthead to the bow at (20, 120).
    c.Line(170, 20, 170, 122, 6, Hex("#2a1d1a"));
    c.Polygon({{176, 28}, {290, 112}, {176, 112}}, Hex("#efe3c4"));
    c.Polygon({{164, 40}, {90, 112}, {164, 112}}, Hex("#d8c9a4"));
    c.Line(170, 20, 20, 120, 1.5f, Hex("#2a1d1a", 0.7f));
    return c;
}

Canvas Crates() {
    Canvas c(int(L::Crates.w), int(L::Crates.h));
    // Each tuple is x, y and side. The top crate (80 units, rows 0 to 80) is drawn first, so the
    // two lower crates, from row 60, cover its bottom 20 rows. The left lower crate (x 10 to 105)
    // is drawn last and covers 5 units of the right one (x 100 to 195).
    for (auto [x, y, s] : {std::tuple{55.0f, 0.0f, 80.0f}, {100.0f, 60.0f, 95.0f}, {10.0f, 60.0f, 95.0f}}) {
        c.Rect(x, y, x + s, y + s, Hex("#8a5a34"));
        c.Rect(x + 4, y + 4, x + s - 4, y + s - 4, Hex("#a8703f"));
        // The diagonal brace runs between the inner corners, 6 units in from each corner.
        c.Line(x + 6, y + 6, x + s - 6, y + s - 6, 7, Hex("#7a4c2b"));
        c.Rect(x + 4, y + s / 2 - 2, x + s - 4, y + s / 2 + 2, Hex("#7a4c2b", 0.5f));
    }
    return c;
}

Canvas Barrel() {
    Canvas c(int(L::Barrel.w), int(L::Barrel.h));
    // The barrel bulges to its widest, x 2 to 78, at row 52, halfway down.
    c.Polygon({{8, 4}, {72, 4}, {78, 52}, {72, 100}, {8, 100}, {2, 52}}, Hex("#7b5136"));
    for (float x : {20.0f, 40.0f, 60.0f})
        c.Line(x, 6, x, 98, 2, Hex("#5c3b27"));
    for (float y : {18.0f, 86.0f})
        c.Rect(4, y, 76, y + 6, Hex("#3b3f5c"));
    c.Rect(8, 2, 72, 8, Hex("#5c3b27"));
    return c;
}

// A lobster trap: a wooden frame with a net whose holes show what lies behind.
Canvas Trap() {
    Canvas c(int(L::Trap.w), int(L::Trap.h));
    const Rgba frame = Hex("#8a6a4a"), net = Hex("#c9b79a", 0.9f);
    // The top bar peaks at (80, 4) and meets the sides at rows 30 to 36.
    c.Polygon({{4, 30}, {80, 4}, {156, 30}, {156, 36}, {80, 10}, {4, 36}}, frame);
    // Ten uprights, at x 12, 26 and so on up to 138, each start on the roof's slope: at x 12 the
    // top is 30 − 8/76·26 ≈ 27.3, at x 68 it is ≈ 8.1, and past the peak (x 82) it is ≈ 4.7.
    for (float x = 12; x < 152; x += 14)
        c.Line(x, 30 - (x < 80 ? (x - 4) / 76 * 26 : (156 - x) / 76 * 26), x, 92, 2.5f, net);
    for (float y = 44; y < 92; y += 14)
        c.Line(4, y, 156, y, 2.5f, net);
    // The frame comes after the net so that the posts and the sill cover the net's ends; the
    // centre post (76 to 84) also hides the upright at x 82.
    c.Rect(2, 30, 10, 94, frame);
    c.Rect(150, 30, 158, 94, frame);
    c.Rect(2, 88, 158, 96, frame);
    c.Rect(76, 6, 84, 94, frame);
    return c;
}

Canvas Gull(float w, float h) {
    Canvas c(static_cast<int>(w), static_cast<int>(h));
    // The gull is designed on a 100 by 50 grid and scaled to w by h; the body circle's radius
    // follows the width scale only.
    const float sx = w / 100, sy = h / 50;
    std::vector<std::pair<float, float>> wing = {{4, 20}, {30, 8}, {50, 28}, {70, 8}, {96, 20}, {70, 16}, {50, 38}, {30, 16}};
    // This scales the wing outline in place before it is drawn.
    for (auto& [x, y] : wing)
        x *= sx, y *= sy;
    c.Polygon(wing, Hex("#f4f1ea"));
    c.Circle(50 * sx, 30 * sy, 5 * sx, Hex("#f4f1ea"));
    return c;
}

// A coiled lamp wick: a tight spiral of cord with its charred end sticking out.
Canvas Wick() {
    Canvas c(int(L::Wick.w), int(L::Wick.h));
    // The spiral starts at its own centre (40, 42), so its first segment leaves from there.
    float px = 40, py = 42;
    for (int i = 1; i <= 120; ++i) {
        // Over 120 steps t reaches 19.2, about three turns. The radii grow to 28.9 across and 24.1
        // down, so the coil spans about x 11 to 69 and y 18 to 66.
        const float t = i * 0.16f;
        const float x = 40 + std::cos(t) * (2.0f + t * 1.4f), y = 42 + std::sin(t) * (2.0f + t * 1.15f);
        // The colour changes every six segments (i % 12 < 6).
        c.Line(px, py, x, y, 8.0f, i % 12 < 6 ? Cream : Hex("#e2cf9f"));
        px = x, py = y;
    }
    // The loose end leaves the coil's last point and ends in the dark tip at (74, 10).
    c.Line(px, py, 74, 10, 6, Cream);
    c.Circle(74, 10, 4, Hex("#3a2a22"));
    return c;
}

Canvas Matches() {
    Canvas c(int(L::Matches.w), int(L::Matches.h));
    c.Rect(4, 14, 86, 56, Hex("#b3262d"));
    c.Rect(4, 28, 86, 40, Hex("#f2d46b"));
    // The match stands above the box, with its head circle at (33, 4) on the stick's top.
    c.Rect(30, 2, 36, 16, Hex("#e8d7ad"));
    c.Circle(33, 4, 5, Hex("#7a1a1a"));
    return c;
}

Canvas Key() {
    Canvas c(int(L::Key.w), int(L::Key.h));
    // The ring is the bow; the shaft leaves it at x 36, and the two teeth hang below the shaft at
    // x 84 and 96, 13 and 9 units long.
    c.Ring(22, 25, 15, 7, Brass);
    c.Rect(36, 21, 104, 29, Brass);
    c.Rect(84, 29, 92, 42, Brass);
    c.Rect(96, 29, 104, 38, Brass);
    return c;
}

Canvas OilCan() {
    Canvas c(int(L::Oil.w), int(L::Oil.h));
    c.Rect(14, 36, 70, 96, Hex("#4f7a4a"));
    c.Rect(14, 56, 70, 70, Hex("#d9a441", 0.85f));
    c.Polygon({{70, 46}, {88, 14}, {92, 18}, {76, 54}}, Hex("#8a8f9a"));
    c.Ring(42, 30, 14, 5, Hex("#8a8f9a"));
    return c;
}

Canvas Cupboard(bool open) {
    Canvas c(int(L::Cupboard.w), int(L::Cupboard.h));
    // The cupboard is drawn on a 200 by 320 grid, whatever L::Cupboard's size.
    c.Rect(0, 0, 200, 320, Umber);
    c.Rect(0, 0, 200, 10, Hex("#4a2f22"));
    if (open) {
        // When open, a dark interior with shelves at rows 130 and 276 is drawn, and the jars stand
        // on the upper shelf at row 130.
        c.Rect(14, 14, 186, 306, Hex("#2a1a12"));
        for (float y : {130.0f, 276.0f})
            c.Rect(14, y, 186, y + 8, Umber);
        // Jars on the upper shelf.
        c.Rect(30, 96, 60, 130, Hex("#8fb0a0", 0.8f));
        c.Rect(74, 104, 100, 130, Hex("#b3262d", 0.7f));
        c.Rect(130, 90, 160, 130, Hex("#c9b79a", 0.8f));
        // The doors swung wide on either side.
        c.Rect(-6, 14, 6, 306, Wood);
        c.Rect(194, 14, 206, 306, Wood);
    } else {
        // The closed doors leave a 4-unit gap (98 to 102), and the hasp plate at 95 to 105 is
        // drawn across it between the two knobs.
        c.Rect(14, 14, 98, 306, Wood);
        c.Rect(102, 14, 186, 306, Wood);
        for (float x : {24.0f, 112.0f}) {
            c.Rect(x, 30, x + 64, 150, Hex("#6b4430"));
            c.Rect(x, 170, x + 64, 290, Hex("#6b4430"));
        }
        c.Circle(90, 160, 6, Brass);
        c.Circle(110, 160, 6, Brass);
        c.Rect(95, 150, 105, 176, Hex("#3b3f5c"));
    }
    return c;
}

Canvas Door() {
    Canvas c(int(L::HarbourDoor.w), int(L::HarbourDoor.h));
    c.Rect(0, 0, 66, 130, Hex("#6b3f2a"));
    c.Rect(6, 6, 60, 124, Hex("#85533a"));
    c.Rect(12, 14, 54, 56, Hex("#6b3f2a"));
    c.Rect(12, 70, 54, 116, Hex("#6b3f2a"));
    c.Circle(50, 66, 5, Brass);
    return c;
}

Canvas Stairs() {
    Canvas c(int(L::Stairs.w), int(L::Stairs.h));
    c.Rect(20, 0, 30, 250, Hex("#2e1f1c"));
    // Each tread sits 30 units higher than the last and starts 8 further right: tread 0 covers y
    // 230 to 250 and x 20 to 160, tread 7 covers y 20 to 40 and x 76 to 174. The 5-row strip in a
    // lighter colour is its edge.
    for (int i = 0; i < 8; ++i) {
        const float y = 230.0f - i * 30;
        c.Rect(20.0f + i * 8, y, 160.0f + i * 2, y + 20, Hex("#4a3127"));
        c.Rect(20.0f + i * 8, y, 160.0f + i * 2, y + 5, Hex("#6b4430"));
    }
    // An arrow up the stairs.
    c.Polygon({{120, 10}, {150, 40}, {132, 40}, {132, 70}, {108, 70}, {108, 40}, {90, 40}}, Cream);
    return c;
}

// A wooden sign pointing back (left).
Canvas SignBack() {
    Canvas c(int(L::CottageBack.w), int(L::CottageBack.h));
    // The post is drawn before the board, so the board covers its top.
    c.Rect(96, 40, 108, 80, Hex("#4a2f22"));
    // The board's point is at (0, 24), on the left; the inner polygon is a face inset about 4
    // units.
    c.Polygon({{0, 24}, {30, 4}, {196, 4}, {196, 48}, {30, 48}}, Wood);
    c.Polygon({{6, 24}, {32, 8}, {192, 8}, {192, 44}, {32, 44}}, Hex("#8a5a34"));
    return c;
}

Canvas Television() {
    Canvas c(int(L::Television.w), int(L::Television.h));
    c.Rect(0, 0, 220, 170, Hex("#4a2f22"));
    c.Rect(6, 6, 214, 164, Hex("#6b4430"));
    c.Rect(12, 11, 208, 159, Hex("#101018"));
    return c;
}

Canvas Strip() {
    Canvas c(int(L::Strip.w), int(L::Strip.h));
    // The strip is drawn in its own coordinates, from row 0 to 100.
    c.VerticalGradient(0, 100, Hex("#10121f", 0.7f), Hex("#10121f", 0.94f));
    c.Rect(0, 0, 1366, 3, Hex("#d9a441", 0.8f));
    for (int i = 0; i < 4; ++i) {
        const L::Box slot = L::Slot(i);
        // Slot positions are in screen coordinates. Only y is made strip-local, by subtracting
        // L::Strip.y; x is used unchanged, which lines up while the strip starts at screen x 0.
        const float x = slot.x, y = slot.y - L::Strip.y;
        c.Rect(x, y, x + slot.w, y + slot.h, Hex("#2a2d44", 0.9f));
        // Each slot gets a 2-unit light edge on top and a 2-unit dark one at the bottom.
        c.Rect(x, y, x + slot.w, y + 2, Hex("#d9a441", 0.6f));
        c.Rect(x, y + slot.h - 2, x + slot.w, y + slot.h, Hex("#0b0c16", 0.8f));
    }
    return c;
}

// The frame around the slot of the item in hand.
Canvas SlotSelected() {
    // Only slot 0 is measured, so the frame fits every slot only while all slots share slot 0's
    // size.
    const L::Box slot = L::Slot(0);
    Canvas c(int(slot.w), int(slot.h));
    // Four 4-unit bars make the border, and the faint fill covers the inside between them.
    c.Rect(0, 0, slot.w, 4, Hex("#ffe08a"));
    c.Rect(0, slot.h - 4, slot.w, slot.h, Hex("#ffe08a"));
    c.Rect(0, 0, 4, slot.h, Hex("#ffe08a"));
    c.Rect(slot.w - 4, 0, slot.w, slot.h, Hex("#ffe08a"));
    c.Rect(4, 4, slot.w - 4, slot.h - 4, Hex("#ffe08a", 0.12f));
    return c;
}

Canvas Button(const char* kind) {
    Canvas c(70, 70);
    c.Circle(35, 35, 32, Slate);
    c.Ring(35, 35, 31, 3, Brass);
    // The kind is compared as text: "hint" draws a bulb, "map" a folded map, and any other value
    // the two pause bars.
    const std::string k = kind;
    if (k == "hint") {
        c.Glow(35, 30, 24, Hex("#ffe08a", 0.5f));
        c.Circle(35, 30, 13, Hex("#ffe08a"));
        c.Rect(29, 42, 41, 52, Hex("#c9c9c9"));
    } else if (k == "map") {
        c.Polygon({{16, 22}, {28, 18}, {42, 24}, {54, 20}, {54, 50}, {42, 54}, {28, 48}, {16, 52}}, Cream);
        c.Line(28, 18, 28, 48, 2, Hex("#8a7a5a"));
        c.Line(42, 24, 42, 54, 2, Hex("#8a7a5a"));
    } else {
        c.Rect(24, 20, 32, 50, Cream);
        c.Rect(38, 20, 46, 50, Cream);
    }
    return c;
}

Canvas Panel(int w, int h, const Rgba& fill) {
    Canvas c(w, h);
    c.Rect(0, 0, float(w), float(h), fill);
    // The brass bars are 4 rows each, along the top and bottom edges only.
    c.Rect(0, 0, float(w), 4, Brass);
    c.Rect(0, float(h - 4), float(w), float(h), Brass);
    return c;
}

// A framed card: the task list, the achievement notice, messages.
Canvas Card(int w, int h, float alpha) {
    Canvas c(w, h);
    // The two rects, one inset 3 units left and right and the other 3 top and bottom, together
    // leave the four 3 by 3 corners empty, a clipped-corner card.
    c.Rect(3, 0, float(w - 3), float(h), Hex("#141726", alpha));
    c.Rect(0, 3, float(w), float(h - 3), Hex("#141726", alpha));
    // Gold rules lie 3 to 5 rows in from the top and the bottom.
    c.Rect(3, 3, float(w - 3), 5, Hex("#d9a441", 0.8f));
    c.Rect(3, float(h - 5), float(w - 3), float(h - 3), Hex("#d9a441", 0.8f));
    return c;
}

Canvas TaskPanel() {
    Canvas c = Card(int(L::TaskPanel.w), int(L::TaskPanel.h), 0.72f);
    // A 2-row divider lies under the heading at row 40, 14 units in from each side.
    c.Rect(14, 40, L::TaskPanel.w - 14, 42, Hex("#d9a441", 0.5f));
    return c;
}

Canvas CheckBox() {
    Canvas c(20, 20);
    // The gold square shows as a 2-unit border around the dark fill at 3 to 17.
    c.Rect(1, 1, 19, 19, Hex("#d9a441", 0.9f));
    c.Rect(3, 3, 17, 17, Hex("#1b1e33"));
    return c;
}

Canvas Tick() {
    Canvas c(26, 26);
    // The short stroke ends at (11, 21) and the long one starts at (10, 21), so the two overlap at
    // the tick's corner.
    c.Line(4, 13, 11, 21, 4, Hex("#8fd17a"));
    c.Line(10, 21, 23, 3, 4, Hex("#8fd17a"));
    return c;
}

// The hint's ring: a pale gold halo with four bright points.
Canvas HintRing() {
    Canvas c(int(L::HintRing.w), int(L::HintRing.h));
    // The ring is centred on the canvas and has radius r − 14, which leaves room for its 10-unit
    // width and the glows.
    const float r = L::HintRing.w / 2;
    c.Ring(r, r, r - 14, 10, Hex("#ffe08a", 0.35f));
    // The same circle is drawn twice: wide and faint, then narrow and bright on top.
    c.Ring(r, r, r - 14, 4, Hex("#fff4c8", 0.95f));
    for (int i = 0; i < 4; ++i) {
        // Angles 0.785 + i·1.5708 are about π/4 plus quarter turns, so the four points sit on the
        // diagonals at r ± 0.707·(r − 14) from the corner.
        const float a = i * 1.5708f + 0.785f;
        c.Glow(r + std::cos(a) * (r - 14), r + std::sin(a) * (r - 14), 12, Hex("#ffffff", 0.9f));
    }
    return c;
}

// A four-pointed star for glints.
Canvas Glint() {
    Canvas c(64, 64);
    c.Glow(32, 32, 30, Hex("#fff4c8", 0.6f));
    // The outline alternates four tips 30 units from the centre (32, 32) with inner corners 4
    // units off each axis, making a thin four-pointed star.
    c.Polygon({{32, 2}, {36, 28}, {62, 32}, {36, 36}, {32, 62}, {28, 36}, {2, 32}, {28, 28}}, Hex("#fffbe8", 0.95f));
    return c;
}

Canvas Trophy() {
    Canvas c(56, 56);
    c.Glow(28, 24, 28, Hex("#ffe08a", 0.5f));
    c.Polygon({{14, 8}, {42, 8}, {38, 30}, {28, 36}, {18, 30}}, Brass);
    // The handle rings at x 12 and 44 flank the cup, which spans 14 to 42.
    c.Ring(12, 16, 6, 3, Brass);
    c.Ring(44, 16, 6, 3, Brass);
    c.Rect(25, 36, 31, 44, Brass);
    c.Rect(18, 44, 38, 50, Brass);
    return c;
}

Canvas Map() {
    Canvas c(int(L::MapPage.w), int(L::MapPage.h));
    // The page is drawn on a 900 by 560 grid.
    c.Rect(0, 0, 900, 560, Hex("#e8d7ad"));
    c.Grain(0.05f, 21);
    // The sea on the map's right and bottom, the coast a wavy line.
    c.Polygon({{520, 0}, {900, 0}, {900, 560}, {0, 560}, {0, 470}, {300, 450}, {420, 420}, {560, 360}, {600, 240}, {560, 120}},
              Hex("#a9c4c9", 0.7f));
    for (int i = 0; i < 6; ++i)
        c.Line(620.0f + i * 40, 470.0f + (i % 2) * 14, 650.0f + i * 40, 470.0f + (i % 2) * 14, 2, Hex("#6d8fb5", 0.6f));
    // Roads between the three places, dotted.
    const std::pair<float, float> harbour{L::MapHarbour.x - L::MapPage.x, L::MapHarbour.y - L::MapPage.y},
        cottage{L::MapCottage.x - L::MapPage.x, L::MapCottage.y - L::MapPage.y},
        top{L::MapLighthouse.x - L::MapPage.x, L::MapLighthouse.y - L::MapPage.y};
    for (auto [a, b] : {std::pair{harbour, cottage}, {cottage, top}})
        for (int i = 0; i < 14; ++i) {
            // There are 14 dashes; each starts at i/14 of the way and runs 0.04 of the length,
            // about 56% of its 1/14 step. The last covers 0.929 to 0.969, so a road stops just
            // short of its end place.
            const float t0 = i / 14.0f, t1 = t0 + 0.04f;
            c.Line(a.first + (b.first - a.first) * t0, a.second + (b.second - a.second) * t0,
                   a.first + (b.first - a.first) * t1, a.second + (b.second - a.second) * t1, 4, Hex("#8a5a34"));
        }
    // Little pictures beside each place: a boat, a house, a tower.
    c.Polygon({{harbour.first + 50, harbour.second + 10}, {harbour.first + 110, harbour.second + 10},
               {harbour.first + 100, harbour.second + 24}, {harbour.first + 60, harbour.second + 24}}, Hex("#6d3b2f"));
    c.Polygon({{harbour.first + 80, harbour.second - 30}, {harbour.first + 104, harbour.second + 8},
               {harbour.first + 80, harbour.second + 8}}, Hex("#efe3c4"));
    c.Rect(cottage.first - 110, cottage.second - 10, cottage.first - 60, cottage.second + 26, Plum);
    c.Polygon({{cottage.first - 118, cottage.second - 8}, {cottage.first - 85, cottage.second - 34},
               {cottage.first - 52, cottage.second - 8}}, Hex("#2b2232"));
    c.Polygon({{top.first + 50, top.second + 30}, {top.first + 58, top.second - 50}, {top.first + 72, top.second - 50},
               {top.first + 80, top.second + 30}}, Slate);
    c.Rect(top.first + 52, top.second - 20, top.first + 78, top.second - 10, Wine);
    c.Polygon({{top.first + 54, top.second - 50}, {top.first + 65, top.second - 62}, {top.first + 76, top.second - 50}}, Ink);
    // The ring is centred on the page, (900/2, 560/2).
    c.Ring(450, 280, 262, 3, Hex("#8a7a5a", 0.35f));
    return c;
}

// A place on the map: a round seal to click.
Canvas MapPin() {
    Canvas c(64, 64);
    c.Circle(32, 32, 26, Wine);
    // The brass ring is drawn on the wine disc's edge at the same radius, 26.
    c.Ring(32, 32, 26, 4, Brass);
    c.Circle(32, 32, 11, Cream);
    return c;
}

Canvas Alert() {
    Canvas c(96, 96);
    c.Glow(48, 48, 48, Hex("#ff6b5a", 0.3f));
    c.Ring(48, 48, 40, 7, Hex("#b3262d", 0.95f));
    return c;
}

// The keeper's flag over the place the player is in.
Canvas Here() {
    Canvas c(40, 48);
    c.Rect(6, 2, 10, 46, Ink);
    c.Polygon({{10, 4}, {38, 12}, {10, 22}}, Hex("#2b6f7a"));
    return c;
}

Canvas Loading() {
    Canvas c(220, 220);
    c.Glow(110, 70, 100, Hex("#ffe08a", 0.35f));
    // Two faint beams spread from the lamp at (110, 66) to both edges.
    c.Polygon({{110, 66}, {0, 30}, {0, 100}}, Hex("#fff4c8", 0.25f));
    c.Polygon({{110, 66}, {220, 30}, {220, 100}}, Hex("#fff4c8", 0.25f));
    c.Polygon({{90, 210}, {98, 80}, {122, 80}, {130, 210}}, Slate);
    for (int band = 0; band < 2; ++band)
        c.Rect(95.0f + band, 170.0f - band * 50, 125.0f - band, 186.0f - band * 50, Wine);
    c.Rect(100, 56, 120, 80, Hex("#ffe08a"));
    c.Polygon({{94, 58}, {110, 42}, {126, 58}}, Ink);
    c.Rect(60, 208, 160, 216, Ink);
    return c;
}

Canvas Shade() {
    Canvas c(1366, 768);
    // This is a full-screen 1366 by 768 rectangle at alpha 0.6.
    c.Rect(0, 0, 1366, 768, Hex("#05060c", 0.6f));
    return c;
}

Canvas Sparkle() {
    Canvas c(24, 24);
    // This is the free function Sparkle, drawing a single small glow, not Canvas::Sparkle.
    c.Glow(12, 12, 12, Hex("#fff4c8"));
    return c;
}

} // namespace

Canvas DrawArrowCursor() {
    Canvas c(32, 32);
    // The ink arrow's tip is at (1, 1); the cream arrow drawn over it is about 2 units smaller, so
    // the ink shows as an outline.
    c.Polygon({{1, 1}, {1, 26}, {8, 20}, {13, 30}, {18, 28}, {13, 18}, {22, 18}}, Ink);
    c.Polygon({{3, 5}, {3, 21}, {8, 16}, {13, 26}, {15, 25}, {11, 16}, {17, 16}}, Cream);
    return c;
}

Canvas DrawHandCursor() {
    // The fingertip is placed from L::HandHotSpot, so moving the hot spot moves the whole hand.
    const float tipX = L::HandHotSpot.x, tipY = L::HandHotSpot.y;
    const Rgba crease = Hex("#c9b48a");
    Canvas c(32, 32);
    // The same shapes twice: grown in ink for the outline, then in cream.
    auto hand = [&](float grow, const Rgba& colour) {
        // The pointing finger, its round tip on the hot spot.
        c.Circle(tipX, tipY + 3, 3 + grow, colour);
        c.Rect(tipX - 3 - grow, tipY + 3, tipX + 3 + grow, 20, colour);
        // The knuckles of the folded fingers, stepping down to the right.
        c.Circle(tipX + 5.2f, 15.5f, 2.6f + grow, colour);
        c.Circle(tipX + 8.8f, 16.5f, 2.6f + grow, colour);
        c.Circle(tipX + 12, 18, 2.4f + grow, colour);
        // The back of the hand down to the wrist.
        c.Polygon({{tipX - 3 - grow, 15}, {tipX + 14.4f + grow, 18}, {tipX + 13 + grow, 26}, {tipX + 10, 30 + grow},
                   {tipX - 2, 30 + grow}, {tipX - 5 - grow, 25}},
                  colour);
        // The thumb, folded across on the left.
        c.Line(tipX - 2.5f, 24, tipX - 8.5f, 17.5f, 5 + 2 * grow, colour);
        c.Circle(tipX - 8.5f, 17.5f, 2.5f + grow, colour);
    };
    // The order matters: the 1.4-unit-larger ink shapes go first and the cream ones over them,
    // leaving a 1.4-unit ink rim. Reversed, the ink would cover the cream.
    hand(1.4f, Ink);
    hand(0, Cream);
    // The crease lines go last so that they show on the cream.
    c.Line(tipX + 3, 14.5f, tipX + 3, 20, 1, crease);
    c.Line(tipX + 7, 15.5f, tipX + 7, 19.5f, 1, crease);
    c.Line(tipX + 10.5f, 16.5f, tipX + 10.5f, 20.5f, 1, crease);
    c.Line(tipX - 3.5f, 22.5f, tipX + 1, 25, 1, crease);
    return c;
}

std::map<std::string, Canvas> DrawPictures() {
    // Keys are paths under images/. emplace keeps the first picture for a key, so each path must
    // appear only once.
    std::map<std::string, Canvas> pictures;
    pictures.emplace("images/harbour.png", Harbour());
    pictures.emplace("images/harbour_beam.png", HarbourBeam());
    pictures.emplace("images/cottage.png", Cottage());
    pictures.emplace("images/lighthouse.png", LighthouseTop());
    pictures.emplace("images/lamp_off.png", Lamp(false, false, false));
    pictures.emplace("images/lamp_wick.png", Lamp(true, false, false));
    pictures.emplace("images/lamp_oil.png", Lamp(false, true, false));
    pictures.emplace("images/lamp_ready.png", Lamp(true, true, false));
    // The five lamp states: empty, wick only, oil only, ready, and lit.
    pictures.emplace("images/lamp_on.png", Lamp(true, true, true));
    pictures.emplace("images/lamp_glow.png", LampGlow());
    pictures.emplace("images/boat.png", Boat());
    pictures.emplace("images/crates.png", Crates());
    pictures.emplace("images/barrel.png", Barrel());
    pictures.emplace("images/trap.png", Trap());
    pictures.emplace("images/gull.png", Gull(L::Gull.w, L::Gull.h));
    // The same gull design is scaled to the two sizes in Layout.
    pictures.emplace("images/gull_small.png", Gull(L::Gull2.w, L::Gull2.h));
    pictures.emplace("images/wick.png", Wick());
    pictures.emplace("images/matches.png", Matches());
    pictures.emplace("images/key.png", Key());
    pictures.emplace("images/oil.png", OilCan());
    // The inventory's icons: the same things shrunk to fit the slots.
    const int icon = int(L::Icon(0).w);
    pictures.emplace("images/icon_wick.png", Wick().Fitted(icon, icon));
    pictures.emplace("images/icon_matches.png", Matches().Fitted(icon, icon));
    pictures.emplace("images/icon_key.png", Key().Fitted(icon, icon));
    pictures.emplace("images/icon_oil.png", OilCan().Fitted(icon, icon));
    pictures.emplace("images/cupboard.png", Cupboard(false));
    pictures.emplace("images/cupboard_open.png", Cupboard(true));
    pictures.emplace("images/door.png", Door());
    pictures.emplace("images/tv.png", Television());
    pictures.emplace("images/stairs.png", Stairs());
    pictures.emplace("images/sign_back.png", SignBack());
    pictures.emplace("images/strip.png", Strip());
    pictures.emplace("images/slot_selected.png", SlotSelected());
    pictures.emplace("images/hint.png", Button("hint"));
    pictures.emplace("images/map.png", Button("map"));
    pictures.emplace("images/pause.png", Button("pause"));
    pictures.emplace("images/tasks.png", TaskPanel());
    pictures.emplace("images/checkbox.png", CheckBox());
    pictures.emplace("images/tick.png", Tick());
    pictures.emplace("images/hint_ring.png", HintRing());
    pictures.emplace("images/glint.png", Glint());
    pictures.emplace("images/toast.png", Card(int(L::Toast.w), int(L::Toast.h), 0.9f));
    pictures.emplace("images/trophy.png", Trophy());
    pictures.emplace("images/message.png", Card(int(L::Message.w), int(L::Message.h), 0.85f));
    pictures.emplace("images/panel.png", Panel(int(L::PausePanel.w), int(L::PausePanel.h), Hex("#1b1e33", 0.94f)));
    pictures.emplace("images/button.png", Panel(260, 64, Slate));
    pictures.emplace("images/shade.png", Shade());
    pictures.emplace("images/journal.png", Map());
    pictures.emplace("images/pin.png", MapPin());
    pictures.emplace("images/here.png", Here());
    pictures.emplace("images/loading.png", Loading());
    pictures.emplace("images/sparkle.png", Sparkle());
    pictures.emplace("images/alert.png", Alert());
    pictures.emplace("images/cursor.png", DrawArrowCursor());
    pictures.emplace("images/hand.png", DrawHandCursor());
    return pictures;
}

} // namespace Demo
