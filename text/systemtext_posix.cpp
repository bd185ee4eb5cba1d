// Text on POSIX systems: UTF-8 throughout.
#include "text/systemtext.h"

namespace antscan {

std::string tosystemtext(std::string_view utf8) { return std::string(utf8); }

std::string fromsystemtext(std::string_view text) { return std::string(text); }

}  // namespace antscan
