#include "text/utf8.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(Utf8, Validation) {
    EXPECT_TRUE(isvalidutf8(""));
    EXPECT_TRUE(isvalidutf8("Quad f\xc3\xbcr 2m \xe2\x82\xac \xf0\x9f\x93\xa1"));
    EXPECT_FALSE(isvalidutf8("\x80"));
    EXPECT_FALSE(isvalidutf8("\xc3"));              // cut short
    EXPECT_FALSE(isvalidutf8("\xe0\x80\xaf"));      // overlong
    EXPECT_FALSE(isvalidutf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(isvalidutf8("\xf8\x88\x80\x80\x80"));
}

TEST(Utf8, CharactersCountedNotBytes) {
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"3", 1},
        {"f\xc3\xbcnf", 4},                 // u with diaeresis: two bytes
        {"\xe2\x82\xac 5", 3},             // the euro sign: three
        {"\xf0\x9f\x93\xa1", 1},          // an antenna: four
    };
    for (const auto& c : cases) EXPECT_EQ(countcharacters(c.text), c.count) << c.text;
}

TEST(Utf8, OtherTextReadAsLatin1WithQuestionMarksForControls) {
    const struct {
        const char* text;
        const char* utf8;
    } cases[] = {
        {"Quad f\xc3\xbcr 2m", "Quad f\xc3\xbcr 2m"},  // UTF-8 already: kept
        {"Quad f\xfcr 2m", "Quad f\xc3\xbcr 2m"},       // Latin-1 u with diaeresis
        {"\x80 5", "? 5"},                            // the euro sign of code page 1252: no Latin-1
        {"\xa0\xff", "\xc2\xa0\xc3\xbf"},
    };
    for (const auto& c : cases) EXPECT_EQ(readableutf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace antscan
