// A line of words: the pieces of a console message joined by single blanks.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace antscan {

std::string joinwords(std::initializer_list<std::string_view> pieces);

}  // namespace antscan
