// Makes the demo game's data root: pictures, the bitmap font, sounds, cursor files, translations,
// the sound list, the scene definitions and the compiled scripts.
// Usage: demo_generator <demo source folder> <output data root> <TrueType font>
#include "Art.h"
#include "Media.h"
#include "Xml.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace Demo;
using namespace Demo::Xml;

namespace {

fs::path root;

bool Write(const std::string& relative, const std::string& text) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    return WriteBytes(path.string(), text);
}

// --- Sounds ---------------------------------------------------------------------------------------

constexpr float Rate = 44100.0f;
constexpr float Pi = 3.14159265f;

struct Note {
    float start, length, frequency, volume;
};

// Soft bell-like tones with a little echo, mixed to stereo.
std::vector<float> Render(const std::vector<Note>& notes, float seconds, float noise = 0.0f) {
    std::vector<float> out(size_t(seconds * Rate) * 2, 0.0f);
    for (const Note& note : notes) {
        const size_t first = size_t(note.start * Rate), count = size_t(note.length * Rate);
        for (size_t i = 0; i < count && (first + i) * 2 + 1 < out.size(); ++i) {
            const float t = i / Rate;
            const float envelope = std::min(1.0f, t * 40.0f) * std::exp(-3.0f * t / note.length);
            const float value = note.volume * envelope *
                                (std::sin(2 * Pi * note.frequency * t) + 0.3f * std::sin(4 * Pi * note.frequency * t));
            out[(first + i) * 2] += value;
            out[(first + i) * 2 + 1] += value * 0.9f;
        }
    }
    uint32_t state = 99;
    for (size_t i = 0; noise > 0 && i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const float t = float(i / 2) / Rate;
        out[i] += noise * ((state >> 9) / 8388608.0f - 1.0f) * std::exp(-6.0f * t);
    }
    for (float& v : out)
        v = std::tanh(v);
    return out;
}

bool WriteSounds() {
    // A slow loop over four chords of A minor and C major.
    std::vector<Note> music;
    const float chords[4][3] = {{220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 293.7f}, {164.8f, 207.7f, 246.9f}};
    for (int bar = 0; bar < 4; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            for (int voice = 0; voice < 3; ++voice)
                music.push_back({bar * 2.0f + beat * 0.5f + voice * 0.04f, 1.6f,
                                 chords[bar][(voice + beat) % 3] * (beat == 3 ? 2.0f : 1.0f), 0.12f});
    const std::vector<Note> pickup = {{0, 0.3f, 880, 0.35f}, {0.08f, 0.3f, 1108.7f, 0.35f}, {0.16f, 0.5f, 1318.5f, 0.35f}};
    const std::vector<Note> click = {{0, 0.08f, 1400, 0.3f}};
    const std::vector<Note> lamp = {{0, 1.5f, 440, 0.3f}, {0.2f, 1.5f, 554.4f, 0.3f}, {0.4f, 1.6f, 659.3f, 0.3f}, {0.6f, 1.8f, 880, 0.3f}};
    const std::vector<Note> door = {{0, 0.25f, 110, 0.5f}};
    return WriteOggVorbis(Render(music, 8.0f), (root / "sounds/music.ogg").string()) &&
           WriteOggVorbis(Render(pickup, 0.8f), (root / "sounds/pickup.ogg").string()) &&
           WriteOggVorbis(Render(click, 0.15f, 0.2f), (root / "sounds/click.ogg").string()) &&
           WriteOggVorbis(Render(lamp, 2.5f, 0.3f), (root / "sounds/lamp.ogg").string()) &&
           WriteOggVorbis(Render(door, 0.4f, 0.5f), (root / "sounds/door.ogg").string());
}

std::string SoundList() {
    struct Entry {
        const char* name;
        const char* file;
        const char* tag;
        float seconds;
        float volume;
    };
    const Entry entries[] = {{"music", "sounds/music.ogg", "music", 8.0f, 0.6f},
                             {"pickup", "sounds/pickup.ogg", "ui", 0.8f, 0.8f},
                             {"click", "sounds/click.ogg", "ui", 0.15f, 0.7f},
                             {"lamp", "sounds/lamp.ogg", "story", 2.5f, 0.9f},
                             {"door", "sounds/door.ogg", "ui", 0.4f, 0.8f}};
    std::vector<std::string> items;
    for (const Entry& e : entries) {
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, "<Duration>%g</><Options><Unique>false</><StreamingBehavior>%d</>"
                      "<Preload>true</><DefaultVolume>%g</></>", e.seconds, std::string(e.name) == "music" ? 1 : 2, e.volume);
        items.push_back(Field("Name", Text(e.name)) + Field("Filename", Text(e.file)) + List("Tags", {Text(e.tag)}) + numbers);
    }
    return "<?xml version=\"1.0\" ?><sounds>" + List("Sounds", items) + "</>";
}

