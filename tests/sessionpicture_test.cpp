// The picture of a whole session, looked at as a person would: converted to PNG by rsvg-convert
// (Debian's librsvg2-bin), every line inside it, a diagram per cut with the model on one scale, and
// the heat map showing the Yagi's one main beam once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/harness.h"

namespace antscan::e2e {
namespace {

int shell(const Scratch& scratch, const std::string& command) {
    const int raw = std::system(("cd '" + scratch.dir() + "' && { " + command + " ; } >shell.out 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A 3-element Yagi over the whole sphere every 2 degrees, and a session of it written by the
// test's own Python: H and V, azimuth cuts at -60, -30, 0, 30 and 60 and the whole vertical plane
// (12 cuts), each value the table's HORIZ for H, VERTC for V, bilinear in power between the table's
// directions, over the range's noise 45 dB down. The script prints, per cut, the model's strongest gain along it.
const std::string deck =
    "CM 3-element Yagi\nCE\nGW 1 21 -0.42 -0.52 0 -0.42 0.52 0 0.005\nGW 2 21 0 -0.49 0 0 0.49 0 0.005\n"
    "GW 3 21 0.35 -0.46 0 0.35 0.46 0 0.005\nGE 0\nEX 0 2 11 0 1 0\nFR 0 1 0 0 144 0\nRP 0 91 181 1000 0 0 2 2\nEN\n";

const std::string synthesis = R"PY(
import math
g = {}
for line in open('yagi.out').read().split('RADIATION PATTERNS')[1].splitlines():
    t = line.split()
    try: th, ph, v, h = float(t[0]), float(t[1]), float(t[2]), float(t[3])
    except (ValueError, IndexError): continue
    if len(t) >= 11: g[(round(th), round(ph) % 360)] = (v, h)
def gain(th, ph, k):
    t0, p0 = 2 * int(th // 2), 2 * int(ph // 2)
    wt, wp = (th - t0) / 2, (ph - p0) / 2
    at = lambda a, b: 10 ** (g[(min(a, 180), b % 360)][k] / 10)
    return 10 * math.log10(max(1e-30, (1-wt)*(1-wp)*at(t0, p0) + wt*(1-wp)*at(t0+2, p0) + (1-wt)*wp*at(t0, p0+2) + wt*wp*at(t0+2, p0+2)))
def level(a, e, pol):
    a, e = math.radians(a), math.radians(e)
    x, y, z = math.cos(e) * math.cos(a), math.sin(a), -math.sin(e) * math.cos(a)
    return gain(math.degrees(math.acos(max(-1, min(1, z)))), math.degrees(math.atan2(y, x)) % 360, 1 if pol == 'H' else 0)
cuts = []
for pol in 'HV':
    for e in (-60, -30, 0, 30, 60): cuts.append(('azimuth', pol, [(a % 360, e, a) for a in range(361)]))
    cuts.append(('vertical', pol, [(0, p, p) if p <= 90 else (180, p - 180, p) if p < 270 else (0, p - 360, p) for p in range(361)]))
levels = [[level(az if k == 'vertical' else a, el, pol) for az, el, a in rows] for k, pol, rows in cuts]
peak = max(max(l) for l in levels)
for l in levels: print('%.3f' % max(l))
levels = [[max(x, peak - 45) for x in l] for l in levels]  # the range's noise 45 dB down
text = '# frequency: 144\r\n# antenna: Yagi\r\n# start: 0\r\n# angles: azimuth 360, vertical 360\r\ncut,kind,polarisation,azimuth,elevation,angle,dbm,value\r\n'
for n, ((k, pol, rows), lv) in enumerate(zip(cuts, levels), 1):
    for (az, el, a), x in zip(rows, lv):
        text += '%d,%s,%s,%.2f,%.2f,%g,,%.9f\r\n' % (n, k, pol, az, el, a, 1000 * 10 ** ((x - peak) / 20))
open('yagi-session.csv', 'w', newline='').write(text)
)PY";

double attribute(const std::string& element, const std::string& name) {
    const std::size_t at = element.find(" " + name + "=\"");
    return at == std::string::npos ? std::nan("") : std::atof(element.c_str() + at + name.size() + 3);
}

// Every element of a kind, as its opening tag (and its text, for <text>).
std::vector<std::string> elements(const std::string& svg, const std::string& tag, std::size_t from = 0, std::size_t to = std::string::npos) {
    std::vector<std::string> out;
    for (std::size_t at = svg.find("<" + tag + " ", from); at < to && at != std::string::npos; at = svg.find("<" + tag + " ", at + 1)) {
        out.push_back(svg.substr(at, svg.find(tag == "text" ? "</text>" : ">", at) - at));
    }
    return out;
}

TEST(SessionPicture, TwelveCutsBesideTheirModelAreReadable) {
    Scratch scratch;
    scratch.write("yagi.nec", deck);
    ASSERT_EQ(shell(scratch, "nec2c -i yagi.nec -o yagi.out"), 0);
    scratch.write("synth.py", synthesis);
    ASSERT_EQ(shell(scratch, "python3 synth.py"), 0) << scratch.read("shell.out");
    std::vector<double> modeltop;  // the model's strongest gain along each cut, by the test's reckoning
    std::istringstream tops(scratch.read("shell.out"));
    for (double x; tops >> x;) modeltop.push_back(x);
    ASSERT_EQ(modeltop.size(), 12u);
    const RunResult r = runplpview(scratch, {"--model", "yagi.out", "yagi-session.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = scratch.read("yagi-session.svg");
    const std::string head = elements(svg, "svg").at(0);
    const double width = attribute(head, "width"), height = attribute(head, "height");

    // rsvg-convert draws it at its own size.
    ASSERT_EQ(shell(scratch, "rsvg-convert yagi-session.svg -o yagi-session.png"), 0) << scratch.read("shell.out");
    const std::string png = scratch.read("yagi-session.png");
    ASSERT_GT(png.size(), 24u);
    auto big = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(big(16), static_cast<unsigned>(width));
    EXPECT_EQ(big(20), static_cast<unsigned>(height));

    // Every line inside the picture (at most 6.2 px a character of 11 px text, 7.3 of 13 px), and no
    // blank space under the last.
    double lowest = 0;
    for (const std::string& t : elements(svg, "text")) {
        if (t.find("rotate(") != std::string::npos) continue;
        const double x = attribute(t, "x"), y = attribute(t, "y");
        const std::string content = t.substr(t.find('>') + 1);
        std::size_t characters = 0;
        for (const char c : content) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        const double size = t.find("font-size=\"20\"") != std::string::npos ? 12.5 : t.find("font-size=\"1") != std::string::npos ? 6.2 : 7.3;
        const bool middle = svg.rfind("text-anchor=\"middle\"", svg.find(t)) > svg.rfind("</g>", svg.find(t));
        const double right = middle ? x + size * static_cast<double>(characters) / 2 : x + size * static_cast<double>(characters);
        EXPECT_LE(right, width) << t;
        EXPECT_LE(y, height) << t;
        lowest = std::max(lowest, y);
    }
    EXPECT_GT(lowest, height - 30) << "blank space below";

    // A small diagram per cut, the model in each; the legend's colours and dashes all differ.
    std::vector<std::size_t> smalls;
    for (std::size_t at = svg.find("<g class=\"small\">"); at != std::string::npos; at = svg.find("<g class=\"small\">", at + 1)) smalls.push_back(at);
    ASSERT_EQ(smalls.size(), 12u);
    const std::size_t legend = svg.find("<g id=\"legend\""), legendend = svg.find("</g>", legend);
    std::set<std::string> styles;
    for (const std::string& line : elements(svg, "line", legend, legendend)) styles.insert(line.substr(line.find(" stroke=")));
    EXPECT_EQ(styles.size(), 13u) << "12 cuts and the model";
    EXPECT_NE(svg.find("0\xc2\xb0 front"), std::string::npos);
    EXPECT_NE(svg.find("90\xc2\xb0 down"), std::string::npos);

    // The model on one scale: in each cut's diagram its farthest point from the centre is the
    // cut's strongest gain against the strongest of all cuts (the outer ring 0 dB, the centre -40).
    const double best = *std::max_element(modeltop.begin(), modeltop.end());
    for (std::size_t i = 0; i < smalls.size(); ++i) {
        SCOPED_TRACE("cut " + std::to_string(i + 1));
        const std::size_t end = i + 1 < smalls.size() ? smalls[i + 1] : svg.find("</g>\n</g>", smalls[i]);
        const std::string ring = elements(svg, "circle", smalls[i], end).at(0);  // the 0 dB ring
        const double cx = attribute(ring, "cx"), cy = attribute(ring, "cy"), radius = attribute(ring, "r");
        const std::size_t model = svg.find("class=\"model\"", svg.rfind("<path", svg.find("class=\"model\"", smalls[i])));
        // A horizontal Yagi's field along a V cut is cross-polar residue: not compared, not drawn.
        const std::size_t line = r.out.find("Cut " + std::to_string(i + 1) + " model (");
        if (line != std::string::npos && r.out.find("is null along this cut", line) < r.out.find('\n', line)) {
            EXPECT_GE(model, end);
            continue;
        }
        ASSERT_LT(model, end);
        const std::string path = elements(svg, "path", svg.rfind("<path", model), end).at(0);
        double farthest = 0;
        std::istringstream points(path.substr(path.find(" d=\"M") + 5));
        for (std::string word; points >> word;) {
            if (word == "L") continue;
            if (word[0] == 'L') word.erase(0, 1);
            const std::size_t comma = word.find(',');
            if (comma == std::string::npos) break;
            farthest = std::max(farthest, std::hypot(std::atof(word.c_str()) - cx, std::atof(word.c_str() + comma + 1) - cy));
        }
        const double expected = std::max(0.0, radius * (1 + (modeltop[i] - best) / 40));
        EXPECT_NEAR(farthest, expected, radius * 0.3 / 40 + 0.02) << path.substr(0, 80);
    }

    // The heat map: the strongest level (within 2 dB) only round the boresight, once.
    const std::size_t heat = svg.find("<g id=\"heatmap\">");
    ASSERT_NE(heat, std::string::npos);
    const std::vector<std::string> cells = elements(svg, "rect", heat, svg.find("</g>", heat));
    double left = 1e9, right = 0, top = 1e9, bottom = 0;
    for (const std::string& c : cells) {
        left = std::min(left, attribute(c, "x"));
        right = std::max(right, attribute(c, "x") + attribute(c, "width"));
        top = std::min(top, attribute(c, "y"));
        bottom = std::max(bottom, attribute(c, "y") + attribute(c, "height"));
    }
    std::size_t strongest = 0;
    for (const std::string& c : cells) {
        if (c.find("fill=\"#fde725\"") == std::string::npos || attribute(c, "width") > 30) continue;  // the scale's swatch is apart
        ++strongest;
        const double x = attribute(c, "x") + attribute(c, "width") / 2, y = attribute(c, "y") + attribute(c, "height") / 2;
        EXPECT_NEAR((x - left) / (right - left) * 360 - 180, 0, 45) << c;
        EXPECT_NEAR(90 - (y - top) / (bottom - top) * 180, 0, 45) << c;
    }
    EXPECT_GT(strongest, 0u);
}

}  // namespace
}  // namespace antscan::e2e
