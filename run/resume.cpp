/*
 * Decides whether a run may continue a session file already on disk. planline, cutsline and
 * partsline write the session's plan lines. offerresume reads them back and compares the recorded
 * plan, frequency and cut order with this run's. It then checks each kept cut against the plan and
 * checks that its plot file parses. Only after the operator agrees does it steer the plan from the
 * first missing cut and fill KeptSession. singlecutmayreplace stops a single cut from overwriting
 * a plan's session.
 */
#include "run/resume.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "analyser/trace.h"
#include "console/console.h"
#include "plotfile/filenames.h"
#include "plotfile/plotfile.h"
#include "plotfile/sessionfile.h"
#include "numbers/decimals.h"
#include "run/cutfilename.h"

namespace antscan {
namespace {

// Empty text gives no items. Otherwise n separators give n+1 items, empty ones included: "a; b"
// split by "; " gives {"a", "b"}.
std::vector<std::string> split(const std::string& text, const std::string& by) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(by, from);
        // When at is npos, substr takes the rest of the text.
        items.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return items;
        from = at + by.size();
    }
}

// "KEY value" items of a plan line, by key.
std::map<std::string, std::string> planitems(const std::string& line) {
    // "TROT 60" maps TROT to "60". An item with no space maps to "", and a repeated key keeps its
    // last value.
    std::map<std::string, std::string> items;
    for (const std::string& item : split(line, "; ")) {
        const std::size_t space = item.find(' ');
        items[item.substr(0, space)] = space == std::string::npos ? "" : item.substr(space + 1);
    }
    return items;
}

// What differs between the plan on disk and this one: "TROT 60, not 63".
std::string differences(const std::string& there, const std::string& here) {
    const auto a = planitems(there), b = planitems(here);
    std::vector<std::string> said;
    // Only this plan's keys are walked, so a key found only on disk is not reported. A key missing
    // on disk reads "no KEY".
    for (const auto& [key, value] : b) {
        const auto it = a.find(key);
        if (it == a.end()) said.push_back("no " + key);
        else if (it->second != value) said.push_back(key + " " + it->second + ", not " + value);
    }
    std::string text;
    for (const std::string& s : said) text += (text.empty() ? "" : "; ") + s;
    return text;
}

// "2 elevation 30" gives "elevation 30": the cut number before the first space is dropped.
std::vector<std::string> labelsof(const std::string& cuts) {
    std::vector<std::string> labels;
    for (const std::string& item : split(cuts, "; ")) {
        const std::size_t space = item.find(' ');
        labels.push_back(space == std::string::npos ? item : item.substr(space + 1));
    }
    return labels;
}

// A file name in UTF-8, as the program holds names, for the system.
std::filesystem::path utf8path(const std::string& name) { return std::filesystem::path(std::u8string(name.begin(), name.end())); }

