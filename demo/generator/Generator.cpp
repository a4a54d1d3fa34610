// Makes the demo game's data root: pictures, the bitmap font, sounds, cursor files, translations,
// the sound list, the scene definitions and the compiled scripts.
// Usage: demo_generator <demo source folder> <output data root> <TrueType font>
#include "Art.h"
#include "FontCoverage.h"
#include "Layout.h"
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
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace Demo;
using namespace Demo::Xml;

namespace {

// The output data root, set by main before anything is written; every writer joins its relative
// paths to it.
fs::path root;

// Parent folders are created first, so a nested path such as "translations/en.csv" works on an
// empty root. The result is WriteBytes's.
bool Write(const std::string& relative, const std::string& text) {
    const fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    return WriteBytes(path.string(), text);
}

// --- Sounds ---------------------------------------------------------------------------------------

constexpr float Rate = 44100.0f;
constexpr float Pi = 3.14159265f;

// Start and length in seconds, frequency in hertz, and volume as the note's peak factor before the
// final tanh.
struct Note {
    float start, length, frequency, volume;
};

// Soft bell-like tones with a little echo, mixed to stereo.
std::vector<float> Render(const std::vector<Note>& notes, float seconds, float noise = 0.0f) {
    // Interleaved stereo, two floats per frame for seconds × 44100 frames. For example, 0.15
    // seconds gives 6615 frames, or 13230 floats.
    std::vector<float> out(size_t(seconds * Rate) * 2, 0.0f);
    for (const Note& note : notes) {
        const size_t first = size_t(note.start * Rate), count = size_t(note.length * Rate);
        // A note running past the buffer is cut short; the test is on the frame's right-channel
        // index, its last float.
        for (size_t i = 0; i < count && (first + i) * 2 + 1 < out.size(); ++i) {
            const float t = i / Rate;
            // The envelope rises linearly to 1 in 1/40 s, then decays until, at the note's nominal
            // end, it is down to e^-3, about 0.05.
            const float envelope = std::min(1.0f, t * 40.0f) * std::exp(-3.0f * t / note.length);
            // The fundamental plus 0.3 of the octave above, since 4π·f·t is 2π·(2f)·t.
            const float value = note.volume * envelope *
                                (std::sin(2 * Pi * note.frequency * t) + 0.3f * std::sin(4 * Pi * note.frequency * t));
            out[(first + i) * 2] += value;
            // The right channel gets 0.9 of the left.
            out[(first + i) * 2 + 1] += value * 0.9f;
        }
    }
    // A fixed seed, so every build writes the same noise. Each float draws anew, and the noise
    // fades with exp(−6t).
    uint32_t state = 99;
    for (size_t i = 0; noise > 0 && i < out.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // i / 2 is the frame number, so both channels of a frame share one time.
        const float t = float(i / 2) / Rate;
        out[i] += noise * ((state >> 9) / 8388608.0f - 1.0f) * std::exp(-6.0f * t);
    }
    // Soft clipping keeps sums of overlapping notes within −1 to 1 without a hard edge.
    for (float& v : out)
        v = std::tanh(v);
    return out;
}

// A slow looped melody: four chords, each beat one voice of the chord, an octave up on the fourth.
std::vector<Note> Loop(const float (&chords)[4][3], float beat, float volume, float lift) {
    // Four bars of four steps with three notes each, 48 in all. With beat 0.5 the 16 steps fill 8
    // seconds, the render length. Each voice starts 0.04 s after the previous one, a quick strum,
    // and lasts 3.2 beats, so steps overlap; the last step's tail is cut at the buffer's end.
    std::vector<Note> music;
    // (voice + step) % 3 rotates which chord tone each voice plays from step to step. On step 3
    // every tone is multiplied by lift, which doubles it when lift is 2.
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 4; ++step)
            for (int voice = 0; voice < 3; ++voice)
                music.push_back({(bar * 4 + step) * beat + voice * 0.04f, beat * 3.2f,
                                 chords[bar][(voice + step) % 3] * (step == 3 ? lift : 1.0f), volume});
    return music;
}

bool WriteSounds() {
    // Each location its own loop of eight seconds: the harbour in A minor and C, the cottage warmer
    // and slower in F, the lighthouse top high and airy in E minor.
    const float harbour[4][3] = {{220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 293.7f}, {164.8f, 207.7f, 246.9f}};
    const float cottage[4][3] = {{174.6f, 220.0f, 261.6f}, {233.1f, 293.7f, 349.2f}, {196.0f, 246.9f, 293.7f}, {261.6f, 329.6f, 392.0f}};
    const float top[4][3] = {{329.6f, 392.0f, 493.9f}, {261.6f, 329.6f, 392.0f}, {293.7f, 370.0f, 440.0f}, {246.9f, 311.1f, 370.0f}};
    const std::vector<Note> pickup = {{0, 0.3f, 880, 0.35f}, {0.08f, 0.3f, 1108.7f, 0.35f}, {0.16f, 0.5f, 1318.5f, 0.35f}};
    const std::vector<Note> click = {{0, 0.08f, 1400, 0.3f}};
    const std::vector<Note> lamp = {{0, 1.5f, 440, 0.3f}, {0.2f, 1.5f, 554.4f, 0.3f}, {0.4f, 1.6f, 659.3f, 0.3f}, {0.6f, 1.8f, 880, 0.3f}};
    const std::vector<Note> door = {{0, 0.25f, 110, 0.5f}};
    const std::vector<Note> chime = {{0, 0.6f, 1046.5f, 0.25f}, {0.12f, 0.8f, 1568.0f, 0.25f}};
    const std::vector<Note> gull = {{0, 0.12f, 1900, 0.2f}, {0.1f, 0.12f, 1650, 0.2f}, {0.2f, 0.2f, 1400, 0.2f}};
    const std::vector<Note> locked = {{0, 0.06f, 300, 0.4f}, {0.09f, 0.06f, 280, 0.4f}, {0.18f, 0.08f, 260, 0.4f}};
    // The && chain stops at the first failed write and returns false. The lengths rendered here
    // match the durations SoundList declares for the same names.
    return WriteOggVorbis(Render(Loop(harbour, 0.5f, 0.1f, 2.0f), 8.0f), (root / "sounds/music_harbour.ogg").string()) &&
           WriteOggVorbis(Render(Loop(cottage, 0.5f, 0.09f, 1.5f), 8.0f), (root / "sounds/music_cottage.ogg").string()) &&
           WriteOggVorbis(Render(Loop(top, 0.5f, 0.08f, 2.0f), 8.0f), (root / "sounds/music_lighthouse.ogg").string()) &&
           WriteOggVorbis(Render(pickup, 0.8f), (root / "sounds/pickup.ogg").string()) &&
           WriteOggVorbis(Render(click, 0.15f, 0.2f), (root / "sounds/click.ogg").string()) &&
           WriteOggVorbis(Render(lamp, 2.5f, 0.3f), (root / "sounds/lamp.ogg").string()) &&
           WriteOggVorbis(Render(door, 0.4f, 0.5f), (root / "sounds/door.ogg").string()) &&
           WriteOggVorbis(Render(chime, 1.0f), (root / "sounds/chime.ogg").string()) &&
           WriteOggVorbis(Render(gull, 0.5f, 0.05f), (root / "sounds/gull.ogg").string()) &&
           WriteOggVorbis(Render(locked, 0.3f, 0.3f), (root / "sounds/locked.ogg").string());
}

