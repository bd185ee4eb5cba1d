// A Planet (.msi) file read back by the tests' own parser.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace antscan::e2e {

struct Planet {
    std::map<std::string, std::string> keys;
    std::vector<std::string> order;
    std::vector<double> horizontal, vertical;
};

// The keys in their order, and the 360 losses of each pattern; a line out of order fails the test.
Planet readplanet(const std::string& text);

}  // namespace antscan::e2e
