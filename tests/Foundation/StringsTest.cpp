/*
 * Checks that InternString maps equal texts to one pointer, case-sensitively, with null and empty
 * sharing one empty string, and that FourCC puts its first character in the top byte.
 */
#include "Engine/Foundation/Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace ZYL {
namespace {

TEST(InternString, EqualTextsShareOnePointer) {
    // Two separately built strings, so equal pointers can only come from interning.
    std::string a = "Cli";
    a += "ck";
    std::string b = "Click";
    EXPECT_EQ(InternString(a.c_str()), InternString(b.c_str()));
    EXPECT_NE(InternString("Click"), InternString("click"));
}

TEST(InternString, NullAndEmptyGiveTheSharedEmptyString) {
    EXPECT_EQ(InternString(static_cast<const char*>(nullptr)), InternString(""));
    EXPECT_STREQ(InternString(static_cast<const char*>(nullptr)), "");
}

TEST(FourCC, PacksMostSignificantFirst) {
    EXPECT_EQ(FourCC("FILF"), 0x46494C46u);
}

} // namespace
} // namespace ZYL
