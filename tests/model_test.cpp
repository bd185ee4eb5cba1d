// plpview with a NEC model beside the measurement: the real NEC engine (nec2c, from Debian) runs a
// deck the test writes, and the real antscan measures the simulator's half-wave dipole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/planet.h"

namespace antscan::e2e {
namespace {

double after(const std::string& text, const std::string& mark) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << mark << "\" in " << text;
        return 1e9;
    }
    return std::atof(text.c_str() + at + mark.size());
}

TEST(Model, ASimulatedDipoleMeasurementBesideItsNec2cModel) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0"},
                                          .settings = settingswith({"POINTS = 290"}),
                                          .input = "433.92\ndipole\n\nDipole\n1\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string model = runnec(scratch, "dipole", dipoledeck);
    const RunResult v = runplpview(scratch, {"--model", model, "dipole.PLP"});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find("Model (nec2c, 433.920 MHz, HORIZ): "), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("Model peak gain 2.14 dBi\n"), std::string::npos) << v.out;
    EXPECT_LT(after(v.out, "Difference from the model: "), 0.5) << v.out;
    const std::string svg = scratch.read("dipole.svg");
    EXPECT_NE(svg.find("<path id=\"model\""), std::string::npos);
    EXPECT_NE(svg.find("Model peak gain 2.14 dBi"), std::string::npos);
    // Several files: the model beside each of them.
    scratch.write("again.PLP", scratch.read("dipole.PLP"));
    const RunResult both = runplpview(scratch, {"--model", model, "dipole.PLP", "again.PLP"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_NE(both.out.find("dipole.PLP: Model peak gain 2.14 dBi\n"), std::string::npos) << both.out;
    EXPECT_NE(both.out.find("again.PLP: Model peak gain 2.14 dBi\n"), std::string::npos) << both.out;
    const std::string compared = scratch.read("dipole-compare.svg");
    EXPECT_NE(compared.find("<path id=\"model-2\""), std::string::npos);
}

// A session of two elevations beside the model over the whole sphere: each cut reads the model
// along its own great circle, at the session's frequency.
TEST(Model, ASessionBesideItsModel) {
    Scratch scratch;
    const RunResult r = runscan(
        scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0"},
                  .settings = settingswith({"POINTS = 290", "TROT = 5"}) +
                              "[ROTATOR]\nROTCTLD = 127.0.0.1:@ROTPORT@\nELEVATIONS = 0, 30\n",
                  .input = "433.92\ndipole\n\nDipole\n1\nh\n",
                  .rotator = {"--speed", "90"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string deck = dipoledeck;
    deck.replace(deck.find("RP 0 1 361 1000 90 0 0 1"), 24, "RP 0 37 73 1000 0 0 5 5");
    deck.replace(deck.find("FR 0 1 0 0 433.92 0"), 19, "FR 0 2 0 0 400 33.92");
    const std::string model = runnec(scratch, "sphere", deck);
    const RunResult v = runplpview(scratch, {"--model", model, "dipole-session.csv"});
    ASSERT_EQ(v.status, 0) << v.err;
    for (const char* cut : {"Cut 1 model (TOTAL): ", "Cut 2 model (TOTAL): "}) {
        const std::size_t at = v.out.find(cut);
        ASSERT_NE(at, std::string::npos) << v.out;
        const std::string line = v.out.substr(at, v.out.find('\n', at) - at);
        EXPECT_NE(line.find("peak gain 2.14 dBi"), std::string::npos) << line;
        EXPECT_LT(after(line, "; difference "), 0.5) << line;
    }
    EXPECT_EQ(v.out.find("The model is at"), std::string::npos) << "the table nearest the measurement's frequency";
    EXPECT_NE(scratch.read("dipole-session.svg").find("class=\"model\""), std::string::npos);
}

// A weak dipole on a range whose noise floor fills its nulls: the difference from the model is taken
// only where the measurement stands 6 dB or more above the floor the run measured, and the count
// of angles says how many were left out; figured without the floor, the nulls would swamp it.
TEST(Model, AWeakDipoleIsComparedOnlyAboveTheNoiseFloor) {
    Scratch scratch;
    std::string settings = settingswith({"POINTS = 290", "NORM = -70"});
    settings.insert(settings.find("[TSA]\n") + 6, "NOISEFLOOR = True\n");
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0", "--gain",
                                                      "-20", "--floor", "-104", "--source-off", scratch.path("off")},
                                          .settings = settings,
                                          .input = "433.92\ndipole\n\nDipole\n1\nh\n\n",
                                          .actionat = "Switch the source off and press <ENTER> to measure the noise floor ",
                                          .action = "touch off"});
    ASSERT_EQ(r.status, 0) << r.err;
    const RunResult v = runplpview(scratch, {"--model", runnec(scratch, "dipole", dipoledeck), "dipole-session.csv"});
    ASSERT_EQ(v.status, 0) << v.err;
    const std::size_t at = v.out.find("Cut 1 model (");
    ASSERT_NE(at, std::string::npos) << v.out;
    const std::string line = v.out.substr(at, v.out.find('\n', at) - at);
    // Independently: the dipole's pattern cos(90 sin a) / cos a (a from broadside) against the
    // levels the session holds and the floor in its header.
    double floor = 0;
    std::vector<double> dbm;
    for (const std::string& row : lines(scratch.read("dipole-session.csv"))) {
        if (row.rfind("# noise: ", 0) == 0) floor = std::atof(row.c_str() + 9);
        if (row.rfind("1,", 0) == 0) dbm.push_back(std::atof(row.substr(row.rfind(',', row.rfind(',') - 1) + 1).c_str()));
    }
    ASSERT_EQ(dbm.size(), 290u);
    ASSERT_LT(floor, -100);
    int surely = 0, atmost = 0;  // within 20 dB of the model's peak and near the floor, allowing for the edges
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < dbm.size(); ++i) {
        const double a = 360.0 * static_cast<double>(i) / 289 * pi / 180;
        const double c = std::cos(a);
        const double model = std::abs(c) < 1e-9 ? -300 : 20 * std::log10(std::abs(std::cos(pi / 2 * std::sin(a)) / c) + 1e-12);
        if (dbm[i] < floor + 6 - 0.01 && model >= -19.5) ++surely;
        if (dbm[i] < floor + 6 + 0.01 && model >= -20.5) ++atmost;
    }
    ASSERT_GT(surely, 20) << "the floor fills the nulls";
    const std::size_t of = line.find(" angles within 20 dB of its peak; the rest within 6 dB of the noise floor)");
    ASSERT_NE(of, std::string::npos) << line;
    const std::size_t open = line.rfind('(', of);
    const int compared = std::atoi(line.c_str() + open + 1);
    const int all = std::atoi(line.c_str() + line.find(" of ", open) + 4);
    EXPECT_GE(all - compared, surely) << line;
    EXPECT_LE(all - compared, atmost) << line;
    EXPECT_LT(after(line, "dB RMS, "), 1.0) << line;
    // The same session figured with a floor far below it compares every angle, the nulls too.
    const RunResult deep = runplpview(scratch, {"--model", "dipole.out", "--noise", "-200", "dipole-session.csv"});
    ASSERT_EQ(deep.status, 0) << deep.err;
    EXPECT_GT(after(deep.out, "dB RMS, "), 3.0) << deep.out;
}

