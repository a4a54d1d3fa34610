// Memory figures, /proc parsing, language preferences, start-up reports, touch snapshots, locks.
#include "Engine/Foundation/Core/SystemInfo.h"

#include "Engine/Foundation/Core/Log.h"
#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace ZYL {
namespace {

using Testing::CapturedLine;
using Testing::ScopedEnv;

// Every test deriving from this fixture sees each logged line with its level, so it can check
// exactly what was written, or that nothing was.
class LoggingTest : public ::testing::Test {
protected:
    Testing::LogCapture log;
};

using QueryMemoryStatus = LoggingTest;

// Selector 1 must equal sysinfo's totalram times mem_unit. Selector 2 must be positive and not
// above that total. Selectors 3 to 5 only need to be positive on a running machine, and no
// selector here logs anything.
TEST_F(QueryMemoryStatus, FiguresOfThisMachine) {
    struct sysinfo info {};
    ASSERT_EQ(sysinfo(&info), 0);
    const uint64_t total = QueryMemoryStatusI(1);
    EXPECT_EQ(total, uint64_t(info.totalram) * info.mem_unit);
    const uint64_t available = QueryMemoryStatusI(2);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, total);
    EXPECT_GT(QueryMemoryStatusI(3), 0u);
    EXPECT_GT(QueryMemoryStatusI(4), 0u);
    EXPECT_GT(QueryMemoryStatusI(5), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(QueryMemoryStatus, ProcessFigureFollowsMemoryInUse) {
    const uint64_t before = QueryMemoryStatusI(5);
    // 64 MiB are written once every 4096 bytes so the memory is really in use. Selector 5 must
    // then grow by at least half the block, leaving room for other changes in the process.
    constexpr size_t size = 64u << 20;
    // Written through a volatile pointer so the compiler cannot drop the allocation.
    volatile char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < size; i += 4096)
        block[i] = 1;
    const uint64_t during = QueryMemoryStatusI(5);
    std::free(const_cast<char*>(block));
    EXPECT_GE(during, before + size / 2);
}

TEST_F(QueryMemoryStatus, UnknownSelectorsWarnAndGiveZero) {
    // Unknown selectors, including 0 and negatives, return 0 and log one warning naming the
    // selector. The log is cleared per selector so each check sees exactly one line.
    for (int which : {7, 0, -1, 100}) {
        log.Clear();
        EXPECT_EQ(QueryMemoryStatusI(which), 0u);
        const std::vector<CapturedLine> expected = {
            {LogLevel::Warn,
             "Incorrect param " + std::to_string(which) + " for QueryMemoryStatusI (requested float)"}};
        EXPECT_EQ(log.Lines(), expected);
    }
}

TEST(QueryMemoryStatusDeathTest, SixIsFatal) {
    // Selector 6 ends the process with exit code 3 and a "Not implemented" message. The threadsafe
    // style runs the death test in a freshly started copy of the test binary rather than a plain
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QueryMemoryStatusI(6), ::testing::ExitedWithCode(3), "Not implemented");
}

TEST(ProcParsing, KilobyteFields) {
    // Field names must match whole: "MemTotalX" is not taken for "MemTotal", and "Mem" matches
    // nothing. A field with no number, or one too large for 64 bits, gives nullopt. Tabs may
    // precede the number, the last line needs no line feed, and results are kilobytes times 1024.
    const std::string text = "MemTotalX:  5 kB\n"
                             "MemTotal:       24682160 kB\n"
                             "Empty:\n"
                             "Huge:  99999999999999999999 kB\n"
                             "Tabbed:\t\t12 kB\n"
                             "Last:  7 kB";
    EXPECT_EQ(Platform::FindKilobyteField(text, "MemTotal"), uint64_t(24682160) * 1024);
    EXPECT_EQ(Platform::FindKilobyteField(text, "Tabbed"), 12u * 1024);
    EXPECT_EQ(Platform::FindKilobyteField(text, "Last"), 7u * 1024);
    EXPECT_EQ(Platform::FindKilobyteField(text, "Mem"), std::nullopt);
    EXPECT_EQ(Platform::FindKilobyteField(text, "Empty"), std::nullopt);
    EXPECT_EQ(Platform::FindKilobyteField(text, "Huge"), std::nullopt);
    EXPECT_EQ(Platform::FindKilobyteField(text, "Missing"), std::nullopt);
    EXPECT_EQ(Platform::FindKilobyteField("", "MemTotal"), std::nullopt);
}

