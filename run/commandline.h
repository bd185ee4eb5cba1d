// The command line: antscan is run without arguments; --help and --version answer as every
// installed command does.
#pragma once

#include <string>
#include <vector>

namespace antscan {

enum class Action { run, help, version, wrong };

struct CommandLine {
    Action action = Action::run;
    std::string text;  // what to print: the usage, the version, or the error
};

inline constexpr const char* usageline = "usage: antscan [--help | --version]";

// What the arguments (without the program's name) ask for.
CommandLine readcommandline(const std::vector<std::string>& args, const std::string& version);

}  // namespace antscan