// A 3-element Yagi for 144 MHz, elements along y, boom along x: its front at phi 0.
const std::string yagideck =
    "CM 3-element Yagi\nCE\nGW 1 21 -0.42 -0.52 0 -0.42 0.52 0 0.005\nGW 2 21 0 -0.49 0 0 0.49 0 0.005\n"
    "GW 3 21 0.35 -0.46 0 0.35 0.46 0 0.005\nGE 0\nEX 0 2 11 0 1 0\nFR 0 1 0 0 144 0\nRP 0 1 361 1000 90 0 0 1\nEN\n";

// The HORIZ gains of nec2c's table at theta 90, in order of phi, read by the test itself.
std::vector<double> horizontalgains(const std::string& out) {
    std::vector<double> gains;
    std::istringstream in(out.substr(out.find("RADIATION PATTERNS")));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        double theta = 0, phi = 0, vert = 0, horiz = 0;
        if (words >> theta >> phi >> vert >> horiz && theta == 90) gains.push_back(horiz);
    }
    return gains;
}

// A .PLP file of these gains (dBi) at 0 to 360 degrees, scaled to full scale 1000.
std::string plotfileof(const std::vector<double>& gains) {
    const double peak = *std::max_element(gains.begin(), gains.end());
    std::string text = std::to_string(gains.size() - 1) + "\r\n";
    for (const double g : gains) {
        char value[64];
        std::snprintf(value, sizeof value, "%.17g", 1000 * std::pow(10.0, (g - peak) / 20));
        text += std::string(value) + "\r\n";
    }
    text += std::to_string(gains.size()) + "\r\n0\r\n0\r\n0\r\n0\r\n0\r\nModel Yagi\r\n0\r\nV3.2.8\r\nG4XYZ\r\n"
            "15/12/26 12:00:00\r\n\"        3\"\r\n\"Horizontal\"\r\n\"Not 180 plot\"\r\n";
    return text;
}

