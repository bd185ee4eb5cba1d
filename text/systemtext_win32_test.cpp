// Text conversions on Windows: the plot file and the settings file are in the ANSI code page.
#include <gtest/gtest.h>

#include <windows.h>

#include "text/systemtext.h"

namespace antscan {
namespace {

TEST(SystemText, AnsiCodePageWithQuestionMarksForTheRest) {
    if (GetACP() != 1252) GTEST_SKIP() << "expectations are for the Western European code page";
    EXPECT_EQ(tosystemtext("Quad f\xc3\xbcr 2m"), "Quad f\xfcr 2m");
    EXPECT_EQ(tosystemtext("\xe2\x82\xac 5"), "\x80 5");                   // the euro sign is in 1252
    EXPECT_EQ(tosystemtext("\xce\xa9 loop \xe2\x86\x92"), "? loop ?");    // omega and an arrow are not
    EXPECT_EQ(fromsystemtext("DL1\xc4" "BC \xfc"), "DL1\xc3\x84" "BC \xc3\xbc");
    EXPECT_EQ(fromsystemtext(tosystemtext("G4XYZ/p")), "G4XYZ/p");
}

}  // namespace
}  // namespace antscan