TEST(ProcParsing, MemoryFigures) {
    const std::string meminfo = "MemTotal:       1000 kB\nMemFree:  100 kB\nMemAvailable:   600 kB\n"
                                "CommitLimit:    1500 kB\nCommitted_AS:    300 kB\n";
    // A nonzero second argument is the physical total and wins over MemTotal. Available memory
    // comes from MemAvailable, committed from Committed_AS, and the limit from CommitLimit, each
    // in kB times 1024.
    const auto figures = Platform::ParseMemoryFigures(meminfo, 2048000, 12345);
    EXPECT_EQ(figures.totalPhysical, 2048000u);
    EXPECT_EQ(figures.availablePhysical, 600u * 1024);
    EXPECT_EQ(figures.committed, 300u * 1024);
    EXPECT_EQ(figures.commitLimit, 1500u * 1024);

    // Without sysinfo and on kernels without MemAvailable.
    const auto old = Platform::ParseMemoryFigures("MemTotal: 1000 kB\n", 0, 12345);
    EXPECT_EQ(old.totalPhysical, 1000u * 1024);
    EXPECT_EQ(old.availablePhysical, 12345u);
    EXPECT_EQ(old.committed, 0u);
}

TEST(ProcParsing, ProcessPrivateBytes) {
    struct Case {
        const char* status;
        uint64_t bytes;
    };
    // The first expected 120 kB equals RssAnon 112 plus VmSwap 8. With RssAnon alone the figure is
    // 112 kB, with only VmRSS it is 1636 kB, and with none of these fields it is 0.
    const Case cases[] = {
        {"VmRSS:\t  1636 kB\nRssAnon:\t 112 kB\nRssFile:\t1524 kB\nVmSwap:\t  8 kB\n", 120 * 1024},
        {"VmRSS:\t  1636 kB\nRssAnon:\t 112 kB\n", 112 * 1024},
        {"VmRSS:\t  1636 kB\n", 1636 * 1024},
        {"Name:\tgame\n", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Platform::ParseProcessPrivateBytes(c.status), c.bytes) << c.status;
}

TEST(ProcParsing, KernelRelease) {
    struct Case {
        const char* release;
        std::optional<std::array<int, 3>> numbers;
    };
    // Major and minor must both be numbers. A third number is read up to the first non-digit, so
    // "44-fc" gives 44, and a missing one gives 0. A lone major, a trailing dot, an empty text or
    // a leading letter gives nullopt.
    const Case cases[] = {
        {"6.1.0-18-amd64", std::array{6, 1, 0}},
        {"6.18.44-fc-v1607", std::array{6, 18, 44}},
        {"5.15", std::array{5, 15, 0}},
        {"4.19.0.1", std::array{4, 19, 0}},
        {"3.10-rc1", std::array{3, 10, 0}},
        {"6", std::nullopt},
        {"6.", std::nullopt},
        {"", std::nullopt},
        {"v6.1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto version = Platform::ParseKernelRelease("Linux", c.release);
        ASSERT_EQ(version.has_value(), c.numbers.has_value()) << c.release;
        if (!version) continue;
        EXPECT_EQ(version->major, (*c.numbers)[0]) << c.release;
        EXPECT_EQ(version->minor, (*c.numbers)[1]) << c.release;
        EXPECT_EQ(version->patch, (*c.numbers)[2]) << c.release;
        // The description joins the system name, a blank and the release text unchanged.
        EXPECT_EQ(version->description, std::string("Linux ") + c.release);
    }
}

class CpuInfoFile : public LoggingTest {
protected:
    // Writes the text to a cpuinfo file in the fixture's temporary folder and returns the path, so
    // QueryCpuName reads it as it would the system file.
    std::string Write(const std::string& text) {
        const std::string path = folder / "cpuinfo";
        Testing::WriteFile(path, text);
        return path;
    }
    Testing::TemporaryFolder folder;
};

TEST_F(CpuInfoFile, ModelNameOfTheFirstProcessor) {
    // Only the first "model name" line is used, with trailing blanks trimmed. A file without one
    // gives NoName and an absent file gives NoSource, and the hardware report logs these two
    // differently.
    const auto found = Platform::QueryCpuName(
        Write("processor\t: 0\nvendor_id\t: Test\nmodel name\t: Example CPU @ 3.00GHz  \n\n"
              "processor\t: 1\nmodel name\t: Second\n")
            .c_str());
    EXPECT_EQ(found.status, Platform::CpuNameStatus::Found);
    EXPECT_EQ(found.name, "Example CPU @ 3.00GHz");

    const auto unnamed = Platform::QueryCpuName(Write("processor\t: 0\nmodel\t\t: 85\n").c_str());
    EXPECT_EQ(unnamed.status, Platform::CpuNameStatus::NoName);

    const auto missing = Platform::QueryCpuName((folder / "absent").c_str());
    EXPECT_EQ(missing.status, Platform::CpuNameStatus::NoSource);
}

using StartupReports = LoggingTest;

TEST_F(StartupReports, SystemReportLines) {
    // The version line prints major.minor, the description, then the patch as the build: 6, 1 and
    // 76 become "6.1 Linux 6.1.76-1-amd64 (build 76)".
    Platform::KernelVersion version;
    version.major = 6;
    version.minor = 1;
    version.patch = 76;
    version.description = "Linux 6.1.76-1-amd64";
    LogSystemInfo(version);
    // The bit count is the pointer size times 8, so the expected line follows the build: 64 or 32.
    const std::string bits = "\tSystem bits: " + std::to_string(sizeof(void*) * 8);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"System information: ", bits,
                                        "\tSystem version: 6.1 Linux 6.1.76-1-amd64 (build 76)"}));
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.level, LogLevel::Info);

    log.Clear();
    // Without a version the third line says it cannot be read, keeping the same three-line shape.
    LogSystemInfo(std::nullopt);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"System information: ", bits,
                                                     "\tCan't get system version information."}));

    log.Clear();
    // The no-argument form reads the real machine, so only the line count, the bit line and the
    // version prefix can be checked.
    LogSystemInfo();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, bits);
    EXPECT_EQ(lines[2].text.rfind("\tSystem version: ", 0), 0u) << lines[2].text;
}