// The figures of the measurement and of the model, as the console prints them.
std::vector<std::string> figurelines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
}

// A measurement made from the model itself shows the model's own figures, and a lobe moved by a
// known 3 dB shows as exactly that difference.
TEST(Model, AYagiMadeFromItsModelAndOneLobeMovedBy3Db) {
    Scratch scratch;
    const std::string out = runnec(scratch, "yagi", yagideck);
    const std::vector<double> gains = horizontalgains(scratch.read(out));
    ASSERT_EQ(gains.size(), 361u);
    scratch.write("yagi.PLP", plotfileof(gains));
    const RunResult same = runplpview(scratch, {"--model", out, "yagi.PLP"});
    ASSERT_EQ(same.status, 0) << same.err;
    const std::vector<std::string> model = figurelines(same.out, "Model (nec2c, 144.000 MHz, HORIZ): ");
    ASSERT_EQ(model.size(), 4u) << same.out;
    std::istringstream in(same.out);
    std::vector<std::string> measured(4);
    for (std::string& line : measured) std::getline(in, line);
    EXPECT_EQ(measured[0], model[0]);  // the bearing
    EXPECT_NEAR(after(measured[1], "-3 dB beamwidth "), after(model[1], "-3 dB beamwidth "), 1.0);
    EXPECT_NEAR(after(measured[2], "Front-to-back ratio "), after(model[2], "Front-to-back ratio "), 0.05);
    EXPECT_NE(same.out.find("Model peak gain 8.76 dBi"), std::string::npos) << same.out;
    EXPECT_LT(after(same.out, "Difference from the model: "), 0.01);

    // The back lobe (150 to 210 degrees) 3 dB stronger.
    std::vector<double> moved = gains;
    const double peak = *std::max_element(gains.begin(), gains.end());
    std::size_t compared = 0, inlobe = 0;
    for (std::size_t phi = 0; phi < moved.size(); ++phi) {
        const bool lobe = phi >= 150 && phi <= 210;
        if (lobe) moved[phi] += 3;
        if (gains[phi] - peak >= -20) {
            ++compared;
            if (lobe) ++inlobe;
        }
    }
    scratch.write("moved.PLP", plotfileof(moved));
    const RunResult off = runplpview(scratch, {"--model", out, "moved.PLP"});
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_NEAR(after(off.out, "Difference from the model: "),
                3 * std::sqrt(static_cast<double>(inlobe) / static_cast<double>(compared)), 0.01)
        << off.out;
    EXPECT_NEAR(after(off.out, " dB RMS, "), 3.0, 0.01) << off.out;
    EXPECT_NE(off.out.find(" dB largest (" + std::to_string(compared) + " angles within 20 dB of its peak)"), std::string::npos)
        << off.out;
}