// One record per file that WriteSounds writes, with the same names and lengths. Only the music
// gets StreamingBehavior 1; all the others get 2.
std::string SoundList() {
    struct Entry {
        const char* name;
        const char* tag;
        float seconds;
        float volume;
    };
    const Entry entries[] = {{"music_harbour", "music", 8.0f, 0.6f}, {"music_cottage", "music", 8.0f, 0.6f},
                             {"music_lighthouse", "music", 8.0f, 0.6f}, {"pickup", "ui", 0.8f, 0.8f},
                             {"click", "ui", 0.15f, 0.7f},         {"lamp", "story", 2.5f, 0.9f},
                             {"door", "ui", 0.4f, 0.8f},           {"chime", "ui", 1.0f, 0.7f},
                             {"gull", "story", 0.5f, 0.6f},         {"locked", "ui", 0.3f, 0.8f}};
    std::vector<std::string> items;
    for (const Entry& e : entries) {
        const bool music = std::string(e.tag) == "music";
        // Holds the fixed fields after Name, Filename and Tags. %g writes 0.15 as "0.15" rather
        // than with six decimals.
        char numbers[160];
        std::snprintf(numbers, sizeof numbers, "<Duration>%g</><Options><Unique>false</><StreamingBehavior>%d</>"
                      "<Preload>true</><DefaultVolume>%g</></>", e.seconds, music ? 1 : 2, e.volume);
        items.push_back(Field("Name", Text(e.name)) + Field("Filename", Text(std::string("sounds/") + e.name + ".ogg")) +
                        List("Tags", {Text(e.tag)}) + numbers);
    }
    return "<?xml version=\"1.0\" ?><sounds>" + List("Sounds", items) + "</>";
}

// --- Scenes ---------------------------------------------------------------------------------------

namespace L = Layout;

struct Handler {
    std::string event, source;
};

// One EventName and Code pair per handler, in the given order.
std::string Handlers(const std::vector<Handler>& handlers) {
    std::vector<std::string> items;
    for (const Handler& h : handlers)
        items.push_back(Field("EventName", Text(h.event)) + Field("Code", Field("SourceCode", Text(h.source))));
    return List("EventHandlers", items);
}

// A handler that calls a function of the demo's scripts with the entity.
Handler Calls(const std::string& event, const std::string& function) {
    // For example, Calls("Click", "Demo.Go") gives the Lua source "return function(this, arg)
    // Demo.Go(this, arg) end", a function that passes both arguments on.
    return {event, "return function(this, arg) " + function + "(this, arg) end"};
}

// Rotation is always 0, and the scale is the same on both axes.
std::string Placement(float x, float y, float scale = 1.0f, float pivotX = 0, float pivotY = 0) {
    return "<Transformation>" + Field("Translation", Point(x, y)) + "<Rotation>0</>" +
           Field("Scale", Point(scale, scale)) + Field("Pivot", Point(pivotX, pivotY)) + "</>";
}

struct Picture {
    std::string name, file;
};

// An animation list of still pictures, one animation each; `pixels` makes its picking go by the
// pictures' pixels rather than their rectangles; `shift` moves the pictures from the object's origin.
std::string ImageGraphic(const std::vector<Picture>& pictures, float w, float h, bool pixels = false,
                         L::Spot shift = {0, 0}) {
    // Each picture becomes a one-frame animation at speed 0 under its own name. CurrentAnimation
    // is 0, so the first picture in the list is the one selected at first.
    std::vector<std::string> animations;
    for (const Picture& p : pictures)
        animations.push_back(
            "<Animation><Type>0</>" + Field("Name", Text(p.name)) +
            "<Started>true</><AnimationSpeed>0</><OnEnd>1</>" +
            List("Frames", {"<Frame>" + Field("Size", Point(w, h)) + Field("SourceImageFile", Text(p.file)) +
                            "<Transformation>" + Field("Translation", Point(shift.x, shift.y)) +
                            "<Rotation>0</><Scale>1;1</><Pivot>0;0</></></>"}) +
            "</>");
    // Picking is 2 for pixels and 1 for rectangles, the same values Prop and Clickable put in
    // ObjectSpec::picking.
    return "<graphic type=\"AnimationList\">" + Field("Picking", pixels ? "2" : "1") + List("Animations", animations) +
           "<CurrentAnimation>0</></>";
}

std::string ImageGraphic(const std::string& image, float w, float h, bool pixels = false) {
    // A single picture under the animation name "idle".
    return ImageGraphic({{"idle", image}}, w, h, pixels);
}

// Bounds run from (x, y) to (x + w, y + h). The font "dejavu" is the bitmap font main writes to
// fonts/dejavu.
std::string LabelGraphic(const std::string& key, float w, float h, const char* color, float scale, int align = 0,
                         int valign = 0, float x = 0, float y = 0) {
    return "<graphic type=\"Label\">" + Field("VerticalAlign", std::to_string(valign)) +
           Field("HorizontalAlign", std::to_string(align)) + Field("Scale", std::to_string(scale)) + "<Shown>true</>" +
           Field("TextColor", color) + Field("Text", Text("0" + key)) + Field("Bounds", Point(x, y) + ";" + Point(x + w, y + h)) +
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
    // The particle timings follow the life: fade-out lasts half of it, fade-in a quarter, life
    // varies by 0.4 of it and size by half the size. The harbour glitter's life of 1.4 gives a
    // fade-out of 0.7 and a fade-in of 0.35. The Y acceleration of 60 applies only when speed is
    // positive.
    char numbers[512];
    std::snprintf(numbers, sizeof numbers,
                  "<FadeOutTime>%g</><FadeInTime>%g</><GrowthFactor>1</><InitialSize>%g</><InitialLife>%g</>"
                  "<InitialAcceleration>0;%g</><InitialRotation>0</><InitialRotationSpeed>1</><LifeTimeVariation>%g</>"
                  "<RotationVariation>3</><SizeVariation>%g</><SpeedX>%g</><SpeedY>%g</><SpeedVariation>%g;%g</>"
                  "<MinAngle>%g</><MaxAngle>%g</><StartColor>%s</><EndColor>%s</><Blending>7</>",
                  p.life * 0.5f, p.life * 0.25f, p.size, p.life, p.speed > 0 ? 60.0f : 0.0f, p.life * 0.4f, p.size * 0.5f,
                  p.speed, p.speed, p.speed * 0.5f, p.speed * 0.5f, p.minAngle, p.maxAngle, p.startColor, p.endColor);
    // A 24x24 sprite shifted back by half its size, so it is centred on each particle's position.
    const std::string animation =
        "<Animation><Type>0</><Name><![CDATA[spark]]></><Started>true</><OnEnd>0</>" +
        List("Frames", {"<Frame>" + Field("Size", "24;24") + Field("SourceImageFile", Text(p.image)) +
                            "<Transformation><Translation>-12;-12</><Rotation>0</><Scale>1;1</><Pivot>0;0</></></>"}) +
        "</>";
    // The emitter names its type by the owner's path plus the type's name. ownerPath must
    // therefore be the path of the object holding this graphic, which the scenes build as their
    // path plus the object's name.
    const std::string emitter = "<ParticleEmitter>" + Field("Name", Text(p.emitter)) +
                                Field("Type", Text("ParticleType:" + ownerPath + "?" + p.type)) +
                                Field("Target", Text(p.target)) + Field("ShapeSourceObject", Text(ownerPath)) +
                                Field("Running", p.running ? "true" : "false") + "<ScaledPPS>false</>" +
                                Field("PPS", std::to_string(p.perSecond)) + "</>";
    const std::string type = "<ParticleType>" + Field("Name", Text(p.type)) + animation + numbers + "</>";
    return "<graphic type=\"ParticleSystem\"><Picking>0</><ParticleSystem>" + List("Emitters", {emitter}) +
           List("Types", {type}) + "</></>";
}

