// The operator's frequency answer, checked and put in the form the analyser reads.
#pragma once

#include <string>
#include <string_view>

namespace antscan {

// The basic model's highest frequency (its high input); the Ultra has no limit checked here.
inline constexpr double basicmaxmhz = 960;

struct Frequency {
    double mhz = 0;
    std::string text;  // for the sweep command: plain decimal digits with at most one point
};

// Reads the typed answer as a number of MHz. Blanks around it are dropped; digits with at most one
// decimal point go out as typed; a sign or an exponent is rewritten as the same number in plain
// decimal, which is all the analyser reads. Throws naming the answer when it is not a number, and
// naming the model's range when it is zero, negative or (on the basic model) above 960 MHz.
Frequency readfrequency(std::string_view typed, bool ultra);

}  // namespace antscan