// A perfect session of the antenna in a deck (its geometry and FR card; its RP cards are left out),
// made by the test's own few lines of Python: nec2c is run at each row's direction (the source at
// (cos e cos a, sin a, -sin e cos a), a from START) and its complex E(theta), E(phi) projected on
// the source's polarisation, H (-cos e sin a, cos a, sin e sin a) or V (sin e, 0, cos e). Nothing
// weaker than 120 dB below the strongest, as no range measures a perfect null.
const char* const synthesiser = R"PY(# A perfect session of the antenna in deck (its geometry, FR card, no RP): nec2c is run at every
# row's direction and its E(theta), E(phi) projected on the source's polarisation.
import cmath, math, subprocess, sys
deck, plan, out = sys.argv[1:4]
rows = [l.rstrip("\r\n").split(",") for l in open(plan) if l.strip()]
start = float(rows[0][3]) - float(rows[0][5]) if rows[0][1] == "azimuth" else float(rows[0][3])
geometry = [l for l in open(deck) if not l.startswith(("RP", "EN"))]
cards, pols = [], []
for r in rows:
    a, e = math.radians(float(r[3]) - start), math.radians(float(r[4]))
    x, y, z = math.cos(e) * math.cos(a), math.sin(a), -math.sin(e) * math.cos(a)
    th, ph = math.degrees(math.acos(max(-1, min(1, z)))), math.degrees(math.atan2(y, x))
    cards.append("RP 0 1 1 1000 %.9f %.9f 0 0\n" % (th, ph))
    pols.append((-math.cos(e) * math.sin(a), math.cos(a), math.sin(e) * math.sin(a)) if r[2] == "H" else (math.sin(e), 0, math.cos(e)))
open("synth.nec", "w").write("".join(geometry) + "".join(cards) + "EN\n")
subprocess.run(["nec2c", "-i", "synth.nec", "-o", "synth.out"], check=True, stdout=subprocess.DEVNULL)
fields = []
lines = open("synth.out").read().split("\n")
for i, l in enumerate(lines):
    if "RADIATION PATTERNS" in l:
        w = lines[i + 5].split()
        th, ph = math.radians(float(w[0])), math.radians(float(w[1]))
        et, ef = cmath.rect(float(w[-4]), math.radians(float(w[-3]))), cmath.rect(float(w[-2]), math.radians(float(w[-1])))
        that = (math.cos(th) * math.cos(ph), math.cos(th) * math.sin(ph), -math.sin(th))
        phat = (-math.sin(ph), math.cos(ph), 0)
        fields.append((that, phat, et, ef))
values = []
for (that, phat, et, ef), p in zip(fields, pols):
    values.append(abs(et * sum(a * b for a, b in zip(that, p)) + ef * sum(a * b for a, b in zip(phat, p))))
top = max(values)
text = "# frequency: %s\r\n# antenna: synthesised\r\ncut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n" % [l.split()[5] for l in geometry if l.startswith("FR")][0]
for r, v in zip(rows, values):
    text += "%s,%s,%s,%s,%s,%s,,%.9g\r\n" % (r[0], r[1], r[2], r[3], r[4], r[5], max(1000 * v / top, 0.001))
open(out, "w").write(text)
)PY";

// The rows of a plan, values left out: whole turns at each elevation for each polarisation, in
// 5-degree steps, then for each polarisation the vertical cut, as a 180-degree cut (elevation -90
// to 90 at START) or as the whole plane (0 the horizon in front, 90 down, 180 behind, 270 up: two
// sweeps, at START and START + 180).
std::string planrows(const std::vector<std::string>& polarisations, const std::vector<int>& elevations,
                     const std::string& vertical = "", double start = 40) {
    std::ostringstream rows;
    int cut = 0;
    auto row = [&](const std::string& kind, const std::string& p, double az, double el, double angle) {
        rows << cut << "," << kind << "," << p << "," << std::fmod(az + 720, 360) << "," << el << "," << angle << "\n";
    };
    for (const std::string& p : polarisations) {
        for (const int e : elevations) {
            ++cut;
            for (int a = 0; a <= 360; a += 5) row("azimuth", p, start + a, e, a);
        }
    }
    for (const std::string& p : polarisations) {
        if (vertical.empty()) continue;
        ++cut;
        for (int t = 0; t <= (vertical == "half" ? 180 : 360); t += 5) {
            if (vertical == "half") row("vertical", p, start, t - 90, t);
            else if (t <= 90 || t >= 270) row("vertical", p, start, t <= 90 ? t : t - 360, t);
            else row("vertical", p, start + 180, t - 180, t);
        }
    }
    return rows.str();
}

