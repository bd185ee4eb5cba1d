#include "plotfile/sessionfile.h"

#include <gtest/gtest.h>

namespace antscan {
namespace {

TEST(SessionFile, HeaderThenOneRowPerValue) {
    SessionHeader h;
    h.frequency = "433.92";
    h.date = "15/12/26 16:40:00";
    h.mycall = "G4XYZ";
    h.antenna = "Yagi, 5 el\r\nsecond line";
    h.elements = "5";
    h.angles = "360";
    h.trot = "62";
    h.norm = "99";
    h.analyser = "TinySA basic";
    h.rotator = "Dummy rotator";
    h.start = "10";
    const std::vector<SessionRow> rows = {
        {1, "azimuth", 'H', 10, 0.004, 0, -70.25, 1000.0},
        {2, "vertical", 0, 359.996, -90, 180.0 / 289 * 7, std::nullopt, 0.0},
    };
    EXPECT_EQ(sessiontext(h, rows),
              "# frequency: 433.92\r\n# date: 15/12/26 16:40:00\r\n# mycall: G4XYZ\r\n# antenna: Yagi, 5 el  second line\r\n"
              "# elements: 5\r\n# angles: 360\r\n# trot: 62\r\n# norm: 99\r\n# analyser: TinySA basic\r\n"
              "# rotator: Dummy rotator\r\n# start: 10\r\n"
              "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n"
              "1,azimuth,H,10.00,0.00,0,-70.25,1000.0\r\n"
              "2,vertical,,360.00,-90.00,4.359861591695502,,0.0\r\n");
    EXPECT_EQ(sessionfilename("plots/", "yagi"), "plots/yagi-session.csv");
}

}  // namespace
}  // namespace antscan
