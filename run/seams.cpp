#include "run/seams.h"

namespace antscan {

void say(Operator& op, std::initializer_list<std::string_view> pieces) {
    std::string line;
    bool first = true;
    for (const std::string_view piece : pieces) {
        if (!first) line += ' ';
        line += piece;
        first = false;
    }
    op.show(line);
}

}  // namespace antscan
