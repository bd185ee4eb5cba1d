/*
 * Builds one line with joinwords and hands it to the operator.
 */
#include "run/seams.h"

#include "text/words.h"

namespace antscan {

// One show call per message, so each message arrives as a single line.
void say(Operator& op, std::initializer_list<std::string_view> pieces) { op.show(joinwords(pieces)); }

}  // namespace antscan