// A started Waver on one number of the object ("Y" is 1, "Rotation" 2, "Alpha" 7) between two values.
std::string Waver(const std::string& name, int property, float from, float to, float period) {
    // The period goes into InTime; the property number is written as given.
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
    float scale = 1;
    std::string graphic;   // slot 0
    std::string particles; // slot 1
    std::string label;     // slot 2
    std::string type;
    std::string cls; // class object path
    // Image leaves this at 0; Veil sets it to 1, Prop to 2, and Clickable to 1 or 2.
    int picking = 0;
    bool shown = true;
    std::string extra; // further fields
    std::vector<Handler> handlers;
    std::string properties;
};

// Fields go out in a fixed order, with Class, the property list and the handlers only when set.
// Every object names the scene's path as its ParentScene.
std::string ObjectRecord(const ObjectSpec& o, const std::string& scenePath) {
    std::string text = "<object name=\"" + o.name + "\">" + Field("Name", Text(o.name)) + Field("Type", Text(o.type));
    if (!o.cls.empty()) text += Field("Class", Text(o.cls));
    if (!o.properties.empty()) text += o.properties;
    if (!o.handlers.empty()) text += Handlers(o.handlers);
    text += Field("PickingType", std::to_string(o.picking)) + Field("Shown", o.shown ? "true" : "false") +
            Field("Size", Point(o.w, o.h)) + Field("ParentScene", Text(scenePath)) + o.extra;
    // There are always three slots, and an empty one is written as "null", so a label stays in
    // slot 2 even with no picture.
    text += List("GraphicSlot", {o.graphic.empty() ? "null" : o.graphic, o.particles.empty() ? "null" : o.particles,
                                 o.label.empty() ? "null" : o.label});
    text += Placement(o.x, o.y, o.scale) + "</>";
    return text;
}

struct SceneSpec {
    // The constructor lets a scene be built in braces from name, path and type, while objects,
    // extra and handlers start empty.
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

// "/Locations/Harbour/" becomes "scenes/locations/harbour/scene.xml". The path must begin and end
// with "/", and its folder names are lower-cased along with the rest.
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
    // The search starts before the trailing slash. "/Locations/Harbour/" finds the slash at 10 and
    // keeps "/Locations/"; a top-level "/Pause/" keeps "/".
    std::string parent = s.path.substr(0, s.path.rfind('/', s.path.size() - 2) + 1);
    text += Field("ParentScene", Text(parent)) + "<Size>1366;768</><DrawSelf>true</>" + Field("Active", s.active ? "true" : "false") + s.extra;
    std::vector<std::string> subs, objects;
    for (const std::string& sub : s.subscenes)
        subs.push_back(Text(sub));
    // Objects are written in the order the spec lists them.
    for (const ObjectSpec& o : s.objects)
        objects.push_back(ObjectRecord(o, s.path));
    text += List("subscenes", subs) + List("objects", objects) + "</>";
    return Write(FileOf(s.path), text);
}

// The box gives both the position and the picture's size. Picking stays 0 and the type stays empty
// unless the caller sets them.
ObjectSpec Image(const std::string& name, const std::string& image, const L::Box& box, bool shown = true) {
    ObjectSpec o;
    o.name = name;
    o.x = box.x, o.y = box.y, o.w = box.w, o.h = box.h;
    o.graphic = ImageGraphic(image, box.w, box.h);
    o.shown = shown;
    return o;
}

// Something in the way: picked by its pixels, so it covers what lies behind it, and does nothing.
ObjectSpec Prop(const std::string& name, const std::string& image, const L::Box& box) {
    // The graphic is rebuilt with pixel picking, to match the object's picking of 2.
    ObjectSpec o = Image(name, image, box);
    o.graphic = ImageGraphic(image, box.w, box.h, true);
    o.picking = 2;
    return o;
}

// A dark veil over the whole screen, under a screen's own controls: picked by its rectangle, it
// takes every click on what lies beneath and does nothing with it.
ObjectSpec Veil() {
    // Every scene that uses it lists it first.
    ObjectSpec o = Image("shade", "images/shade.png", {0, 0, 1366, 768});
    o.picking = 1;
    return o;
}

// Something to click, by its rectangle or by its pixels.
ObjectSpec Clickable(const std::string& name, const std::string& image, const L::Box& box, const std::string& type,
                     const std::string& cls, bool pixels = false) {
    // The graphic is rebuilt with the requested picking. The cursor named is the "hand" object of
    // the Cursors scene.
    ObjectSpec o = Image(name, image, box);
    o.graphic = ImageGraphic(image, box.w, box.h, pixels);
    o.type = type;
    o.cls = cls;
    o.picking = pixels ? 2 : 1;
    o.extra = Field("Cursor", Text("hand"));
    return o;
}

ObjectSpec Caption(const std::string& name, const std::string& key, const L::Box& box, const char* color = "1;0.94;0.8;1",
                   float scale = 1.0f, int align = 0, int valign = 0) {
    // Only the label slot is filled, so a caption has no picture and keeps picking 0.
    ObjectSpec o;
    o.name = name;
    o.x = box.x, o.y = box.y, o.w = box.w, o.h = box.h;
    o.label = LabelGraphic(key, box.w, box.h, color, scale, align, valign);
    return o;
}

