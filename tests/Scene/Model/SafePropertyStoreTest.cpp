// The cached safe read and write in front of the property store: values come back parsed from
// their safe text form, are cached on first read, and only stored records are cached.
#include "fixtures/SceneDoubles.h"
#include "fixtures/TestEnvironment.h"

#include "Engine/Scene/Model/SafePropertyStore.h"

#include <gtest/gtest.h>

#include <string>

namespace ZYL::Testing {
namespace {

class SafePropertyStoreTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(store.Open(folder.Path()));
    }
    void TearDown() override {
        store.Close();
        SceneTest::TearDown();
    }
    // A store opened afresh on the same file, with an empty cache.
    void Reopen() {
        store.Close();
        store.ClearCache();
        ASSERT_TRUE(store.Open(folder.Path()));
    }

    TemporaryFolder folder;
    SafePropertyStore store;
};

TEST_F(SafePropertyStoreTest, ValuesComeBackParsedAndAreCachedOnFirstRead) {
    const Property values[] = {Property(3.5), Property("gold"), Property(Point{1.0f, 2.0f}), Property(true)};
    for (const Property& value : values) {
        SCOPED_TRACE(value.ToSafeString());
        store.SetSafe("prize", value);
        Reopen();
        EXPECT_EQ(store.GetCache().Size(), 0u);
        const Property read = store.GetSafe("prize");
        EXPECT_EQ(read.GetType(), value.GetType());
        EXPECT_EQ(read.ToSafeString(), value.ToSafeString());
        ASSERT_NE(store.GetCache().Find("prize"), nullptr);
        // The cache answers from now on, even when the record is gone.
        store.Remove("prize");
        EXPECT_EQ(store.GetSafe("prize").ToSafeString(), value.ToSafeString());
    }
}

TEST_F(SafePropertyStoreTest, MissingRecordsAreNotCachedAndBadTextCachesNull) {
    EXPECT_TRUE(store.GetSafe("never").IsNull());
    EXPECT_TRUE(store.GetSafe(nullptr).IsNull());
    EXPECT_EQ(store.GetCache().Size(), 0u);

    store.Store("odd", "no colon here");
    EXPECT_TRUE(store.GetSafe("odd").IsNull());
    EXPECT_TRUE(Warned("Invalid property value in safe property!"));
    const Property* cached = store.GetCache().Find("odd");
    ASSERT_NE(cached, nullptr) << "the entry is added under its name, null";
    EXPECT_TRUE(cached->IsNull());
}

TEST_F(SafePropertyStoreTest, ANullValueRemovesRecordAndCacheEntry) {
    store.SetSafe("key", Property(7.0));
    EXPECT_EQ(store.GetSafe("key").GetNumber(), 7.0);
    store.SetSafe("key", Property());
    EXPECT_EQ(store.GetCache().Find("key"), nullptr);
    std::string text;
    EXPECT_FALSE(store.Load("key", text));
    EXPECT_TRUE(store.GetSafe("key").IsNull());
}

} // namespace
} // namespace ZYL::Testing
