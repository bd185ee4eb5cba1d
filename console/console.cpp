/*
 * Builds messages, a redrawn progress line and prompts on top of the platform console calls.
 * showprogress and clearprogress share progresswidth.
 */
#include "console/console.h"

#include <algorithm>
#include <stdexcept>

#include "text/words.h"

namespace antscan {

void showmsg(std::initializer_list<std::string_view> pieces) { writeconsole(joinwords(pieces) + '\n'); }

namespace {

std::size_t progresswidth = 0;  // of the progress line shown, 0 when none

}  // namespace

void showprogress(std::string_view text) {
    if (!consoleisterminal()) return;
    std::string line = "\r" + std::string(text);
    // The blanks cover what a longer earlier text left: after 7 characters were shown, showing 2
    // adds 5 blanks.
    if (text.size() < progresswidth) line.append(progresswidth - text.size(), ' ');
    progresswidth = std::max(progresswidth, text.size());
    writeconsole(line);
    progressshown(true);
}

void clearprogress() {
    if (progresswidth == 0) return;
    progressshown(false);
    // Blanks over the widest text shown, followed by a carriage return, leave the cursor at the
    // start of an empty line.
    writeconsole("\r" + std::string(progresswidth, ' ') + "\r");
    progresswidth = 0;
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
