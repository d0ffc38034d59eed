/*
 * Turns a selection and a day code into an option index, with kNoChoice for a code or draw that
 * names no option; a fixed option is returned unchecked.
 */
#include "stage/selection.hpp"

#include <cmath>

namespace ss {

int dayModulo(double num, int count) {
    if (!std::isfinite(num) || count < 1) return kNoChoice;
    double m = std::fmod(num, static_cast<double>(count));
    // fmod keeps the sign of num: for -1 and a count of 7 it gives -1, which becomes 6 here.
    if (m < 0) m += count;
    const double whole = std::floor(m);
    // A tiny negative fraction such as -1e-20 rounds to count itself in the addition above, so
    // whole < count refuses it.
    return whole == m && whole < count ? static_cast<int>(whole) : kNoChoice;
}

int dayExact(double num, const std::vector<int>& ofDay) {
    // The negated comparison also refuses NaN, before the cast to an index.
    if (!(num >= 0) || num >= static_cast<double>(ofDay.size()) || std::floor(num) != num) return kNoChoice;
    return ofDay[static_cast<std::size_t>(num)];
}

int choose(const Selection& s, Script& script, double num, int* drawn) {
    switch (s.by) {
        case Selection::By::Fixed: return s.fixed;
        case Selection::By::DayModulo: return dayModulo(num, s.count);
        case Selection::By::DayExact: return dayExact(num, s.ofDay);
        case Selection::By::Random: {
            const int r = script.GetRand(s.count);
            if (drawn) *drawn = r;
            return r >= 0 && r < s.count ? r : kNoChoice;
        }
    }
    return kNoChoice;
}

}  // namespace ss
