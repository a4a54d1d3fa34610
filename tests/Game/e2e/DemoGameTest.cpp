// End-to-end runs of the real game program on the demo game under the X display (Xvfb in CI):
// real mouse input through xdotool (plain clicks) plays the whole story from a fresh profile
// (finding, hints, the map, using items, the ending), a focus loss pauses under the system's
// pointer, SIGTERM exits in order, the save files, the profile and the property store keep what
// happened, and the next run resumes it; a full-screen profile fills the display. The sound goes
// through SDL's disk driver into a file. Each run has private data, save and temp folders.
#include "Engine/Foundation/Storage/PropertyStore.h"
#include "demo/generator/Layout.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZYL::Testing::CommandOutput;
using ZYL::Testing::ReadFile;

fs::path BinaryDir() {
    const char* binaryDir = std::getenv("ZYL_BINARY_DIR");
    if (binaryDir && fs::exists(fs::path(binaryDir) / "meridel")) return binaryDir;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

struct Spot {
    bool found = false;
    int x = 0, y = 0;
    int height = 0; // of the picture looked at
};

// An RGB screenshot.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;
    const unsigned char* At(int x, int y) const {
        if (x < 0 || y < 0 || unsigned(x) >= width || unsigned(y) >= height) return nullptr;
        return &pixels[(size_t(y) * width + unsigned(x)) * 3];
    }
};

Picture ReadPicture(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return {};
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

// The centre of the screen's pixels of one colour (within a small tolerance), from a screenshot.
Spot FindColour(const fs::path& png, int r, int g, int b) {
    const Picture picture = ReadPicture(png);
    long long sumX = 0, sumY = 0, count = 0;
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(int(x), int(y));
            if (std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6) {
                sumX += x, sumY += y, ++count;
            }
        }
    if (count < 50) return {};
    return {true, int(sumX / count), int(sumY / count), int(picture.height)};
}

// Where the game's picture lies in a window (the engine's letterbox: a safe width of 1024 of the
// 1366 x 768 game units always shows, the cut shared 176 : 166), to turn game units into pixels.
struct Letterbox {
    float originX = 0, originY = 0, barX = 0, barY = 0, unitsPerPixel = 1;

    Letterbox(int width, int height) {
        const float vw = 1366, vh = 768, safeX0 = 176, safeX1 = 1200;
        const float wa = float(width) / float(height);
        float shownW = vw;
        if (vw / vh > wa) {
            shownW = vh * wa;
            if (safeX1 - safeX0 > shownW) {
                shownW = safeX1 - safeX0;
                barY = std::round((float(height) - float(width) * vh / shownW) * 0.5f);
            }
        } else if (vw / wa < vh) {
            // Wider than the game: the whole height is safe, so bars left and right.
            barX = std::round((float(width) - float(height) * vw / vh) * 0.5f);
        }
        originX = (vw - shownW) * safeX0 / (vw - safeX1 + safeX0);
        unitsPerPixel = shownW / (float(width) - 2 * barX);
    }
    int X(float gameX) const { return int(std::lround((gameX - originX) / unitsPerPixel + barX)); }
    int Y(float gameY) const { return int(std::lround((gameY - originY) / unitsPerPixel + barY)); }
};

// The mean brightness (R + G + B) of the screenshot's pixels on a circle, in window pixels.
double CircleBrightness(const Picture& picture, int cx, int cy, double radius) {
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 3.14159265 / 36;
        if (const unsigned char* p = picture.At(int(cx + std::cos(a) * radius), int(cy + std::sin(a) * radius))) {
            sum += p[0] + p[1] + p[2];
            ++count;
        }
    }
    return count ? sum / count : 0;
}

// How many pixels of a window rectangle are near a colour.
int CountColour(const Picture& picture, int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (const unsigned char* p = picture.At(x, y))
                count += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    return count;
}

// How many pixels of a window rectangle differ clearly between two screenshots (by more than
// `threshold` in R + G + B).
int ChangedPixels(const Picture& before, const Picture& after, int x0, int y0, int x1, int y1,
                  int threshold = 60) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char *a = before.At(x, y), *b = after.At(x, y);
            count +=
                a && b && std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > threshold;
        }
    return count;
}

// The top of what a second screenshot draws differently in a window rectangle (the tip of a cursor
// drawn there): the middle of the highest row that changed.
Spot TopOfChange(const Picture& before, const Picture& after, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        int sumX = 0, count = 0;
        for (int x = x0; x < x1; ++x) {
            const unsigned char *a = before.At(x, y), *b = after.At(x, y);
            if (a && b && std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60)
                sumX += x, ++count;
        }
        if (count > 0) return {true, sumX / count, y, int(after.height)};
    }
    return {};
}

// The value of the first element `name` after `anchor` in a save file's text; empty when missing.
std::string ValueAfter(const std::string& text, const std::string& anchor, const std::string& name) {
    const size_t at = text.find(anchor);
    if (at == std::string::npos) return {};
    const std::string open = "<" + name + ">";
    const size_t start = text.find(open, at);
    if (start == std::string::npos) return {};
    const size_t end = text.find("</>", start);
    return text.substr(start + open.size(), end - start - open.size());
}

class DemoGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the end-to-end runs need an X display (Xvfb)";
        ASSERT_TRUE(fs::exists(BinaryDir() / "demo-game/meridel/game.xml")) << "build the demo_data target";
        std::string pattern = (fs::temp_directory_path() / "zyldemo-XXXXXX").string();
        root = mkdtemp(pattern.data());
        fs::copy(BinaryDir() / "demo-game", root / "game", fs::copy_options::recursive);
        for (const char* folder : {"xdg", "tmp", "home"})
            fs::create_directories(root / folder);
    }

    // A player's profile in slot 0 that plays in a window, as the options would leave it.
    void WriteWindowedProfile() {
        ZYL::Testing::WriteFile(Saves() / "profile_list.txt", "Keeper\n\n\nKeeper\n");
        ZYL::Testing::WriteFile(Profile() / "profile.xml", "<?xml version=\"1.0\" ?><profile><Fullscreen>false</></>");
    }
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path Saves() const { return root / "xdg/Kestrin/MeridelSaves"; }
    fs::path Profile() const { return Saves() / "0"; }
    fs::path Out() const { return root / "out.txt"; }
    fs::path Sound() const { return root / ("sound-" + std::to_string(runs) + ".raw"); }

    void Start() {
        mapping.reset();
        const std::string binary = BinaryDir() / "meridel", game = root / "game", out = Out();
        const std::string instance = "ZYLDemo-" + root.filename().string();
        ++runs;
        const std::string sound = Sound();
        child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
            setenv("TMPDIR", (root / "tmp").c_str(), 1);
            setenv("HOME", (root / "home").c_str(), 1);
            // The game's sound goes through SDL's disk driver into the run's own file.
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "20", 1);
            setenv("CI", "true", 1);
            setenv("ZYL_SINGLE_INSTANCE_NAME", instance.c_str(), 1);
            setenv("ZYL_DEBUG_CONSOLE_NAME", instance.c_str(), 1);
            for (const char* name : {"zylroot", "verbose", "preview", "previewres", "forcedlang"})
                unsetenv(name);
            if (chdir(game.c_str()) != 0) _exit(101);
            if (!freopen(out.c_str(), "w", stdout) || !freopen(out.c_str(), "a", stderr)) _exit(102);
            execl(binary.c_str(), "meridel", static_cast<char*>(nullptr));
            _exit(103);
        }
    }

    // Waits until a text stands in the log `count` times; false when the program ended or the time
    // ran out.
    bool WaitForLog(const std::string& text, int milliseconds = 20000, int count = 1) {
        for (int waited = 0; waited < milliseconds; waited += 20) {
            if (CountInLog(text) >= count) return true;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                child = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // How often a text stands in the running program's log.
    int CountInLog(const std::string& text) {
        const std::string log = ReadFile(Saves() / "zyl.log");
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    // Looks until a colour shows in the game's window where `where` accepts it (pictures may take a
    // while to load on a busy machine).
    Spot LookFor(int r, int g, int b, const std::function<bool(const Spot&)>& where = {}) {
        Spot spot;
        for (int attempt = 0; attempt < 80; ++attempt) {
            // Raised first, then given a frame to draw what other tests' windows covered.
            window = Window();
            Frames(250);
            if (!window.empty()) spot = Look(window, r, g, b);
            if (spot.found && (!where || where(spot))) return spot;
        }
        return spot;
    }

    int Stop() {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void Xdotool(const std::string& arguments) { CommandOutput("xdotool " + arguments + " 2>&1"); }
    void Frames(int milliseconds = 600) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    // The game's window, raised over any other test's window on the same display.
    std::string Window() {
        const std::string id =
            CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(child) + " 2>/dev/null | head -n1");
        if (!id.empty()) Xdotool("windowraise " + id);
        return id;
    }

    // Where a colour shows in the window, in the window's own coordinates.
    Spot Look(const std::string& window, int r, int g, int b) {
        const fs::path shot = root / "shot.png";
        CommandOutput((BinaryDir() / "demo_screenshot").string() + " " + window + " " + shot.string());
        return FindColour(shot, r, g, b);
    }

    // The game's window size, and so where its picture lies.
    Letterbox Mapping() {
        window = Window();
        const std::string geometry = CommandOutput("xdotool getwindowgeometry " + window + " 2>/dev/null");
        int width = 0, height = 0;
        const size_t at = geometry.find("Geometry: ");
        if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
        return Letterbox(width > 0 ? width : 1366, height > 0 ? height : 768);
    }

    // Moves the mouse over a point of the game (in game units). The window keeps its size once the
    // game is shown, so the mapping is looked up once per run.
    void MoveTo(float gameX, float gameY) {
        if (!mapping || window.empty()) mapping = Mapping();
        const Letterbox box = *mapping;
        Xdotool("mousemove --window " + window + " --sync " + std::to_string(box.X(gameX)) + " " + std::to_string(box.Y(gameY)));
        Frames(60);
    }

    // One plain click of the left button where the mouse is (press and release at once, as a
    // touchpad tap sends them).
    void ClickHere() { Xdotool("click 1"); }

    // Clicks a point of the game and waits until the game logs the text once more than before.
    bool ClickFor(float gameX, float gameY, const std::string& logged) {
        const int before = CountInLog(logged);
        MoveTo(gameX, gameY);
        ClickHere();
        return WaitForLog(logged, 20000, before + 1);
    }
    bool ClickFor(const Demo::Layout::Box& box, const std::string& logged) {
        return ClickFor(box.CentreX(), box.CentreY(), logged);
    }
    bool ClickFor(const Demo::Layout::Spot& spot, const std::string& logged) { return ClickFor(spot.x, spot.y, logged); }

    // A screenshot of the game's window and the mapping of game units into it; `withPointer` lays
    // the X pointer over it where it shows, as a capture of the screen has it.
    std::pair<Picture, Letterbox> Shot(bool withPointer = false) {
        window = Window();
        if (window.empty()) return {Picture{}, Letterbox(1366, 768)};
        Frames(100);
        const fs::path shot = root / "shot.png";
        std::error_code ignored;
        fs::remove(shot, ignored);
        CommandOutput((BinaryDir() / "demo_screenshot").string() + (withPointer ? " --pointer " : " ") +
                      window + " " + shot.string() + " 2>&1");
        Picture picture = ReadPicture(shot);
        const Letterbox box(int(std::max(1u, picture.width)), int(std::max(1u, picture.height)));
        return {std::move(picture), box};
    }

    std::string Log() { return ReadFile(Saves() / "zyl.log"); }

    // Focus to the root window: the game loses the focus and shows its pause screen.
    bool LoseFocus() {
        const int before = CountInLog("Pause screen shown");
        Xdotool("windowfocus " +
                CommandOutput("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'"));
        return WaitForLog("Pause screen shown", 20000, before + 1);
    }

    // A screenshot with the pointer once the pause screen's panel is drawn (its plain left margin,
    // beside the buttons and texts, in the panel's colour).
    std::pair<Picture, Letterbox> PausedShot() {
        const Demo::Layout::Box& panel = Demo::Layout::PausePanel;
        for (int attempt = 0;; ++attempt) {
            auto shot = Shot(true);
            const Letterbox& box = shot.second;
            const int x0 = box.X(panel.x + 4), y0 = box.Y(panel.y + 12), x1 = box.X(panel.x + 24),
                      y1 = box.Y(panel.y + panel.h - 12);
            if (attempt == 80 || CountColour(shot.first, x0, y0, x1, y1, 0x1b, 0x1e, 0x33, 16) >
                                     (x1 - x0) * (y1 - y0) * 9 / 10)
                return shot;
        }
    }

    // Moves over a point of the game and returns the cursor the game then shows over `object` (a
    // path), as its log tells ("Cursor: hand over /Locations/Cottage/stairs"); empty when it never
    // does. The mouse must come from elsewhere: the game logs a change.
    std::string CursorOver(float gameX, float gameY, const std::string& object) {
        const std::string over = " over " + object + "\n";
        const int before = CountInLog(over);
        MoveTo(gameX, gameY);
        if (!WaitForLog(over, 20000, before + 1)) return {};
        const std::string log = Log();
        const size_t at = log.rfind(over), start = log.rfind("Cursor: ", at);
        return start == std::string::npos ? std::string() : log.substr(start + 8, at - start - 8);
    }

    fs::path root;
    pid_t child = -1;
    std::string window;
    std::optional<Letterbox> mapping;
    int runs = 0;
};

// The log's lines at error level ("12:00:00 Error: ..."); the disk audio driver's own notice
// ("Info: SDL Audio Error: ...") is information.
std::string ErrorLines(const std::string& log) {
    std::string errors;
    for (size_t start = 0; start < log.size();) {
        const size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        if (line.size() > 15 && line.compare(9, 6, "Error:") == 0) errors += line + "\n";
        start = end + 1;
    }
    return errors;
}

// How many 16-bit samples of a raw sound file are clearly not silence.
size_t SoundingSamples(const fs::path& raw) {
    const std::string samples = ReadFile(raw);
    size_t sounding = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        int16_t value;
        std::memcpy(&value, samples.data() + i, 2);
        sounding += value > 500 || value < -500;
    }
    return sounding;
}

// The path of the object the last hint in the log points at.
std::string LastHint(const std::string& log) {
    const size_t at = log.rfind("Hint: ");
    return at == std::string::npos ? std::string() : log.substr(at + 6, log.find('\n', at) - at - 6);
}

TEST_F(DemoGame, AClickCollectsTheMatchesAFocusLossPausesSigtermSavesAndTheNextRunResumes) {
    WriteWindowedProfile();
    Start();
    ASSERT_TRUE(WaitForLog("[[LOADED GAME]]")) << ReadFile(Out());
    // The red match box on the quay, wherever the letterbox puts it.
    const Spot matches = LookFor(0xb3, 0x26, 0x2d);
    ASSERT_TRUE(matches.found) << "window " << window;
    const std::string at = std::to_string(matches.x) + " " + std::to_string(matches.y);
    Xdotool("mousemove --window " + window + " --sync " + at);
    Frames(300);
    ClickHere();
    ASSERT_TRUE(WaitForLog("Found: matches")) << Log();

    // The game loses the focus and shows its pause screen.
    namespace L = Demo::Layout;
    ASSERT_TRUE(LoseFocus()) << Log();
    // Clicks beside its panel, on the door and on the hint button, do nothing: not now, and not
    // once Resume is clicked. What they left waiting would act in the first frames after the
    // resume, before the pause button's click that follows.
    for (const L::Box& beside : {L::HarbourDoor, L::HintButton}) {
        MoveTo(beside.CentreX(), beside.CentreY());
        ClickHere();
    }
    ASSERT_TRUE(ClickFor(L::ResumeButton, "Resumed")) << Log();
    ASSERT_TRUE(ClickFor(L::PauseButton, "Paused")) << Log();
    EXPECT_EQ(CountInLog("Entered: "), 0) << Log();
    EXPECT_EQ(CountInLog("Hint: "), 0) << Log();
    ASSERT_TRUE(ClickFor(L::ResumeButton, "Resumed")) << Log();

    // The focus back and away again: the pause screen the exit's save keeps.
    Xdotool("windowfocus --sync " + window);
    ASSERT_TRUE(LoseFocus()) << Log();

    EXPECT_EQ(Stop(), 0) << ReadFile(Out());
    const std::string out = ReadFile(Out());
    EXPECT_NE(out.find("[[EXIT]]"), std::string::npos) << out;
    const std::string log = ReadFile(Saves() / "zyl.log.old");
    EXPECT_EQ(ErrorLines(log), "") << log;

    const std::string harbour = ReadFile(Profile() / "scene-Locations-Harbour-save.xml");
    const size_t record = harbour.find("<object name=\"matches\">");
    ASSERT_NE(record, std::string::npos) << harbour;
    const size_t end = harbour.find("<object name=", record + 1);
    EXPECT_NE(harbour.substr(record, end - record).find("<property type=\"bool\" name=\"collected\">true</>"),
              std::string::npos)
        << harbour.substr(record, end - record);
    EXPECT_NE(ReadFile(Profile() / "scene-save.xml").find("has_matches"), std::string::npos);
    EXPECT_NE(ReadFile(Profile() / "scene-Pause-save.xml").find("<Active>true</>"), std::string::npos);

    // The second run starts a new game, finds the saved one and loads it: the matches stay
    // collected, and the game file written at its exit still knows it.
    fs::remove(Profile() / "scene-Pause-save.xml");
    // The second run plays full screen, as the player's profile now says: the picture fills the
    // display, not the windowed size the program starts with.
    std::string profile = ReadFile(Profile() / "profile.xml");
    const std::string windowed = "<Fullscreen>false</>";
    const size_t setting = profile.find(windowed);
    ASSERT_NE(setting, std::string::npos) << profile;
    ZYL::Testing::WriteFile(Profile() / "profile.xml", profile.erase(setting, windowed.size()));
    const int displayHeight = std::atoi(CommandOutput("xwininfo -root | sed -n 's/.*Height: *//p'").c_str());
    ASSERT_GT(displayHeight, 0);
    Start();
    ASSERT_TRUE(WaitForLog("[[LOADED GAME]]")) << ReadFile(Out());
    for (int waited = 0; waited < 20000 && CountInLog("[[LOADED GAME]]") < 2; waited += 50)
        Frames(50);
    EXPECT_EQ(CountInLog("[[LOADED GAME]]"), 2) << "the saved game was not loaded";
    // The match box is no longer on the quay but in the inventory strip (the bottom 100 of 768).
    const Spot held = LookFor(0xb3, 0x26, 0x2d, [&](const Spot& spot) {
        return spot.y > spot.height * 668 / 768 && spot.height == displayHeight;
    });
    ASSERT_TRUE(held.found);
    EXPECT_GT(held.y, held.height * 668 / 768) << "the collected matches are back on the quay";
    EXPECT_EQ(held.height, displayHeight) << "the full-screen window does not cover the display";
    // The profile was written under the focus-loss pause, which shows the system's cursor; the
    // resumed game draws its own again: its tip comes where the mouse goes over the sky.
    MoveTo(900, 150);
    const auto [away, sky] = Shot();
    // (A second move to the same place would wait for a motion that never comes.)
    MoveTo(1000, 150);
    Spot tip;
    for (int attempt = 0; attempt < 20 && !tip.found; ++attempt)
        tip = TopOfChange(away, Shot().first, sky.X(960), sky.Y(110), sky.X(1040), sky.Y(190));
    EXPECT_TRUE(tip.found && std::abs(tip.x - sky.X(1000)) <= 8 && tip.y >= sky.Y(150) - 3 &&
                tip.y <= sky.Y(150) + 8)
        << "no cursor drawn at the mouse in the resumed game (" << tip.x << "," << tip.y << ")";
    EXPECT_GT(CountInLog("Requested resolution change: 0x0 fullscreen"), 0);
    EXPECT_EQ(Stop(), 0) << ReadFile(Out());
    EXPECT_NE(ReadFile(Profile() / "scene-save.xml").find("has_matches"), std::string::npos);
}


// The whole story as a new player plays it, from a fresh profile: each step waits for the game's
// log line that it was handled; the screen, the save files and the property store show the rest.
TEST_F(DemoGame, TheWholeStoryFromAFreshProfileAndTheNextRunResumesIt) {
    namespace L = Demo::Layout;
    Start();
    // Until the harbour is shown, and a little after: no frame draws its things without its
    // background (the crates on black); the loading frames show until everything is in memory.
    int framesWithCrates = 0, halfDrawn = 0;
    for (int waited = 0, after = 0; waited < 60000 && after < 5; waited += 100) {
        if (CountInLog("[[DEMO SHOWN]]") > 0) ++after;
        const auto [picture, box] = Shot();
        if (CountColour(picture, box.X(L::Crates.x + 10), box.Y(L::Crates.y + 64), box.X(L::Crates.x + 100),
                        box.Y(L::Crates.y + 150), 0xa8, 0x70, 0x3f, 12) < 200)
            continue;
        ++framesWithCrates;
        const unsigned char* sky = picture.At(box.X(1000), box.Y(200));
        if (!sky || sky[0] + sky[1] + sky[2] < 60) ++halfDrawn;
    }
    ASSERT_TRUE(WaitForLog("[[DEMO SHOWN]] Harbour", 60000)) << ReadFile(Out()) << Log();
    EXPECT_GT(framesWithCrates, 0);
    EXPECT_EQ(halfDrawn, 0) << "the harbour's things were drawn before its background";

    // The map marks the places where something remains: the harbour (three things to find) and
    // the cottage (the film); nothing can be done at the lighthouse yet.
    const auto [unmapped, mapBox] = Shot();
    ASSERT_TRUE(ClickFor(L::MapButton, "Map marks: ")) << Log();
    EXPECT_NE(Log().find("Map marks: Harbour Cottage\n"), std::string::npos) << Log();
    // The map's paper lies over the harbour: clicks on it over the key's shaft (between the trap's
    // net lines) and over the door act on nothing beneath, and the task card stays as it was.
    for (const L::Spot beneath : {L::Spot{L::Key.x + 73, L::Key.y + 25},
                                  L::Spot{L::HarbourDoor.CentreX(), L::HarbourDoor.CentreY()}}) {
        MoveTo(beneath.x, beneath.y);
        ClickHere();
    }
    ASSERT_TRUE(ClickFor(L::MapClose, "Map closed")) << Log();
    EXPECT_EQ(CountInLog("Found: "), 0) << Log();
    EXPECT_EQ(CountInLog("Entered: "), 0) << Log();
    {
        const auto [mapped, sameBox] = Shot();
        const L::Box& card = L::TaskPanel;
        EXPECT_LT(ChangedPixels(unmapped, mapped, mapBox.X(card.x), mapBox.Y(card.y), mapBox.X(card.x + card.w),
                                mapBox.Y(card.y + card.h)),
                  20)
            << "the task card changed behind the map";
    }

    // The hint rings one of the three things to find. The hint button is pressed near its right
    // edge, with the hand's fingertip drawn where the click lands: over the button, not past it.
    const auto [before, box] = Shot();
    const L::Spot press{L::HintButton.x + L::HintButton.w - 6, L::HintButton.CentreY()};
    MoveTo(press.x, press.y);
    {
        const auto [pointing, sameBox] = Shot();
        const Spot tip = TopOfChange(before, pointing, box.X(press.x - 40), box.Y(press.y - 40),
                                     box.X(press.x + 40), box.Y(press.y + 40));
        ASSERT_TRUE(tip.found) << "no cursor drawn at the mouse";
        EXPECT_TRUE(tip.x >= box.X(L::HintButton.x) && tip.x < box.X(L::HintButton.x + L::HintButton.w) &&
                    tip.y >= box.Y(L::HintButton.y) && tip.y < box.Y(L::HintButton.y + L::HintButton.h))
            << "the fingertip is drawn at " << tip.x << "," << tip.y << " with the mouse at "
            << box.X(press.x) << "," << box.Y(press.y) << ": off the hint button the click picks";
    }
    ASSERT_TRUE(ClickFor(press, "Hint: ")) << Log();
    const std::string hinted = LastHint(Log());
    const std::pair<std::string, L::Box> things[] = {{"/Locations/Harbour/wick", L::Wick},
                                                     {"/Locations/Harbour/matches", L::Matches},
                                                     {"/Locations/Harbour/key", L::Key}};
    const L::Box* target = nullptr;
    for (const auto& [path, thing] : things)
        if (hinted == path) target = &thing;
    ASSERT_NE(target, nullptr) << "the first hint points at " << hinted;
    const auto [after, sameBox] = Shot();
    const int cx = box.X(target->CentreX()), cy = box.Y(target->CentreY());
    const double ring = (L::HintRing.w / 2 - 14) / box.unitsPerPixel;
    EXPECT_GT(CircleBrightness(after, cx, cy, ring), CircleBrightness(before, cx, cy, ring) + 150)
        << "no ring round " << hinted;

    // Picking goes by pixels: a click in the hole of the key's ring, or on the trap's post over the
    // key, does not take it (the hint that follows shows both clicks were handled).
    for (const L::Spot miss : {L::Spot{L::Key.x + 22, L::Key.y + 25}, L::Spot{L::Trap.x + 6, L::Key.y + 25}}) {
        MoveTo(miss.x, miss.y);
        ClickHere();
    }
    ASSERT_TRUE(ClickFor(L::HintButton, "Hint: ")) << Log();
    EXPECT_EQ(CountInLog("Found: key"), 0) << "the key was taken through a transparent pixel or the trap";

    // The three things, each clicked where it shows from behind what hides it.
    ASSERT_TRUE(ClickFor(L::WickShows, "Found: wick")) << Log();
    ASSERT_TRUE(ClickFor(L::MatchesShows, "Found: matches")) << Log();
    ASSERT_TRUE(ClickFor(L::KeyShows, "Found: key")) << Log();
    // Nothing is left here: the hint points at the door to the cottage, the way on.
    ASSERT_TRUE(ClickFor(L::HintButton, "Hint: ")) << Log();
    EXPECT_EQ(LastHint(Log()), "/Locations/Harbour/door");

    ASSERT_TRUE(ClickFor(L::HarbourDoor, "Entered: Cottage")) << Log();
    // The film waits for a click on the screen: the game saved from the pause screen holds it
    // stopped, the save when the cupboard opens holds it playing.
    auto filmStarted = [&] {
        return ValueAfter(ReadFile(Profile() / "scene-Locations-Cottage-save.xml"),
                          "<object name=\"screen\">", "Started");
    };
    ASSERT_TRUE(ClickFor(L::PauseButton, "Paused")) << Log();
    ASSERT_TRUE(ClickFor(L::SaveButton, "Saved")) << Log();
    EXPECT_EQ(filmStarted(), "false") << "the film plays before the screen is clicked";
    ASSERT_TRUE(ClickFor(L::Television, "Watched the film")) << Log();
    // How much of the film on the screen (a beam sweeping round, over and over) differs between two
    // screenshots, left of `right` (in game units).
    const auto filmChange = [&](const Picture& a, const Picture& b, const Letterbox& box, float right) {
        const float left = L::Television.x + L::Film.x, top = L::Television.y + L::Film.y;
        return ChangedPixels(a, b, box.X(left), box.Y(top), box.X(right), box.Y(top + L::Film.h));
    };
    // Under the pause button's screen the world stands still and only its own buttons act: the
    // film (where the panel leaves it uncovered) keeps one picture through the pause's updates, and
    // clicks on the hint button and on the stairs do nothing, then or after Resume. What could still
    // move is a picture left behind the film's clock, as on a busy machine that draws fewer frames
    // a second than the film has: so three pauses, each after the film has played a while, and the
    // picture compared at marks the game logs as the paused places get their updates.
    const int hints = CountInLog("Hint: ");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ClickFor(L::PauseButton, "Paused")) << Log();
        ASSERT_TRUE(WaitForLog("Held for 2 updates", 60000, round + 1)) << Log();
        const auto [paused, box] = Shot();
        if (round == 0)
            for (const L::Box& beneath : {L::HintButton, L::Stairs}) {
                MoveTo(beneath.CentreX(), beneath.CentreY());
                ClickHere();
            }
        for (const char* mark : {"Held for 8 updates", "Held for 32 updates"}) {
            ASSERT_TRUE(WaitForLog(mark, 60000, round + 1)) << Log();
            EXPECT_LT(filmChange(paused, Shot().first, box, L::PausePanel.x), 5)
                << "the film plays under the pause (" << mark << ")";
        }
        ASSERT_TRUE(ClickFor(L::ResumeButton, "Resumed")) << Log();
        // Resumed, the film goes on.
        const auto [resumed, sameBox] = Shot();
        bool plays = false;
        for (int attempt = 0; attempt < 80 && !plays; ++attempt)
            plays = filmChange(resumed, Shot().first, box, L::Television.x + L::Film.x + L::Film.w) > 50;
        EXPECT_TRUE(plays) << "the film does not play after the pause";
    }
    // The key in hand rides beside the cursor (over the plain wall, where no brass is).
    ASSERT_TRUE(ClickFor(L::Slot(2), "Holding: key")) << Log();
    const auto keyBesideCursor = [&] {
        MoveTo(1000, 150);
        int brass = 0;
        for (int attempt = 0; attempt < 20 && brass <= 100; ++attempt) {
            const auto [picture, inWindow] = Shot();
            brass = CountColour(picture, inWindow.X(1010), inWindow.Y(140), inWindow.X(1080), inWindow.Y(210),
                                0xd9, 0xa4, 0x41, 40);
        }
        return brass;
    };
    EXPECT_GT(keyBesideCursor(), 100) << "the held key is not drawn beside the cursor";

    // The window loses the focus with the key in hand. Nothing but the pause screen updates then,
    // so no drawn cursor follows the mouse: the pointer is the system's. Over the veil and over
    // Resume its tip (the top of what changes as the pointer comes) is where the mouse is, and
    // nothing changes beside it where the key's picture would ride.
    ASSERT_TRUE(LoseFocus()) << Log();
    const L::Spot veil{1200, 240}, resume{L::ResumeButton.CentreX(), L::ResumeButton.CentreY()};
    MoveTo(resume.x, resume.y);
    const std::pair<Picture, Letterbox> firstPause = PausedShot();
    const Picture& overResume = firstPause.first;
    const Letterbox& shown = firstPause.second;
    const auto pointerComes = [&](const Picture& before, L::Spot at) {
        MoveTo(at.x, at.y);
        const Picture now = Shot(true).first;
        const int mouseX = shown.X(at.x), mouseY = shown.Y(at.y);
        const Spot tip = TopOfChange(before, now, shown.X(at.x - 40), shown.Y(at.y - 40), shown.X(at.x + 40),
                                     shown.Y(at.y + 40));
        // The cursors' hot spots are their tips; a dark outline over the dark veil hides a row or two.
        EXPECT_TRUE(tip.found && std::abs(tip.x - mouseX) <= 6 && tip.y >= mouseY - 3 && tip.y <= mouseY + 6)
            << (tip.found ? "the pointer's tip is at " + std::to_string(tip.x) + "," + std::to_string(tip.y)
                          : std::string("no pointer shows"))
            << " with the mouse at " << mouseX << "," << mouseY << " under the pause";
        // Past the system's pointer (32 pixels wide at most), where the icon rides in play.
        const int iconX0 = std::max(mouseX + 26, shown.X(at.x + 22));
        EXPECT_EQ(ChangedPixels(before, now, iconX0, mouseY, shown.X(at.x + 64), shown.Y(at.y + 43), 24), 0)
            << "the held key's picture is drawn beside the mouse at " << mouseX << "," << mouseY
            << " under the pause";
        return now;
    };
    const Picture overVeil = pointerComes(overResume, veil);
    pointerComes(overVeil, resume);
    ASSERT_TRUE(ClickFor(L::ResumeButton, "Resumed")) << Log();
    // The focus back, so that the window can lose it again.
    Xdotool("windowfocus --sync " + window);
    EXPECT_GT(keyBesideCursor(), 100) << "the key is no longer in hand after the resume";
    // A second focus loss with the cursors drawn elsewhere (the arrow, by way of the hand over the
    // stairs, over the veil's point): where the drawn cursor and the key were when the first came,
    // the veil shows the same plain wall as under this one (the world stands still under the
    // pause), so nothing of them stayed drawn there.
    ASSERT_EQ(CursorOver(L::Stairs.CentreX(), L::Stairs.CentreY(), "/Locations/Cottage/stairs"), "hand")
        << Log();
    ASSERT_EQ(CursorOver(veil.x, veil.y, "nothing"), "default_cursor") << Log();
    ASSERT_TRUE(LoseFocus()) << Log();
    EXPECT_LT(ChangedPixels(overVeil, PausedShot().first, shown.X(985), shown.Y(135), shown.X(1085),
                            shown.Y(205), 24),
              5)
        << "the cursor or the key drawn before the pause stays under its veil";
    ASSERT_TRUE(ClickFor(L::ResumeButton, "Resumed")) << Log();
    Xdotool("windowfocus --sync " + window);
    ASSERT_TRUE(ClickFor(L::Cupboard, "Opened the cupboard")) << Log();
    EXPECT_EQ(filmStarted(), "true") << "the film does not play after the screen was clicked";
    // The clicks under the pause did nothing later either.
    EXPECT_EQ(CountInLog("Hint: "), hints) << Log();
    EXPECT_EQ(CountInLog("Entered: Lighthouse"), 0) << Log();
    ASSERT_TRUE(ClickFor(L::OilShows, "Found: oil")) << Log();
    // The hand shows where a click acts: over the stairs, not over the open cupboard.
    EXPECT_EQ(CursorOver(L::Stairs.CentreX(), L::Stairs.CentreY(), "/Locations/Cottage/stairs"), "hand")
        << Log();
    EXPECT_EQ(CursorOver(L::Cupboard.CentreX(), L::Cupboard.y + 40, "/Locations/Cottage/cupboard"),
              "default_cursor")
        << Log();

    // By the map to the lighthouse, the one place left with something to do.
    ASSERT_TRUE(ClickFor(L::MapButton, "Map marks: ")) << Log();
    EXPECT_NE(Log().find("Map marks: Lighthouse\n"), std::string::npos) << Log();
    ASSERT_TRUE(ClickFor(L::MapLighthouse, "Entered: Lighthouse")) << Log();

    // Wick, oil, then the match on the lamp; the wick shows in the burner, the oil in the reservoir.
    struct Use {
        int slot;
        const char* name;
        L::Box where; // in the lamp's picture
        int r, g, b;
    };
    for (const Use& use : {Use{0, "wick", {104, 156, 12, 24}, 0xf4, 0xe7, 0xc5}, Use{3, "oil", {60, 224, 100, 28}, 0xc9, 0x8a, 0x2a},
                           Use{1, "matches", {62, 150, 28, 40}, 0xff, 0xf1, 0xb8}}) {
        const auto [was, box] = Shot();
        auto shown = [&](const Picture& picture) {
            return CountColour(picture, box.X(L::Lamp.x + use.where.x), box.Y(L::Lamp.y + use.where.y),
                               box.X(L::Lamp.x + use.where.x + use.where.w), box.Y(L::Lamp.y + use.where.y + use.where.h),
                               use.r, use.g, use.b, 30);
        };
        ASSERT_TRUE(ClickFor(L::Slot(use.slot), std::string("Holding: ") + use.name)) << Log();
        const std::string used = std::string(use.name) == "matches" ? "The lamp is lit" : std::string("Into the lamp: ") + use.name;
        ASSERT_TRUE(ClickFor(L::Lamp, used)) << Log();
        // The hand is drawn where it clicked: aside, so it does not hide what is looked at.
        MoveTo(L::Lamp.x - 100, L::Lamp.CentreY());
        const auto [is, sameBox] = Shot();
        // (A glint may sparkle over the lamp in either picture.)
        EXPECT_GT(shown(is), shown(was) + 150) << use.name << " changes nothing on the lamp";
    }
    ASSERT_TRUE(WaitForLog("Achievement unlocked: keeper_of_the_light")) << Log();
    // Lit, the lamp takes no more clicks: no hand over it.
    EXPECT_EQ(CursorOver(L::Lamp.CentreX(), L::Lamp.CentreY(), "/Locations/Lighthouse/lamp"),
              "default_cursor")
        << Log();
    // Nothing remains anywhere.
    ASSERT_TRUE(ClickFor(L::MapButton, "Map marks: ")) << Log();
    EXPECT_NE(Log().find("Map marks: none\n"), std::string::npos) << Log();
    ASSERT_TRUE(ClickFor(L::MapClose, "Map closed")) << Log();
    ASSERT_TRUE(ClickFor(L::HintButton, "Hint: none")) << Log();

    EXPECT_EQ(Stop(), 0) << ReadFile(Out());
    const std::string log = ReadFile(Saves() / "zyl.log.old");
    EXPECT_EQ(ErrorLines(log), "") << log;

    // The music and the sounds played: seconds of them reached the audio driver.
    EXPECT_GT(SoundingSamples(Sound()), 4 * 44100u) << fs::file_size(Sound());

    // The task list in the saved game is complete, node by node.
    const std::string game = ReadFile(Profile() / "scene-save.xml");
    for (const char* id : {"lamp", "wick", "matches", "key", "oil", "light"})
        EXPECT_EQ(ValueAfter(game, std::string("<ID><![CDATA[") + id + "]]></>", "State"), "3") << id;
    // The harbour's greeting no longer says the lamp is out.
    EXPECT_NE(ReadFile(Profile() / "scene-Locations-Harbour-save.xml").find("[labels]greeting_end"), std::string::npos);
    // The music the player left with is the lighthouse's own.
    EXPECT_NE(ValueAfter(game, "<game>", "CurrentMusic").find("music_lighthouse"), std::string::npos) << game;

    // The achievement is in the profile and in the property store.
    auto achievementKept = [&] {
        const std::string profile = ReadFile(Profile() / "profile.xml");
        EXPECT_EQ(ValueAfter(profile, "<![CDATA[keeper_of_the_light]]>", "Achieved"), "true") << profile;
        ZYL::PropertyStore store;
        ASSERT_TRUE(store.Open(Saves().string()));
        std::string value;
        EXPECT_TRUE(store.Load("achievement.keeper_of_the_light", value));
        EXPECT_NE(value.find("true"), std::string::npos) << value;
        store.Close();
    };
    achievementKept();

    // The next run resumes at the lighthouse with the lamp burning, nothing left to hint, and
    // keeps the achievement.
    Start();
    ASSERT_TRUE(WaitForLog("[[DEMO SHOWN]] Lighthouse", 60000)) << ReadFile(Out()) << Log();
    {
        const auto [picture, inWindow] = Shot();
        const int glass = CountColour(picture, inWindow.X(L::Lamp.x + 62), inWindow.Y(L::Lamp.y + 150),
                                      inWindow.X(L::Lamp.x + 90), inWindow.Y(L::Lamp.y + 190), 0xff, 0xf1, 0xb8, 30);
        EXPECT_GT(glass, 400) << "the resumed lamp is not lit";
    }
    // The cursors came back with the saved game: the hand over the way down, none over the lamp.
    EXPECT_EQ(CursorOver(L::TopBack.CentreX(), L::TopBack.CentreY(), "/Locations/Lighthouse/down"), "hand")
        << Log();
    EXPECT_EQ(CursorOver(L::Lamp.CentreX(), L::Lamp.CentreY(), "/Locations/Lighthouse/lamp"),
              "default_cursor")
        << Log();
    ASSERT_TRUE(ClickFor(L::HintButton, "Hint: none")) << Log();
    EXPECT_EQ(Stop(), 0) << ReadFile(Out());
    achievementKept();
}

} // namespace