TEST_F(StartupReports, HardwareReportLines) {
    struct Case {
        Platform::CpuName cpu;
        const char* line;
    };
    const Case cases[] = {
        {{Platform::CpuNameStatus::Found, "Example CPU"}, "\tCPU: Example CPU"},
        {{Platform::CpuNameStatus::NoSource, ""}, "\tCan't read cpu name."},
        {{Platform::CpuNameStatus::NoName, ""}, "\tCan't Read cpu name"},
    };
    for (const auto& c : cases) {
        log.Clear();
        // The memory figure is printed in MB exactly as passed; the no-argument form below must
        // match SDL_GetSystemRAM.
        LogHardwareInfo(c.cpu, 2048);
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Hardware information: ", c.line,
                                                         "\tTotal system memory: 2048 MB"}));
    }

    log.Clear();
    LogHardwareInfo();
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "\tTotal system memory: " + std::to_string(SDL_GetSystemRAM()) + " MB");
}

TEST(Languages, LocaleLanguageName) {
    // The language is the text before '_', '-', '.' or '@', cut to at most nine characters. "C",
    // "POSIX", "C.UTF-8" and the empty locale all fall back to "en".
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "en"}, {"de-DE", "de"}, {"fr", "fr"},
        {"pt_BR@latin", "pt"}, {"C", "en"},     {"POSIX", "en"},
        {"C.UTF-8", "en"},     {"", "en"},      {"abcdefghijkl_XX", "abcdefghi"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(LocaleLanguageName(locale), language) << locale;
}

