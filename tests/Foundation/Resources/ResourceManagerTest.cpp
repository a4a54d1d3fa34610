// The resource manager on the main thread: path resolution, "resources.txt", get-or-create,
// counted references, load requests and cancelling. The loader thread stays suspended here.
#include "Engine/Foundation/Resources/ResourceManager.h"

#include "Engine/Foundation/Resources/ResourceFont.h"
#include "Engine/Foundation/Resources/ResourceImage.h"
#include "Engine/Foundation/Video/ResourceVideo.h"
#include "fixtures/ImageFixtures.h"
#include "fixtures/LogCapture.h"
#include "fixtures/ResourceProbe.h"
#include "fixtures/ScopedLocale.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using namespace Testing;
using Fixtures::TempFolder;

// Before SetDataRoot the root is "data/". No resources.txt exists under GameData yet when the list
// is loaded for "de", so the language suffix stays empty and no name gets a variant.
TEST(ResourcePaths, NamesAreLowerCasedAndJoinedToTheRoot) {
    TempFolder folder;
    ResourceManager manager(SaveFolderOf(folder));
    EXPECT_EQ(manager.ResolvePath("Images/Sign.PNG"), "data/images/sign.png");
    // The root is given with its trailing "/"; a later part of this test strips it again to check
    // the bare form.
    const String root = (folder.Path() / "GameData").string() + "/";
    manager.SetDataRoot(root);
    manager.LoadResourceList("de");
    EXPECT_EQ(manager.ResolvePath("Images/Sign.PNG"), root + "images/sign.png");
    EXPECT_EQ(manager.GetLanguageSuffix(), "");
    // One "/" joins a name to the root, whether or not the root ends with one ("zylroot" may be
    // given either way); an empty root is the current folder and never makes a path absolute.
    // Only ASCII letters are lower-cased, whatever locale the C library was set to, as the saves'
    // sub-scene check folds names: the bytes of a UTF-8 letter stay as they are.
    const struct {
        const char* root;
        const char* name;
        const char* resolved; // empty: refused
    } roots[] = {
        {"./meridel", "translations/en.csv", "./meridel/translations/en.csv"},
        {".", "./a.png", "././a.png"},
        {"game", "a.png", "game/a.png"},
        {"game", "/a.png", "game/a.png"},
        {"game", "//a.png", "game/a.png"},
        {"game/", "a.png", "game/a.png"},
        {"game/", "/a.png", "game/a.png"},
        {"", "a.png", "a.png"},
        {"", "/a.png", "a.png"},
        {"game", "../a.png", ""},
        {"game", "/../a.png", ""},
        {"game/", "x/../../a.png", ""},
        {"game", "Scenes/LIGHTHOUSE/Scene.XML", "game/scenes/lighthouse/scene.xml"},
        {"game", "Scenes/CH\xC3\x82TEAU/scene.xml", "game/scenes/ch\xC3\x82teau/scene.xml"},
    };
    // The same table is resolved once in the default locale and once more under a one-byte Turkish
    // locale. The per-row LogCapture keeps the refusal messages of the rows with an empty
    // expectation out of the test output.
    auto resolveRoots = [&] {
        for (const auto& c : roots) {
            LogCapture log;
            manager.SetDataRoot(c.root);
            // Streaming the root and name makes a failing row identifiable, since both passes
            // share this loop.
            EXPECT_EQ(manager.ResolvePath(c.name), c.resolved) << c.root << " " << c.name;
        }
    };
    resolveRoots();

    // "resources.txt" lies in a root given without its "/" too, and its variants are found there.
    folder.Write("GameData/resources.txt", std::string("de;4\n\nimages/sign.png;4\n"));
    // The same folder without its trailing "/", to show that resources.txt is still found and
    // variants still resolve.
    const String bare = root.substr(0, root.size() - 1);
    // A fresh manager is used because resolveRoots left manager's root at the table's last entry.
    ResourceManager rooted(SaveFolderOf(folder));
    rooted.SetDataRoot(bare);
    rooted.LoadResourceList("de");
    // Header "de;4" gives "de" bit 4, and the entry's mask is 4. Since 4 & 4 is not zero, ".de"
    // goes in before the last extension.
    EXPECT_EQ(rooted.ResolvePath("Images/Sign.PNG"), bare + "/images/sign.de.png");

    // A one-byte Turkish locale changes how the C library maps the case of 'I' and of bytes above
    // 127. Passing the same table a second time shows that resolution does not follow the locale.
    ScopedTurkishLocale turkish;
    // Skipped rather than failed when the locale cannot be built on this machine.
    if (!turkish.Active()) GTEST_SKIP() << "localedef could not build a one-byte locale";
    SCOPED_TRACE("tr_TR.ISO-8859-9");
    resolveRoots();
}

