/*
 * Joins the pieces with one blank between each, none before the first; an empty list gives an
 * empty line.
 */
#include "text/words.h"

namespace antscan {

std::string joinwords(std::initializer_list<std::string_view> pieces) {
    std::string line;
    bool first = true;
    for (const std::string_view piece : pieces) {
        if (!first) line += ' ';
        line += piece;
        first = false;
    }
    return line;
}

}  // namespace antscan