TEST(Languages, PreferencesFromTheLocaleVariables) {
    using List = std::vector<std::string>;
    struct Case {
        Platform::LocaleSettings settings; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        List languages;
    };
    // Each locale entry gives its language and then language-region joined by a dash, so
    // "en_US.UTF-8" gives "en" and "en-US". LC_ALL is taken before LC_MESSAGES, which is taken
    // before LANG. Empty entries in the colon-separated LANGUAGE list add nothing.
    const Case cases[] = {
        {{"", "", "", "en_US.UTF-8"}, List{"en", "en-US"}},
        {{"", "", "", ""}, List{"en"}},
        {{"", "", "", "C.UTF-8"}, List{"en"}},
        {{"fr_FR:en", "", "", "C"}, List{"en"}}, // LANGUAGE is ignored in the C locale
        {{"fr_FR:de:en_GB", "", "", "en_US.UTF-8"}, List{"fr", "fr-FR", "de", "en-GB"}},
        {{"fr_FR::en", "", "", "en_US.UTF-8"}, List{"fr", "fr-FR", "en"}},
        {{"", "de_AT.UTF-8", "fr_FR", "en_US"}, List{"de", "de-AT"}},
        {{"", "", "fr_CA.UTF-8", "en_US"}, List{"fr", "fr-CA"}},
        {{"en:en_US", "", "", "en_US"}, List{"en", "en", "en-US"}}, // no duplicates check
        {{"C:POSIX", "", "", "pl_PL.UTF-8"}, List{"pl", "pl-PL"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPreferredUILanguages(c.settings), c.languages)
            << c.settings.language << "|" << c.settings.lcAll << "|" << c.settings.lcMessages << "|"
            << c.settings.lang;
}

TEST(Languages, ReadsTheEnvironment) {
    // LANGUAGE is set and the locale is not C, so its list decides the result: "it_IT:en" gives
    // "it", "it-IT" and "en", and LC_MESSAGES is not used.
    const ScopedEnv language("LANGUAGE", "it_IT:en"), all("LC_ALL", nullptr),
        messages("LC_MESSAGES", "es_ES.UTF-8"), lang("LANG", "en_US.UTF-8");
    const auto languages = GetPreferredUILanguages();
    EXPECT_EQ(languages, (std::vector<std::string>{"it", "it-IT", "en"}));
}

// A scripted touch device: the fingers currently down, device id 77.
struct FakeTouch {
    // Static members let the plain function pointers in TouchSource reach the scripted state; the
    // fixture resets all four before every test.
    static inline int devices = 1;
    static inline SDL_TouchID deviceId = 77;
    static inline std::vector<SDL_Finger> down;
    static inline int missingIndex = -1; // a finger SDL does not give
    static int NumDevices() { return devices; }
    // Only device index 0 exists, and a device id other than deviceId has no fingers.
    static SDL_TouchID Device(int index) { return index == 0 ? deviceId : 0; }
    static int NumFingers(SDL_TouchID device) { return device == deviceId ? int(down.size()) : 0; }
    static SDL_Finger* Finger(SDL_TouchID device, int index) {
        if (device != deviceId || index < 0 || index >= int(down.size()) || index == missingIndex)
            return nullptr;
        return &down[size_t(index)];
    }
    // Bundles the four functions in TouchSource's member order: device count, device by index,
    // finger count and finger by index.
    static TouchSource Source() { return {NumDevices, Device, NumFingers, Finger}; }
};

class TouchFingers : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTouch::devices = 1;
        FakeTouch::deviceId = 77;
        FakeTouch::down.clear();
        FakeTouch::missingIndex = -1;
    }
};