// A picture with a label laid over it: buttons, signs, notices.
ObjectSpec Labelled(ObjectSpec o, const std::string& key, const char* color, float scale, const L::Box& text) {
    // The spec is taken by value and keeps its graphic. The label is centred both ways inside the
    // text box, whose corner is given relative to the object.
    o.label = LabelGraphic(key, text.w, text.h, color, scale, 1, 1, text.x, text.y);
    return o;
}

std::string Properties(const std::vector<std::string>& properties) {
    return List("PropertyList", properties);
}

std::string LinkTo(const std::string& scene) {
    // One scriptable "target" property holding the path of the scene to go to.
    return Properties({"<property name=\"target\" type=\"scriptable\">" + Text(scene) + "</>"});
}

// Colours are written as "r;g;b;a", each channel from 0 to 1.
const char* const Gold = "1;0.94;0.8;1";
const char* const Amber = "0.85;0.64;0.25;1";

// The tasks of the story, in the order the task list shows them.
const char* const TaskIds[] = {"wick", "matches", "key", "oil", "light"};

// One root node, "lamp", with the five tasks as children in TaskIds order. Each description key is
// "[tasks]" plus the id, a row of the translations. The paths "lamp/" plus the id are the ones the
// task card's handlers in InterfaceScene name.
std::string TaskListRecord() {
    auto node = [](const std::string& id, const std::string& children) {
        return "<node><ConnectedScene><![CDATA[]]></>" + Field("ID", Text(id)) +
               Field("DescriptionKey", Text("[tasks]" + id)) + "<DifLevel>1</><Flags>0</><State>0</>" +
               List("Hints", {}) + children + "<MaxProgress>0</><Progress>0</></>";
    };
    std::vector<std::string> children;
    for (const char* id : TaskIds)
        children.push_back(node(id, List("Children", {})));
    return "<TaskList>" + List("Tasks", {node("lamp", List("Children", children))}) + "</>";
}

std::string AchievementRecords() {
    // Its name, keeper_of_the_light, is also the key of the toast's text in the achievements group
    // of the translations.
    return List("BaseAchievements",
                {"<Achievement><Name><![CDATA[keeper_of_the_light]]></><IsSecret>false</><RevealedOnProgress>false</>"
                 "<Failable>false</><ShowProgress>true</><MaxProgress>0</><Revealed>false</><Failed>false</>"
                 "<Achieved>false</><StartedTime>0</><CurrentProgress>0</><Difficulty>1</>" +
                 List("PropertyList", {}) + "</>"});
}

SceneSpec HarbourScene(const std::string& path, const std::string& cottage) {
    // The only location built active; game.xml also names this path as CurrentLocation.
    SceneSpec h{"Harbour", path, "Location", true};
    h.extra = Field("Music", Text("music_harbour"));
    ObjectSpec beam = Image("beam", "images/harbour_beam.png", L::Beam, false);
    // The beam starts hidden, with a Waver on property 7 between 0.75 and 1 over 2.5.
    beam.extra = Waver("pulse", 7, 0.75f, 1.0f, 2.5f);
    ObjectSpec glitter;
    // This object has no picture or label, only particles. It is passed as the emitter's shape
    // source, so its 600x180 box is where sparks are born.
    glitter.name = "glitter", glitter.x = 600, glitter.y = 450, glitter.w = 600, glitter.h = 180;
    glitter.particles = ParticleGraphic(path + "glitter", {"water", "spark", path, "images/sparkle.png", true, 16.0f, 1.4f,
                                                            0.7f, 0.0f, 0.0f, 0.0f, "1;1;0.9;0.9", "1;0.85;0.6;0"});
    ObjectSpec gull = Clickable("gull", "images/gull.png", L::Gull, "Bird", "/Classes/gull", true);
    // The two gulls start gliding in opposite directions: the first from above its spot, the
    // second from below its spot.
    gull.extra += Waver("glide", 1, L::Gull.y - L::GullGlide, L::Gull.y + L::GullGlide, 3.2f);
    ObjectSpec gull2 = Clickable("gull2", "images/gull_small.png", L::Gull2, "Bird", "/Classes/gull", true);
    gull2.extra += Waver("glide", 1, L::Gull2.y + L::Gull2Glide, L::Gull2.y - L::Gull2Glide, 2.6f);
    ObjectSpec door = Clickable("door", "images/door.png", L::HarbourDoor, "Link", "/Classes/door");
    door.properties = LinkTo(cottage);
    // Each Prop follows the pickup it sits by: the trap after the key, the barrel after the
    // matches, the crates after the wick.
    h.objects = {Image("background", "images/harbour.png", {0, 0, 1366, 768}),
                 beam,
                 glitter,
                 gull,
                 gull2,
                 Image("boat", "images/boat.png", L::Boat),
                 door,
                 Clickable("key", "images/key.png", L::Key, "HOItem", "/Classes/pickup", true),
                 Prop("trap", "images/trap.png", L::Trap),
                 Clickable("matches", "images/matches.png", L::Matches, "HOItem", "/Classes/pickup", true),
                 Prop("barrel", "images/barrel.png", L::Barrel),
                 Clickable("wick", "images/wick.png", L::Wick, "HOItem", "/Classes/pickup", true),
                 Prop("crates", "images/crates.png", L::Crates),
                 Caption("greeting", "[labels]greeting", L::Greeting, Gold, 0.8f, 1)};
    return h;
}