// Writes the perfect session of the deck's antenna for the plan as `name`.
void synthesise(const Scratch& scratch, const std::string& deck, const std::string& plan, const std::string& name) {
    scratch.write("synth.py", synthesiser);
    scratch.write("geometry.nec", deck);
    scratch.write("plan.csv", plan);
    const std::string command = "cd '" + scratch.dir() + "' && python3 synth.py geometry.nec plan.csv " + name;
    ASSERT_EQ(std::system(command.c_str()), 0) << "the synthesiser failed";
}

// Each cut's strongest value in a session file, by cut number.
std::map<int, double> strongestbycut(const std::string& session) {
    std::map<int, double> top;
    std::istringstream in(session);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        const int cut = std::atoi(line.c_str());
        const double value = std::atof(line.c_str() + line.rfind(',') + 1);
        top[cut] = std::max(top[cut], value);
    }
    return top;
}

// The antennas, in free space, each with its RP card for a whole sphere in 5-degree steps.
const std::string hdipole =
    "CM half-wave dipole along y\nCE\nGW 1 21 0 -0.1643 0 0 0.1643 0 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
    "FR 0 1 0 0 433.92 0\nRP 0 37 73 1000 0 0 5 5\nEN\n";
const std::string vdipole =
    "CM half-wave dipole along z\nCE\nGW 1 21 0 0 -0.1643 0 0 0.1643 0.001\nGE 0\nEX 0 1 11 0 1 0\n"
    "FR 0 1 0 0 433.92 0\nRP 0 37 73 1000 0 0 5 5\nEN\n";
std::string yagisphere() {
    std::string deck = yagideck;
    deck.replace(deck.find("RP 0 1 361 1000 90 0 0 1"), 24, "RP 0 37 73 1000 0 0 5 5");
    return deck;
}

const std::string offsetyagi =
    "CM 3-element Yagi 2 m along x\nCE\nGW 1 21 1.58 -0.52 0 1.58 0.52 0 0.005\nGW 2 21 2 -0.49 0 2 0.49 0 0.005\n"
    "GW 3 21 2.35 -0.46 0 2.35 0.46 0 0.005\nGE 0\nEX 0 2 11 0 1 0\nFR 0 1 0 0 144 0\nRP 0 37 73 1000 0 0 5 5\nEN\n";

// Every cut of a perfect session, tilted or not, in either polarisation and in either order,
// matches the model read in the source's polarisation; a cut the antenna sends nothing into
// (cross-polarised everywhere) is said to be null, with no difference.
TEST(Model, EveryCutInTheSourcesPolarisation) {
    const struct {
        const char* name;
        std::string deck;
        std::vector<std::string> polarisations;
        const char* vertical;
    } cases[] = {
        {"horizontal dipole, H then V", hdipole, {"H", "V"}, "half"},
        {"vertical dipole, V then H", vdipole, {"V", "H"}, "whole"},
        {"Yagi, H then V", yagisphere(), {"H", "V"}, "whole"},
        // Away from the model's origin, the field's phase turns fast with the direction.
        {"Yagi 2 m from the origin", offsetyagi, {"H"}, "half"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        const std::string model = runnec(scratch, "model", c.deck);
        synthesise(scratch, c.deck, planrows(c.polarisations, {0, 30, 75}, c.vertical), "s.csv");
        const std::map<int, double> top = strongestbycut(scratch.read("s.csv"));
        const RunResult v = runplpview(scratch, {"--model", model, "s.csv"});
        ASSERT_EQ(v.status, 0) << v.err;
        for (const auto& [cut, strongest] : top) {
            const std::vector<std::string> line = figurelines(v.out, "Cut " + std::to_string(cut) + " model (");
            ASSERT_EQ(line.size(), 1u) << v.out;
            if (strongest <= 1) {  // 60 dB below the session's strongest value, the model's peak
                EXPECT_NE(line[0].find("is null along this cut"), std::string::npos) << line[0];
                EXPECT_EQ(line[0].find("dB RMS"), std::string::npos) << line[0];
            } else {
                EXPECT_LT(after(line[0], "; difference "), 0.05) << line[0];
                EXPECT_LT(after(line[0], " dB RMS, "), 0.2) << line[0];
                EXPECT_NE(line[0].find(" angles within 20 dB of its peak)"), std::string::npos) << line[0];
            }
        }
    }
}

// The rows THETA, PHI, VERTC, HORIZ, TOTAL of nec2c's first table at the given frequency (the
// first table when none is given), read by the test itself.
std::vector<std::array<double, 5>> tablerows(const std::string& out, const std::string& frequency = "") {
    std::vector<std::array<double, 5>> rows;
    const std::size_t at = frequency.empty() ? 0 : out.find("FREQUENCY : " + frequency);
    std::istringstream in(out.substr(out.find("RADIATION PATTERNS", at)));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::array<double, 5> v{};
        if (words >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) {
            rows.push_back(v);
        } else if (!rows.empty()) {
            break;
        }
    }
    return rows;
}

