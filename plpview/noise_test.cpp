#include "plpview/noise.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace plpview {
namespace {

// One cut of three rows at 0, 180 and 360 degrees; `dbm` the first two rows' levels ("" for none).
Session cut(const std::string& header, const std::string& dbm0, const std::string& dbm1, const std::string& value0,
            const std::string& value1) {
    return parsesession("# angles: 360\r\n" + header + "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n1,azimuth,H,0,0,0," +
                            dbm0 + "," + value0 + "\r\n1,azimuth,H,180,0,180," + dbm1 + "," + value1 + "\r\n1,azimuth,H,0,0,360," +
                            dbm0 + "," + value0 + "\r\n",
                        "s.csv");
}

TEST(Noise, TheFloorOnTheSessionsScale) {
    const struct {
        const char* what;
        Session session;
        std::optional<double> given;
        double value;  // the floor in plot values, worked out by hand
    } cases[] = {
        // Full scale at -40 dBm (500 is -46.02): the floor at -80 dBm is 1000 * 10^(-40/20).
        {"the strongest row's dbm", cut("# noise: -80\r\n", "-46.0206", "-70", "500", "31.6228"), std::nullopt, 10},
        {"--noise before the header", cut("# noise: -60\r\n", "-46.0206", "-70", "500", "31.6228"), -80, 10},
        // No dbm: a fixed norm of -30 dBm is full scale.
        {"a fixed norm", cut("# norm: -30\r\n# noise: -70\r\n", "", "", "500", "20"), std::nullopt, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Noise> n = sessionnoise(c.session, c.given);
        ASSERT_TRUE(n);
        EXPECT_NEAR(n->value, c.value, 1e-4);
    }
    EXPECT_FALSE(sessionnoise(cut("# norm: -30\r\n", "", "", "500", "20"), std::nullopt));
    // Full scale at the session's own strongest reading and no dbm: the floor has no place.
    try {
        sessionnoise(cut("# norm: 99\r\n# noise: -70\r\n", "", "", "500", "20"), std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "s.csv gives no level in dBm for its values (no row's dbm, no fixed norm), so the noise floor cannot be "
                               "placed on its scale");
    }
}

}  // namespace
}  // namespace plpview