std::string readbytes(const std::string& path) {
    std::ifstream in(utf8path(path), std::ios::binary);
    // A missing or unreadable file gives an empty string, the same as an empty file.
    if (!in) return {};
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

double number(const std::string& cell) {
    std::size_t used = 0;
    const double value = std::stod(cell, &used);
    // The whole cell must be read: "12x" and "inf" are refused here, and stod itself throws on an
    // empty or non-numeric cell.
    if (used != cell.size() || !std::isfinite(value)) throw std::invalid_argument(cell);
    return value;
}

// The plan made again with the cuts in the order the session on disk records; false when its cuts
// are not this plan's. Where ELEVATIONS is left out, the azimuth cuts stand at the elevation the
// session measured them at, not where the antenna stands now.
bool inorder(const std::vector<std::string>& labels, const Replan& replan, const ScanSettings& settings, CutPlan& plan) {
    // Works on a copy, so replan's keys are left as given.
    PlanKeys keys = replan.keys;
    if (keys.elevations.empty()) {
        for (const std::string& label : labels) {
            if (label.rfind("elevation ", 0) != 0) continue;
            // Takes the text after "elevation " (10 characters): "elevation 30" gives 30.
            const double e = std::stod(label.substr(10));
            if (std::find(keys.elevations.begin(), keys.elevations.end(), e) == keys.elevations.end()) keys.elevations.push_back(e);
        }
        // Only a single recorded elevation can stand in for the missing key; more than one returns
        // false.
        if (keys.elevations.size() > 1) return false;
    }
    const RotatorSettings& r = *settings.rotator;
    CutPlan fresh;
    try {
        fresh = plancuts(keys, replan.range, replan.turn, r.start, r.angle, replan.now);
    } catch (const std::exception&) {
        return false;
    }
    if (fresh.cuts.size() != labels.size()) return false;
    CutPlan ordered = fresh;
    ordered.cuts.clear();
    for (const std::string& label : labels) {
        const auto it = std::find_if(fresh.cuts.begin(), fresh.cuts.end(), [&](const Cut& c) { return cutlabel(c) == label; });
        if (it == fresh.cuts.end()) return false;
        ordered.cuts.push_back(*it);
    }
    // plan is written only on success, so a false return leaves it as the caller passed it.
    plan = ordered;
    return true;
}

std::string cutsnumbered(std::size_t first, std::size_t last) {
    // (3, 3) gives "cut 3"; (1, 2) gives "cuts 1 to 2".
    return first == last ? "cut " + std::to_string(first) : "cuts " + std::to_string(first) + " to " + std::to_string(last);
}

// The cuts a session file holds, read back; throws where a row is not as antscan writes it.
std::vector<KeptCut> keptcuts(const SessionFile& file, const std::string& name) {
    std::vector<KeptCut> cuts;
    for (const SessionTableRow& row : file.rows) {
        const int cut = std::stoi(row[SessionColumn::cut]);
        const std::string& kind = row[SessionColumn::kind];
        const std::string& polarisation = row[SessionColumn::polarisation];
        // A row numbered one past the last cut starts a new cut, which takes its kind and
        // polarisation from that first row.
        if (cut == static_cast<int>(cuts.size()) + 1) {
            cuts.emplace_back();
            cuts.back().kind = kind;
            cuts.back().polarisation = polarisation;
        }
        // Any other number throws: rows 1,1,2,2 pass, but 1,3 or 2,1 do not.
        if (cut != static_cast<int>(cuts.size())) throw std::runtime_error(name + " holds its cuts out of order");
        KeptCut& k = cuts.back();
        if (kind != k.kind || polarisation != k.polarisation) throw std::runtime_error(name + " changes a cut's kind within it");
        // Overwritten on every row, so it ends as the cut's last angle, which offerresume checks
        // against the plan's scan angle.
        k.lastangle = number(row[SessionColumn::angle]);
        k.azimuth.push_back(number(row[SessionColumn::azimuth]));
        k.elevation.push_back(number(row[SessionColumn::elevation]));
        const std::string& dbm = row[SessionColumn::dbm];
        // An empty dBm cell is kept as 0 mV.
        k.valLin.push_back(dbm.empty() ? 0.0 : leveltomillivolts(number(dbm)));
        k.values.push_back(number(row[SessionColumn::value]));
    }
    return cuts;
}

// The parts of a session measured before, from its "measured" line.
std::vector<std::pair<std::size_t, std::string>> partsof(const SessionFile& file) {
    std::vector<std::pair<std::size_t, std::string>> parts;
    const std::string* line = file.value("measured");
    if (!line) return parts;
    for (const std::string& item : split(*line, "; ")) {
        const std::size_t from = item.find(" from ");
        const std::size_t space = item.find(' ');
        // A single malformed item discards them all; offerresume then falls back to one part dated
        // from the session's date.
        if (from == std::string::npos || space == std::string::npos) return {};
        // "cuts 3 to 4 from X": stoul reads the leading 3, giving the zero-based index 2, and the
        // text after " from " (6 characters) is the stamp.
        parts.emplace_back(static_cast<std::size_t>(std::stoul(item.substr(space + 1))) - 1, item.substr(from + 6));
    }
    return parts;
}

}  // namespace