// One column of the rows at one theta, in order of phi.
std::vector<double> gainsat(const std::vector<std::array<double, 5>>& rows, double theta, std::size_t column) {
    std::vector<double> gains;
    for (const auto& row : rows) {
        if (row[0] == theta) gains.push_back(row[column]);
    }
    return gains;
}

// The directivity is the total power's, |E_H|^2 + |E_V|^2, whichever polarisation was measured
// first, and so is a Planet file's GAIN; one polarisation alone gives a partial directivity, said
// so, which overstates the gain and is never written as GAIN.
TEST(Model, DirectivityOfBothPolarisations) {
    Scratch scratch;
    const std::string out = runnec(scratch, "vdipole", vdipole);
    // nec2c's own directivity of the dipole: the strongest TOTAL of its whole sphere.
    double peak = -1e9;
    for (const auto& row : tablerows(scratch.read(out))) peak = std::max(peak, row[4]);
    const struct {
        std::vector<std::string> polarisations;
        const char* says;
        const char* msisays;
    } cases[] = {{{"V", "H"}, "Directivity ", "dBi is the session's directivity\n"},
                 {{"H", "V"}, "Directivity ", "dBi is the session's directivity\n"},
                 {{"V"}, "Partial directivity (V) ",
                  "No gain is known: the session's partial directivity (V only, "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says + c.polarisations.front());
        synthesise(scratch, vdipole, planrows(c.polarisations, {-90, -60, -30, 0, 30, 60, 90}, "half"), "s.csv");
        const RunResult v = runplpview(scratch, {"s.csv"});
        ASSERT_EQ(v.status, 0) << v.err;
        const std::vector<std::string> line = figurelines(v.out, c.says);
        ASSERT_EQ(line.size(), 1u) << v.out;
        const RunResult msi = runplpview(scratch, {"--msi", "v.msi", "s.csv"});
        ASSERT_EQ(msi.status, 0) << msi.err;
        EXPECT_NE(msi.out.find(c.msisays), std::string::npos) << msi.out;
        const double gain = std::atof(readplanet(scratch.read("v.msi")).keys.at("GAIN").c_str());
        if (c.polarisations.size() == 2) {
            EXPECT_NEAR(std::atof(line[0].c_str()), peak, 0.1) << line[0];
            EXPECT_NEAR(gain, peak, 0.1);
        } else {
            EXPECT_GT(std::atof(line[0].c_str()), peak + 1) << line[0];
            EXPECT_NE(msi.out.find(" dBi) overstates the gain (give --gain DBI, or measure both polarisations): GAIN 0 dBi is written\n"),
                      std::string::npos) << msi.out;
            EXPECT_EQ(gain, 0);
        }
    }
}

// The rows of each cut of a session file, by cut number: (angle, value).
std::map<int, std::vector<std::pair<double, double>>> sessionrows(const std::string& session) {
    std::map<int, std::vector<std::pair<double, double>>> rows;
    std::istringstream in(session);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        std::vector<std::string> cells(1);
        for (const char ch : line) {
            if (ch == ',') {
                cells.emplace_back();
            } else {
                cells.back().push_back(ch);
            }
        }
        rows[std::atoi(cells[0].c_str())].emplace_back(std::atof(cells[5].c_str()), std::atof(cells[7].c_str()));
    }
    return rows;
}

