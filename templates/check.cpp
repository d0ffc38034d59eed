/*
 * Turns measured values into message text and records a report when a relation fails. The header's
 * formatted() renders its arguments through the str overloads here and hands them to fill; the
 * finished text then goes to must, which appends it to the problem list under the given place.
 */
#include "templates/check.hpp"

namespace ss {

std::string Span::str() const { return lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi); }

std::string str(Pos p) { return fill("[{}, {}]", {std::to_string(p.x), std::to_string(p.y)}); }

std::string str(const Rect& r) {
    return fill("[{}, {}, {}, {}]", {std::to_string(r.x1), std::to_string(r.y1), std::to_string(r.x2), std::to_string(r.y2)});
}

std::string joinedNames(const std::vector<std::string_view>& names) {
    std::string s;
    for (std::string_view n : names) s.append(s.empty() ? "" : ", ").append(n);
    return s;
}

// Works in one pass, so a "{}" inside an inserted value stays as it is. Values left over are
// dropped, and a "{}" with no value left for it is copied unchanged.
std::string fill(std::string_view pattern, std::initializer_list<std::string> values) {
    std::string out;
    const std::string* next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

bool must(Problems& out, bool ok, const Place& at, std::string message) {
    if (ok) return true;
    Diagnostic p = at;
    p.message = std::move(message);
    out.push_back(std::move(p));
    return false;
}

}  // namespace ss