// Needs settings.rotator to be set. TROT_VERTICAL appears only when VERTICAL is on, so turning
// vertical on against an older session shows up as "no TROT_VERTICAL".
std::string planline(const ScanSettings& settings) {
    const RotatorSettings& r = *settings.rotator;
    std::string elevations;
    for (const double e : r.elevations) elevations += (elevations.empty() ? "" : " ") + degreestext(e);
    return "POINTS " + std::to_string(settings.Npoints) + "; ANGLES " + settings.Ang + "; TROT " + settings.Trot +
           (r.vertical ? "; TROT_VERTICAL " + r.verticaltrot : std::string()) + "; NORM " + std::to_string(settings.Nlevel) + "; START " +
           degreestext(r.start) + "; POLARISATIONS " + (r.polarisations.empty() ? "none" : r.polarisations) +
           "; ELEVATIONS " + (elevations.empty() ? "none" : elevations) + "; VERTICAL " + (r.vertical ? "True" : "False");
}

// Cuts are numbered from 1 here; labelsof strips the numbers again.
std::string cutsline(const CutPlan& plan) {
    std::string text;
    for (std::size_t k = 0; k < plan.cuts.size(); ++k) {
        text += (k == 0 ? "" : "; ") + std::to_string(k + 1) + " " + cutlabel(plan.cuts[k]);
    }
    return text;
}

std::string partsline(const std::vector<std::pair<std::size_t, std::string>>& parts, std::size_t cuts) {
    // A session measured in one go records no line.
    if (parts.size() < 2) return {};
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Each part runs up to the cut before the next part's first cut. For parts {(0, A), (2,
        // B)} of 4 cuts this gives "cuts 1 to 2 from A; cuts 3 to 4 from B".
        const std::size_t last = i + 1 < parts.size() ? parts[i + 1].first : cuts;
        text += (i == 0 ? "" : "; ") + cutsnumbered(parts[i].first + 1, last) + " from " + parts[i].second;
    }
    return text;
}

bool singlecutmayreplace(const ScanSettings& settings, const std::string& testname) {
    const std::string text = readbytes(sessionfilename(settings.Path, testname));
    // A missing file reads as empty and so may be replaced.
    if (text.find("\r\n# plan: ") == std::string::npos) return true;
    showmsg({sessionname(testname) + " holds a plan's session, which a single cut does not replace;", "enter another file name"});
    return false;
}

