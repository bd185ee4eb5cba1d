#include "analyser/trace.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "analyser/tracefailure.h"
#include "numbers/power10.h"
#include "numbers/readreal.h"
#include "text/utf8.h"
#include "units/scale.h"

namespace antscan {

namespace {

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The analyser's own spellings of a level: the byte 0x19 for infinity (after "-" when negative),
// and, in older firmware, ":" for a first digit of ten (-:.000000e+01 is -100 dB).
std::optional<double> readfirmwarelevel(std::string_view text) {
    while (!text.empty() && isblank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isblank(text.back())) text.remove_suffix(1);
    std::string_view sign;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        sign = text.substr(0, 1);
        text.remove_prefix(1);
    }
    if (text == "\x19") return sign == "-" ? -HUGE_VAL : HUGE_VAL;
    if (!text.empty() && text.front() == ':') {
        return readreal(std::string(sign) + "10" + std::string(text.substr(1)));
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> readlevel(std::string_view line) {
    if (!isvalidutf8(line)) return std::nullopt;
    const std::size_t crlf = line.find("\r\n");
    if (crlf != std::string_view::npos) line = line.substr(0, crlf);
    std::optional<double> level = readreal(line);
    if (!level) {
        level = readfirmwarelevel(line);
        if (!level) return std::nullopt;
        if (std::isinf(*level)) return *level > 0 ? HUGE_VAL : 0.0;  // the infinity mark
    }
    const double value = leveltomillivolts(*level);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<double> capturetrace(Link& TSA, std::int64_t Npoints, std::chrono::steady_clock::duration silence) {
    std::vector<double> valLin;
    // An analyser that ends each reply with its prompt ends its readings with it too: then every
    // reading it sends is taken, however many that is. Otherwise exactly Npoints are taken.
    const bool toprompt = TSA.prompts;
    const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(Npoints, 0));
    // Only the prompt that follows the reply to the request for the readings ends them: a prompt
    // that comes late and alone for an earlier command, before the request's echo, does not.
    bool afterecho = TSA.echoed || !TSA.echoes || TSA.sent.empty();
    const std::string echo = TSA.sent.empty() ? std::string() : TSA.sent.back() + "\r\n";
    // An analyser that ends its lines with CR LF has not finished a line that a gap cuts off: the
    // part read so far is no reading.
    const auto hold = TSA.crlf ? silence : std::chrono::steady_clock::duration::zero();
    const auto start = std::chrono::steady_clock::now();
    while (toprompt || valLin.size() < wanted) {
        const std::string line = readline(TSA, toprompt, hold);
        if (toprompt && line == analyserprompt) {
            if (afterecho) break;
            continue;
        }
        if (!afterecho && withoutprompts(line) == echo) {
            afterecho = true;
            continue;
        }
        if (line.empty() && std::chrono::steady_clock::now() - std::max(start, TSA.lastrx) >= silence) {
            if (toprompt && wanted > 0 && valLin.size() >= wanted) break;  // all there, but no prompt came
            throw CaptureFailure(CaptureFailure::Kind::silent, TSA.port.name, valLin.size(), wanted);
        }
        const std::optional<double> value = readlevel(line);
        if (!value) continue;
        if (std::isinf(*value)) {
            throw CaptureFailure(CaptureFailure::Kind::infinite, TSA.port.name, valLin.size(), wanted);
        }
        valLin.push_back(*value);
    }
    if (toprompt && valLin.empty()) {
        throw CaptureFailure(CaptureFailure::Kind::empty, TSA.port.name, 0, wanted);
    }
    return valLin;
}

double strongestreading(const std::vector<double>& valLin) {
    if (valLin.empty()) throw std::runtime_error("there are no readings to normalise to the strongest one");
    const double Vmax = *std::max_element(valLin.begin(), valLin.end());
    if (!(Vmax > 0)) {
        throw ScaleFailure(ScaleFailure::Kind::tooweak, 99);
    }
    return Vmax;
}

std::vector<double> scaletrace(const std::vector<double>& valLin, double Vmax) {
    std::vector<double> valNorm;
    valNorm.reserve(valLin.size());
    for (const double v : valLin) valNorm.push_back((v / Vmax) * 1000);
    return valNorm;
}

std::vector<double> normalisetrace(const std::vector<double>& valLin, std::int64_t Nlevel) {
    double Vmax;
    if (normscale(Nlevel).strongest) {
        Vmax = strongestreading(valLin);
    } else {
        Vmax = leveltomillivolts(static_cast<double>(Nlevel));
        if (!(Vmax > 0) || !std::isfinite(Vmax)) {
            throw ScaleFailure(ScaleFailure::Kind::reference, Nlevel, Vmax > 0);
        }
    }
    std::vector<double> valNorm = scaletrace(valLin, Vmax);
    for (const double scaled : valNorm) {
        if (!std::isfinite(scaled)) {
            throw ScaleFailure(ScaleFailure::Kind::toostrong, Nlevel);
        }
    }
    return valNorm;
}

}  // namespace antscan
