// The scan run: the one straight sequence of a measurement, from the settings to the plot file.
#pragma once

namespace antscan {

// Runs one measurement with the settings file in the working directory. Returns the exit status;
// every failure ends with one message on stderr and a non-zero status.
int scanrun();

}  // namespace antscan