// --- Scenes ---------------------------------------------------------------------------------------

struct Handler {
    std::string event, source;
};

std::string Handlers(const std::vector<Handler>& handlers) {
    std::vector<std::string> items;
    for (const Handler& h : handlers)
        items.push_back(Field("EventName", Text(h.event)) + Field("Code", Field("SourceCode", Text(h.source))));
    return List("EventHandlers", items);
}

// A handler that calls a function of the demo's scripts with the entity.
Handler Calls(const std::string& event, const std::string& function) {
    return {event, "return function(this, arg) " + function + "(this, arg) end"};
}

std::string Placement(float x, float y, float scale = 1.0f) {
    return "<Transformation>" + Field("Translation", Point(x, y)) + "<Rotation>0</>" +
           Field("Scale", Point(scale, scale)) + "<Pivot>0;0</></>";
}

std::string ImageGraphic(const std::string& image, float w, float h, const std::string& name = "idle",
                         const std::string& second = "", float w2 = 0, float h2 = 0) {
    auto animation = [](const std::string& name, const std::string& file, float w, float h) {
        return "<Animation><Type>0</>" + Field("Name", Text(name)) + "<Started>true</><AnimationSpeed>0</><OnEnd>1</>" +
               List("Frames", {"<Frame>" + Field("Size", Point(w, h)) + Field("SourceImageFile", Text(file)) +
                                   "<Transformation><Translation>0;0</><Rotation>0</><Scale>1;1</><Pivot>0;0</></></>"}) +
               "</>";
    };
    std::vector<std::string> animations = {animation(name, image, w, h)};
    if (!second.empty()) animations.push_back(animation(second, second, w2, h2));
    return "<graphic type=\"AnimationList\"><Picking>1</>" + List("Animations", animations) +
           "<CurrentAnimation>0</></>";
}

std::string LabelGraphic(const std::string& key, float w, float h, const char* color, float scale, int align = 0) {
    return "<graphic type=\"Label\"><VerticalAlign>0</>" + Field("HorizontalAlign", std::to_string(align)) +
           Field("Scale", std::to_string(scale)) + "<Shown>true</>" + Field("TextColor", color) +
           Field("Text", Text("0" + key)) + Field("Bounds", "0;0;" + Point(w, h)) +
           "<WrapText>true</>" + Field("Font", Text("dejavu")) + "</>";
}

struct Particles {
    std::string emitter, type, target, image;
    bool running;
    float perSecond, life, size, speed, minAngle, maxAngle;
    const char *startColor, *endColor;
};

