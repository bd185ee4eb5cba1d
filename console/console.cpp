#include "console/console.h"

#include <stdexcept>

namespace antscan {

void showmsg(std::initializer_list<std::string_view> pieces) {
    std::string line;
    bool first = true;
    for (const std::string_view piece : pieces) {
        if (!first) line += ' ';
        line += piece;
        first = false;
    }
    line += '\n';
    writeconsole(line);
}

std::string prompt(std::string_view text) {
    writeconsole(text);
    std::string answer;
    if (!readconsoleline(answer)) {
        throw std::runtime_error("the console input ended at the prompt \"" + std::string(text) + "\"");
    }
    return answer;
}

}  // namespace antscan
