// Ten raised to a real power, correctly rounded on every platform.
#pragma once

namespace antscan {

// 10^q rounded to the nearest double. The result does not depend on the platform's pow(), which
// on some systems is off in the last digit; the plot file prints every digit, so it must not be.
double power10(double q);

}  // namespace antscan
