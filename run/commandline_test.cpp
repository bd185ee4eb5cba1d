/*
 * Checks that the command line takes nothing, --help or --version, and refuses everything else by
 * naming its first argument.
 */
#include "run/commandline.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(CommandLine, HelpVersionAndNothingElse) {
    EXPECT_EQ(readcommandline({}, "1.2.3").action, Action::run);
    const CommandLine help = readcommandline({"--help"}, "1.2.3");
    EXPECT_EQ(help.action, Action::help);
    // rfind from position 0 checks that the help text begins with the usage line.
    EXPECT_EQ(help.text.rfind("usage: antscan [--help | --version]\n", 0), 0u);
    EXPECT_NE(help.text.find("man antscan"), std::string::npos);
    const CommandLine version = readcommandline({"--version"}, "1.2.3");
    EXPECT_EQ(version.action, Action::version);
    EXPECT_EQ(version.text, "antscan 1.2.3\n");
    // An empty argument and two valid flags together are refused just as an unknown word is.
    for (const auto& args : {std::vector<std::string>{"-h"}, {"yagi"}, {"--help", "--version"}, {""}}) {
        const CommandLine wrong = readcommandline(args, "1.2.3");
        EXPECT_EQ(wrong.action, Action::wrong);
        EXPECT_EQ(wrong.text, "antscan: \"" + args[0] + "\" is not an argument antscan takes; usage: antscan [--help | --version]\n");
    }
}

}  // namespace
}  // namespace antscan
