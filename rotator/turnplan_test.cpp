/*
 * Checks planturn against worked cases: one table gives ranges, START values, angles and antenna
 * azimuths with the begin, plot offset and waypoints each must yield, and another gives turns that
 * fit nowhere with the words their refusal must hold. It also checks that rotctld's range reply is
 * read, and that each planned turn stays inside a known range.
 */
#include "rotator/turnplan.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace antscan {
namespace {

// A range with both limits known, which is what makes planturn fit the turn to it rather than take
// START as it is.
RotatorRange range(double lo, double hi) {
    RotatorRange r;
    r.minaz = lo;
    r.maxaz = hi;
    r.known = true;
    return r;
}

// The leading lines without a key are passed over: the range still reads as known, with az and el
// limits from the keyed lines.
TEST(TurnPlan, RotctldsRangeIsRead) {
    const RotatorRange dummy = parserange({"1", "1", "min_az=-180.000000", "max_az=450.000000", "min_el=0.000000",
                                           "max_el=90.000000", "south_zero=0", "rot_type=AzEl"});
    EXPECT_TRUE(dummy.known);
    EXPECT_FALSE(dummy.azonly);
    EXPECT_EQ(dummy.minaz, -180);
    EXPECT_EQ(dummy.maxaz, 450);
    EXPECT_EQ(dummy.minel, 0);
    EXPECT_EQ(dummy.maxel, 90);
    EXPECT_TRUE(parserange({"rot_type=Az", "min_az=0", "max_az=360"}).azonly);
    // Without a range the rotator is taken as it comes: no limits.
    const RotatorRange none = parserange({"1", "1", "rot_type=AzEl"});
    EXPECT_FALSE(none.known);
    // An unknown range leaves minaz not above -1e300, so it bounds nothing.
    EXPECT_FALSE(none.minaz > -1e300);
    // One limit that does not read as a number leaves the whole range unknown, not half of it.
    EXPECT_FALSE(parserange({"min_az=10", "max_az=nonsense"}).known);
}

// Every turn lies inside the range; START stays the plot's 0 degrees.
TEST(TurnPlan, TheTurnIsFittedIntoTheRange) {
    // `now` is the antenna's azimuth and `offset` the expected plotoffset. Worked: 0 to 360, whole
    // turn from 10 has no frame, since 10 + 360 k must lie in 0 to 0, so it goes through the
    // window at 0 and the readings shift by (0 - 10) mod 360 = 350; half turn from 10 begins at 10
    // with waypoints 100 and 10 + 180 + 3 = 193.
    const struct {
        const char* name;
        RotatorRange range;
        double start, angle, now;
        double begin, offset;
        std::vector<double> waypoints;
    } cases[] = {
        {"0 to 360, whole turn from 0", range(0, 360), 0, 360, 0, 0, 0, {90, 180, 270, 360}},
        {"0 to 360, whole turn from 10: through the window", range(0, 360), 10, 360, 0, 0, 350, {90, 180, 270, 360}},
        {"0 to 360, whole turn from 350: through the window", range(0, 360), 350, 360, 200, 0, 10,
         {90, 180, 270, 360}},
        {"0 to 360, half turn from 10", range(0, 360), 10, 180, 0, 10, 0, {100, 193}},
        {"-180 to 180, whole turn from 0: through the window", range(-180, 180), 0, 360, 0, -180, 180,
         {-90, 0, 90, 180}},
        {"-180 to 180, half turn from 350 in the frame -10", range(-180, 180), 350, 180, 0, -10, 0, {80, 173}},
        {"-180 to 180, half turn to its end", range(-180, 180), 0, 180, 0, 0, 0, {90, 180}},
        {"-180 to 450, whole turn from 350 in the frame -10", range(-180, 450), 350, 360, 0, -10, 0,
         {80, 170, 260, 350}},
        {"-180 to 450, the frame nearest the antenna", range(-180, 450), 200, 180, -150, -160, 0, {-70, 23}},
        {"Yaesu 0 to 450, half turn from 120", range(0, 450), 120, 180, 0, 120, 0, {210, 303}},
        {"0 to 360, half turn from its start", range(0, 360), 0, 180, 0, 0, 0, {90, 183}},
        {"range unknown: START as it is", RotatorRange{}, 350, 360, 0, 350, 0, {440, 530, 620, 710}},
    };
    // Worked: -180 to 450, START 200, antenna at -150: both -160 and 200 lie within -180 to 450 -
    // 180 = 270, and -160 is nearer the antenna, so the turn begins there and ends at -160 + 180 +
    // 3 = 23.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TurnPlan plan = planturn(c.range, c.start, c.angle, c.now);
        EXPECT_EQ(plan.begin, c.begin);
        EXPECT_EQ(plan.plotoffset, c.offset);
        // `whole` follows from the angle alone, whether or not a window was needed.
        EXPECT_EQ(plan.whole, c.angle == 360);
        EXPECT_EQ(plan.waypoints, c.waypoints);
        // A half turn is approached from a little before its start, within the range.
        EXPECT_EQ(plan.approach, c.angle == 360 ? c.begin : std::max(c.begin - landing, c.range.minaz));
        // Only a known range bounds the plan: the unknown-range case runs on from 350 to 710.
        if (c.range.known) {
            EXPECT_GE(plan.begin, c.range.minaz);
            for (const double w : plan.waypoints) EXPECT_LE(w, c.range.maxaz);
        }
    }
}

// Worked: 350 on 0 to 360 gives frames 350 and -10, neither within 0 to 360 - 180 = 180, and the
// range is wide enough, so the message offers START 0 to 180; on 0 to 350 a whole turn is wider
// than the range, and 350 being at least 180 adds the ANGLES = 180 hint with START up to 350 - 180
// = 170.
TEST(TurnPlan, AScanThatFitsNowhereIsRefusedNamingWhatWorks) {
    const struct {
        const char* name;
        RotatorRange range;
        double start, angle;
        const char* says;
    } cases[] = {
        {"half turn past the end of 0 to 360", range(0, 360), 350, 180,
         "a scan of 180 degrees clockwise from START = 350 in section [ROTATOR] does not fit the rotator's range of 0 "
         "to 360 degrees; START from 0 to 180 (or 360 degrees more or less) works"},
        {"half turn across -180", range(-180, 180), 10, 180, "START from -180 to 0 (or 360 degrees more or less) works"},
        {"whole turn on a short range", range(0, 350), 0, 360,
         "the rotator's range of 0 to 350 degrees is narrower than the 360 degrees of ANGLES in section [TSA]; no START "
         "works; ANGLES = 180 fits with START from 0 to 170"},
        {"half turn on a shorter range", range(0, 90), 0, 180, "narrower than the 180 degrees"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            planturn(c.range, c.start, c.angle, 0);
            // Reaching this line means planturn returned a plan where a refusal was expected.
            ADD_FAILURE() << "planned";
        } catch (const std::runtime_error& e) {
            // A substring match, so a case need give only the part of the message it checks.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace antscan
