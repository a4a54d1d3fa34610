// End-to-end runs of the real game program on the demo game under the X display (Xvfb in CI):
// real mouse input through xdotool picks up an object, a focus loss pauses, SIGTERM exits in
// order, the save files keep what happened and a full-screen profile fills the display. Each run
// has private data, save and temp folders.
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZYL::Testing::ReadFile;

fs::path BinaryDir() {
    const char* binaryDir = std::getenv("ZYL_BINARY_DIR");
    if (binaryDir && fs::exists(fs::path(binaryDir) / "meridel")) return binaryDir;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The output of a command line run through the shell (the test's own fixed commands only).
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

struct Spot {
    bool found = false;
    int x = 0, y = 0;
    int height = 0; // of the picture looked at
};

// The centre of the screen's pixels of one colour (within a small tolerance), from a screenshot.
Spot FindColour(const fs::path& png, int r, int g, int b) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Spot spot;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return spot;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return spot;
    long long sumX = 0, sumY = 0, count = 0;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x) {
            const unsigned char* p = &pixels[(size_t(y) * image.width + x) * 3];
            if (std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6) {
                sumX += x, sumY += y, ++count;
            }
        }
    if (count < 50) return spot;
    return {true, int(sumX / count), int(sumY / count), int(image.height)};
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
        // A player's profile in slot 0 that plays in a window, as the options would leave it.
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

    void Start() {
        const std::string binary = BinaryDir() / "meridel", game = root / "game", out = Out();
        const std::string instance = "ZYLDemo-" + root.filename().string();
        child = fork();
        if (child == 0) {
            setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
            setenv("TMPDIR", (root / "tmp").c_str(), 1);
            setenv("HOME", (root / "home").c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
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

    // Waits for a text in the log; false when the program ended or the time ran out.
    bool WaitForLog(const std::string& text, int milliseconds = 20000) {
        for (int waited = 0; waited < milliseconds; waited += 20) {
            if (ReadFile(Saves() / "zyl.log").find(text) != std::string::npos) return true;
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

    void Xdotool(const std::string& arguments) { Output("xdotool " + arguments + " 2>&1"); }
    void Frames(int milliseconds = 600) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

    // The game's window, raised over any other test's window on the same display.
    std::string Window() {
        std::string id = Output("xdotool search --onlyvisible --pid " + std::to_string(child) + " 2>/dev/null | head -n1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        if (!id.empty()) Xdotool("windowraise " + id);
        return id;
    }

    // Where a colour shows in the window, in the window's own coordinates.
    Spot Look(const std::string& window, int r, int g, int b) {
        const fs::path shot = root / "shot.png";
        Output((BinaryDir() / "demo_screenshot").string() + " " + window + " " + shot.string());
        return FindColour(shot, r, g, b);
    }

    fs::path root;
    pid_t child = -1;
    std::string window;
};

TEST_F(DemoGame, AClickCollectsTheMatchesAFocusLossPausesSigtermSavesAndTheNextRunResumes) {
    Start();
    ASSERT_TRUE(WaitForLog("[[LOADED GAME]]")) << ReadFile(Out());
    // The red match box on the quay, wherever the letterbox puts it.
    const Spot matches = LookFor(0xb3, 0x26, 0x2d);
    ASSERT_TRUE(matches.found) << "window " << window;
    const std::string at = std::to_string(matches.x) + " " + std::to_string(matches.y);
    Xdotool("mousemove --window " + window + " --sync " + at);
    Frames(300);
    Xdotool("mousedown 1");
    Frames(300);
    Xdotool("mouseup 1");
    Frames();

    // Focus to the root window: the game loses the focus and shows its pause screen.
    const std::string rootWindow = Output("xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p'");
    Xdotool("windowfocus " + rootWindow);
    Frames();

    EXPECT_EQ(Stop(), 0) << ReadFile(Out());
    const std::string out = ReadFile(Out());
    EXPECT_NE(out.find("[[EXIT]]"), std::string::npos) << out;
    const std::string log = ReadFile(Saves() / "zyl.log.old");
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;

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
    const int displayHeight = std::atoi(Output("xwininfo -root | sed -n 's/.*Height: *//p'").c_str());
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
    EXPECT_GT(CountInLog("Requested resolution change: 0x0 fullscreen"), 0);
    EXPECT_EQ(Stop(), 0) << ReadFile(Out());
    EXPECT_NE(ReadFile(Profile() / "scene-save.xml").find("has_matches"), std::string::npos);
}

} // namespace
