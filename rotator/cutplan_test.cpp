#include "rotator/cutplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "numbers/decimals.h"

namespace antscan {
namespace {

// The cut as its plot file names it: what the plan varies after the name.
std::string filename(const CutPlan& plan, const Cut& cut) {
    std::string name = "yagi";
    if (plan.bypolarisation) name += std::string("-") + cut.polarisation;
    if (cut.kind == CutKind::vertical) return name + "-vertical.PLP";
    if (plan.byelevation) name += "-el" + degreestext(cut.elevation);
    return name + ".PLP";
}

RotatorRange range(double minaz, double maxaz, double minel, double maxel) {
    RotatorRange r;
    r.minaz = minaz;
    r.maxaz = maxaz;
    r.minel = minel;
    r.maxel = maxel;
    r.known = true;
    return r;
}

RotatorRange azel(double minel, double maxel) { return range(-180, 450, minel, maxel); }

CutPlan plan(const PlanKeys& keys, const RotatorRange& r, double angle = 360, Position now = {0, 0}, double start = 0) {
    return plancuts(keys, r, planturn(r, start, angle, now.azimuth), start, angle, now);
}

// How much the rotator moves between the plan's sweeps (degrees of the farther axis), from `now`.
double idle(const CutPlan& p, Position now) {
    double moved = 0;
    for (const Cut& c : p.cuts) {
        for (const Sweep& s : c.geometry.sweeps) {
            moved += movebetween(now, s.approach);
            now = s.legs.back();
        }
    }
    return moved;
}

TEST(CutPlan, EachPolarisationItsElevationsAndTheVerticalPlane) {
    const CutPlan p = plan({"HV", {0, 30}, true}, azel(-90, 90), 180);
    ASSERT_EQ(p.cuts.size(), 6u);
    // Each polarisation's cuts together, H first; within each, the order that leaves least to move.
    std::vector<std::string> names;
    for (const Cut& c : p.cuts) names.push_back(filename(p, c));
    std::sort(names.begin(), names.begin() + 3);
    std::sort(names.begin() + 3, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"yagi-H-el0.PLP", "yagi-H-el30.PLP", "yagi-H-vertical.PLP",
                                               "yagi-V-el0.PLP", "yagi-V-el30.PLP", "yagi-V-vertical.PLP"}));
    EXPECT_EQ(cutlabel(p.cuts[5].kind == CutKind::vertical ? p.cuts[4] : p.cuts[5]).substr(0, 10), "elevation ");
    // Successive azimuth cuts turn in alternate directions.
    for (std::size_t k = 1; k < p.cuts.size(); ++k) {
        if (p.cuts[k].kind == CutKind::azimuth && p.cuts[k - 1].kind == CutKind::azimuth) {
            EXPECT_EQ(p.cuts[k].geometry.sweeps[0].direction, -p.cuts[k - 1].geometry.sweeps[0].direction) << k;
        }
    }
    EXPECT_EQ(p.lowest, -90);
}

TEST(CutPlan, OnlyWhatThePlanVariesNamesTheFiles) {
    const struct {
        PlanKeys keys;
        std::vector<std::string> names;
    } cases[] = {
        // From elevation 0, -15.5 is nearer: the elevations are taken upwards.
        {{"", {30, -15.5}, false}, {"yagi-el-15.5.PLP", "yagi-el30.PLP"}},
        {{"HV", {}, false}, {"yagi-H.PLP", "yagi-V.PLP"}},
        {{"V", {}, true}, {"yagi.PLP", "yagi-vertical.PLP"}},
        {{"", {20}, false}, {"yagi.PLP"}},
    };
    for (const auto& c : cases) {
        const CutPlan p = plan(c.keys, azel(-90, 90));
        std::vector<std::string> names;
        for (const Cut& cut : p.cuts) names.push_back(filename(p, cut));
        EXPECT_EQ(names, c.names);
    }
    // Without ELEVATIONS the azimuth cut is where the elevation stands.
    EXPECT_EQ(plan({"H", {}, false}, azel(0, 90), 360, {0, 12.5}).cuts.front().elevation, 12.5);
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
            plan({"", c.els, c.vertical}, c.range);
            ADD_FAILURE() << "planned";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(plan({"", {}, true}, azel(0, 180)));  // a G-5500
    EXPECT_THROW(plan({"", {}, true}, RotatorRange{}), std::runtime_error);  // a range not reported
}