// One emitter and its particle type on the object at `ownerPath`, born inside the object's shape.
std::string ParticleGraphic(const std::string& ownerPath, const Particles& p) {
    char numbers[512];
    std::snprintf(numbers, sizeof numbers,
                  "<FadeOutTime>%g</><FadeInTime>%g</><GrowthFactor>1</><InitialSize>%g</><InitialLife>%g</>"
                  "<InitialAcceleration>0;%g</><InitialRotation>0</><InitialRotationSpeed>1</><LifeTimeVariation>%g</>"
                  "<RotationVariation>3</><SizeVariation>%g</><SpeedX>%g</><SpeedY>%g</><SpeedVariation>%g;%g</>"
                  "<MinAngle>%g</><MaxAngle>%g</><StartColor>%s</><EndColor>%s</><Blending>7</>",
                  p.life * 0.5f, p.life * 0.25f, p.size, p.life, p.speed > 0 ? 60.0f : 0.0f, p.life * 0.4f, p.size * 0.5f,
                  p.speed, p.speed, p.speed * 0.5f, p.speed * 0.5f, p.minAngle, p.maxAngle, p.startColor, p.endColor);
    const std::string animation =
        "<Animation><Type>0</><Name><![CDATA[spark]]></><Started>true</><OnEnd>0</>" +
        List("Frames", {"<Frame>" + Field("Size", "24;24") + Field("SourceImageFile", Text(p.image)) +
                            "<Transformation><Translation>-12;-12</><Rotation>0</><Scale>1;1</><Pivot>0;0</></></>"}) +
        "</>";
    const std::string emitter = "<ParticleEmitter>" + Field("Name", Text(p.emitter)) +
                                Field("Type", Text("ParticleType:" + ownerPath + "?" + p.type)) +
                                Field("Target", Text(p.target)) + Field("ShapeSourceObject", Text(ownerPath)) +
                                Field("Running", p.running ? "true" : "false") + "<ScaledPPS>false</>" +
                                Field("PPS", std::to_string(p.perSecond)) + "</>";
    const std::string type = "<ParticleType>" + Field("Name", Text(p.type)) + animation + numbers + "</>";
    return "<graphic type=\"ParticleSystem\"><Picking>0</><ParticleSystem>" + List("Emitters", {emitter}) +
           List("Types", {type}) + "</></>";
}

// A started Waver on one number of the object ("Y" is 1, "Rotation" 2) between two values.
std::string Waver(const std::string& name, int property, float from, float to, float period) {
    char fields[256];
    std::snprintf(fields, sizeof fields,
                  "<Started>true</><Paused>false</><Time>0</><StartValue>%g</><EndValue>%g</><InTime>%g</>"
                  "<SlowdownSpeed>0</><WavableProperty>%d</><WaveFunction>0</><Speed>1</>",
                  from, to, period, property);
    return List("Effects", {"<effect type=\"Waver\">" + Field("Name", Text(name)) + fields + "</>"});
}

struct ObjectSpec {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
    std::string graphic;  // slot 0
    std::string particles; // slot 1
    std::string label;    // slot 2
    std::string type;
    std::string cls;      // class object path
    int picking = 0;
    bool shown = true;
    std::string extra;    // further fields
    std::vector<Handler> handlers;
    std::string properties;
};

std::string ObjectRecord(const ObjectSpec& o, const std::string& scenePath) {
    std::string text = "<object name=\"" + o.name + "\">" + Field("Name", Text(o.name)) + Field("Type", Text(o.type));
    if (!o.cls.empty()) text += Field("Class", Text(o.cls));
    if (!o.properties.empty()) text += o.properties;
    if (!o.handlers.empty()) text += Handlers(o.handlers);
    text += Field("PickingType", std::to_string(o.picking)) + Field("Shown", o.shown ? "true" : "false") +
            Field("Size", Point(o.w, o.h)) + Field("ParentScene", Text(scenePath)) + o.extra;
    text += List("GraphicSlot", {o.graphic.empty() ? "null" : o.graphic, o.particles.empty() ? "null" : o.particles,
                                 o.label.empty() ? "null" : o.label});
    text += Placement(o.x, o.y) + "</>";
    return text;
}

struct SceneSpec {
    SceneSpec(std::string name, std::string path, std::string type, bool active = false,
              std::vector<std::string> subscenes = {})
        : name(std::move(name)), path(std::move(path)), type(std::move(type)), active(active),
          subscenes(std::move(subscenes)) {}
    std::string name, path, type;
    bool active = false;
    std::vector<std::string> subscenes;
    std::vector<ObjectSpec> objects;
    std::string extra;
    std::vector<Handler> handlers;
};