// Resource names reach the manager from the player's files too: none may lead out of the data
// root, not even through the language inserted into it. Such a name resolves to nothing, and no
// resource is made for it. A leading "/" names the data root itself.
TEST(ResourcePaths, NamesThatLeadOutOfTheDataRootAreRefused) {
    TempFolder folder;
    const String root = folder.Path().string() + "/";
    // The header gives the traversal-shaped language bit 4 and "de" bit 8, and the entry's mask is
    // 12. For "de", 12 & 8 selects the variant. For the other language, 12 & 4 would insert that
    // language as the suffix, and that path is refused.
    folder.Write("resources.txt", std::string("x/../../../../up;4\nde;8\n\nimages/sign.png;12\n"));
    const struct {
        const char* language;
        const char* name;
        const char* resolved; // null: refused
    } cases[] = {
        {"de", "Images/../Sign.png", "images/../sign.png"},
        {"de", "./Images/Sign.PNG", "./images/sign.png"},
        {"de", "Images/Sign.PNG", "images/sign.de.png"},
        {"de", "../Outside.png", nullptr},
        {"de", "Images/../../Outside.png", nullptr},
        {"de", "/Images/Sign.PNG", "images/sign.png"},
        {"de", "//tmp/inside.png", "tmp/inside.png"},
        {"de", "/../Outside.png", nullptr},
        {"de", "/images/../../Outside.png", nullptr},
        {"de", "Images\\..\\..\\Outside.png", nullptr},
        {"x/../../../../up", "images/sign.png", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.name);
        LogCapture log;
        // Each row gets its own manager, so the resource count checked below covers only that
        // row's refused name.
        ResourceManager manager(SaveFolderOf(folder));
        manager.SetDataRoot(root);
        manager.LoadResourceList(c.language);
        if (c.resolved) {
            EXPECT_EQ(manager.ResolvePath(c.name), root + c.resolved);
            // An accepted name writes nothing to the log, not even when it contains "..".
            EXPECT_TRUE(log.Texts().empty());
            continue;
        }
        EXPECT_EQ(manager.ResolvePath(c.name), "");
        // Every typed getter returns an empty pointer for a refused name, and the count below
        // shows none of them registered anything.
        EXPECT_FALSE(manager.GetImage(c.name));
        EXPECT_FALSE(manager.GetFont(c.name));
        EXPECT_FALSE(manager.GetVideo(c.name));
        EXPECT_EQ(manager.GetResourceCount(), 0u);
        const std::vector<std::string> texts = log.Texts();
        ASSERT_FALSE(texts.empty());
        // The first logged line must hold both fragments; the rest of its wording is not checked.
        EXPECT_NE(texts[0].find("` "), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(" and was refused"), std::string::npos) << texts[0];
    }
}

// One row of the resources.txt table. file is the whole list text, language is passed to
// LoadResourceList, resource is the name asked for, and resolved is the expected path relative to
// the temporary root.
struct ListCase {
    const char* name;
    const char* file;
    const char* language;
    const char* resource;
    const char* resolved;
};

// Makes gtest print only the row's name when a case fails, instead of dumping the struct's bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ResourceList : public ::testing::TestWithParam<ListCase> {};

TEST_P(ResourceList, ResolvesLanguageVariants) {
    const ListCase& c = GetParam();
    TempFolder folder;
    const String root = folder.Path().string() + "/";
    folder.Write("resources.txt", std::string(c.file));
    ResourceManager manager(SaveFolderOf(folder));
    manager.SetDataRoot(root);
    manager.LoadResourceList(c.language);
    // The expected path is always the root plus resolved, so a row with no variant expects the
    // plain lower-cased name.
    EXPECT_EQ(manager.ResolvePath(c.resource), root + c.resolved);
}

