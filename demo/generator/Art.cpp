// Drawing the demo's locations, objects, interface and cursors with shapes and gradients.
#include "Art.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace Demo {

namespace {

const Rgba Ink = Hex("#141726");
const Rgba Brass = Hex("#d9a441");
const Rgba Cream = Hex("#f4e7c5");

Canvas Harbour() {
    Canvas c(1366, 768);
    c.VerticalGradient(0, 430, Hex("#1c1f4d"), Hex("#f2925c"));
    c.Sparkle(0, 0, 1366, 220, 90, 1.2f, Hex("#fff6d8", 0.9f), 7);
    c.Glow(640, 430, 260, Hex("#ffcf7a", 0.55f));
    c.Circle(640, 430, 70, Hex("#ffd98e"));
    c.VerticalGradient(430, 768, Hex("#2b4a6b"), Hex("#0c1a2e"));
    for (int i = 0; i < 26; ++i) {
        const float y = 440 + i * i * 0.5f;
        const float w = 30 + i * 9.0f;
        c.Rect(640 - w, y, 640 + w, y + 2 + i * 0.12f, Hex("#ffcf7a", 0.35f - i * 0.011f));
    }
    c.Sparkle(0, 440, 1366, 760, 160, 1.6f, Hex("#9fd0ff", 0.45f), 11);
    // The lighthouse on its rock, far right.
    c.Polygon({{1100, 430}, {1160, 372}, {1290, 380}, {1366, 430}}, Ink);
    c.Polygon({{1195, 378}, {1213, 180}, {1243, 180}, {1261, 378}}, Hex("#2a2d44"));
    for (int band = 0; band < 3; ++band)
        c.Polygon({{1199.0f + band * 2, 330.0f - band * 55}, {1202.0f + band * 2, 305.0f - band * 55},
                   {1254.0f - band * 2, 305.0f - band * 55}, {1257.0f - band * 2, 330.0f - band * 55}},
                  Hex("#7a2f3a"));
    c.Rect(1205, 160, 1251, 182, Hex("#3b3f5c"));
    c.Polygon({{1200, 160}, {1228, 138}, {1256, 160}}, Ink);
    // The quay with its planks and bollards.
    c.Polygon({{0, 560}, {560, 560}, {600, 600}, {600, 768}, {0, 768}}, Hex("#3a2a2a"));
    for (int i = 0; i < 7; ++i)
        c.Rect(0, 575.0f + i * 28, 590, 577.0f + i * 28, Hex("#241818", 0.8f));
    c.Rect(0, 556, 562, 566, Hex("#5b4236"));
    for (float x : {120.0f, 420.0f}) {
        c.Rect(x, 520, x + 26, 560, Ink);
        c.Circle(x + 13, 520, 15, Ink);
    }
    // The keeper's cottage on the quay.
    c.Rect(60, 300, 380, 560, Hex("#4a3b4f"));
    c.Polygon({{40, 305}, {220, 200}, {400, 305}}, Hex("#2b2232"));
    c.Rect(280, 215, 310, 270, Hex("#2b2232"));
    c.Rect(90, 360, 150, 420, Hex("#f7c66b"));
    c.Glow(120, 390, 70, Hex("#ffcf7a", 0.4f));
    c.Line(120, 360, 120, 420, 3, Hex("#4a3b4f"));
    c.Line(90, 390, 150, 390, 3, Hex("#4a3b4f"));
    c.Grain(0.025f, 3);
    return c;
}

Canvas Cottage() {
    Canvas c(1366, 768);
    c.VerticalGradient(0, 560, Hex("#5a3d34"), Hex("#3a2723"));
    for (int i = 0; i < 14; ++i)
        c.Rect(i * 100.0f, 0, i * 100.0f + 3, 560, Hex("#2e1f1c", 0.6f));
    c.VerticalGradient(560, 768, Hex("#6b4b35"), Hex("#2f2018"));
    // The window on the sea at dusk.
    c.Rect(880, 120, 1120, 340, Hex("#2a1d1a"));
    c.Rect(890, 130, 1110, 230, Hex("#3c3a6e"));
    c.Rect(890, 230, 1110, 330, Hex("#1f3a57"));
    c.Circle(1000, 232, 28, Hex("#ffd98e"));
    c.Line(1000, 130, 1000, 330, 6, Hex("#2a1d1a"));
    c.Line(890, 230, 1110, 230, 6, Hex("#2a1d1a"));
    // The table with its lamp light.
    c.Glow(430, 430, 300, Hex("#ffc46b", 0.25f));
    c.Rect(280, 470, 620, 495, Hex("#7b5136"));
    c.Rect(300, 495, 320, 640, Hex("#5c3b27"));
    c.Rect(580, 495, 600, 640, Hex("#5c3b27"));
    c.Rect(380, 420, 460, 470, Hex("#c9b79a"));
    c.Glow(420, 410, 50, Hex("#fff0c0", 0.7f));
    c.Grain(0.02f, 5);
    return c;
}

Canvas LighthouseTop() {
    Canvas c(1366, 768);
    c.VerticalGradient(0, 768, Hex("#0b0f2b"), Hex("#35305e"));
    c.Sparkle(0, 0, 1366, 500, 220, 1.3f, Hex("#fff6d8", 0.9f), 17);
    c.Circle(200, 140, 46, Hex("#f5f0dc"));
    c.Circle(220, 128, 42, Hex("#0b0f2b"));
    c.Rect(0, 560, 1366, 768, Hex("#23243a"));
    for (int i = 0; i < 28; ++i)
        c.Rect(i * 50.0f, 470, i * 50.0f + 8, 560, Hex("#555a78"));
    c.Rect(0, 462, 1366, 474, Hex("#6c7196"));
    c.Rect(520, 220, 846, 560, Hex("#2c2f4a", 0.85f));
    c.Polygon({{500, 222}, {683, 120}, {866, 222}}, Hex("#7a2f3a"));
    c.Grain(0.02f, 9);
    return c;
}

Canvas Lamp(bool lit) {
    Canvas c(220, 280);
    if (lit) c.Glow(110, 120, 110, Hex("#ffe08a", 0.9f));
    c.Rect(40, 200, 180, 260, Hex("#4d5270"));
    c.Rect(55, 60, 165, 200, lit ? Hex("#fff1b8", 0.9f) : Hex("#9fb2c8", 0.35f));
    c.Ring(110, 130, 40, 6, Brass);
    c.Rect(50, 48, 170, 62, Brass);
    c.Rect(50, 198, 170, 210, Brass);
    if (lit) c.Circle(110, 130, 22, Hex("#ffffff"));
    return c;
}

Canvas Boat() {
    Canvas c(340, 200);
    c.Polygon({{10, 120}, {330, 120}, {290, 180}, {50, 180}}, Hex("#6d3b2f"));
    c.Rect(20, 120, 320, 130, Hex("#c9a36b"));
    c.Line(170, 20, 170, 122, 6, Hex("#2a1d1a"));
    c.Polygon({{176, 28}, {290, 112}, {176, 112}}, Hex("#efe3c4"));
    c.Polygon({{164, 40}, {90, 112}, {164, 112}}, Hex("#d8c9a4"));
    return c;
}

Canvas Crates() {
    Canvas c(210, 160);
    for (auto [x, y, s] : {std::tuple{10.0f, 60.0f, 95.0f}, {100.0f, 60.0f, 95.0f}, {55.0f, 0.0f, 80.0f}}) {
        c.Rect(x, y, x + s, y + s, Hex("#8a5a34"));
        c.Rect(x + 4, y + 4, x + s - 4, y + s - 4, Hex("#a8703f"));
        c.Line(x + 6, y + 6, x + s - 6, y + s - 6, 7, Hex("#7a4c2b"));
    }
    return c;
}

Canvas Gull() {
    Canvas c(100, 50);
    c.Polygon({{4, 20}, {30, 8}, {50, 28}, {70, 8}, {96, 20}, {70, 16}, {50, 38}, {30, 16}}, Hex("#f4f1ea"));
    c.Circle(50, 30, 5, Hex("#f4f1ea"));
    return c;
}

// A coiled lamp wick: a spiral of cord with its charred end sticking out.
Canvas Wick() {
    Canvas c(80, 80);
    float px = 40, py = 40;
    for (int i = 1; i <= 120; ++i) {
        const float t = i * 0.16f;
        const float x = 40 + std::cos(t) * (2.0f + t * 1.45f), y = 42 + std::sin(t) * (2.0f + t * 1.2f);
        c.Line(px, py, x, y, 5.0f, i % 12 < 6 ? Cream : Hex("#e2cf9f"));
        px = x, py = y;
    }
    c.Line(px, py, 74, 10, 5, Cream);
    c.Circle(74, 10, 4, Hex("#3a2a22"));
    return c;
}

Canvas Matches() {
    Canvas c(90, 60);
    c.Rect(4, 14, 86, 56, Hex("#b3262d"));
    c.Rect(4, 28, 86, 40, Hex("#f2d46b"));
    c.Rect(30, 2, 36, 16, Hex("#e8d7ad"));
    c.Circle(33, 4, 5, Hex("#7a1a1a"));
    return c;
}

Canvas Key() {
    Canvas c(110, 50);
    c.Ring(22, 25, 15, 7, Brass);
    c.Rect(36, 21, 104, 29, Brass);
    c.Rect(84, 29, 92, 42, Brass);
    c.Rect(96, 29, 104, 38, Brass);
    return c;
}

Canvas OilCan() {
    Canvas c(90, 100);
    c.Rect(14, 36, 70, 96, Hex("#4f7a4a"));
    c.Polygon({{70, 46}, {88, 14}, {92, 18}, {76, 54}}, Hex("#8a8f9a"));
    c.Ring(42, 30, 14, 5, Hex("#8a8f9a"));
    return c;
}

Canvas Cupboard(bool open) {
    Canvas c(200, 300);
    c.Rect(0, 0, 200, 300, Hex("#5c3b27"));
    if (open) {
        c.Rect(14, 14, 186, 286, Hex("#2a1a12"));
        c.Rect(14, 150, 186, 158, Hex("#5c3b27"));
    } else {
        c.Rect(14, 14, 98, 286, Hex("#7b5136"));
        c.Rect(102, 14, 186, 286, Hex("#7b5136"));
        c.Circle(90, 150, 6, Brass);
        c.Circle(110, 150, 6, Brass);
    }
    return c;
}

Canvas Door() {
    Canvas c(70, 130);
    c.Rect(0, 0, 70, 130, Hex("#6b3f2a"));
    c.Rect(6, 6, 64, 124, Hex("#85533a"));
    c.Circle(54, 70, 5, Brass);
    return c;
}

Canvas Stairs() {
    Canvas c(180, 260);
    for (int i = 0; i < 8; ++i)
        c.Rect(20.0f + i * 8, 230.0f - i * 30, 160.0f + i * 2, 250.0f - i * 30, Hex("#4a3127"));
    return c;
}

Canvas Strip() {
    Canvas c(1366, 100);
    c.VerticalGradient(0, 100, Hex("#10121f", 0.6f), Hex("#10121f", 0.92f));
    c.Rect(0, 0, 1366, 3, Hex("#d9a441", 0.8f));
    for (int i = 0; i < 5; ++i) {
        const float x = 330 + i * 110.0f;
        c.Rect(x, 14, x + 90, 86, Hex("#2a2d44", 0.9f));
        c.Rect(x, 14, x + 90, 16, Hex("#d9a441", 0.6f));
    }
    return c;
}

Canvas Button(const char* kind) {
    Canvas c(70, 70);
    c.Circle(35, 35, 32, Hex("#2a2d44"));
    c.Ring(35, 35, 31, 3, Brass);
    const std::string k = kind;
    if (k == "hint") {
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

// The cottage's little screen: a wooden cabinet around the video.
Canvas Television() {
    Canvas c(220, 170);
    c.Rect(0, 0, 220, 170, Hex("#4a2f22"));
    c.Rect(6, 6, 214, 164, Hex("#6b4430"));
    c.Rect(12, 11, 208, 159, Hex("#101018"));
    return c;
}

Canvas Panel(int w, int h, const Rgba& fill) {
    Canvas c(w, h);
    c.Rect(0, 0, float(w), float(h), fill);
    c.Rect(0, 0, float(w), 4, Brass);
    c.Rect(0, float(h - 4), float(w), float(h), Brass);
    return c;
}

Canvas Map() {
    Canvas c(900, 560);
    c.Rect(0, 0, 900, 560, Hex("#e8d7ad"));
    c.Grain(0.05f, 21);
    c.Ring(450, 280, 260, 3, Hex("#8a7a5a", 0.5f));
    c.Line(220, 380, 450, 200, 5, Hex("#8a5a34"));
    c.Line(450, 200, 690, 330, 5, Hex("#8a5a34"));
    for (auto [x, y] : {std::pair{220.0f, 380.0f}, {450.0f, 200.0f}, {690.0f, 330.0f}}) {
        c.Circle(x, y, 22, Hex("#7a2f3a"));
        c.Circle(x, y, 12, Cream);
    }
    return c;
}

Canvas Alert() {
    Canvas c(80, 80);
    c.Ring(40, 40, 32, 6, Hex("#b3262d", 0.9f));
    c.Glow(40, 40, 40, Hex("#ff6b5a", 0.25f));
    return c;
}

Canvas Sparkle() {
    Canvas c(24, 24);
    c.Glow(12, 12, 12, Hex("#fff4c8"));
    return c;
}

} // namespace

Canvas DrawArrowCursor() {
    Canvas c(32, 32);
    c.Polygon({{1, 1}, {1, 26}, {8, 20}, {13, 30}, {18, 28}, {13, 18}, {22, 18}}, Hex("#141726"));
    c.Polygon({{3, 5}, {3, 21}, {8, 16}, {13, 26}, {15, 25}, {11, 16}, {17, 16}}, Hex("#f4e7c5"));
    return c;
}

Canvas DrawHandCursor() {
    Canvas c(32, 32);
    c.Circle(16, 20, 10, Hex("#141726"));
    c.Rect(12, 2, 20, 20, Hex("#141726"));
    c.Circle(16, 20, 8, Hex("#d9a441"));
    c.Rect(14, 4, 18, 20, Hex("#d9a441"));
    return c;
}

std::map<std::string, Canvas> DrawPictures() {
    std::map<std::string, Canvas> pictures;
    pictures.emplace("images/harbour.png", Harbour());
    pictures.emplace("images/cottage.png", Cottage());
    pictures.emplace("images/lighthouse.png", LighthouseTop());
    pictures.emplace("images/lamp_off.png", Lamp(false));
    pictures.emplace("images/lamp_on.png", Lamp(true));
    pictures.emplace("images/boat.png", Boat());
    pictures.emplace("images/crates.png", Crates());
    pictures.emplace("images/gull.png", Gull());
    pictures.emplace("images/wick.png", Wick());
    pictures.emplace("images/matches.png", Matches());
    pictures.emplace("images/key.png", Key());
    pictures.emplace("images/oil.png", OilCan());
    pictures.emplace("images/cupboard.png", Cupboard(false));
    pictures.emplace("images/cupboard_open.png", Cupboard(true));
    pictures.emplace("images/door.png", Door());
    pictures.emplace("images/tv.png", Television());
    pictures.emplace("images/stairs.png", Stairs());
    pictures.emplace("images/strip.png", Strip());
    pictures.emplace("images/hint.png", Button("hint"));
    pictures.emplace("images/map.png", Button("map"));
    pictures.emplace("images/pause.png", Button("pause"));
    pictures.emplace("images/panel.png", Panel(520, 300, Hex("#1b1e33", 0.94f)));
    pictures.emplace("images/button.png", Panel(260, 64, Hex("#2a2d44")));
    pictures.emplace("images/shade.png", Panel(1366, 768, Hex("#05060c", 0.6f)));
    pictures.emplace("images/journal.png", Map());
    pictures.emplace("images/sparkle.png", Sparkle());
    pictures.emplace("images/alert.png", Alert());
    pictures.emplace("images/cursor.png", DrawArrowCursor());
    pictures.emplace("images/hand.png", DrawHandCursor());
    return pictures;
}

} // namespace Demo