// A vertical dipole (a J-pole's pattern) measured in both polarisations at several elevations: the
// Planet file takes the polarisation co-polar in the two cuts it is written from, whatever another
// cut meets, and its losses are below the session's strongest reading, so that the cross-polar
// cuts chosen by --polarisation are written as weak as they were measured.
TEST(Model, APlanetFileOfTheCoPolarCuts) {
    Scratch scratch;
    const struct {
        std::vector<std::string> polarisations;
        std::vector<int> elevations;
        std::vector<std::string> options;
        const char* polarisation;
        int hcut, vcut;  // the cuts written
    } cases[] = {
        {{"H", "V"}, {0, 30, 60, 90}, {}, "VERTICAL", 5, 10},
        {{"V", "H"}, {0, 30, 60, 90}, {}, "VERTICAL", 1, 9},
        {{"H", "V"}, {0}, {"--polarisation", "H"}, "HORIZONTAL", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.polarisations.front() + std::to_string(c.elevations.size()) + c.polarisation);
        synthesise(scratch, vdipole, planrows(c.polarisations, c.elevations, "whole", 0), "s.csv");
        std::vector<std::string> args{"--msi", "j.msi", "--gain", "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("s.csv");
        const RunResult r = runplpview(scratch, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Planet p = readplanet(scratch.read("j.msi"));
        EXPECT_EQ(p.keys.at("POLARIZATION"), c.polarisation);
        auto rows = sessionrows(scratch.read("s.csv"));
        double top = 0;
        for (const auto& [cut, values] : rows) {
            for (const auto& [angle, value] : values) top = std::max(top, value);
        }
        // At every 5 degrees measured: the loss below the session's strongest value (at most 100 dB).
        for (const auto& [angle, value] : rows.at(c.hcut)) {
            const auto bearing = static_cast<std::size_t>(std::lround(360 - angle) % 360);
            EXPECT_NEAR(p.horizontal[bearing], std::min(20 * std::log10(top / value), 100.0), 0.01) << "bearing " << bearing;
        }
        for (const auto& [angle, value] : rows.at(c.vcut)) {
            const auto d = static_cast<std::size_t>(std::lround(angle) % 360);
            EXPECT_NEAR(p.vertical[d], std::min(20 * std::log10(top / value), 100.0), 0.01) << "vertical " << d;
        }
    }
}

// A .PLP file read with the model in the wrong polarisation, at one of several frequencies, from a
// table with a gap, or over ground away from its take-off angle.
TEST(Model, APlotFileBesideTablesAsDecksWriteThem) {
    Scratch scratch;
    // A Yagi's V cut, where the model has no vertical field.
    const std::string yagi = runnec(scratch, "yagi", yagideck);
    std::string vertical = plotfileof(horizontalgains(scratch.read(yagi)));
    vertical.replace(vertical.find("\"Horizontal\""), 12, "\"Vertical\"");
    scratch.write("yagi-V.PLP", vertical);
    // Three frequencies, the cut made from the second.
    std::string three = yagideck;
    three.replace(three.find("FR 0 1 0 0 144 0"), 16, "FR 0 3 0 0 143.3 1");
    const std::string threeout = runnec(scratch, "three", three);
    scratch.write("f.PLP", plotfileof(gainsat(tablerows(scratch.read(threeout), "1.4430E+02"), 90, 3)));
    // The Yagi's table cut short after phi 290.
    const std::string whole = scratch.read(yagi);
    scratch.write("short.out", whole.substr(0, whole.find("   90.00    291.00")) +
                                   whole.substr(whole.find("\n\n", whole.find("   90.00    360.00"))));
    // Over ground the horizon is a null; the cut made at the take-off angle of the strongest TOTAL,
    // as the test reads it from the table.
    const std::string groundout = runnec(
        scratch, "ground",
        "CM 3-element Yagi 3 m over perfect ground\nCE\nGW 1 21 -0.42 -0.52 3 -0.42 0.52 3 0.005\n"
        "GW 2 21 0 -0.49 3 0 0.49 3 0.005\nGW 3 21 0.35 -0.46 3 0.35 0.46 3 0.005\nGE 1\nGN 1\nEX 0 2 11 0 1 0\n"
        "FR 0 1 0 0 144 0\nRP 0 91 361 1000 0 0 1 1\nEN\n");
    const std::vector<std::array<double, 5>> groundrows = tablerows(scratch.read(groundout));
    const auto strongest = std::max_element(groundrows.begin(), groundrows.end(),
                                            [](const auto& x, const auto& y) { return x[4] < y[4]; });
    const std::string takeoff = std::to_string(std::lround(90 - (*strongest)[0]));
    scratch.write("g.PLP", plotfileof(gainsat(groundrows, (*strongest)[0], 3)));

    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string says, neversays;
        bool exact;  // the difference from the model under 0.02 dB
    } cases[] = {
        {"cross-polarised", {"--model", yagi, "yagi-V.PLP"}, 0,
         "Model (nec2c, 144.000 MHz, VERTC): the model's VERTC is null along this cut "
         "(cross-polarised, or modelled in another orientation): no difference is given\n",
         "Difference from the model", false},
        {"the frequency chosen", {"--model", threeout, "--frequency", "144.3", "f.PLP"}, 0,
         "Model (nec2c, 144.300 MHz, HORIZ)", "frequencies", true},
        {"no frequency chosen", {"--model", threeout, "f.PLP"}, 0,
         "The model holds 3 frequencies (143.300, 144.300, 145.300 MHz) and none was chosen: the first, 143.300 MHz, "
         "is used (--frequency MHZ chooses)\n",
         "", false},
        {"a gap in the table", {"--model", "short.out", "-o", "gap.svg", "yagi-V.PLP"}, 1,
         "has a gap from phi 290 to 360 degrees at theta 90, wider than the table's step of 1 degree", "", false},
        {"over ground at the horizon", {"--model", groundout, "g.PLP"}, 0,
         "which is at take-off angle " + takeoff + " degrees: --model-elevation " + takeoff + " reads the cut there\n", "",
         false},
        {"over ground at its take-off angle", {"--model", groundout, "--model-elevation", takeoff, "g.PLP"}, 0, "",
         "take-off", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult v = runplpview(scratch, c.args);
        const std::string said = v.out + v.err;
        EXPECT_EQ(v.status, c.status) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        if (!c.neversays.empty()) {
            EXPECT_EQ(said.find(c.neversays), std::string::npos) << said;
        }
        if (c.exact) {
            EXPECT_LT(after(v.out, "Difference from the model: "), 0.02) << v.out;
        }
    }
    EXPECT_EQ(scratch.read("yagi-V.svg").find("<path id=\"model\""), std::string::npos) << "no 0 dB circle";
    EXPECT_FALSE(scratch.exists("gap.svg"));
}

// A table of theta from -180 to 180 at phi 0, as decks for the vertical plane write it, read for
// a session's vertical cuts, the 180-degree form and the whole plane.
TEST(Model, ThetaFromMinus180ForTheVerticalPlane) {
    for (const char* vertical : {"half", "whole"}) {
        SCOPED_TRACE(vertical);
        Scratch scratch;
        std::string deck = yagideck;
        deck.replace(deck.find("RP 0 1 361 1000 90 0 0 1"), 24, "RP 0 361 1 1000 -180 0 1 0");
        const std::string model = runnec(scratch, "plane", deck);
        synthesise(scratch, deck, planrows({"H"}, {}, vertical), "s.csv");
        const RunResult v = runplpview(scratch, {"--model", model, "s.csv"});
        ASSERT_EQ(v.status, 0) << v.err;
        EXPECT_LT(after(v.out.substr(v.out.find("Cut 1 model")), "; difference "), 0.01) << v.out;
    }
}

TEST(Model, AFileThatIsNoModelIsRefusedAndNothingWritten) {
    Scratch scratch;
    const RunResult r = runscan(scratch, {.simargs = {"--model", "basic", "--antenna", "dipole", "--noise", "0"},
                                          .settings = settingswith({"POINTS = 290"}),
                                          .input = "433.92\ndipole\n\nDipole\n1\nh\n"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string model = runnec(scratch, "bare", "CM no pattern asked\nCE\nGW 1 21 0 -0.1643 0 0 0.1643 0 0.001\n"
                                                      "GE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 433.92 0\nXQ\nEN\n");
    const RunResult v = runplpview(scratch, {"--model", model, "dipole.PLP"});
    EXPECT_EQ(v.status, 1);
    EXPECT_EQ(v.err, "plpview: bare.out holds no radiation pattern table (no RP card in the deck?)\n");
    EXPECT_FALSE(scratch.exists("dipole.svg"));
}

}  // namespace
}  // namespace antscan::e2e