SceneSpec CottageScene(const std::string& path, const std::string& harbour, const std::string& top) {
    SceneSpec c{"Cottage", path, "Location"};
    c.extra = Field("Music", Text("music_cottage"));
    ObjectSpec cupboard = Clickable("cupboard", "images/cupboard.png", L::Cupboard, "Switch", "/Classes/cupboard");
    cupboard.graphic = ImageGraphic({{"closed", "images/cupboard.png"}, {"open", "images/cupboard_open.png"}}, L::Cupboard.w,
                                    L::Cupboard.h);
    // The cupboard starts locked; the cupboard class in WriteScenes handles both LockedClick and
    // the key used on it.
    cupboard.extra += Field("Locked", "true");
    ObjectSpec oil = Clickable("oil", "images/oil.png", L::Oil, "HOItem", "/Classes/pickup", true);
    // The oil starts hidden.
    oil.shown = false;
    // The little screen plays its film when clicked; until the player has watched it, it is
    // something to do.
    ObjectSpec screen = Clickable("screen", "images/tv.png", L::Television, "Screen", "/Classes/screen");
    // A type-1 animation with no picture, only the film videos/beam.zylv that main writes. It
    // starts stopped, and its one frame sits at L::Film.
    screen.graphic = "<graphic type=\"AnimationList\"><Picking>1</>" +
                     List("Animations", {"<Animation><Type>1</>" + Field("Name", Text("film")) +
                                         "<Started>false</><AnimationSpeed>1</><OnEnd>0</>" +
                                         List("Frames", {"<Frame>" + Field("Size", Point(L::Film.w, L::Film.h)) +
                                                         "<Transformation>" + Field("Translation", Point(L::Film.x, L::Film.y)) +
                                                         "<Rotation>0</><Scale>1;1</><Pivot>0;0</></></>"}) +
                                         Field("VideoFilename", Text("videos/beam.zylv")) + "</>"}) +
                     "<CurrentAnimation>0</></>";
    screen.extra += Field("HintTarget", "true");
    ObjectSpec stairs = Clickable("stairs", "images/stairs.png", L::Stairs, "Link", "/Classes/door");
    stairs.properties = LinkTo(top);
    // The sign's label fills a 170x40 box, 24 across and 6 down, as on the lighthouse's sign.
    ObjectSpec back = Labelled(Clickable("back", "images/sign_back.png", L::CottageBack, "Link", "/Classes/door"),
                               "[places]Harbour", Gold, 0.6f, {24, 6, 170, 40});
    back.properties = LinkTo(harbour);
    c.objects = {Image("background", "images/cottage.png", {0, 0, 1366, 768}),
                 Image("tv", "images/tv.png", L::Television),
                 screen,
                 cupboard,
                 oil,
                 stairs,
                 back,
                 Caption("title", "[labels]cottage", L::Greeting, Gold, 0.8f, 1)};
    return c;
}

SceneSpec LighthouseScene(const std::string& path, const std::string& cottage) {
    SceneSpec t{"Lighthouse", path, "Location"};
    t.extra = Field("Music", Text("music_lighthouse"));
    ObjectSpec glow = Image("glow", "images/lamp_glow.png", L::LampGlow, false);
    glow.extra = Field("FadeSpeed", "0.5") + Waver("pulse", 7, 0.8f, 1.0f, 3.0f);
    ObjectSpec lamp = Clickable("lamp", "images/lamp_off.png", L::Lamp, "Switch", "/Classes/lamp");
    // Five animations in a fixed order, starting with "off". The lamp class's handlers for the
    // wick, the oil and the matches are in WriteScenes.
    lamp.graphic = ImageGraphic({{"off", "images/lamp_off.png"},
                                 {"wick", "images/lamp_wick.png"},
                                 {"oil", "images/lamp_oil.png"},
                                 {"ready", "images/lamp_ready.png"},
                                 {"lit", "images/lamp_on.png"}},
                                L::Lamp.w, L::Lamp.h);
    lamp.extra += Field("Locked", "true");
    // A burst emitter that starts stopped: one particle a second, 1.6 s life, speed 260, in any
    // direction from 0 to 6.2832 radians.
    lamp.particles = ParticleGraphic(path + "lamp", {"burst", "flare", path, "images/sparkle.png", false, 1.0f, 1.6f, 1.4f,
                                                     260.0f, 0.0f, 6.2832f, "1;0.95;0.7;1", "1;0.6;0.2;0"});
    ObjectSpec down = Labelled(Clickable("down", "images/sign_back.png", L::TopBack, "Link", "/Classes/door"),
                               "[places]Cottage", Gold, 0.6f, {24, 6, 170, 40});
    down.properties = LinkTo(cottage);
    ObjectSpec ending = Caption("ending", "[labels]ending", L::Ending, "1;0.9;0.6;1", 0.85f, 1, 1);
    ending.shown = false;
    t.objects = {Image("background", "images/lighthouse.png", {0, 0, 1366, 768}),
                 glow,
                 lamp,
                 down,
                 Caption("title", "[labels]lighthouse", L::Greeting, Gold, 0.8f, 1),
                 ending};
    return t;
}

SceneSpec InterfaceScene() {
    // Never saved: what it shows follows the game's state (the scripts set it at every load), and
    // its objects keep their own handlers for the global events.
    SceneSpec ui{"Interface", "/Interface/", "Interface", true};
    ui.extra = "<SaveBehavior>1</>";
    ui.objects = {Image("strip", "images/strip.png", L::Strip),
                  Caption("inventory", "[labels]inventory", {180, 700, 140, 40}, Amber, 0.6f, 0, 1)};
    // These names, in order, index L::Icon and give both the object names (inv_wick and so on) and
    // their icon files.
    const char* items[] = {"wick", "matches", "key", "oil"};
    for (int i = 0; i < 4; ++i) {
        ObjectSpec slot = Clickable(std::string("inv_") + items[i], std::string("images/icon_") + items[i] + ".png",
                                    L::Icon(i), "InventoryItem", "/Classes/item");
        slot.shown = false;
        ui.objects.push_back(slot);
    }
    // One selection frame, placed at the first slot and hidden.
    ui.objects.push_back(Image("selected", "images/slot_selected.png", L::Slot(0), false));
    ui.objects.push_back(Clickable("hint_button", "images/hint.png", L::HintButton, "Button", "/Classes/button"));
    ui.objects.push_back(Clickable("map_button", "images/map.png", L::MapButton, "Button", "/Classes/button"));
    ui.objects.push_back(Clickable("pause_button", "images/pause.png", L::PauseButton, "Button", "/Classes/button"));

    // The task list: a card with the title, a box per task and its text; finished tasks get a tick.
    ObjectSpec tasks = Image("tasks", "images/tasks.png", L::TaskPanel);
    // One handler for each task node, "lamp/" plus the id, and one more for the root "lamp"; all
    // call the same function.
    for (const char* id : TaskIds)
        tasks.handlers.push_back(Calls(std::string("TaskListNodeFinished;lamp/") + id, "Demo.TaskFinished"));
    tasks.handlers.push_back(Calls("TaskListNodeFinished;lamp", "Demo.TaskFinished"));
    ui.objects.push_back(tasks);
    ui.objects.push_back(Caption("tasks_title", "[tasks]title", {L::TaskPanel.x + 14, L::TaskPanel.y + 8, L::TaskPanel.w - 28, 30},
                                 Amber, 0.66f, 0, 1));
    for (int i = 0; i < 5; ++i) {
        // Rows start 52 below the panel's top and are 26 apart, so the third task (i 2) sits 104
        // down. The 26x26 tick lies 2 left of and 6 above the 20x20 box, so it covers the box.
        const float y = L::TaskPanel.y + 52 + i * 26.0f;
        ui.objects.push_back(Image(std::string("box_") + TaskIds[i], "images/checkbox.png", {L::TaskPanel.x + 14, y + 2, 20, 20}));
        ui.objects.push_back(Image(std::string("tick_") + TaskIds[i], "images/tick.png", {L::TaskPanel.x + 12, y - 4, 26, 26}, false));
        ui.objects.push_back(Caption(std::string("task_") + TaskIds[i], std::string("[tasks]") + TaskIds[i],
                                     {L::TaskPanel.x + 44, y, L::TaskPanel.w - 56, 24}, Gold, 0.58f, 0, 1));
    }

    // The hint's ring over the thing to do next, and a smaller one over the item to use there.
    ObjectSpec ring = Image("hint_ring", "images/hint_ring.png", L::HintRing, false);
    ring.extra = Waver("pulse", 7, 0.55f, 1.0f, 0.8f);
    ring.handlers = {Calls("Timer", "Demo.HintOver")};
    // The small ring is a copy with the same picture, place and pulse, but scale 0.6 and no Timer
    // handler. Only the large ring calls Demo.HintOver.
    ObjectSpec itemRing = ring;
    itemRing.name = "hint_item", itemRing.scale = 0.6f, itemRing.handlers = {};
    ui.objects.push_back(ring);
    ui.objects.push_back(itemRing);
    // Now and then a glint on something worth a look.
    ObjectSpec glint = Image("glint", "images/glint.png", {0, 0, 64, 64}, false);
    // Hidden at the origin, 64x64, fading at 3 where the lamp's glow fades at 0.5.
    glint.extra = Field("FadeSpeed", "3");
    glint.handlers = {Calls("Timer", "Demo.Glint")};
    ui.objects.push_back(glint);
    // One line of text: the longest notice fits the card's width at this scale.
    ObjectSpec message = Labelled(Image("message", "images/message.png", L::Message, false), "[labels]locked", Gold, 0.56f,
                                  {12, 3, L::Message.w - 24, L::Message.h - 6});
    message.handlers = {Calls("Timer", "Demo.HideNotice")};
    ui.objects.push_back(message);
    ObjectSpec toast = Labelled(Image("achievement", "images/toast.png", L::Toast, false),
                                "[achievements]keeper_of_the_light", Gold, 0.62f, {70, 6, L::Toast.w - 84, L::Toast.h - 12});
    // The toast also handles AchievementAchieved, besides the Timer. The trophy picture sits 10 in
    // from the toast's corner.
    toast.handlers = {Calls("AchievementAchieved", "Demo.AchievementUnlocked"), Calls("Timer", "Demo.HideNotice")};
    ui.objects.push_back(toast);
    ObjectSpec trophy = Image("trophy", "images/trophy.png", {L::Toast.x + 10, L::Toast.y + 10, 56, 56}, false);
    ui.objects.push_back(trophy);
    ObjectSpec popup;
    // Named, hidden objects with every slot empty and no size.
    popup.name = "popup_window", popup.shown = false;
    ObjectSpec zoom;
    zoom.name = "zoom_window", zoom.shown = false;
    ui.objects.push_back(popup);
    ui.objects.push_back(zoom);
    return ui;
}

