// The Planet (.msi) file plpview writes, read back by a parser of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/harness.h"
#include "tests/planet.h"

namespace antscan::e2e {
namespace {

// A plot file's levels in dB (20 log10 of the value) at its evenly spaced angles.
std::vector<double> levels(const std::vector<std::string>& file) {
    std::vector<double> db;
    for (std::size_t j = 1; j + 14 < file.size(); ++j) db.push_back(20 * std::log10(std::strtod(file[j].c_str(), nullptr)));
    return db;
}

// Linear in dB between the readings either side of the angle.
double at(const std::vector<double>& db, double scan, double angle) {
    const double x = angle / (scan / static_cast<double>(db.size() - 1));
    const auto i = std::min(static_cast<std::size_t>(x), db.size() - 2);
    return db[i] + (x - static_cast<double>(i)) * (db[i + 1] - db[i]);
}

TEST(Planet, AHorizontalAndAHalfVerticalCutReadBack) {
    Scratch scratch;
    const std::string typing = "433.92\nH\n\nMy Yagi\n5\nh\n";
    // Both antennas a little below the NORM level, so that neither file's strongest reading is
    // exactly full scale (which would read as scaled to itself).
    RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--gain", "-1"},
                                    .settings = settingswith({"POINTS = 290", "NORM = -70"}),
                                    .input = typing});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runscan(scratch, {.simargs = {"--model", "basic", "--noise", "0", "--antenna", "dipole", "--gain", "-3"},
                          .settings = settingswith({"POINTS = 290", "NORM = -70", "ANGLES = 180"}),
                          .input = "433.92\nV\n\nMy Yagi\n5\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    const RunResult v =
        runplpview(scratch, {"--msi", "yagi.msi", "--gain", "11.5", "--frequency", "433.92", "H.PLP", "V.PLP"});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find("Vertical angles 181 to 359 were not measured: each is written as the line in dB between"), std::string::npos)
        << v.out;
    const Planet p = readplanet(scratch.read("yagi.msi"));
    EXPECT_EQ(p.order, (std::vector<std::string>{"NAME", "MAKE", "FREQUENCY", "H_WIDTH", "V_WIDTH", "FRONT_TO_BACK", "GAIN",
                                                 "TILT", "POLARIZATION", "COMMENT", "HORIZONTAL", "VERTICAL"}));
    EXPECT_EQ(p.keys.at("NAME"), "My Yagi");
    EXPECT_EQ(p.keys.at("FREQUENCY"), "433.920");
    EXPECT_EQ(p.keys.at("GAIN"), "11.50 dBi");
    EXPECT_EQ(p.keys.at("POLARIZATION"), "HORIZONTAL");
    ASSERT_EQ(p.horizontal.size(), 360u);
    ASSERT_EQ(p.vertical.size(), 360u);
    const std::vector<double> h = levels(lines(scratch.read("H.PLP"))), vc = levels(lines(scratch.read("V.PLP")));
    const double top = std::max(*std::max_element(h.begin(), h.end()), *std::max_element(vc.begin(), vc.end()));
    for (int b = 0; b < 360; ++b) {
        // The source at bearing b from the front, clockwise: the plot's angle (360 - b).
        EXPECT_NEAR(p.horizontal[static_cast<std::size_t>(b)], top - at(h, 360, (360 - b) % 360), 0.05) << "bearing " << b;
        const auto k = static_cast<std::size_t>(b);
        if (b <= 180) {
            EXPECT_NEAR(p.vertical[k], top - at(vc, 180, b), 0.05) << "vertical " << b;
        } else {  // above the horizon, not measured: never stronger than the horizon either side
            EXPECT_GE(p.vertical[k], std::min(p.vertical[0], p.vertical[180]) - 0.005) << "vertical " << b;
        }
    }
    EXPECT_NEAR(*std::min_element(p.horizontal.begin(), p.horizontal.end()), 0, 0.05);

    // The gain estimated against a reference antenna measured with the same NORM: here the
    // vertical dipole's file as the reference, 2.15 dBi.
    const RunResult estimated =
        runplpview(scratch, {"--msi", "estimated.msi", "--common", "--reference-gain", "2.15", "V.PLP", "H.PLP", "V.PLP"});
    ASSERT_EQ(estimated.status, 0) << estimated.err;
    EXPECT_NE(estimated.out.find("dBi is the estimate against V.PLP"), std::string::npos) << estimated.out;
    const Planet e = readplanet(scratch.read("estimated.msi"));
    const double hpeak = *std::max_element(h.begin(), h.end()), vpeak = *std::max_element(vc.begin(), vc.end());
    EXPECT_NEAR(std::atof(e.keys.at("GAIN").c_str()), 2.15 + hpeak - vpeak, 0.06) << e.keys.at("GAIN");
}

// Runs a shell command in the scratch folder; its exit status, its error output in `err`.
int shell(const Scratch& scratch, const std::string& command, std::string* err = nullptr) {
    const int raw = std::system(("cd '" + scratch.dir() + "' && { " + command + " ; } 2>shell.err >shell.out").c_str());
    if (err) *err = scratch.read("shell.err");
    std::remove(scratch.path("shell.err").c_str());
    std::remove(scratch.path("shell.out").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The test's own reckoning, in Python: the patterns behind the sessions it writes, and the figures a
// Planet file of them should carry, as lines "figures H_WIDTH V_WIDTH FRONT_TO_BACK", then "h" and
// "v" with the 360 losses (nan where the cut did not measure).
const std::string reckoning = R"PY(
import math, sys
def table(path):
    g = {}
    for block in open(path).read().split('RADIATION PATTERNS')[1:]:
        for line in block.splitlines():
            t = line.split()
            try: th, ph, tot = float(t[0]), float(t[1]), float(t[4])
            except (ValueError, IndexError): continue
            if len(t) >= 11: g[(round(th), round(ph) % 360)] = tot
    return lambda th, ph: g[(th, ph % 360)]
def vplane(g, psi):  # psi degrees downwards from the horizon in front
    psi %= 360
    if psi <= 90: return g(90 + psi, 0)
    if psi < 270: return g(270 - psi, 180)
    return g(psi - 270, 0)
def width(lv):
    p = max(range(360), key=lambda d: lv[d]); thr = lv[p] - 3; w = 0
    for s in (1, -1):
        k = 1
        while k <= 180 and lv[(p + s * k) % 360] >= thr: k += 1
        if k > 180: return 360
        a, b = lv[(p + s * (k - 1)) % 360], lv[(p + s * k) % 360]
        w += k - 1 + (a - thr) / (a - b)
    return w
def vdipole(psi):  # a vertical half-wave dipole, psi downwards from the front horizon
    c = abs(math.cos(math.radians(psi)))
    return 20 * math.log10(max(math.cos(math.pi / 2 * math.sin(math.radians(psi))) / c, 1e-9)) if c > 1e-9 else -180
def noise(a): return -35 + 2 * math.sin(math.radians(7 * a))
kind, out = sys.argv[1], sys.argv[2]
cuts = []  # (kind, polarisation, [(azimuth, elevation, angle, dB)])
whole = [(0, p, p) if p <= 90 else (180, p - 180, p) if p < 270 else (0, p - 360, p) for p in range(361)]
if kind in ('g5500', 'dummy', 'whole'):
    g = table(sys.argv[3])
    h = lambda a: g(90, a)
    v = lambda p: vplane(g, p)
    cuts.append(('azimuth', 'H', [(a % 360, 0, a, h(a)) for a in range(361)]))
    low = {'g5500': 0, 'dummy': -90, 'whole': None}[kind]
    if low is None: cuts.append(('vertical', 'H', [(az, el, p, v(p)) for az, el, p in whole]))
    else: cuts.append(('vertical', 'H', [(0, low + t, t, v(low + t)) for t in range(181)]))
    measured = [True] * 360 if low is None else [(d - low) % 360 <= 180 for d in range(360)]
else:  # a J-pole: V the co-polar one, H noise 35 dB down
    h = lambda a: 0.0
    v = vdipole
    cross = [('azimuth', 'H', [(a % 360, 0, a, noise(a)) for a in range(361)]),
             ('vertical', 'H', [(az, el, p, noise(p + 90)) for az, el, p in whole])]
    co = [('azimuth', 'V', [(a % 360, 0, a, 0.0) for a in range(361)]),
          ('vertical', 'V', [(az, el, p, vdipole(p)) for az, el, p in whole])]
    cuts = cross + co if kind == 'jpole-hv' else co + cross
    measured = [True] * 360
peak = max(r[3] for c in cuts for r in c[2])
text = '# frequency: 144\r\n# antenna: Test\r\n'
text += '# angles: 360\r\n' if kind in ('g5500', 'dummy') else '# start: 0\r\n# angles: azimuth 360, vertical 360\r\n'
text += 'cut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n'
for n, (k, pol, rows) in enumerate(cuts, 1):
    for az, el, a, level in rows:
        text += '%d,%s,%s,%.2f,%.2f,%g,,%.9f\r\n' % (n, k, pol, az, el, a, 1000 * 10 ** ((level - peak) / 20))
open(out, 'w', newline='').write(text)
hl = [h((360 - b) % 360) for b in range(360)]
vl = [v(d) for d in range(360)]
top = max(max(hl), max(vl[d] for d in range(360) if measured[d]))
p = max(range(360), key=lambda b: hl[b])
print('figures %.3f %.3f %.3f' % (width(hl), width(vl), hl[p] - hl[(p + 180) % 360]))
print('h ' + ' '.join('%.4f' % (top - x) for x in hl))
print('v ' + ' '.join('%.4f' % (top - vl[d]) if measured[d] else 'nan' for d in range(360)))
)PY";

struct Reckoned {
    double hwidth = 0, vwidth = 0, fronttoback = 0;
    std::vector<double> h, v;
};

// Writes the session `out` of this kind (from the nec2c output `model` where it needs one) and
// returns the test's own figures for it.
Reckoned reckon(const Scratch& scratch, const std::string& kind, const std::string& out, const std::string& model = "") {
    scratch.write("reckon.py", reckoning);
    std::string err;
    EXPECT_EQ(shell(scratch, "python3 reckon.py " + kind + " " + out + " " + model + " >reckoned.txt", &err), 0) << err;
    Reckoned r;
    std::istringstream in(scratch.read("reckoned.txt"));
    std::string word;
    in >> word >> r.hwidth >> r.vwidth >> r.fronttoback;
    for (std::vector<double>* losses : {&r.h, &r.v}) {
        in >> word;
        for (int d = 0; d < 360 && in >> word; ++d) losses->push_back(std::strtod(word.c_str(), nullptr));
    }
    EXPECT_EQ(r.v.size(), 360u);
    return r;
}

// A 3-element Yagi for 144 MHz, elements along y, boom along x, tilted down by TILT degrees: its
// vertical plane every degree and its horizontal plane.
std::string yagideck(double tilt) {
    return "CM 3-element Yagi\nCE\nGW 1 21 -0.42 -0.52 0 -0.42 0.52 0 0.005\nGW 2 21 0 -0.49 0 0 0.49 0 0.005\n"
           "GW 3 21 0.35 -0.46 0 0.35 0.46 0 0.005\nGM 0 0 0 " + std::to_string(tilt) +
           " 0 0 0 0 0\nGE 0\nEX 0 2 11 0 1 0\nFR 0 1 0 0 144 0\nRP 0 181 2 1000 0 0 1 180\nRP 0 1 361 1000 90 0 0 1\nEN\n";
}

// The vertical plane of a session's Planet file: measured angles as measured, the half a 180-degree
// cut did not measure never stronger than the measured levels either side (no second beam), or with
// --mirror the measured half mirrored up and down; the header's widths and front-to-back ratio
// those of the whole pattern.
TEST(Planet, TheVerticalPlaneOfWholeAndHalfCuts) {
    Scratch scratch;
    const std::string level = runnec(scratch, "level", yagideck(0)), tilted = runnec(scratch, "tilted", yagideck(10));
    const struct {
        const char* kind;
        const std::string& model;
        int from, to;  // the vertical angles not measured, or -1
        const char* comment;
        bool mirror = false;  // the antenna said to be symmetric up and down
    } cases[] = {
        {"g5500", tilted, 181, 359, "; vertical 181 to 359 not measured, interpolated; V_WIDTH twice the measured half-width"},
        {"g5500", level, 181, 359, "; vertical 181 to 359 mirrored up and down; V_WIDTH twice the measured half-width", true},
        {"dummy", level, 91, 269, "; vertical 91 to 269 not measured, interpolated"},
        {"whole", level, -1, -1, "whole.csv cut 1, whole.csv cut 2"},  // no date, no brackets
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.mirror ? " --mirror" : ""));
        const Reckoned expected = reckon(scratch, c.kind, std::string(c.kind) + ".csv", c.model);
        std::vector<std::string> args{"--msi", "out.msi", "--gain", "8", std::string(c.kind) + ".csv"};
        if (c.mirror) args.insert(args.begin(), "--mirror");
        const RunResult r = runplpview(scratch, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Planet p = readplanet(scratch.read("out.msi"));
        ASSERT_EQ(p.vertical.size(), 360u);
        EXPECT_NEAR(std::atof(p.keys.at("H_WIDTH").c_str()), expected.hwidth, 0.3);
        EXPECT_NEAR(std::atof(p.keys.at("V_WIDTH").c_str()), expected.vwidth, 0.3);
        EXPECT_NEAR(std::atof(p.keys.at("FRONT_TO_BACK").c_str()), expected.fronttoback, 0.06);
        const std::string& comment = p.keys.at("COMMENT");
        EXPECT_EQ(comment.substr(comment.size() - std::strlen(c.comment)), c.comment) << comment;
        for (int d = 0; d < 360; ++d) {
            const auto k = static_cast<std::size_t>(d);
            EXPECT_NEAR(p.horizontal[k], std::min(expected.h[k], 100.0), 0.01) << "bearing " << d;
            if (!std::isnan(expected.v[k])) {
                EXPECT_NEAR(p.vertical[k], std::min(expected.v[k], 100.0), 0.01) << "vertical " << d;
            } else if (c.mirror) {
                EXPECT_EQ(p.vertical[k], p.vertical[static_cast<std::size_t>(360 - d)]) << "vertical " << d;
            } else {
                // Never stronger than the levels measured around it: the vertical cut's ends, the
                // horizontal cut behind.
                EXPECT_TRUE(d >= c.from && d <= c.to) << d;
                const auto before = static_cast<std::size_t>(c.from - 1), after = static_cast<std::size_t>((c.to + 1) % 360);
                const double weakest = std::min({p.vertical[before], p.vertical[after], p.horizontal[180]});
                EXPECT_GE(p.vertical[k], weakest - 0.005) << "a lobe at " << d;
            }
        }
        if (c.from == 91) {  // behind on the horizon: the horizontal cut's level there
            EXPECT_NEAR(p.vertical[180], p.horizontal[180], 0.005);
        }
        if (c.from == 181 && !c.mirror) {  // the beam tilted down 10 degrees has no twin tilted up
            EXPECT_GT(p.vertical[350], p.vertical[10] + 0.5);
        }
    }
}

// A J-pole measured in both polarisations: the co-polar one is written, whichever came first,
// unless --polarisation chooses.
TEST(Planet, TheCoPolarPolarisationOfASession) {
    Scratch scratch;
    const struct {
        const char* kind;
        std::vector<std::string> options;
        const char* says;
        const char* polarisation;
    } cases[] = {
        {"jpole-hv", {}, "Polarisation V is written, the co-polar one: its strongest reading in the cuts written is 33.", "VERTICAL"},
        {"jpole-vh", {}, "Polarisation V is written, the co-polar one: its strongest reading in the cuts written is 33.", "VERTICAL"},
        {"jpole-hv", {"--polarisation", "V"}, "Polarisation V is written (--polarisation)\n", "VERTICAL"},
        {"jpole-vh", {"--polarisation", "H"}, "Polarisation H is written (--polarisation)\n", "HORIZONTAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.polarisation);
        const Reckoned expected = reckon(scratch, c.kind, "jpole.csv");
        std::vector<std::string> args{"--msi", "out.msi", "--gain", "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("jpole.csv");
        const RunResult r = runplpview(scratch, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        const Planet p = readplanet(scratch.read("out.msi"));
        EXPECT_EQ(p.keys.at("POLARIZATION"), c.polarisation);
        if (std::string(c.polarisation) == "HORIZONTAL") continue;
        EXPECT_EQ(p.keys.at("H_WIDTH"), "360.0");
        EXPECT_NEAR(std::atof(p.keys.at("V_WIDTH").c_str()), expected.vwidth, 0.3);
        EXPECT_EQ(p.keys.at("FRONT_TO_BACK"), "0.0");
        for (std::size_t d = 0; d < 360; ++d) EXPECT_NEAR(p.vertical[d], std::min(expected.v[d], 100.0), 0.01) << d;
    }
}

// A plot file of 361 readings over 360 degrees (or 181 over 180) of the levels in dB given.
std::string plotfile(const std::vector<double>& db, int scan) {
    std::string text = std::to_string(db.size() - 1) + "\r\n";
    for (const double x : db) text += std::to_string(1000 * std::pow(10.0, x / 20)) + "\r\n";
    return text + std::to_string(db.size()) + "\r\n0\r\n" + std::to_string(scan) +
           "\r\n0\r\n0\r\n0\r\nA\r\n0\r\nV3.2.8\r\nG4XYZ\r\n15/12/26 12:00:00\r\n\"        3\"\r\n\"Horizontal\"\r\n\"Not 180 plot\"\r\n";
}

// Half cuts on the command line: the header's figures come from the losses written, which read
// 3.00 at bearings 25 and 335 and 20.00 behind.
TEST(Planet, HeaderFiguresOfHalfPlotFiles) {
    Scratch scratch;
    std::vector<double> h, v;
    for (int a = 0; a <= 180; ++a) {
        h.push_back(std::max(-3.0 * a * a / 625, -20.0));
        v.push_back(std::max(-3.0 * (a - 25) * (a - 25) / 400, -25.0));  // a beam 25 degrees down, 40 wide
    }
    scratch.write("H.PLP", plotfile(h, 180));
    scratch.write("V.PLP", plotfile(v, 180));
    const RunResult r = runplpview(scratch, {"--msi", "out.msi", "H.PLP", "V.PLP"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("No frequency is known (give --frequency MHZ): FREQUENCY 0 is written\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("H_WIDTH is twice the measured half-width"), std::string::npos) << r.out;
    const Planet p = readplanet(scratch.read("out.msi"));
    EXPECT_EQ(p.horizontal[25], 3.0);
    EXPECT_EQ(p.horizontal[335], 3.0);
    EXPECT_EQ(p.horizontal[180], 20.0);
    EXPECT_EQ(p.keys.at("H_WIDTH"), "50.0");
    EXPECT_EQ(p.keys.at("FRONT_TO_BACK"), "20.0");
    EXPECT_EQ(p.keys.at("V_WIDTH"), "40.0");  // both -3 dB points measured, at 5 and 45
    EXPECT_EQ(p.keys.at("FREQUENCY"), "0");
}

// A session s.csv (a J-pole's) and a plot file H.PLP (a ramp of 20 dB over the turn).
void writesamples(const Scratch& scratch) {
    reckon(scratch, "jpole-vh", "s.csv");
    std::vector<double> h(361);
    for (std::size_t a = 0; a < h.size(); ++a) h[a] = -20.0 * static_cast<double>(a) / 360;
    scratch.write("H.PLP", plotfile(h, 360));
}

// A failed write (here a file-size limit) leaves the older file whole and no temporary file.
TEST(Planet, AFailedWriteLeavesTheOlderFile) {
    Scratch scratch;
    writesamples(scratch);
    const struct {
        const char* args;
        const char* target;
        const char* what;
    } cases[] = {
        {"--msi old.msi s.csv", "old.msi", "the Planet file"},
        {"-o old.svg s.csv", "old.svg", "the picture"},
        {"--csv -o old.csv H.PLP", "old.csv", "the CSV file"},
        {"-o old.svg H.PLP", "old.svg", "the picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        scratch.write(c.target, "OLD GOOD FILE\r\n");
        std::string err;
        const int status = shell(scratch, std::string("(trap '' XFSZ; ulimit -f 4; exec ") + PLPVIEW_BIN + " " + c.args + ")", &err);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, std::string("plpview: cannot write ") + c.what + " " + c.target + ": File too large\n");
        EXPECT_EQ(scratch.read(c.target), "OLD GOOD FILE\r\n");
        for (const std::string& name : scratch.files()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
}

// An output that is one of the files read, and --model-elevation beside a session (whose cuts give
// their own elevations), are refused before anything is written.
TEST(Planet, AnOutputOntoAnInputAndOptionsThatDoNotApplyAreRefused) {
    Scratch scratch;
    writesamples(scratch);
    scratch.write("V.PLP", scratch.read("H.PLP"));
    const std::string session = scratch.read("s.csv"), plot = scratch.read("H.PLP");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{"--csv", "-o", "s.csv", "s.csv"}, 1, "plpview: the output s.csv is the input file s.csv: give another output name\n"},
        {{"--msi", "./s.csv", "s.csv"}, 1, "plpview: the output ./s.csv is the input file s.csv: give another output name\n"},
        {{"-o", "H.PLP", "H.PLP"}, 1, "plpview: the output H.PLP is the input file H.PLP: give another output name\n"},
        {{"--msi", "V.PLP", "H.PLP", "V.PLP"}, 1, "plpview: the output V.PLP is the input file V.PLP: give another output name\n"},
        {{"-o", "V.PLP", "H.PLP", "V.PLP"}, 1, "plpview: the output V.PLP is the input file V.PLP: give another output name\n"},
        {{"--model", "m.out", "--model-elevation", "10", "s.csv"}, 2,
         "plpview: --model-elevation reads a .PLP file's cut; s.csv is a session, whose cuts give their own elevations\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult r = runplpview(scratch, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.says);
        EXPECT_TRUE(scratch.read("s.csv") == session) << "s.csv overwritten";
        EXPECT_TRUE(scratch.read("H.PLP") == plot) << "H.PLP overwritten";
        EXPECT_TRUE(scratch.read("V.PLP") == plot) << "V.PLP overwritten";
        EXPECT_FALSE(scratch.exists("s.svg"));
    }
    // Without -o, a session's CSV is written beside it under a name of its own.
    const RunResult r = runplpview(scratch, {"--csv", "s.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nWrote s-levels.csv\n"), std::string::npos) << r.out;
    EXPECT_TRUE(scratch.read("s.csv") == session) << "s.csv overwritten";
}

// Bad session input is refused naming the file, the line or the cut, and nothing is written.
TEST(Planet, BadSessionInputIsRefusedByName) {
    Scratch scratch;
    const std::string columns = "cut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n";
    auto cut = [](int n, double elevation, double scale) {
        std::string rows;
        for (int a = 0; a <= 360; a += 10) {
            rows += std::to_string(n) + ",azimuth,H," + std::to_string(a % 360) + ".00," + std::to_string(elevation) + "," +
                    std::to_string(a) + ",," + std::to_string(scale * (1 + std::cos(a * 3.14159265358979 / 180))) + "\r\n";
        }
        return rows;
    };
    const std::string good = "# frequency: 144.3\r\n# angles: 360\r\n" + columns + cut(1, 0, 500) + cut(2, 30, 400);
    const std::string cutshort = good.substr(0, good.size() - 4);
    const std::string partial = good.substr(0, good.rfind("2,azimuth,H,130"));
    const std::string novalue = "# frequency: 144.3\r\ncut,kind,polarisation,azimuth,elevation,angle,dbm\r\n1,azimuth,H,0,0,0,\r\n";
    const std::string zero = "# frequency: 144.3\r\n" + columns + cut(1, 0, 500) + cut(2, 30, 0);
    const struct {
        const std::string& text;
        const char* says;
    } cases[] = {
        {cutshort, "plpview: s.csv, line 77: the last row has no line end: the file is cut short\n"},
        {partial, "plpview: s.csv, cut 2 (azimuth, elevation 30, H): the cut ends at angle 120, not 360\n"},
        {novalue, "plpview: s.csv, line 2: the column line has no \"value\" column (expected "
                  "\"cut,kind,polarisation,azimuth,elevation,angle,dbm,value\")\n"},
        {zero, "plpview: s.csv, cut 2 (azimuth, elevation 30, H): every reading is zero: there is no pattern to draw\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        scratch.write("s.csv", c.text);
        const RunResult r = runplpview(scratch, {"s.csv"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.says);
        EXPECT_FALSE(scratch.exists("s.svg"));
    }
}

}  // namespace
}  // namespace antscan::e2e
