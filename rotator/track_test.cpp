#include "rotator/track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace antscan {
namespace {

// The scan angles of the readings' azimuths, from `start`.
std::vector<double> anglesfrom(const std::vector<TrackPoint>& at, double start) {
    std::vector<double> angles;
    for (const TrackPoint& p : at) angles.push_back(p.azimuth - start);
    return angles;
}

TEST(Track, EvenSpeedGivesTheReadingsBackUnchanged) {
    // 5 readings over 4 s while the antenna turns 360 degrees at 90 degrees per second from 30.
    const std::vector<TrackPoint> track = {{10, 30}, {11, 120}, {12, 210}, {13, 300}, {14, 390}};
    const std::vector<double> angles = anglesfrom(readingpositions(track, 10, 4, 5), 30);
    EXPECT_EQ(angles, (std::vector<double>{0, 90, 180, 270, 360}));
    const std::vector<double> values = {1000.0, 501.18723362727246, 42.169650342858226, 0.1, 7.0};
    EXPECT_EQ(resample(angles, values, 360), values);
}

TEST(Track, KnownTracksGiveKnownValues) {
    const struct {
        const char* name;
        std::vector<TrackPoint> track;
        double start, t0, sweep, scanangle;
        std::vector<double> values;  // readings, evenly spread over the sweep
        std::vector<double> angles;  // where they were taken
        std::vector<double> placed;  // at the evenly spaced angles
    } cases[] = {
        // Half speed for the first half of the sweep, then one and a half times: the reading taken
        // at the middle was at 90 degrees, not 180.
        {"uneven speed", {{0, 0}, {2, 90}, {4, 360}}, 0, 0, 4, 360,
         {0, 10, 20, 30, 40}, {0, 45, 90, 225, 360}, {0, 20, 80. / 3, 100. / 3, 40}},
        // The antenna starts turning a second late and makes up for it.
        {"late start", {{0, 0}, {1, 0}, {3, 180}}, 0, 0, 3, 180,
         {0, 6, 12, 18}, {0, 0, 90, 180}, {0, 10, 14, 18}},
        // A rotator faster than the sweep waits at the end: the later readings all lie there.
        {"faster than the sweep", {{0, 0}, {2, 180}, {4, 180}}, 0, 0, 4, 180,
         {0, 10, 20, 30, 40}, {0, 90, 180, 180, 180}, {0, 5, 10, 15, 20}},
        // Positions followed through north from 350: the antenna crossed it clockwise; one resting
        // at -0.5 at the start of a scan from 0 stands just short of it.
        {"through north", {{0, 350}, {1, 370}, {2, 390}}, 350, 0, 2, 40,
         {1, 2, 3}, {0, 20, 40}, {1, 2, 3}},
        {"just short of the start", {{0, -0.5}, {1, 89.5}}, 0, 0, 1, 90, {5, 6}, {-0.5, 89.5}, {5 + 1. / 180, 6}},
        // An antenna that swings back a little on its way: the readings are taken in order of angle.
        {"a step back", {{0, 0}, {1, 20}, {2, 10}, {3, 40}}, 0, 0, 3, 40,
         {1, 2, 3, 4}, {0, 20, 10, 40}, {1, 8. / 3, 8. / 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> angles = anglesfrom(readingpositions(c.track, c.t0, c.sweep, c.values.size()), c.start);
        ASSERT_EQ(angles.size(), c.angles.size());
        for (std::size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], c.angles[i], 1e-9) << i;
        const std::vector<double> placed = resample(angles, c.values, c.scanangle);
        ASSERT_EQ(placed.size(), c.placed.size());
        for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_NEAR(placed[i], c.placed[i], 1e-9) << i;
    }
}

// A whole turn: the angles wrap round, and the readings on either side of the seam serve it.
TEST(Track, AWholeTurnIsPlacedRoundTheCircle) {
    // A turn that began 90 degrees before START: its readings at 90, 180, 270, 360 and 450 are the
    // plot's 0, 90, 180, 270 and 0 again.
    EXPECT_EQ(resamplewhole({90, 180, 270, 360, 450}, {1, 2, 3, 4, 5}), (std::vector<double>{4, 1, 2, 3, 4}));
    // A turn that stopped 30 degrees short: 330 to 360 lies between the last reading and the first.
    const std::vector<double> placed = resamplewhole({0, 110, 220, 330}, {0, 11, 22, 33});
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_DOUBLE_EQ(placed[1], 12);
    EXPECT_DOUBLE_EQ(placed[2], 24);
    EXPECT_DOUBLE_EQ(placed[0], 0);
    EXPECT_DOUBLE_EQ(placed[3], 0);
    // Readings before the seam, at negative angles, land at the end of the plot.
    const std::vector<double> early = resamplewhole({-10, 110, 230}, {7, 8, 9});
    ASSERT_EQ(early.size(), 3u);
    EXPECT_DOUBLE_EQ(early[0], 7 + 1.0 / 12);
    EXPECT_DOUBLE_EQ(early[1], 8 + 7.0 / 12);
    EXPECT_DOUBLE_EQ(early[2], 7 + 1.0 / 12);
    EXPECT_TRUE(resamplewhole({}, {}).empty());
}

TEST(Track, SpanOfTheAngles) {
    const Span s = anglespan({3, -1, 250, 40});
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.last, 250);
    EXPECT_EQ(anglespan({}).last, 0);
}

}  // namespace
}  // namespace antscan
