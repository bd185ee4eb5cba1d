#include "rotator/cutplan.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace antscan {
namespace {

RotatorRange azel(double minel, double maxel) {
    RotatorRange r;
    r.minaz = -180;
    r.maxaz = 450;
    r.minel = minel;
    r.maxel = maxel;
    r.known = true;
    return r;
}

TEST(CutPlan, EachPolarisationItsElevationsThenTheVerticalCut) {
    const CutPlan plan = plancuts("HV", {0, 30}, true, azel(-90, 90), 12);
    ASSERT_EQ(plan.cuts.size(), 6u);
    std::vector<std::string> names, labels;
    std::vector<bool> turns;
    for (const Cut& c : plan.cuts) {
        names.push_back(cutfilename(plan, c, "yagi"));
        labels.push_back(cutlabel(c));
        if (c.kind == CutKind::azimuth) turns.push_back(c.clockwise);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"yagi-H-el0.PLP", "yagi-H-el30.PLP", "yagi-H-vertical.PLP", "yagi-V-el0.PLP",
                                               "yagi-V-el30.PLP", "yagi-V-vertical.PLP"}));
    EXPECT_EQ(labels[1], "elevation 30, H");
    EXPECT_EQ(labels[5], "vertical, V");
    // Successive azimuth cuts turn in alternate directions.
    EXPECT_EQ(turns, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(plan.lowest, -90);
}

TEST(CutPlan, OnlyWhatThePlanVariesNamesTheFiles) {
    const struct {
        std::string pols;
        std::vector<double> els;
        bool vertical;
        std::vector<std::string> names;
    } cases[] = {
        {"", {30, -15.5}, false, {"yagi-el30.PLP", "yagi-el-15.5.PLP"}},
        {"HV", {}, false, {"yagi-H.PLP", "yagi-V.PLP"}},
        {"V", {}, true, {"yagi.PLP", "yagi-vertical.PLP"}},
        {"", {20}, false, {"yagi.PLP"}},
    };
    for (const auto& c : cases) {
        const CutPlan plan = plancuts(c.pols, c.els, c.vertical, azel(-90, 90), 0);
        std::vector<std::string> names;
        for (const Cut& cut : plan.cuts) names.push_back(cutfilename(plan, cut, "yagi"));
        EXPECT_EQ(names, c.names);
    }
    // Without ELEVATIONS the azimuth cut is where the elevation stands.
    EXPECT_EQ(plancuts("H", {}, false, azel(0, 90), 12.5).cuts.front().elevation, 12.5);
}

TEST(CutPlan, WhatTheRotatorCannotDoIsRefused) {
    RotatorRange az = azel(0, 0);
    az.azonly = true;
    const struct {
        const char* name;
        std::vector<double> els;
        bool vertical;
        RotatorRange range;
        const char* says;
    } cases[] = {
        {"below the range", {-10}, false, azel(0, 90), "the elevation -10 of key ELEVATIONS in section [ROTATOR] is outside the rotator's elevation range of 0 to 90 degrees"},
        {"above the range", {0, 95}, false, azel(0, 90), "the elevation 95 of key ELEVATIONS"},
        {"azimuth only", {0}, false, az, "turns in azimuth only, so key ELEVATIONS in section [ROTATOR] cannot be used"},
        {"vertical on azimuth only", {}, true, az, "so key VERTICAL in section [ROTATOR] cannot be used"},
        {"vertical on 0 to 90", {}, true, azel(0, 90), "key VERTICAL in section [ROTATOR] needs an elevation range of 180 degrees, and the rotator's is 0 to 90 degrees"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            plancuts("", c.els, c.vertical, c.range, 0);
            ADD_FAILURE() << "planned";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(plancuts("", {}, true, azel(0, 180), 0));  // a G-5500
    EXPECT_THROW(plancuts("", {}, true, RotatorRange{}, 0), std::runtime_error);  // a range not reported
}

TEST(CutPlan, EachCutsTurn) {
    const RotatorRange range = azel(-90, 90);
    const CutPlan plan = plancuts("", {0, 30}, true, range, 0);
    const TurnPlan half = planturn(range, 0, 180, 0);
    const CutTurn first = cutturn(plan.cuts[0], plan, half, range, 180, 0);
    EXPECT_EQ(first.approach.azimuth, -3);
    EXPECT_EQ(first.sweep.direction, 1);
    ASSERT_EQ(first.sweep.legs.size(), 2u);
    EXPECT_EQ(first.sweep.legs[1].azimuth, 183);
    // Back the other way at 30 degrees, from a little beyond the end to a little before the start.
    const CutTurn second = cutturn(plan.cuts[1], plan, half, range, 180, 0);
    EXPECT_EQ(second.approach.azimuth, 183);
    EXPECT_EQ(second.approach.elevation, 30);
    EXPECT_EQ(second.sweep.direction, -1);
    EXPECT_EQ(second.sweep.begin, 180);
    ASSERT_EQ(second.sweep.legs.size(), 2u);
    EXPECT_EQ(second.sweep.legs[0].azimuth, 90);
    EXPECT_EQ(second.sweep.legs[1].azimuth, -3);
    // The vertical cut: the elevation up through 180 degrees from the lowest, at START.
    const CutTurn vertical = cutturn(plan.cuts[2], plan, half, range, 180, 0);
    EXPECT_EQ(vertical.sweep.axis, Axis::elevation);
    EXPECT_EQ(vertical.approach.elevation, -90);
    EXPECT_EQ(vertical.sweep.legs.back().elevation, 90);
    EXPECT_EQ(vertical.sweep.legs.back().azimuth, 0);
}

}  // namespace
}  // namespace antscan
