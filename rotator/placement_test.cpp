#include "rotator/placement.h"
#include "rotator/sweepfailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace antscan {
namespace {

// An elevation sweep from `from` to `to` degrees at azimuth `az`, polled every second for `seconds`
// seconds of a steady turn that ends `stop` seconds in (held there after).
SweepScan elevationscan(double az, double from, double to, double stop, std::int64_t seconds,
                        const std::vector<double>& values, double elevationdrift = 0) {
    SweepScan scan;
    scan.t0 = 100;
    scan.seconds = seconds;
    scan.valLin = values;
    for (int k = 0; k <= seconds; ++k) {
        const double w = std::min(1.0, k / stop);
        scan.track.push_back({100.0 + k, az + elevationdrift * k / static_cast<double>(seconds), from + w * (to - from)});
    }
    return scan;
}

Sweep elevationsweep(double az, double begin, int direction, double origin, double end) {
    Sweep s;
    s.approach = {az, begin};
    s.legs = {{az, end}};
    s.axis = Axis::elevation;
    s.direction = direction;
    s.begin = begin;
    s.origin = origin;
    return s;
}

// The whole vertical plane of a 0 to 180 rotator: up at START, down at START + 180; plot angle t is
// elevation t in front and 180 + t behind.
TEST(Placement, TheVerticalPlaneFromTwoSweeps) {
    auto tent = [](double t) { return 200 - std::abs(t - 180); };  // the same at 0 and 360
    const CutGeometry plane{{elevationsweep(0, 0, 1, 0, 180), elevationsweep(180, 180, -1, -180, 0)}, 360, true};
    // Five readings each, 45 degrees apart: at plot angles 0 .. 180, then 360 .. 180.
    const std::vector<SweepScan> scans = {elevationscan(0, 0, 180, 4, 4, {tent(0), tent(45), tent(90), tent(135), tent(180)}),
                                          elevationscan(180, 180, 0, 4, 4, {tent(360), tent(315), tent(270), tent(225), tent(180)})};
    const Placement p = placecut(plane, scans, 10);
    ASSERT_EQ(p.values.size(), 10u);
    for (std::size_t j = 0; j < 10; ++j) {
        const double t = 40.0 * static_cast<double>(j);
        EXPECT_NEAR(p.values[j], tent(t), 1e-9) << t;
        if (t > 0 && t < 180) {
            EXPECT_NEAR(p.azimuth[j], 0, 1e-9) << t;
            EXPECT_NEAR(p.elevation[j], t, 1e-9) << t;
        } else if (t > 180 && t < 360) {
            EXPECT_NEAR(p.azimuth[j], 180, 1e-9) << t;
            EXPECT_NEAR(p.elevation[j], t - 180, 1e-9) << t;
        }
    }
}

// What keeps a cut from being saved, and what does not.
TEST(Placement, ACutIsSavedOnlyWhereItWasMeasured) {
    const std::vector<double> values(181, 1.0);  // a degree apart: the coverage is judged to the degree
    const CutGeometry half{{elevationsweep(0, 0, 1, 0, 180)}, 180, false};
    const struct {
        const char* name;
        SweepScan scan;
        const char* says;  // empty: placed
        const char* never = "";
        std::int64_t enough = 0;  // a sweep out of time: the seconds that would have been enough
    } cases[] = {
        // An elevation axis stopping 2 degrees short of its end stop still covers the sweep.
        {"two short of the end stop", elevationscan(0, 0, 178, 3, 8, values), ""},
        {"six short, at rest long before the time is over", elevationscan(0, 0, 174, 3, 8, values),
         "the rotator came to rest at elevation 174.0, short of the 180 it was sent to, so the antenna covered only 0.0 "
         "to 174.0 of the 180 degrees",
         "TROT"},
        {"still turning when the time ran out", elevationscan(0, 0, 180, 16, 8, values),
         "in the 8 s of the scan the antenna covered only 0.0 to 90.0 of the 180 degrees", "", 18},
        // The azimuth unwinding while the elevation turns: the other axis must stand still.
        {"the azimuth moving", elevationscan(360, 0, 180, 8, 8, values, -40),
         "the azimuth moved from 360.0 to 320.0 degrees while the elevation turned (it must stay within 3.0 degrees)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CutGeometry cut = half;
        cut.sweeps[0].approach.azimuth = cut.sweeps[0].legs[0].azimuth = c.scan.track.front().azimuth;
        if (!*c.says) {
            EXPECT_NO_THROW(placecut(cut, {c.scan}, 181));
            continue;
        }
        try {
            placecut(cut, {c.scan}, 181);
            ADD_FAILURE() << "placed";
        } catch (const CoverageShort& e) {
            EXPECT_EQ(e.what(), std::string(c.says));
            EXPECT_EQ(e.enough, c.enough);
            EXPECT_EQ(e.axis, Axis::elevation);
            EXPECT_EQ(e.seconds, 8);
            EXPECT_NEAR(e.speed, 11.25, 1e-9);  // 180 degrees in 16 s
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(c.enough, 0) << "out of time, but not said so: " << e.what();
            EXPECT_EQ(e.what(), std::string(c.says));
            if (*c.never) {
                EXPECT_EQ(std::string(e.what()).find(c.never), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace antscan
