/*
 * Checks analyse on synthetic patterns built from cos² voltage lobes, each sampled as readings
 * 1000 times the voltage. For each case it compares the bearing, the -3 dB width, the
 * front-to-back ratio and the strongest side lobe with values worked out from the lobes. It also
 * checks that ripple or analyser scatter on a lobe never passes for a side lobe. Finally, input
 * with nothing to measure must throw.
 */
#include "plpview/pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace plpview {
namespace {

constexpr double pi = 3.14159265358979323846;

// Degrees from `centre` to `angle`, in -180 ... 180.
double offset(double angle, double centre) { return std::remainder(angle - centre, 360.0); }

// A cos² voltage lobe, zero beyond ±90° / k of its centre.
double lobe(double angle, double centre, double height, double k = 1) {
    // k narrows the lobe: k = 3 reaches ±30° and k = 6 reaches ±15°. The offset wraps, so a lobe
    // at 350° also covers 0° to 80°.
    const double x = offset(angle, centre) * k;
    // Beyond its reach the reading is exactly zero, which analyse takes as -infinity dB and never
    // counts as a side lobe.
    if (std::fabs(x) >= 90) return 0;
    const double c = std::cos(x * pi / 180);
    return height * c * c;
}

// Reading i lies at angleof(i, n, scan), so 361 readings over 360° are 1° apart and the last
// repeats bearing 0, as a 360° scan's last reading must.
std::vector<double> sample(std::size_t n, double scan, const std::function<double(double)>& pattern) {
    std::vector<double> readings;
    for (std::size_t i = 0; i < n; ++i) readings.push_back(1000 * pattern(angleof(i, n, scan)));
    return readings;
}

// The -3 dB width of a cos² voltage lobe: 20 log10(cos² x) = -3 at x = acos(10^(-3/40)).
const double cos2width = 2 * std::acos(std::pow(10.0, -3.0 / 40)) * 180 / pi;

// cos2width comes to about 65.5°. Where a lobe is zero at the opposite bearing, as 220° is for a
// lobe at 40°, the back reading is zero and the front-to-back ratio is infinite.
TEST(Pattern, FiguresOfSyntheticPatterns) {
    const struct {
        const char* name;
        std::size_t n;
        double scan;
        std::function<double(double)> pattern;
        double bearing;
        std::optional<double> beamwidth, fronttoback, sidelobe;
    } cases[] = {
        {"one lobe", 361, 360, [](double a) { return lobe(a, 40, 1); }, 40, cos2width, INFINITY, std::nullopt},
        {"lobe across 0/360", 361, 360, [](double a) { return lobe(a, 350, 1); }, 350, cos2width, INFINITY,
         std::nullopt},
        {"odd count, 0.9 degree steps", 401, 360, [](double a) { return lobe(a, 9, 1); }, 9, cos2width, INFINITY,
         std::nullopt},
        {"back lobe and side lobes", 361, 360,
         [](double a) {
             // A main lobe of 1 at 0° and a back lobe of 0.1 at 180° give 20 log10(1/0.1) = 20 dB
             // front to back. The side lobes of 0.25 at 120° and 0.2 at 240° give 20 log10(0.25) ≈
             // -12.04 dB. In the next case the back lobe, at -6.02 dB, is stronger than the -20 dB
             // side lobe yet is left out of the side lobes.
             return lobe(a, 0, 1) + lobe(a, 180, 0.1, 3) + lobe(a, 120, 0.25, 3) + lobe(a, 240, 0.2, 3);
         },
         0, cos2width, 20.0, 20 * std::log10(0.25)},
        {"back lobe stronger than the side lobes", 361, 360,
         [](double a) { return lobe(a, 90, 1) + lobe(a, 270, 0.5, 3) + lobe(a, 190, 0.1, 3); }, 90, cos2width,
         20 * std::log10(2.0), 20 * std::log10(0.1)},
        {"half-circle scan", 181, 180, [](double a) { return lobe(a, 90, 1); }, 90, cos2width, std::nullopt,
         std::nullopt},
        {"half-circle scan, lobe off the end", 181, 180, [](double a) { return lobe(a, 170, 1); }, 170, std::nullopt,
         std::nullopt, std::nullopt},
        {"omnidirectional", 73, 360, [](double) { return 0.5; }, 0, 360.0, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 180° scan has no front-to-back ratio, and a lobe at 170° meets -3 dB only past its
        // end, so it has no width. A constant 0.5 never falls 3 dB, so its width is capped at 360°
        // and its ratio is 0 dB; its flat lobe covers the whole circle, leaving no side lobe.
        const Figures f = analyse(sample(c.n, c.scan, c.pattern), c.scan);
        EXPECT_NEAR(f.bearing, c.bearing, 1e-9);
        ASSERT_EQ(f.beamwidth.has_value(), c.beamwidth.has_value());
        if (c.beamwidth) {
            // The 0.2° tolerance allows for interpolating the width in dB between 1° readings.
            EXPECT_NEAR(*f.beamwidth, *c.beamwidth, 0.2);
        }
        ASSERT_EQ(f.fronttoback.has_value(), c.fronttoback.has_value());
        // An infinite expectation is compared exactly, since EXPECT_NEAR would take the difference
        // of two infinities, NaN, and fail.
        if (c.fronttoback && std::isinf(*c.fronttoback)) {
            EXPECT_EQ(*f.fronttoback, *c.fronttoback);
        } else if (c.fronttoback) {
            EXPECT_NEAR(*f.fronttoback, *c.fronttoback, 0.01);
        }
        ASSERT_EQ(f.sidelobe.has_value(), c.sidelobe.has_value());
        if (c.sidelobe) {
            EXPECT_NEAR(*f.sidelobe, *c.sidelobe, 0.01);
        }
    }
}

TEST(Pattern, NoiseDoesNotSplitTheMainLobe) {
    // ±0.3 dB of ripple on a lobe must not turn a ripple into a "side lobe" next to the peak.
    std::vector<double> readings = sample(361, 360, [](double a) {
        // The 1e-4 keeps every reading above zero so none is skipped as -infinity, and it makes
        // the back reading 0.05 + 1e-4, the 0.0501 below.
        return lobe(a, 0, 1) * std::pow(10.0, 0.3 * std::sin(a * 7) / 20) + lobe(a, 180, 0.05, 3) + 1e-4;
    });
    const Figures f = analyse(readings, 360);
    // The streamed *f.sidelobe is evaluated only when the expectation fails, that is when a value
    // is present.
    EXPECT_FALSE(f.sidelobe.has_value()) << *f.sidelobe;
    EXPECT_NEAR(*f.fronttoback, 20 * std::log10(1 / 0.0501), 0.5);  // the peak rides a ripple
    // An analyser's readings on a broad top scatter by more than a decibel from one to the next:
    // still one lobe, while a side lobe beyond a real null is found.
    const std::vector<double> scattered = sample(361, 360, [](double a) {
        // A four-degree cycle of -1.3, 0 and -0.6 dB dips less than the 3 dB allowance, so the
        // main lobe is not split.
        const double ripple = std::fmod(a, 4.0) < 1 ? -1.3 : std::fmod(a, 4.0) < 2 ? 0.0 : -0.6;
        return lobe(a, 0, 1) * std::pow(10.0, ripple / 20) + lobe(a, 180, 0.2, 4) + 1e-4;
    });
    const Figures broad = analyse(scattered, 360);
    EXPECT_FALSE(broad.sidelobe.has_value()) << *broad.sidelobe;
    std::vector<double> withside = scattered;
    // Adds a 0.1 lobe at 250° reaching ±15°, scaled by 1000 as sample does, beyond the ±22.5° back
    // lobe at 180°, with zero voltage between them.
    for (std::size_t i = 0; i < withside.size(); ++i) withside[i] += 1000 * lobe(angleof(i, 361, 360), 250, 0.1, 6);
    const Figures side = analyse(withside, 360);
    ASSERT_TRUE(side.sidelobe.has_value());
    EXPECT_NEAR(*side.sidelobe, 20 * std::log10(0.1), 0.3);
}

TEST(Pattern, NothingToMeasure) {
    // All-zero readings, a single reading and no readings each throw.
    EXPECT_THROW(analyse({0, 0, 0, 0}, 360), std::runtime_error);
    EXPECT_THROW(analyse({1000}, 360), std::runtime_error);
    EXPECT_THROW(analyse({}, 360), std::runtime_error);
}

}  // namespace
}  // namespace plpview