// Header lines "lang;bit" come before the first empty line, and entries "path;mask" come after it,
// up to the next empty line. A variant needs a listed path whose mask has the language's bit.
// "de;4" with mask 6 gives 6 & 4 = 4, so the variant is used. "fr;1" gives 6 & 1 = 0, so the plain
// path is used. A "\r" line is not empty, and entries are matched against the lower-cased name.
const ListCase ListCases[] = {
    {"LanguageBitMatches", "fr;1\nde;4\n\nimages/sign.png;6\n", "de", "Images/Sign.PNG",
     "images/sign.de.png"},
    {"LanguageBitMisses", "fr;1\nde;4\n\nimages/sign.png;6\n", "fr", "Images/Sign.PNG", "images/sign.png"},
    {"NoExtensionGetsSuffixAppended", "de;2\n\nfonts/title;2\n", "de", "fonts/Title", "fonts/title.de"},
    {"LastDotIsTheExtension", "de;2\n\nscenes/a.b/c.xml;2\n", "de", "scenes/a.b/c.xml",
     "scenes/a.b/c.de.xml"},
    {"UnlistedName", "de;2\n\nfonts/title;2\n", "de", "fonts/body", "fonts/body"},
    {"LanguageMissingFromHeader", "fr;1\n\nimages/sign.png;1\n", "de", "images/sign.png", "images/sign.png"},
    {"HeaderAfterLanguageIsSkipped", "de;8\nimages/x.png;8\nit;16\n\nimages/y.png;8\n", "de", "images/y.png",
     "images/y.de.png"},
    {"HeaderLinesAreNotEntries", "de;8\nimages/x.png;8\nit;16\n\nimages/y.png;8\n", "de", "images/x.png",
     "images/x.png"},
    {"FirstMaskOfAPathWins", "de;8\n\na.png;0\na.png;8\n", "de", "a.png", "a.png"},
    {"EntriesEndAtTheNextEmptyLine", "de;8\n\na.png;8\n\nb.png;8\n", "de", "b.png", "b.png"},
    {"LastEntryWithoutLineFeed", "de;8\n\na.png;8\nb.png;8", "de", "b.png", "b.de.png"},
    {"ValueStopsAtFirstNonDigit", "de;12abc\n\na.png;4x\n", "de", "a.png", "a.de.png"},
    {"CarriageReturnsHideTheEmptyLine", "de;8\r\n\r\na.png;8\r\n", "de", "a.png", "a.png"},
    {"EntriesMustBeLowerCase", "de;8\n\nImages/A.png;8\n", "de", "Images/A.png", "images/a.png"},
};

