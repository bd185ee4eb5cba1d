/*
 * Parses Planet text line by line: key lines before any pattern go into keys and order, then a
 * HORIZONTAL or VERTICAL header sends each following line's loss into that list, with mismatches
 * reported as test failures.
 */
#include "tests/planet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/harness.h"

namespace antscan::e2e {

Planet readplanet(const std::string& text) {
    Planet p;
    std::vector<double>* losses = nullptr;
    for (const std::string& line : lines(text)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "HORIZONTAL" || key == "VERTICAL") {
            int count = 0;
            in >> count;
            EXPECT_EQ(count, 360) << line;
            // From the first header on, every non-header line is read as a loss, so keys after the
            // patterns are never stored.
            losses = key == "HORIZONTAL" ? &p.horizontal : &p.vertical;
            p.order.push_back(key);
            continue;
        }
        if (losses) {
            double loss = 0;
            in >> loss;
            // Each loss line must begin with its index, e.g. the first under VERTICAL with 0.
            EXPECT_EQ(std::atoi(key.c_str()), static_cast<int>(losses->size())) << line;
            losses->push_back(loss);
            continue;
        }
        p.order.push_back(key);
        std::string rest;
        std::getline(in >> std::ws, rest);
        p.keys[key] = rest;
    }
    return p;
}

}  // namespace antscan::e2e
