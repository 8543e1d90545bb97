/*
 * Finds the yearly rate at which the dated flows' net present value is zero. xirr checks the
 * flows, turns each non-zero one into a point of years since the earliest date and amount, tries
 * Newton's method from 10 % and falls back to bisection when Newton returns nothing. Both methods
 * hand back a rate only after closeToZero confirms it, so a non-converging or wandering search
 * yields no value.
 */
#include "app/reports/Xirr.h"

#include <algorithm>
#include <cmath>

namespace holdfolio::reports {
namespace {

struct Point {
    double years;
    double amount;
};

// Net present value at rate r and its derivative.
double npv(const std::vector<Point>& pts, double r, double* derivative = nullptr) {
    // Each point adds a·(1+r)^-t; its derivative in r is -t·a·(1+r)^(-t-1), which is the f / base
    // term.
    double sum = 0, d = 0;
    const double base = 1 + r;
    for (const Point& p : pts) {
        const double f = std::pow(base, -p.years);
        sum += p.amount * f;
        d += -p.years * p.amount * f / base;
    }
    if (derivative)
        *derivative = d;
    return sum;
}

bool closeToZero(const std::vector<Point>& pts, double r) {
    double scale = 0;
    for (const Point& p : pts)
        scale = std::max(scale, std::abs(p.amount));
    // The tolerance grows with the largest flow: with flows up to 1000, any NPV within 0.0001 of
    // zero counts as a root.
    return std::abs(npv(pts, r)) <= 1e-7 * scale;
}

std::optional<double> newton(const std::vector<Point>& pts, double guess) {
    double r = guess;
    for (int i = 0; i < 100; ++i) {
        double d = 0;
        const double v = npv(pts, r, &d);
        // A zero or non-finite slope leaves no usable Newton step, so the caller's bisection takes
        // over.
        if (!std::isfinite(v) || !std::isfinite(d) || d == 0)
            return std::nullopt;
        double next = r - v / d;
        if (next <= -1)
            next = (r - 1) / 2; // stay above -100 %, where the flows have no value
        // Stops once the step is below 1e-12 of the rate (or of 1 for rates under 100 %).
        if (std::abs(next - r) < 1e-12 * std::max(1.0, std::abs(r)))
            return closeToZero(pts, next) ? std::optional(next) : std::nullopt;
        r = next;
    }
    return std::nullopt;
}

// Bisection over the first bracket with a change of sign: slow but sure where Newton wanders.
std::optional<double> bisect(const std::vector<Point>& pts) {
    static const double grid[] = {-0.999999, -0.99, -0.9, -0.5, -0.2, 0,   0.1, 0.2, 0.5,
                                  1,         2,     5,    10,   100,  1e3, 1e4, 1e6};
    for (size_t i = 0; i + 1 < std::size(grid); ++i) {
        double lo = grid[i], hi = grid[i + 1];
        double flo = npv(pts, lo), fhi = npv(pts, hi);
        // Skips brackets with no sign change, or with an NPV that overflows, as happens near -100
        // % for flows far from the first date.
        if (!std::isfinite(flo) || !std::isfinite(fhi) || (flo > 0) == (fhi > 0))
            continue;
        for (int k = 0; k < 300 && hi - lo > 1e-13 * std::max(1.0, std::abs(lo)); ++k) {
            const double mid = (lo + hi) / 2;
            const double fmid = npv(pts, mid);
            // lo always keeps the sign of flo, so the root stays between lo and hi while the
            // bracket halves.
            if ((fmid > 0) == (flo > 0)) {
                lo = mid;
                flo = fmid;
            } else {
                hi = mid;
            }
        }
        const double r = (lo + hi) / 2;
        if (closeToZero(pts, r))
            return r;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> xirr(const std::vector<CashFlow>& flows) {
    bool negative = false, positive = false;
    QDate first;
    for (const CashFlow& f : flows) {
        if (!f.date.isValid() || !std::isfinite(f.amount))
            return std::nullopt;
        negative = negative || f.amount < 0;
        positive = positive || f.amount > 0;
        // first becomes the earliest date, whatever order the flows come in.
        if (!first.isValid() || f.date < first)
            first = f.date;
    }
    if (!negative || !positive)
        return std::nullopt;
    std::vector<Point> pts;
    double span = 0;
    for (const CashFlow& f : flows) {
        // A zero flow adds nothing to the NPV at any rate.
        if (f.amount == 0)
            continue;
        // Example: -1000 on 2020-01-01 and +1100 on 2021-01-01 give points at 0 and 366 / 365 ≈
        // 1.003 years, because 2020 has 366 days.
        pts.push_back({double(first.daysTo(f.date)) / 365.0, f.amount});
        span = std::max(span, pts.back().years);
    }
    // span stays 0 when every non-zero flow falls on the earliest date; no rate can then balance
    // them.
    if (span <= 0)
        return std::nullopt;
    if (auto r = newton(pts, 0.1))
        return r;
    return bisect(pts);
}

} // namespace holdfolio::reports