SceneSpec MapScene(const std::string& harbour, const std::string& cottage, const std::string& top) {
    // Active from the start, and the only subscene the Journal lists.
    SceneSpec map{"Map", "/Journal/Map/", "Map", true};
    map.extra = "<SaveBehavior>1</>";
    map.objects = {Image("page", "images/journal.png", L::MapPage),
                   Caption("title", "[labels]map", {L::MapPage.x, L::MapPage.y + 16, L::MapPage.w, 60}, "0.3;0.2;0.1;1", 1.0f, 1),
                   Caption("alert", "[labels]map_hint", {L::MapPage.x + 50, L::MapPage.y + L::MapPage.h - 60, 800, 40},
                           "0.48;0.18;0.23;1", 0.62f, 1)};
    // Each place: a seal to click, its name, a red ring while something remains to be done there
    // and the keeper's flag where the player is.
    for (const auto& [name, spot, scene] : {std::tuple{"Harbour", L::MapHarbour, harbour}, {"Cottage", L::MapCottage, cottage},
                                            {"Lighthouse", L::MapLighthouse, top}}) {
        // Each place adds four objects around its spot: a 96x96 ring and a 64x64 pin, both centred
        // on it; a 220-wide name starting 40 below; and the flag with its corner 78 above. A spot
        // at (400, 300) puts the ring's corner at (352, 252).
        ObjectSpec ring = Image(std::string("alert_") + name, "images/alert.png", {spot.x - 48, spot.y - 48, 96, 96}, false);
        map.objects.push_back(ring);
        ObjectSpec pin = Clickable(std::string("pin_") + name, "images/pin.png", {spot.x - 32, spot.y - 32, 64, 64}, "MapPin",
                                   "/Classes/mappin");
        // The pin's target is the scene path passed in for that place.
        pin.properties = LinkTo(scene);
        map.objects.push_back(pin);
        map.objects.push_back(Caption(std::string("name_") + name, std::string("[places]") + name,
                                      {spot.x - 110, spot.y + 40, 220, 34}, "0.3;0.2;0.1;1", 0.72f, 1, 1));
        map.objects.push_back(Image(std::string("here_") + name, "images/here.png", {spot.x - 8, spot.y - 78, 40, 48}, false));
    }
    return map;
}

SceneSpec PauseScene() {
    SceneSpec pause{"Pause", "/Pause/", "Pause"};
    const L::Box panel = L::PausePanel;
    // The scene's Activate event calls Demo.PauseShown.
    pause.handlers = {Calls("Activate", "Demo.PauseShown")};
    pause.objects = {Veil(), Image("panel", "images/panel.png", panel),
                     Caption("title", "[labels]paused", {panel.x, panel.y + 20, panel.w, 60}, Gold, 1.0f, 1, 1)};
    // Both buttons get their label in a 260x64 box starting at the button's corner.
    const L::Box inButton{0, 0, 260, 64};
    pause.objects.push_back(Labelled(Clickable("resume_button", "images/button.png", L::ResumeButton, "Button", "/Classes/button"),
                                     "[labels]resume", Gold, 0.8f, inButton));
    pause.objects.push_back(Labelled(Clickable("save_button", "images/button.png", L::SaveButton, "Button", "/Classes/button"),
                                     "[labels]save", Gold, 0.8f, inButton));
    pause.objects.push_back(Caption("achievement", "[labels]achievement_locked", {panel.x + 30, 404, panel.w - 60, 40}, Amber,
                                    0.6f, 1, 1));
    pause.objects.push_back(Caption("quit_note", "[labels]quit_note", {panel.x + 30, 460, panel.w - 60, 100},
                                    "0.8;0.78;0.72;1", 0.58f, 1, 1));
    return pause;
}