bool offerresume(const ScanSettings& settings, const std::string& frequency, const std::string& testname,
                 const Replan& replan, CutPlan& plan, KeptSession& kept) {
    const std::string name = sessionname(testname);
    const std::string path = sessionfilename(settings.Path, testname);
    std::error_code ec;
    // No file means nothing to resume: the function returns true with plan and kept untouched. If
    // the existence check itself fails, the read below decides instead.
    if (!std::filesystem::exists(utf8path(path), ec) && !ec) return true;
    // Every refusal returns false, which asks the caller for another file name.
    auto refuse = [&](const std::string& why) {
        showmsg({why + ";", "enter another file name"});
        return false;
    };
    SessionFile file;
    std::vector<KeptCut> cuts;
    try {
        file = parsesessionfile(readbytes(path), name);
        cuts = keptcuts(file, name);
    } catch (const std::exception& e) {
        return refuse(name + " is there and cannot be read as a session (" + e.what() + ")");
    }
    const std::string here = planline(settings);
    const std::string* there = file.value("plan");
    const std::string* order = file.value("cuts");
    if (!there || !order) return refuse(name + " holds a session whose plan is not recorded");
    std::string differ = differences(*there, here);
    // A frequency mismatch is listed before the other differences.
    if (const std::string* f = file.value("frequency"); !f || *f != frequency) {
        differ = "the frequency " + (f ? *f : std::string("?")) + " MHz, not " + frequency + " MHz" +
                 (differ.empty() ? "" : "; " + differ);
    }
    const std::vector<std::string> labels = labelsof(*order);
    CutPlan ordered = plan;
    // The cut order is checked only once everything else agrees, because inorder rebuilds the plan
    // from this run's keys.
    if (differ.empty() && !inorder(labels, replan, settings, ordered)) differ = "its cuts are " + *order;
    if (!differ.empty()) return refuse(name + " holds a session of another plan (" + differ + ")");
    const std::size_t n = ordered.cuts.size(), k = cuts.size();
    // With every cut already kept there is nothing left to resume.
    if (k >= n) return refuse(name + " holds the whole plan of " + std::to_string(n) + " cuts");
    // Each kept cut whole, and the cut the plan has in its place.
    for (std::size_t i = 0; i < k; ++i) {
        const Cut& c = ordered.cuts[i];
        const std::string what = "cut " + std::to_string(i + 1) + " (" + cutlabel(c) + ")";
        if (cuts[i].kind != (c.kind == CutKind::vertical ? "vertical" : "azimuth") ||
            cuts[i].polarisation != (c.polarisation ? std::string(1, c.polarisation) : "")) {
            return refuse(name + " holds a " + cuts[i].kind + " cut" +
                          (cuts[i].polarisation.empty() ? "" : " (" + cuts[i].polarisation + ")") + " where the plan has " + what);
        }
        // Fewer than two readings, or a last angle more than 1e-6 away from the scan angle, marks
        // a cut that was stopped early.
        if (cuts[i].valLin.size() < 2 || std::abs(cuts[i].lastangle - c.geometry.scanangle) > 1e-6) {
            return refuse(name + " holds " + what + " cut short: its angles end at " + onedecimal(cuts[i].lastangle) +
                          ", not " + degreestext(c.geometry.scanangle));
        }
    }
    std::vector<PlotFile> plotfiles;
    for (std::size_t i = 0; i < k; ++i) {
        const std::string plp = cutfilename(ordered, ordered.cuts[i], testname);
        try {
            // The parsed plot file supplies the cut's date stamp and the session's polarisation.
            plotfiles.push_back(parseplotfile(readbytes(settings.Path + plp), plp));
        } catch (const std::exception&) {
            return refuse(name + " holds cut " + std::to_string(i + 1) + ", whose plot file " + plp + " is not there");
        }
    }
    // Repeats on any other answer; an empty answer counts as yes.
    for (;;) {
        const std::string answer = prompt(name + " holds " + cutsnumbered(1, k) + " of this plan's " + std::to_string(n) +
                                          ": resume from cut " + std::to_string(k + 1) + "? (Y/n) ");
        if (answer == "n" || answer == "N" || answer == "no" || answer == "No") return refuse("The session is kept as it is");
        if (answer.empty() || answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes") break;
    }
    // k, the index of the first cut not yet measured, is where the plan's moves are steered from.
    steerfrom(ordered, k, replan.range, replan.turn, settings.rotator->start, settings.rotator->angle, replan.now);
    plan = ordered;
    // Cleared first, so no field from an earlier call survives.
    kept = {};
    const std::string* date = file.value("date");
    kept.date = date ? *date : "";
    kept.antenna = file.value("antenna") ? *file.value("antenna") : "";
    kept.elements = file.value("elements") ? *file.value("elements") : "";
    kept.parts = partsof(file);
    if (kept.parts.empty()) kept.parts.emplace_back(0, kept.date);
    for (std::size_t i = 0; i < k; ++i) {
        KeptCut& c = cuts[i];
        c.onfile = true;
        c.stamp = plotfiles[i].date;
        // The polarisation comes from the first plot file only; anything other than "Horizontal"
        // reads as V.
        if (i == 0) kept.polarisation = plotfiles[i].polarisation == "Horizontal" ? "H" : "V";
    }
    kept.cuts = std::move(cuts);
    return true;
}

}  // namespace antscan