TEST_F(TouchFingers, FollowsFingersDownAndUp) {
    std::vector<TouchFinger> fingers;
    FakeTouch::down = {{11, 0.25f, 0.5f, 1.0f}, {12, 0.75f, 0.125f, 0.5f}};
    // Each call rebuilds the snapshot from the fingers currently down, so after lifting the first
    // finger only finger 12 remains, at index 0.
    GetTouchFingers(FakeTouch::Source(), fingers);
    ASSERT_EQ(fingers.size(), 2u);
    EXPECT_EQ(fingers[0].id, 11);
    EXPECT_FLOAT_EQ(fingers[0].x, 0.25f);
    EXPECT_FLOAT_EQ(fingers[0].y, 0.5f);
    EXPECT_FLOAT_EQ(fingers[0].pressure, 1.0f);
    EXPECT_EQ(fingers[1].id, 12);
    EXPECT_FLOAT_EQ(fingers[1].x, 0.75f);

    FakeTouch::down.erase(FakeTouch::down.begin());
    GetTouchFingers(FakeTouch::Source(), fingers);
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0].id, 12);
    EXPECT_FLOAT_EQ(fingers[0].y, 0.125f);
}

TEST_F(TouchFingers, IdsKeepTheirLowBitsAndMissingFingersGetMinusOne) {
    std::vector<TouchFinger> fingers = {{5, 0.5f, 0.5f, 0.5f}};
    // 64-bit ids keep their low 32 bits as a signed value: 0x100000007 becomes 7 and 0xFFFFFFFF
    // becomes -1. A finger SDL does not return gets id -1 but keeps the values already in its
    // slot, so existing slots are reused rather than cleared.
    FakeTouch::down = {{0x100000007LL, 0.1f, 0.2f, 0.3f}, {0xFFFFFFFFLL, 0, 0, 0}, {3, 0.9f, 0.9f, 0.9f}};
    FakeTouch::missingIndex = 0;
    GetTouchFingers(FakeTouch::Source(), fingers);
    ASSERT_EQ(fingers.size(), 3u);
    EXPECT_EQ(fingers[0].id, -1);
    EXPECT_FLOAT_EQ(fingers[0].x, 0.5f); // keeps what it held
    EXPECT_EQ(fingers[1].id, -1);        // 0xFFFFFFFF as a signed 32-bit id
    EXPECT_EQ(fingers[2].id, 3);

    FakeTouch::missingIndex = -1;
    GetTouchFingers(FakeTouch::Source(), fingers);
    // Once finger 0 is returned again, its slot takes the cut id 7 and its own pressure.
    EXPECT_EQ(fingers[0].id, 7);
    EXPECT_FLOAT_EQ(fingers[0].pressure, 0.3f);
}

TEST_F(TouchFingers, WithoutADeviceTheSnapshotStays) {
    const std::vector<TouchFinger> before = {{4, 0.5f, 0.5f, 1}};
    std::vector<TouchFinger> fingers = before;
    FakeTouch::down = {{9, 0, 0, 0}};
    // No device, or a device id of 0, makes the call return without touching the previous
    // snapshot, even though a finger is scripted as down.
    FakeTouch::devices = 0;
    GetTouchFingers(FakeTouch::Source(), fingers);
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0].id, 4);

    FakeTouch::devices = 1;
    FakeTouch::deviceId = 0;
    GetTouchFingers(FakeTouch::Source(), fingers);
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0].id, 4);

    // This machine has no touch device known to SDL.
    GetTouchFingers(fingers);
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0].id, 4);
}

// The lock is recursive: its owner may take it twice and must release it twice. Until both
// releases, try_lock from another thread fails. DeleteLock also accepts null.
TEST(Locks, OwnerMayRelockOthersWait) {
    Lock* lock = CreateLock();
    ASSERT_NE(lock, nullptr);
    lock->lock();
    EXPECT_TRUE(lock->try_lock());
    bool otherGotIt = true;
    std::thread([&] {
        otherGotIt = lock->try_lock();
        if (otherGotIt) lock->unlock();
    }).join();
    EXPECT_FALSE(otherGotIt);
    lock->unlock();
    lock->unlock();
    std::thread([&] {
        otherGotIt = lock->try_lock();
        if (otherGotIt) lock->unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteLock(lock);
    DeleteLock(nullptr);
}

} // namespace
} // namespace ZYL