TEST(CutPlan, HalfTurnsBothWays) {
    const CutPlan p = plan({"", {0, 30}, false}, azel(-90, 90), 180);
    const Sweep& first = p.cuts[0].geometry.sweeps.front();
    EXPECT_EQ(first.approach.azimuth, -3);
    EXPECT_EQ(first.direction, 1);
    ASSERT_EQ(first.legs.size(), 2u);
    EXPECT_EQ(first.legs[1].azimuth, 183);
    // Back the other way at 30 degrees, from a little beyond the end to a little before the start;
    // its readings are placed on the same angles.
    const Sweep& second = p.cuts[1].geometry.sweeps.front();
    EXPECT_EQ(second.approach.azimuth, 183);
    EXPECT_EQ(second.approach.elevation, 30);
    EXPECT_EQ(second.direction, -1);
    EXPECT_EQ(second.begin, 180);
    EXPECT_EQ(second.origin, first.origin);
    ASSERT_EQ(second.legs.size(), 2u);
    EXPECT_EQ(second.legs[0].azimuth, 90);
    EXPECT_EQ(second.legs[1].azimuth, -3);
}

// The vertical plane: sweeps at START and START + 180, at the frames nearest the antenna, the
// second back the other way; plot angle = elevation - origin.
TEST(CutPlan, TheVerticalPlane) {
    const struct {
        const char* name;
        RotatorRange range;
        Position now;
        double start;
        std::vector<Position> approaches;  // of the sweeps
        std::vector<double> origins;
        std::vector<double> ends;          // the elevation each sweep turns to
        bool half;
    } cases[] = {
        // A G-5500 left at 360 after a whole turn: START 0 stands at 360, START + 180 at 180.
        {"G-5500 at 360", range(0, 450, 0, 180), {360, 0}, 0, {{360, 0}, {180, 180}}, {0, -180}, {180, 0}, false},
        // Nearer START + 180 and the top of the elevation: the sweep there comes first, downwards.
        {"G-5500 at 200, tilted", range(0, 450, 0, 180), {200, 170}, 0, {{180, 180}, {360, 0}}, {-180, 0}, {0, 180}, false},
        {"-90 to 90", azel(-90, 90), {0, 0}, 0, {{0, -90}, {180, 90}}, {0, -180}, {90, -90}, false},
        {"-180 to 180, START 90", range(-180, 180, 0, 180), {0, 0}, 90, {{90, 0}, {-90, 180}}, {0, -180}, {180, 0}, false},
        // START + 180 out of reach: the half plane at START, written from the lowest elevation.
        {"0 to 180", range(0, 180, 0, 180), {0, 0}, 10, {{10, 0}}, {0}, {180}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cut v = verticalplane(c.range, c.start, c.now);
        ASSERT_EQ(v.kind, CutKind::vertical);
        EXPECT_EQ(v.halfplane, c.half);
        EXPECT_EQ(v.geometry.whole, !c.half);
        EXPECT_EQ(v.geometry.scanangle, c.half ? 180 : 360);
        ASSERT_EQ(v.geometry.sweeps.size(), c.approaches.size());
        for (std::size_t i = 0; i < c.approaches.size(); ++i) {
            const Sweep& s = v.geometry.sweeps[i];
            EXPECT_EQ(s.axis, Axis::elevation);
            EXPECT_EQ(s.approach.azimuth, c.approaches[i].azimuth) << i;
            EXPECT_EQ(s.approach.elevation, c.approaches[i].elevation) << i;
            EXPECT_EQ(s.origin, c.origins[i]) << i;
            EXPECT_EQ(s.legs.back().elevation, c.ends[i]) << i;
            EXPECT_EQ(s.legs.back().azimuth, s.approach.azimuth) << i;
        }
    }
}

// No idle moves: from where the last run left the rotator, and between polarisations.
TEST(CutPlan, ThePlanIsAPath) {
    // A G-5500 parked at 360 after a whole turn: the first cut turns back from there.
    const CutPlan parked = plan({"", {0}, false}, range(0, 450, 0, 180), 360, {360, 0});
    EXPECT_EQ(parked.cuts[0].geometry.sweeps[0].direction, -1);
    EXPECT_EQ(parked.cuts[0].geometry.sweeps[0].approach.azimuth, 360);
    // Two polarisations at two elevations, no vertical plane: the second polarisation starts at the
    // elevation where the first ended.
    const CutPlan two = plan({"HV", {0, 90}, false}, range(0, 450, 0, 180));
    EXPECT_EQ(two.cuts[1].elevation, 90);
    EXPECT_EQ(two.cuts[2].elevation, 90);
    EXPECT_EQ(two.cuts[3].elevation, 0);
    EXPECT_EQ(idle(two, {0, 0}), 90 + 0 + 90);
    // The G-5500 plan: H, V; ELEVATIONS 0, 90; VERTICAL. Apart from the half turns inside the
    // two vertical planes, at most a tilt of 90 degrees to reach each other cut.
    const CutPlan six = plan({"HV", {0, 90}, true}, range(0, 450, 0, 180));
    ASSERT_EQ(six.cuts.size(), 6u);
    EXPECT_LE(idle(six, {0, 0}), 2 * 180 + 3 * 90);
    // The operator turns the antenna on its mount near the horizon, not upside down: a polarisation
    // that ends with its vertical plane ends it at elevation 0, even where the elevations asked for
    // are near the top.
    const CutPlan high = plan({"HV", {170}, true}, range(0, 450, 0, 180));
    for (std::size_t k = 0; k + 1 < high.cuts.size(); ++k) {
        if (high.cuts[k].polarisation != high.cuts[k + 1].polarisation) {
            EXPECT_LT(high.cuts[k].geometry.sweeps.back().legs.back().elevation, 180) << k;
            if (high.cuts[k].kind == CutKind::vertical) {
                EXPECT_EQ(high.cuts[k].geometry.sweeps.back().legs.back().elevation, 0);
            }
        }
    }
}

// A plan taken up again at its second cut, with the antenna wherever the last run left it: the
// cuts keep their order, and each after the first kept one turns the nearer way from the one before.
TEST(CutPlan, APlanTakenUpAgainKeepsItsOrderAndIsSteeredFromTheAntenna) {
    const RotatorRange g5500 = range(0, 450, 0, 180);
    const Position parked = {360, 20};  // after cut 3 of an earlier run, say
    CutPlan p = plan({"", {0, 10, 20}, false}, g5500);
    ASSERT_EQ(p.cuts.size(), 3u);
    std::vector<double> order;
    for (const Cut& c : p.cuts) order.push_back(c.elevation);
    steerfrom(p, 1, g5500, planturn(g5500, 0, 360, 0), 0, 360, parked);
    std::vector<double> after;
    for (const Cut& c : p.cuts) after.push_back(c.elevation);
    EXPECT_EQ(after, order);
    // Cut 2 starts at the end of the turn where the antenna stands, so it turns back; cut 3 then
    // starts where cut 2 ended.
    EXPECT_EQ(p.cuts[1].geometry.sweeps[0].approach.azimuth, 360);
    EXPECT_EQ(p.cuts[1].geometry.sweeps[0].direction, -1);
    EXPECT_EQ(p.cuts[2].geometry.sweeps[0].approach.azimuth, p.cuts[1].geometry.sweeps[0].legs.back().azimuth);
    EXPECT_EQ(idle(CutPlan{{p.cuts[1], p.cuts[2]}}, parked), 10 + 10);
}

}  // namespace
}  // namespace antscan