// The row name becomes the test name's suffix, so each row appears as
// Table/ResourceList.ResolvesLanguageVariants/<name>.
INSTANTIATE_TEST_SUITE_P(Table, ResourceList, ::testing::ValuesIn(ListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The suffix is "." followed by the language, and the bit is the header's number. A list with no
// entries after the empty line is still accepted.
TEST(ResourceList, SetsTheLanguageSuffixAndBit) {
    TempFolder folder;
    folder.Write("resources.txt", std::string("de;4\n\n"));
    ResourceManager manager(SaveFolderOf(folder));
    manager.SetDataRoot(folder.Path().string() + "/");
    manager.LoadResourceList("de");
    EXPECT_EQ(manager.GetLanguageSuffix(), ".de");
    EXPECT_EQ(manager.GetLanguageBit(), 4);
}

TEST(ResourceListDeathTest, AnEmptyListCannotBeMapped) {
    // The threadsafe style re-runs the test binary for the statement, as gtest advises when the
    // parent process has threads, such as the manager's loader thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    folder.Write("resources.txt", std::string());
    // A missing resources.txt was tolerated at the start of the path test. A zero-length one
    // instead ends the process with code 3 and this message.
    EXPECT_EXIT(
        {
            ResourceManager manager(SaveFolderOf(folder));
            manager.SetDataRoot(folder.Path().string() + "/");
            manager.LoadResourceList("de");
        },
        ::testing::ExitedWithCode(3), "Can't map resources.txt!");
}

// log and saves are declared before manager, so they outlive it. The manager's destruction unloads
// every resource, and those unloads are counted in log.
class ResourceRegistry : public ::testing::Test {
protected:
    ProbeLog log;
    TempFolder saves;
    ResourceManager manager{SaveFolderOf(saves)};
};

// Both spellings fold to "data/probes/one.bin", so the second get finds the first object and
// raises its count. FindResource looks up only the resolved path, not the name as given.
TEST_F(ResourceRegistry, GetReturnsTheSameObjectWithTheCountRaised) {
    auto first = GetProbe(manager, log, "Probes/One.bin");
    auto second = GetProbe(manager, log, "probes/one.BIN");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(first->GetName(), "data/probes/one.bin");
    EXPECT_EQ(first->GetOwner(), &manager);
    EXPECT_EQ(manager.FindResource("data/probes/one.bin"), first.Get());
    EXPECT_EQ(manager.FindResource("probes/one.bin"), nullptr);
    EXPECT_EQ(manager.GetResourceCount(), 1u);
}

// A copy converted to the base pointer type counts too. A move only transfers the count, and
// self-assignment leaves it alone. frees stays 0 because the count never reached zero.
TEST_F(ResourceRegistry, CountedReferencesFollowCopiesAndMoves) {
    auto probe = GetProbe(manager, log, "a");
    ProbeResource* raw = probe.Get();
    {
        ResourcePtr<ProbeResource> copy = probe;
        ResourcePtr<Resource::Resource> base = copy;
        EXPECT_EQ(raw->GetReferenceCount(), 3);
        ResourcePtr<ProbeResource> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(raw->GetReferenceCount(), 3);
        moved = moved;
        EXPECT_EQ(raw->GetReferenceCount(), 3);
    }
    EXPECT_EQ(raw->GetReferenceCount(), 1);
    EXPECT_EQ(log.frees.load(), 0);
}

// The probe's load counts 100 loaded bytes. Dropping the last reference unloads it, the payload
// returns to -1 and the byte total returns to 0, but the object stays registered.
TEST_F(ResourceRegistry, TheLastReleaseUnloadsButKeepsTheResourceRegistered) {
    auto probe = GetProbe(manager, log, "a");
    ProbeResource* raw = probe.Get();
    probe->Request(Resource::LevelSynchronous);
    ASSERT_EQ(raw->GetState(), Resource::StateReady);
    EXPECT_EQ(manager.GetLoadedBytes(), 100u);
    probe.Reset();
    EXPECT_EQ(raw->GetReferenceCount(), 0);
    EXPECT_EQ(raw->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(raw->Payload(), -1);
    EXPECT_EQ(log.frees.load(), 1);
    EXPECT_EQ(manager.GetLoadedBytes(), 0u);
    // A stray release cannot push the count below zero or unload twice.
    raw->ReleaseReference();
    EXPECT_EQ(raw->GetReferenceCount(), 0);
    EXPECT_EQ(log.frees.load(), 1);
    // "A" resolves to the same "data/a", so the registry hands back the very object that was
    // unloaded, now with a count of 1 again.
    auto again = GetProbe(manager, log, "A");
    EXPECT_EQ(again.Get(), raw);
    EXPECT_EQ(raw->GetReferenceCount(), 1);
}

// A synchronous request runs Load on the caller's thread and never touches the queue, so the
// suspended loader thread does not matter.
TEST_F(ResourceRegistry, UrgentRequestLoadsOnTheCallingThread) {
    auto probe = GetProbe(manager, log, "a");
    probe->Request(Resource::LevelSynchronous);
    EXPECT_EQ(probe->GetState(), Resource::StateReady);
    EXPECT_EQ(probe->loadThread, std::this_thread::get_id());
    EXPECT_EQ(probe->Payload(), 42);
    EXPECT_EQ(manager.GetQueueLength(), 0u);
}

// Both probes leave their state alone after loading. An urgent load of a resource that was never
// queued keeps whatever state Load left, here Unloaded. A queued one is marked Ready by the urgent
// load, which also takes over the single load.
TEST_F(ResourceRegistry, AnUrgentLoadMarksOnlyAQueuedResourceReady) {
    auto fresh = GetProbe(manager, log, "fresh"), queued = GetProbe(manager, log, "queued");
    fresh->setsReady = queued->setsReady = false;
    fresh->Request(Resource::LevelSynchronous);
    EXPECT_EQ(fresh->loads.load(), 1);
    EXPECT_EQ(fresh->GetState(), Resource::StateUnloaded);
    queued->Request(Resource::LevelNormal);
    queued->Request(Resource::LevelSynchronous);
    EXPECT_EQ(queued->loads.load(), 1);
    EXPECT_EQ(queued->GetState(), Resource::StateReady);
}

// a and b go to the back at LevelNormal. Raising a to LevelPrioritized adds a second entry at the
// front, so the queue holds a, a, b until Unload removes both of a's entries.
TEST_F(ResourceRegistry, QueuedRequestsGoToTheFrontOrTheBack) {
    auto a = GetProbe(manager, log, "a"), b = GetProbe(manager, log, "b"), c = GetProbe(manager, log, "c");
    a->Request(Resource::LevelNormal);
    b->Request(Resource::LevelNormal);
    EXPECT_EQ(b->GetState(), Resource::StateQueued);
    EXPECT_EQ(manager.GetQueueLength(), 2u);
    // Raising a queued resource queues it again, at the front.
    a->Request(Resource::LevelPrioritized);
    EXPECT_EQ(manager.GetQueueLength(), 3u);
    EXPECT_EQ(a->GetRequestedLevel(), Resource::LevelPrioritized);
    // Not raised: nothing changes.
    a->Request(Resource::LevelPrioritized);
    a->Request(Resource::LevelNormal);
    EXPECT_EQ(manager.GetQueueLength(), 3u);
    // Levels outside the table store the level and do nothing more.
    c->Request(7);
    EXPECT_EQ(c->GetState(), Resource::StateUnloaded);
    EXPECT_EQ(manager.GetQueueLength(), 3u);
    // Unloading removes every entry of the resource.
    a->Unload();
    EXPECT_EQ(manager.GetQueueLength(), 1u);
    EXPECT_EQ(a->GetState(), Resource::StateUnloaded);
    // Even with nothing left to free, a second Unload returns 7.
    EXPECT_EQ(a->Unload(), 7);
}

// Once Ready or Failed, a request at any of the levels 0 to 2 neither loads nor queues. Only
// Unload resets the state so that a request loads again.
TEST_F(ResourceRegistry, ReadyAndFailedResourcesAreNotLoadedAgain) {
    auto ready = GetProbe(manager, log, "ready");
    ready->Request(Resource::LevelSynchronous);
    ASSERT_EQ(ready->GetState(), Resource::StateReady);
    for (int level : {0, 1, 2})
        ready->Request(level);
    EXPECT_EQ(ready->loads.load(), 1);
    EXPECT_EQ(manager.GetQueueLength(), 0u);

    auto failed = GetProbe(manager, log, "failed");
    failed->failSilently = true;
    failed->Request(Resource::LevelSynchronous);
    ASSERT_EQ(failed->GetState(), Resource::StateFailed);
    for (int level : {0, 1, 2})
        failed->Request(level);
    EXPECT_EQ(failed->loads.load(), 1);
    EXPECT_EQ(manager.GetQueueLength(), 0u);
    // Unloading clears the failure; the next request tries again.
    failed->Unload();
    failed->failSilently = false;
    failed->Request(Resource::LevelSynchronous);
    EXPECT_EQ(failed->GetState(), Resource::StateReady);
}

// The done count is unsigned and starts at 0. Two cancels of the same queued load must leave it at
// 0 rather than wrapping it to a huge value.
TEST_F(ResourceRegistry, CancelledLoadsLowerTheDoneCountButNeverBelowZero) {
    auto a = GetProbe(manager, log, "a");
    a->Request(Resource::LevelNormal);
    a->Unload();
    a->Unload();
    EXPECT_EQ(manager.GetLoadsDone(), 0u);
}

// Subtracting 80 from 50 clamps to 0. SetLoadedBytes replaces the total, and later additions build
// on it.
TEST_F(ResourceRegistry, LoadedBytesNeverWrapBelowZero) {
    manager.AddLoadedBytes(50);
    manager.SubtractLoadedBytes(80);
    EXPECT_EQ(manager.GetLoadedBytes(), 0u);
    manager.SetLoadedBytes(10);
    manager.AddLoadedBytes(5);
    EXPECT_EQ(manager.GetLoadedBytes(), 15u);
}

// The two temporaries lose their only reference at once, so dropped and queued are each unloaded:
// frees becomes 2. Only kept still holds its 100 loaded bytes.
TEST(ResourceManagerLifetime, DestructionUnloadsEveryResourceWhateverItsCount) {
    ProbeLog log;
    TempFolder saves;
    auto manager = std::make_unique<ResourceManager>(SaveFolderOf(saves));
    auto kept = GetProbe(*manager, log, "kept");
    kept->Request(Resource::LevelSynchronous);
    GetProbe(*manager, log, "dropped");
    GetProbe(*manager, log, "queued")->Request(Resource::LevelNormal);
    EXPECT_EQ(log.frees.load(), 2);
    EXPECT_EQ(manager->GetLoadedBytes(), 100u);
    // The manager deletes the resource this reference still counts.
    kept.Detach();
    // Without the Detach above, kept would release a resource that the manager had already
    // deleted.
    manager.reset();
    // Every registered resource goes through its unload once more, loaded or not.
    EXPECT_EQ(log.frees.load(), 5);
}

// OtherKind registers "x" with its own type bit first. Asking for "x" as a probe then ends the
// process with code 3 inside GetProbe, before the second OtherKind request.
TEST(ResourceManagerDeathTest, APathRegisteredAsAnotherKindIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct OtherKind : Resource::Resource {
        using Resource::Resource;
        uint32_t GetTypeBit() const override { return 0x8000; }
        int Load() override { return 1; }
        int FreeData() override { return 0; }
    };
    EXPECT_EXIT(
        {
            ProbeLog log;
            TempFolder saves;
            ResourceManager manager{SaveFolderOf(saves)};
            auto probe = manager.GetOrCreate<OtherKind>("x");
            GetProbe(manager, log, "x");
            auto wrong = manager.GetOrCreate<OtherKind>("x");
        },
        ::testing::ExitedWithCode(3), "already exists as another kind");
}

} // namespace
} // namespace ZYL

namespace ZYL {
namespace {

// From this list, which has an empty line and a repeated name, the manager's CurrentProfile is 2.
// The save path lower-cases the target, drops its outer slashes and puts it between the root's
// "scenes/" and "scene.xml".
TEST(ResourceManagerProfiles, ReadsTheProfileListAndResolvesDefinitionPaths) {
    TempFolder saves;
    saves.Write("profile_list.txt", std::string("Anna\n\nBen\nBen\n"));
    ResourceManager manager(Testing::SaveFolderOf(saves));
    EXPECT_EQ(manager.CurrentProfile, 2);
    manager.SetDataRoot("Root/");
    const SaveTarget hall{"/Locations/Hall/", false, 0};
    EXPECT_EQ(manager.GetSavePath(0, hall), "Root/scenes/locations/hall/scene.xml");
}

} // namespace
} // namespace ZYL

namespace ZYL {
namespace {

// LoadResourceList without arguments takes the language from the source set with
// SetLanguageSource. Here that is "de", whose bit 2 matches logo.png's mask 2.
TEST(ResourceManagerStartUp, ReadsTheListInTheLanguageTheGameNames) {
    TempFolder folder;
    folder.Write("resources.txt", std::string("de;2\n\nlogo.png;2\n"));
    ResourceManager manager(Testing::SaveFolderOf(folder));
    IAppResources& startUp = manager;
    // Set through the IAppResources interface. The expected path shows that this root already ends
    // with its separator.
    startUp.SetDataRoot(Testing::SaveFolderOf(folder));
    manager.SetLanguageSource([] { return String("de"); });
    startUp.LoadResourceList();
    EXPECT_EQ(manager.ResolvePath("Logo.png"), Testing::SaveFolderOf(folder) + "logo.de.png");
}

} // namespace
} // namespace ZYL