std::string FileOf(const std::string& scenePath) {
    std::string lower;
    for (char c : "scenes" + scenePath + "scene.xml")
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool WriteScene(const SceneSpec& s) {
    std::string text = "<?xml version=\"1.0\" ?><scene name=\"" + s.name + "\">" + Field("Name", Text(s.name)) +
                       Field("Type", Text(s.type));
    if (!s.handlers.empty()) text += Handlers(s.handlers);
    std::string parent = s.path.substr(0, s.path.rfind('/', s.path.size() - 2) + 1);
    text += Field("ParentScene", Text(parent)) + "<Size>1366;768</><DrawSelf>true</>" + Field("Active", s.active ? "true" : "false") + s.extra;
    std::vector<std::string> subs, objects;
    for (const std::string& sub : s.subscenes)
        subs.push_back(Text(sub));
    for (const ObjectSpec& o : s.objects)
        objects.push_back(ObjectRecord(o, s.path));
    text += List("subscenes", subs) + List("objects", objects) + "</>";
    return Write(FileOf(s.path), text);
}

ObjectSpec Picture(const std::string& name, const std::string& image, float x, float y, float w, float h) {
    ObjectSpec o;
    o.name = name;
    o.x = x, o.y = y, o.w = w, o.h = h;
    o.graphic = ImageGraphic(image, w, h);
    return o;
}

ObjectSpec Clickable(const std::string& name, const std::string& image, float x, float y, float w, float h,
                     const std::string& type, const std::string& cls, int picking = 1) {
    ObjectSpec o = Picture(name, image, x, y, w, h);
    o.type = type;
    o.cls = cls;
    o.picking = picking;
    o.extra = Field("Cursor", Text("hand"));
    return o;
}

ObjectSpec Caption(const std::string& name, const std::string& key, float x, float y, float w, float h,
                   const char* color = "1;0.94;0.8;1", float scale = 1.0f, int align = 0) {
    ObjectSpec o;
    o.name = name;
    o.x = x, o.y = y, o.w = w, o.h = h;
    o.label = LabelGraphic(key, w, h, color, scale, align);
    return o;
}

std::string LinkTo(const std::string& scene) {
    return List("PropertyList", {"<property name=\"target\" type=\"scriptable\">" + Text(scene) + "</>"});
}

bool WriteScenes() {
    const std::string harbour = "/Locations/Harbour/", cottage = "/Locations/Cottage/", top = "/Locations/Lighthouse/";
    std::vector<SceneSpec> scenes;

    SceneSpec h{"Harbour", harbour, "Location", true};
    h.extra = Field("Music", Text("music"));
    h.objects = {Picture("background", "images/harbour.png", 0, 0, 1366, 768),
                 Picture("boat", "images/boat.png", 640, 440, 340, 200),
                 Picture("crates", "images/crates.png", 1000, 470, 210, 160),
                 Picture("gull", "images/gull.png", 760, 150, 100, 50),
                 Picture("gull2", "images/gull.png", 930, 210, 100, 50)};
    h.objects[3].extra = Waver("glide", 1, 135, 165, 3.2f);
    h.objects[4].extra = Waver("glide", 1, 222, 198, 2.6f);
    ObjectSpec door = Clickable("door", "images/door.png", 250, 430, 70, 130, "Link", "/Classes/door");
    door.properties = LinkTo(cottage);
    h.objects.push_back(door);
    h.objects.push_back(Clickable("wick", "images/wick.png", 1080, 430, 80, 80, "HOItem", "/Classes/pickup", 3));
    h.objects.push_back(Clickable("matches", "images/matches.png", 430, 610, 90, 60, "HOItem", "/Classes/pickup", 3));
    h.objects.push_back(Clickable("key", "images/key.png", 780, 585, 110, 50, "HOItem", "/Classes/pickup", 3));
    ObjectSpec glitter;
    glitter.name = "glitter", glitter.x = 620, glitter.y = 450, glitter.w = 700, glitter.h = 200;
    glitter.particles = ParticleGraphic(harbour + "glitter", {"water", "spark", harbour, "images/sparkle.png", true, 16.0f,
                                                               1.4f, 0.7f, 0.0f, 0.0f, 0.0f, "1;1;0.9;0.9", "1;0.85;0.6;0"});
    h.objects.push_back(glitter);
    h.objects.push_back(Caption("greeting", "[labels]greeting", 200, 24, 966, 100, "1;0.94;0.8;1", 1.0f));
    h.objects.push_back(Caption("tasks", "[labels]tasks_harbour", 200, 132, 966, 40, "0.85;0.8;0.7;1", 0.75f));
    scenes.push_back(h);

    SceneSpec c{"Cottage", cottage, "Location"};
    c.extra = Field("Music", Text("music"));
    c.objects = {Picture("background", "images/cottage.png", 0, 0, 1366, 768)};
    ObjectSpec cupboard = Clickable("cupboard", "images/cupboard.png", 700, 300, 200, 300, "Switch", "/Classes/cupboard");
    cupboard.graphic = ImageGraphic("images/cupboard.png", 200, 300, "closed", "images/cupboard_open.png", 200, 300);
    cupboard.extra += Field("Locked", "true");
    c.objects.push_back(cupboard);
    ObjectSpec oil = Clickable("oil", "images/oil.png", 755, 470, 90, 100, "HOItem", "/Classes/pickup", 3);
    oil.shown = false;
    c.objects.push_back(oil);
    ObjectSpec screen = Clickable("screen", "images/tv.png", 300, 250, 220, 170, "Screen", "/Classes/screen");
    screen.graphic = "<graphic type=\"AnimationList\"><Picking>1</>" +
                     List("Animations", {"<Animation><Type>1</>" + Field("Name", Text("film")) +
                                         "<Started>true</><AnimationSpeed>1</><OnEnd>0</>" +
                                         List("Frames", {"<Frame><Size>192;144</><Transformation><Translation>14;13</>"
                                                         "<Rotation>0</><Scale>1;1</><Pivot>0;0</></></>"}) +
                                         Field("VideoFilename", Text("videos/beam.zylv")) + "</>"}) +
                     "<CurrentAnimation>0</></>";
    c.objects.push_back(Picture("tv", "images/tv.png", 300, 250, 220, 170));
    c.objects.push_back(screen);
    ObjectSpec stairs = Clickable("stairs", "images/stairs.png", 1000, 300, 180, 260, "Link", "/Classes/door");
    stairs.properties = LinkTo(top);
    c.objects.push_back(stairs);
    ObjectSpec back = Caption("back", "[labels]back", 200, 610, 300, 40);
    back.type = "Link", back.cls = "/Classes/door", back.picking = 1, back.properties = LinkTo(harbour);
    c.objects.push_back(back);
    c.objects.push_back(Caption("title", "[labels]cottage", 200, 24, 900, 60));
    scenes.push_back(c);

    SceneSpec t{"Lighthouse", top, "Location"};
    t.extra = Field("Music", Text("music"));
    t.objects = {Picture("background", "images/lighthouse.png", 0, 0, 1366, 768)};
    ObjectSpec lamp = Clickable("lamp", "images/lamp_off.png", 573, 260, 220, 280, "Switch", "/Classes/lamp");
    lamp.graphic = ImageGraphic("images/lamp_off.png", 220, 280, "off", "images/lamp_on.png", 220, 280);
    lamp.extra += Field("Locked", "true");
    lamp.particles = ParticleGraphic(top + "lamp", {"burst", "flare", top, "images/sparkle.png", false, 1.0f, 1.6f, 1.4f,
                                                    260.0f, 0.0f, 6.2832f, "1;0.95;0.7;1", "1;0.6;0.2;0"});
    t.objects.push_back(lamp);
    ObjectSpec down = Caption("down", "[labels]back", 200, 610, 300, 40);
    down.type = "Link", down.cls = "/Classes/door", down.picking = 1, down.properties = LinkTo(cottage);
    t.objects.push_back(down);
    t.objects.push_back(Caption("title", "[labels]lighthouse", 200, 24, 900, 60));
    ObjectSpec ending = Caption("ending", "[labels]ending", 283, 560, 800, 80, "1;0.9;0.6;1", 1.0f, 1);
    ending.shown = false;
    t.objects.push_back(ending);
    scenes.push_back(t);

    scenes.push_back({"Logos", "/Locations/Logos/", "Logos"});
    SceneSpec locations{"Locations", "/Locations/", "Locations", true, {"Logos", "Harbour", "Cottage", "Lighthouse"}};
    scenes.push_back(locations);

    SceneSpec ui{"Interface", "/Interface/", "Interface", true};
    ui.objects = {Picture("strip", "images/strip.png", 0, 668, 1366, 100)};
    const char* items[] = {"wick", "matches", "key", "oil"};
    for (int i = 0; i < 4; ++i) {
        ObjectSpec slot = Clickable(std::string("inv_") + items[i], std::string("images/") + items[i] + ".png",
                                    340.0f + i * 110, 680, i == 2 ? 70.0f : 70.0f, 60, "Item", "/Classes/item");
        slot.graphic = ImageGraphic(std::string("images/") + items[i] + ".png", 70, 60);
        slot.shown = false;
        ui.objects.push_back(slot);
    }
    ui.objects.push_back(Clickable("hint_button", "images/hint.png", 950, 683, 70, 70, "Button", "/Classes/button"));
    ui.objects.push_back(Clickable("map_button", "images/map.png", 1032, 683, 70, 70, "Button", "/Classes/button"));
    ui.objects.push_back(Clickable("pause_button", "images/pause.png", 1114, 683, 70, 70, "Button", "/Classes/button"));
    ui.objects.push_back(Caption("inventory", "[labels]inventory", 180, 705, 140, 40, "0.85;0.64;0.25;1", 0.6f));
    ObjectSpec glow = Picture("hint_glow", "images/sparkle.png", 0, 0, 24, 24);
    glow.shown = false;
    ui.objects.push_back(glow);
    ObjectSpec popup;
    popup.name = "popup_window", popup.shown = false;
    ObjectSpec zoom;
    zoom.name = "zoom_window", zoom.shown = false;
    ui.objects.push_back(popup);
    ui.objects.push_back(zoom);
    scenes.push_back(ui);

    SceneSpec pause{"Pause", "/Pause/", "Pause"};
    pause.objects = {Picture("shade", "images/shade.png", 0, 0, 1366, 768), Picture("panel", "images/panel.png", 423, 220, 520, 300),
                     Caption("title", "[labels]paused", 423, 250, 520, 60, "1;0.94;0.8;1", 1.0f, 1)};
    ObjectSpec resume = Clickable("resume_button", "images/button.png", 553, 330, 260, 64, "Button", "/Classes/button");
    resume.label = LabelGraphic("[labels]resume", 260, 64, "1;0.94;0.8;1", 0.8f, 1);
    ObjectSpec quit = Clickable("save_button", "images/button.png", 553, 420, 260, 64, "Button", "/Classes/button");
    quit.label = LabelGraphic("[labels]save", 260, 64, "1;0.94;0.8;1", 0.8f, 1);
    pause.objects.push_back(resume);
    pause.objects.push_back(quit);
    scenes.push_back(pause);

    SceneSpec journal{"Journal", "/Journal/", "Journal", false, {"Map"}};
    journal.objects = {Picture("shade", "images/shade.png", 0, 0, 1366, 768)};
    ObjectSpec close = Clickable("close_button", "images/button.png", 553, 660, 260, 64, "Button", "/Classes/button");
    close.label = LabelGraphic("[labels]close", 260, 64, "1;0.94;0.8;1", 0.8f, 1);
    journal.objects.push_back(close);
    scenes.push_back(journal);
    SceneSpec map{"Map", "/Journal/Map/", "Map", true};
    map.objects = {Picture("page", "images/journal.png", 233, 80, 900, 560), Caption("title", "[labels]map", 233, 100, 900, 60, "0.3;0.2;0.1;1", 1.0f, 1),
                   Caption("alert", "[labels]map_hint", 283, 560, 800, 40, "0.48;0.18;0.23;1", 0.7f, 1)};
    // A ring around each location's mark on the map, shown where something remains to be done.
    for (const auto& [name, x, y] : {std::tuple{"Harbour", 453.0f, 460.0f}, {"Cottage", 683.0f, 280.0f},
                                     {"Lighthouse", 923.0f, 410.0f}}) {
        ObjectSpec ring = Picture(std::string("alert_") + name, "images/alert.png", x - 40, y - 40, 80, 80);
        ring.shown = false;
        map.objects.push_back(ring);
    }
    scenes.push_back(map);

    scenes.push_back({"OptionBox", "/OptionBox/", "OptionBox"});
    SceneSpec loading{"Loading", "/Loading/", "Loading"};
    loading.objects = {Caption("text", "[labels]loading", 483, 360, 400, 60, "1;0.94;0.8;1", 1.0f, 1)};
    scenes.push_back(loading);

    SceneSpec cursors{"Cursors", "/Cursors/", "Cursors", true};
    ObjectSpec arrow = Picture("default_cursor", "images/cursor.png", 1100, 470, 32, 32);
    arrow.properties = List("PropertyList", {"<property name=\"dont_use_hw_cursor\" type=\"bool\">true</>"});
    ObjectSpec hand = Picture("hand", "images/hand.png", 0, 0, 32, 32);
    hand.shown = false;
    hand.properties = arrow.properties;
    cursors.objects = {arrow, hand};
    cursors.handlers = {Calls("Update", "Demo.FollowMouse")};
    scenes.push_back(cursors);

    // Handlers live on class objects in a scene that is never saved, so a resumed game has them.
    SceneSpec classes{"Classes", "/Classes/", "Classes"};
    classes.extra = "<SaveBehavior>1</>";
    for (const auto& [name, function] : {std::pair{"pickup", "Demo.Pickup"}, {"door", "Demo.Go"}, {"button", "Demo.Button"},
                                         {"item", "Demo.TakeItem"}, {"screen", "Demo.Film"}, {"cupboard", "Demo.Locked"}, {"lamp", "Demo.Locked"}}) {
        ObjectSpec cls;
        cls.name = name;
        cls.handlers = {Calls("Click", function)};
        if (std::string(name) == "cupboard") cls.handlers.push_back(Calls("UsedItem;/Interface/inv_key", "Demo.OpenCupboard"));
        if (std::string(name) == "lamp")
            for (const char* item : {"wick", "oil", "matches"})
                cls.handlers.push_back(Calls(std::string("UsedItem;/Interface/inv_") + item, "Demo.FixLamp"));
        classes.objects.push_back(cls);
    }
    scenes.push_back(classes);

    for (const SceneSpec& s : scenes)
        if (!WriteScene(s)) return false;

    std::vector<std::string> subs;
    for (const char* name : {"Loading", "Classes", "Locations", "Interface", "Journal", "OptionBox", "Pause", "Cursors"})
        subs.push_back(Text(name));
    const std::string game = "<?xml version=\"1.0\" ?><game><Size>1366;768</><Active>true</><SaveDisabled>false</>" +
                             Field("CurrentLocation", Text(harbour)) + Field("CursorsScene", Text("/Cursors/")) +
                             Field("InterfaceScene", Text("/Interface/")) + Field("LocationsScene", Text("/Locations/")) +
                             Field("ClassesScene", Text("/Classes/")) +
                             Handlers({Calls("Create", "Demo.Create"), Calls("Resume", "Demo.Resume")}) + List("subscenes", subs) +
                             List("objects", {}) + "</>";
    return Write("game.xml", game);
}

// --- Texts ----------------------------------------------------------------------------------------

bool WriteTranslations() {
    const char* header = "key,meta,note,context,text\n[labels],,,,\n";
    const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> rows = {
        {"greeting", {"The lighthouse lamp has gone out. Help the keeper light it again!",
                      "La lampe du phare s'est éteinte. Aidez le gardien à la rallumer !"}},
        {"tasks_harbour", {"Find on the quay: a wick, a box of matches and a brass key.",
                           "Trouvez sur le quai : une mèche, une boîte d'allumettes et une clé en laiton."}},
        {"cottage", {"The keeper's cottage", "La maison du gardien"}},
        {"lighthouse", {"The top of the lighthouse", "Le sommet du phare"}},
        {"back", {"< Go back", "< Retour"}},
        {"inventory", {"Inventory", "Inventaire"}},
        {"paused", {"Paused", "Pause"}},
        {"resume", {"Resume", "Reprendre"}},
        {"save", {"Save the game", "Sauvegarder"}},
        {"close", {"Close", "Fermer"}},
        {"map", {"The keeper's map", "La carte du gardien"}},
        {"map_hint", {"Red marks show where something remains to be done.", "Les marques rouges montrent ce qui reste à faire."}},
        {"loading", {"Loading...", "Chargement..."}},
        {"ending", {"The lamp shines over the sea again. Thank you!", "La lampe brille de nouveau sur la mer. Merci !"}},
    };
    std::string en = header, fr = header;
    for (const auto& [key, texts] : rows) {
        en += std::string(key) + ",,,,\"" + texts.first + "\"\n";
        fr += std::string(key) + ",,,,\"" + texts.second + "\"\n";
    }
    return Write("translations/en.csv", en) && Write("translations/fr.csv", fr);
}

int AppendChunk(lua_State*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

bool CompileScripts(const fs::path& source) {
    lua_State* state = luaL_newstate();
    std::string chunk;
    const bool loaded = luaL_loadfile(state, source.string().c_str()) == LUA_OK;
    if (!loaded) std::fprintf(stderr, "demo_generator: %s\n", lua_tostring(state, -1));
    if (loaded) lua_dump(state, AppendChunk, &chunk);
    lua_close(state);
    return loaded && Write("script/scripts.dat", chunk);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: demo_generator <demo folder> <data root> <font.ttf>\n");
        return 2;
    }
    const fs::path demo = argv[1];
    root = argv[2];
    fs::create_directories(root);
    bool ok = true;
    for (auto& [name, picture] : DrawPictures()) {
        fs::create_directories((root / name).parent_path());
        ok = picture.WritePng((root / name).string()) && ok;
    }
    fs::create_directories(root / "fonts");
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "hardwarecursors");
    ok = WriteBitmapFont(argv[3], 30, (root / "fonts/dejavu").string()) && ok;
    ok = WriteCursorFile(DrawArrowCursor(), 1, 1, (root / "hardwarecursors/default_cursor.cur").string()) && ok;
    ok = WriteCursorFile(DrawHandCursor(), 16, 2, (root / "hardwarecursors/hand.cur").string()) && ok;
    fs::create_directories(root / "videos");
    ok = WriteLighthouseVideo((root / "videos/beam.zylv").string()) && ok;
    ok = WriteSounds() && ok;
    ok = Write("sounds.xml", SoundList()) && ok;
    ok = WriteTranslations() && ok;
    ok = WriteScenes() && ok;
    ok = CompileScripts(demo / "scripts/demo.lua") && ok;
    if (!ok) {
        std::fprintf(stderr, "demo_generator: could not write the demo's data into %s\n", root.string().c_str());
        return 1;
    }
    return 0;
}
