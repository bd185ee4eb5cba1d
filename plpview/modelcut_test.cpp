#include "plpview/modelcut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace plpview {
namespace {

// xnec2c's CSV gives no phases: a cut is compared only where the source's polarisation is a column
// of the table (HORIZ at elevation 0, VERTC in the vertical plane); a tilted cut says why it is not.
TEST(ModelCut, AModelWithoutPhasesServesOnlyTheCutsThatNeedNone) {
    // A whole sphere every 15 degrees of a cardioid-like pattern.
    std::string csv = "mhz,phi,theta,gain_total,gain_horiz,gain_vert\n";
    const double degree = std::acos(-1.0) / 180;
    for (int theta = 0; theta <= 180; theta += 15) {
        for (int phi = 0; phi < 360; phi += 15) {
            const double v = std::sin(theta * degree) * (1 + std::cos(phi * degree)) / 2;
            const double g = 10 * std::log10(0.01 + v * v);
            char line[128];
            std::snprintf(line, sizeof line, "144,%d,%d,%.4f,%.4f,%.4f\n", phi, theta, g, g, g - 3);
            csv += line;
        }
    }
    const Model model = parsemodel(csv, "m.csv");
    const struct {
        const char* kind;
        const char* polarisation;
        double elevation;
        const char* component;
        bool compared;
    } cases[] = {
        {"azimuth", "H", 0, "HORIZ", true},
        {"azimuth", "V", 0, "VERTC", true},
        {"azimuth", "H", 30, "E projected on H", false},
        {"vertical", "V", 0, "VERTC", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.polarisation + " " + std::to_string(c.elevation));
        std::string text = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\n";
        for (int k = 0; k <= 36; ++k) {
            const bool azimuth = std::string(c.kind) == "azimuth";
            char row[128];
            std::snprintf(row, sizeof row, "1,%s,%s,%d,%g,%d,,%d\n", c.kind, c.polarisation, azimuth ? (10 * k) % 360 : 0,
                          azimuth ? c.elevation : 5.0 * k - 90, azimuth ? 10 * k : 5 * k, 1 + k % 7);
            text += row;
        }
        const Session s = parsesession(text, "s.csv");
        const ModelCut cut = sessionmodelcut(model, s, s.cuts.front(), 0);
        EXPECT_EQ(cut.component, c.component);
        EXPECT_EQ(cut.notcompared.empty(), c.compared) << cut.notcompared;
        if (!c.compared) {
            EXPECT_EQ(cut.notcompared, "the model gives no phases (xnec2c CSV), so it is not compared along this cut: only "
                                       "cuts at elevation 0 and in the vertical plane are");
            EXPECT_TRUE(cut.db.empty());
        }
    }
}

}  // namespace
}  // namespace plpview