bool WriteScenes() {
    const std::string harbour = "/Locations/Harbour/", cottage = "/Locations/Cottage/", top = "/Locations/Lighthouse/";
    std::vector<SceneSpec> scenes = {HarbourScene(harbour, cottage), CottageScene(cottage, harbour, top),
                                     LighthouseScene(top, cottage)};
    // Logos gets no objects. It and the three locations are named as subscenes of Locations.
    scenes.push_back({"Logos", "/Locations/Logos/", "Logos"});
    scenes.push_back({"Locations", "/Locations/", "Locations", true, {"Logos", "Harbour", "Cottage", "Lighthouse"}});
    scenes.push_back(InterfaceScene());

    // The Map scene's path "/Journal/Map/" places it under this scene, and this scene names it as
    // its subscene.
    SceneSpec journal{"Journal", "/Journal/", "Journal", false, {"Map"}};
    journal.extra = "<SaveBehavior>1</>";
    journal.objects = {Veil(),
                       Labelled(Clickable("close_button", "images/button.png", L::MapClose, "Button", "/Classes/button"),
                                "[labels]close", Gold, 0.8f, {0, 0, 260, 64})};
    scenes.push_back(journal);
    scenes.push_back(MapScene(harbour, cottage, top));
    scenes.push_back(PauseScene());
    scenes.push_back({"OptionBox", "/OptionBox/", "OptionBox"});

    // The loading frames draw this scene: the lighthouse with its beams, and the word.
    SceneSpec loading{"Loading", "/Loading/", "Loading"};
    loading.objects = {Image("emblem", "images/loading.png", {573, 250, 220, 220}),
                       Caption("text", "[labels]loading", {483, 480, 400, 60}, Gold, 0.9f, 1, 1)};
    scenes.push_back(loading);

    SceneSpec cursors{"Cursors", "/Cursors/", "Cursors", true};
    // In play the game draws its cursors (the scripts turn the system's off at every load) and
    // keeps a drawn cursor's position at the mouse; its picture is shifted so that the point where
    // clicks land is there. The pause on focus loss shows the same pictures as the system's cursor
    // files ("hardwarecursors/"), since nothing but the pause screen updates then.
    auto cursor = [](const std::string& name, const std::string& image, const L::Box& box, L::Spot hotSpot,
                     bool shown) {
        ObjectSpec o = Image(name, image, box, shown);
        // The shift is the hot spot negated. With a hot spot at (5, 2), the picture is drawn 5
        // left and 2 up from the object's position.
        o.graphic = ImageGraphic({{"idle", image}}, box.w, box.h, false, {-hotSpot.x, -hotSpot.y});
        return o;
    };
    cursors.objects = {
        cursor("default_cursor", "images/cursor.png", {1100, 470, 32, 32}, L::ArrowHotSpot, true),
        cursor("hand", "images/hand.png", {0, 0, 32, 32}, L::HandHotSpot, false)};
    // Demo.FollowMouse runs on this scene's Update event.
    cursors.handlers = {Calls("Update", "Demo.FollowMouse")};
    scenes.push_back(cursors);

    // Handlers live on class objects in a scene that is never saved, so a resumed game has them.
    SceneSpec classes{"Classes", "/Classes/", "Classes"};
    classes.extra = "<SaveBehavior>1</>";
    // Each name becomes the class object "/Classes/" plus the name, which the cls paths given to
    // Clickable point at. Its Click handler calls the paired function.
    for (const auto& [name, function] :
         {std::pair{"pickup", "Demo.Pickup"}, {"door", "Demo.Go"}, {"button", "Demo.Button"}, {"item", "Demo.TakeItem"},
          {"screen", "Demo.Film"}, {"cupboard", "Demo.Locked"}, {"lamp", "Demo.LampClicked"}, {"mappin", "Demo.MapTravel"},
          {"gull", "Demo.Gull"}}) {
        ObjectSpec cls;
        cls.name = name;
        cls.handlers = {Calls("Click", function)};
        // Only the cupboard and the lamp also handle LockedClick, and the items used on them,
        // named by their paths in the Interface scene.
        if (std::string(name) == "cupboard") {
            cls.handlers.push_back(Calls("LockedClick", "Demo.Locked"));
            cls.handlers.push_back(Calls("UsedItem;/Interface/inv_key", "Demo.OpenCupboard"));
        }
        if (std::string(name) == "lamp") {
            cls.handlers.push_back(Calls("LockedClick", "Demo.LampClicked"));
            for (const char* item : {"wick", "oil", "matches"})
                cls.handlers.push_back(Calls(std::string("UsedItem;/Interface/inv_") + item, "Demo.FixLamp"));
        }
        classes.objects.push_back(cls);
    }
    scenes.push_back(classes);

    // Stops at the first scene that cannot be written, so the scenes after it and game.xml are not
    // written.
    for (const SceneSpec& s : scenes)
        if (!WriteScene(s)) return false;

    // The top-level scenes. The others are reached through these: the locations through Locations,
    // and the Map through Journal.
    std::vector<std::string> subs;
    for (const char* name : {"Loading", "Classes", "Locations", "Interface", "Journal", "OptionBox", "Pause", "Cursors"})
        subs.push_back(Text(name));
    // Scene loads wait for the pictures (the loading frames show meanwhile), so no location is
    // drawn half loaded.
    const std::string game = "<?xml version=\"1.0\" ?><game><Size>1366;768</><Active>true</><SaveDisabled>false</>"
                             "<WaitForScenes>true</>" +
                             Field("CurrentLocation", Text(harbour)) + Field("CursorsScene", Text("/Cursors/")) +
                             Field("InterfaceScene", Text("/Interface/")) + Field("LocationsScene", Text("/Locations/")) +
                             Field("ClassesScene", Text("/Classes/")) + AchievementRecords() + TaskListRecord() +
                             Handlers({Calls("Create", "Demo.Create"), Calls("Resume", "Demo.Resume")}) + List("subscenes", subs) +
                             List("objects", {}) + "</>";
    // game.xml sits directly in the root, outside the scenes folder.
    return Write("game.xml", game);
}

// --- Texts ----------------------------------------------------------------------------------------

