// 10^q = 2^k * e^r, evaluated in double-double arithmetic (about 100 bits) and rounded once.
#include "numbers/power10.h"

#include <array>
#include <cmath>

namespace antscan {
namespace {

// A value hi + lo with |lo| at most half an ulp of hi.
struct DD {
    double hi, lo;
};

DD quicktwosum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

DD twosum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's exact product, with no reliance on a fused multiply-add.
DD twoprod(double a, double b) {
    auto split = [](double x, double& hi, double& lo) {
        const double t = 134217729.0 * x;  // 2^27 + 1
        hi = t - (t - x);
        lo = x - hi;
    };
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, ah, al);
    split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD a, DD b) {
    DD s = twosum(a.hi, b.hi);
    const DD t = twosum(a.lo, b.lo);
    s.lo += t.hi;
    s = quicktwosum(s.hi, s.lo);
    s.lo += t.lo;
    return quicktwosum(s.hi, s.lo);
}

DD mul(DD a, DD b) {
    DD p = twoprod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quicktwosum(p.hi, p.lo);
}

DD div(DD a, double b) {
    const double q = a.hi / b;
    const DD p = twoprod(q, b);
    return quicktwosum(q, ((a.hi - p.hi) - p.lo + a.lo) / b);
}

DD neg(DD a) { return {-a.hi, -a.lo}; }

constexpr DD ln10{2.302585092994046, -2.1707562233822494e-16};
constexpr DD ln2{0.6931471805599453, 2.3190468138462996e-17};

// e^r = e^(j/256) * e^s with |s| <= 1/512: a table for the first factor, a short series for the second.
constexpr int steps = 256;
constexpr int span = 89;  // |r| <= ln2 / 2 < 89 / 256
constexpr int terms = 9;   // (1/512)^9 / 9! is below 2^-100

struct Tables {
    std::array<DD, terms> inversefactorial;
    std::array<DD, 2 * span + 1> exps;  // e^(j/256) for j = -span ... span
};

DD series(const Tables& t, DD s) {
    // The highest terms are far below the result's last bit: plain doubles do for them.
    double tail = t.inversefactorial[terms - 1].hi;
    for (int n = terms - 2; n >= 5; --n) tail = tail * s.hi + t.inversefactorial[static_cast<std::size_t>(n)].hi;
    DD acc{tail, 0.0};
    for (int n = 4; n >= 0; --n) acc = add(mul(acc, s), t.inversefactorial[static_cast<std::size_t>(n)]);
    return acc;
}

const Tables& tables() {
    static const Tables t = [] {
        Tables made{};
        made.inversefactorial[0] = {1.0, 0.0};
        for (int n = 1; n < terms; ++n) {
            made.inversefactorial[static_cast<std::size_t>(n)] =
                div(made.inversefactorial[static_cast<std::size_t>(n - 1)], n);
        }
        // e^(1/256) = (e^(1/512))^2, and its powers give the rest of the table.
        const DD half = series(made, {1.0 / 512, 0.0});
        const DD up = mul(half, half);
        const DD halfdown = series(made, {-1.0 / 512, 0.0});
        const DD down = mul(halfdown, halfdown);
        made.exps[span] = {1.0, 0.0};
        for (int j = 1; j <= span; ++j) {
            made.exps[static_cast<std::size_t>(span + j)] = mul(made.exps[static_cast<std::size_t>(span + j - 1)], up);
            made.exps[static_cast<std::size_t>(span - j)] = mul(made.exps[static_cast<std::size_t>(span - j + 1)], down);
        }
        return made;
    }();
    return t;
}

}  // namespace

double power10(double q) {
    if (std::isnan(q)) return q;
    if (q > 310) return HUGE_VAL;
    // Results in the subnormal range lose bits to the scaling below; the library serves there.
    if (q < -307) return std::pow(10.0, q);

    const Tables& t = tables();
    // q ln10 = k ln2 + j/256 + s, all in double-double.
    DD x = twoprod(q, ln10.hi);
    x = add(x, {q * ln10.lo, 0.0});
    const double k = std::nearbyint(x.hi / ln2.hi);
    DD kln2 = twoprod(k, ln2.hi);
    kln2 = add(kln2, {k * ln2.lo, 0.0});
    const DD r = add(x, neg(kln2));
    const double j = std::nearbyint(r.hi * steps);
    const DD s = add(r, {-j / steps, 0.0});
    const DD& e = t.exps[static_cast<std::size_t>(span + static_cast<int>(j))];

    // Fast: e^s - 1 in plain doubles, good to about 2^-59 of the result. When the rounding is
    // clear at that accuracy, as it nearly always is, that settles it.
    const double sh = s.hi;
    const double p = sh + sh * sh * (0.5 + sh * (1.0 / 6 + sh * (1.0 / 24 + sh * (1.0 / 120 + sh * (1.0 / 720)))));
    const DD y = twosum(e.hi, e.hi * (p + s.lo) + e.lo);
    const double bound = std::fabs(y.hi) * 0x1p-57;
    if (y.hi + (y.lo + bound) == y.hi && y.hi + (y.lo - bound) == y.hi) {
        return std::ldexp(y.hi, static_cast<int>(k));
    }
    // Close to halfway between two doubles: the full double-double series decides.
    const DD full = mul(series(t, s), e);
    return std::ldexp(full.hi + full.lo, static_cast<int>(k));
}

}  // namespace antscan
