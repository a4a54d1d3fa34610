// The binding's class check: answers kept per dynamic type match dynamic_cast for every sequence
// of entities, also where the class part lies at an offset inside the entity.
#include "ScriptTestSupport.h"

#include "Engine/Game/Script/Binding.h"

#include <gtest/gtest.h>

namespace ZYL {
namespace {

using Testing::ScriptEntity;
using Testing::ScriptRecord;
using Testing::TestObject;

struct Padding {
    virtual ~Padding() = default;
    int words[5] = {};
};
// Its Scriptable part is not at the start, so its Typeable address differs from its own.
class PaddedObject : public Padding, public TestObject {};

TEST(BindingClassCheck, KeptAnswersFollowEveryChangeOfClass) {
    PaddedObject padded;
    TestObject object;
    ScriptEntity entity(TAG_OBJECT);
    ScriptRecord record;
    Typeable* sequence[] = {&padded, &padded, &object, &padded, &entity, &record, &entity, &object, &padded};
    ASSERT_NE(static_cast<void*>(static_cast<Typeable*>(&padded)), static_cast<void*>(&padded));
    for (Typeable* entity : sequence) {
        EXPECT_EQ(Binding::CastEntity<PaddedObject>(entity), dynamic_cast<PaddedObject*>(entity));
        EXPECT_EQ(Binding::CastEntity<TestObject>(entity), dynamic_cast<TestObject*>(entity));
        EXPECT_EQ(Binding::CastEntity<const Scriptable>(entity), dynamic_cast<const Scriptable*>(entity));
    }
}

} // namespace
} // namespace ZYL