// The translations, after checking that the font holds every character they use.
bool WriteTranslations(const std::set<char32_t>& fontHolds) {
    // A key with its English and its French text.
    struct Row {
        const char* key;
        const char* english;
        const char* french;
    };
    // Group and key together give the names the scenes use, such as "[labels]greeting" or
    // "[places]Harbour". Every key is written for both languages.
    const std::vector<std::pair<const char*, std::vector<Row>>> groups = {
        {"labels",
         {{"greeting", "The lighthouse lamp has gone out. Help the keeper light it again!",
           "La lampe du phare s'est éteinte. Aidez le gardien à la rallumer !"},
          {"greeting_end", "The lamp shines over the harbour again. Thank you, keeper!",
           "La lampe brille de nouveau sur le port. Merci, gardien !"},
          {"cottage", "The keeper's cottage", "La maison du gardien"},
          {"lighthouse", "The top of the lighthouse", "Le sommet du phare"},
          {"inventory", "Inventory", "Inventaire"},
          {"paused", "Paused", "Pause"},
          {"resume", "Resume", "Reprendre"},
          {"save", "Save the game", "Sauvegarder"},
          {"saved", "The game is saved.", "La partie est sauvegardée."},
          {"quit_note", "To quit, close the window: the game is saved when it closes.",
           "Pour quitter, fermez la fenêtre : la partie est sauvegardée à la fermeture."},
          {"achievement_locked", "Achievement \"Keeper of the Light\": not yet", "Succès « Gardien de la lumière » : pas encore"},
          {"achievement_unlocked", "Achievement \"Keeper of the Light\": unlocked", "Succès « Gardien de la lumière » : obtenu"},
          {"close", "Close", "Fermer"},
          {"map", "The keeper's map", "La carte du gardien"},
          {"map_hint", "Red rings: something remains to be done there. Click a place to go there.",
           "Cercles rouges : il reste à faire. Cliquez sur un lieu pour y aller."},
          {"loading", "Loading...", "Chargement..."},
          {"ending", "The lamp shines over the sea again. Thank you!", "La lampe brille de nouveau sur la mer. Merci !"},
          {"hint_none", "Nothing is left to do: the lamp is shining!", "Il ne reste rien à faire : la lampe brille !"},
          {"locked", "The cupboard is locked.", "Le placard est fermé à clé."},
          {"lamp_cold", "The lamp is cold: it needs a wick, oil and a flame.",
           "La lampe est froide : il lui faut une mèche, de l'huile et une flamme."},
          {"lamp_needs", "First the wick and the oil, then the match.", "D'abord la mèche et l'huile, puis l'allumette."}}},
        {"places", {{"Harbour", "Harbour", "Port"}, {"Cottage", "Cottage", "Maison"}, {"Lighthouse", "Lighthouse", "Phare"}}},
        {"tasks",
         {{"title", "Tasks: {0} of {1} done", "Tâches : {0} sur {1}"},
          {"wick", "Find a wick", "Trouver une mèche"},
          {"matches", "Find the matches", "Trouver les allumettes"},
          {"key", "Find a brass key", "Trouver une clé en laiton"},
          {"oil", "Take the oil can", "Prendre la burette"},
          {"light", "Light the lighthouse lamp", "Allumer le phare"}}},
        {"achievements",
         {{"keeper_of_the_light", "Achievement unlocked: Keeper of the Light", "Succès obtenu : Gardien de la lumière"}}},
    };
    std::vector<NamedText> texts;
    // Each text is named by language, group and key, such as "fr [labels]greeting".
    for (const auto& [group, rows] : groups)
        for (const Row& row : rows)
            for (const auto& [language, text] : {std::pair{"en", row.english}, {"fr", row.french}})
                texts.push_back({std::string(language) + " [" + group + "]" + row.key, text});
    // Every missing character is printed before giving up; neither translation file is then
    // written.
    const std::vector<std::string> missing = MissingCharacters(fontHolds, texts);
    for (const std::string& line : missing)
        std::fprintf(stderr, "demo_generator: %s\n", line.c_str());
    if (!missing.empty()) return false;

    // Both files start with the same header. Each group is a "[group]" line with four empty
    // columns, followed by one row per key with the quoted text in the last column.
    std::string en = "key,meta,note,context,text\n", fr = en;
    for (const auto& [group, rows] : groups) {
        en += "[" + std::string(group) + "],,,,\n";
        fr += "[" + std::string(group) + "],,,,\n";
        for (const Row& row : rows) {
            auto quoted = [](std::string text) {
                // Doubles each quotation mark. After the insertion the original mark sits at at +
                // 1, so the search resumes at at + 2. For example, Achievement "Keeper becomes
                // Achievement ""Keeper, and the whole text is then wrapped in quotes.
                for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 2))
                    text.insert(at, 1, '"');
                return "\"" + text + "\"";
            };
            en += std::string(row.key) + ",,,," + quoted(row.english) + "\n";
            fr += std::string(row.key) + ",,,," + quoted(row.french) + "\n";
        }
    }
    return Write("translations/en.csv", en) && Write("translations/fr.csv", fr);
}

// The writer lua_dump calls with each piece of the compiled chunk; returning 0 lets the dump go
// on.
int AppendChunk(lua_State*, const void* data, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return 0;
}

bool CompileScripts(const fs::path& source) {
    lua_State* state = luaL_newstate();
    std::string chunk;
    // luaL_loadfile only compiles the file, and nothing in it runs. On failure, the error message
    // is on top of the stack.
    const bool loaded = luaL_loadfile(state, source.string().c_str()) == LUA_OK;
    if (!loaded) std::fprintf(stderr, "demo_generator: %s\n", lua_tostring(state, -1));
    if (loaded) lua_dump(state, AppendChunk, &chunk);
    // The state is closed on both paths before the chunk is written; chunk is a std::string owned
    // here.
    lua_close(state);
    return loaded && Write("script/scripts.dat", chunk);
}

} // namespace

// Exits with 2 for wrong arguments and 1 when any output fails.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: demo_generator <demo folder> <data root> <font.ttf>\n");
        return 2;
    }
    const fs::path demo = argv[1];
    root = argv[2];
    // The root and the folders below are created before the writers that are handed full paths
    // instead of going through Write.
    fs::create_directories(root);
    bool ok = true;
    // Each step is written as step && ok, so it still runs after an earlier failure, and all
    // failures are reported once at the end.
    for (auto& [name, picture] : DrawPictures()) {
        fs::create_directories((root / name).parent_path());
        ok = picture.WritePng((root / name).string()) && ok;
    }
    fs::create_directories(root / "fonts");
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "hardwarecursors");
    std::set<char32_t> fontHolds;
    // Fills fontHolds with the characters the font holds. WriteTranslations checks every text
    // against that set, so this call has to come first.
    ok = WriteBitmapFont(argv[3], 30, (root / "fonts/dejavu").string(), fontHolds) && ok;
    // The cursor files use the same hot spots as the drawn cursors in WriteScenes.
    ok = WriteCursorFile(DrawArrowCursor(), int(L::ArrowHotSpot.x), int(L::ArrowHotSpot.y),
                         (root / "hardwarecursors/default_cursor.cur").string()) &&
         ok;
    ok = WriteCursorFile(DrawHandCursor(), int(L::HandHotSpot.x), int(L::HandHotSpot.y),
                         (root / "hardwarecursors/hand.cur").string()) &&
         ok;
    fs::create_directories(root / "videos");
    ok = WriteLighthouseVideo((root / "videos/beam.zylv").string()) && ok;
    ok = WriteSounds() && ok;
    ok = Write("sounds.xml", SoundList()) && ok;
    ok = WriteTranslations(fontHolds) && ok;
    ok = WriteScenes() && ok;
    // The script is read from scripts/demo.lua in the demo folder.
    ok = CompileScripts(demo / "scripts/demo.lua") && ok;
    if (!ok) {
        std::fprintf(stderr, "demo_generator: could not write the demo's data into %s\n", root.string().c_str());
        return 1;
    }
    return 0;
}
