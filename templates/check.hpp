#pragma once
// The vocabulary a relation is written in: the context it checks in (the reader, the family, the
// problems), where it reports (templates/places.hpp), and its messages, formatted from a pattern
// whose each "{}" takes the next value: a number as it is, a point "[x, y]", a rectangle
// "[x1, y1, x2, y2]", a span "89 to 218".
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract.hpp"
#include "templates/places.hpp"

namespace ss {

// A closed range of a measured value, in the unit its field names (px unless said).
struct Span {
    int lo, hi;
    bool holds(long long v) const { return v >= lo && v <= hi; }
    // "89 to 218", or "177" when the range is one value.
    std::string str() const;
};

// "[x, y]" and "[x1, y1, x2, y2]".
std::string str(Pos p);
std::string str(const Rect& r);

// A value as a message shows it.
template <std::integral I>
std::string text(I v) {
    return std::to_string(v);
}
inline std::string text(std::string_view s) { return std::string(s); }
inline std::string text(const std::string& s) { return s; }
inline std::string text(const char* s) { return s; }
inline std::string text(Pos p) { return str(p); }
inline std::string text(const Rect& r) { return str(r); }
inline std::string text(const Span& s) { return s.str(); }

// Numbers as a list: "557, 558, 644".
template <class Numbers>
std::string joined(const Numbers& values) {
    std::string s;
    for (const auto& v : values) s += (s.empty() ? "" : ", ") + std::to_string(v);
    return s;
}

// Names as a list: "start_faces_away, boss_faces_away".
std::string joinedNames(const std::vector<std::string_view>& names);

// `pattern` with each "{}" replaced by the next of `values`.
std::string fill(std::string_view pattern, std::initializer_list<std::string> values);

template <class... Values>
std::string formatted(std::string_view pattern, const Values&... values) {
    return fill(pattern, {text(values)...});
}

struct Family;

// The one way a relation reports: `message` goes out only when it does not hold.
bool must(Problems& out, bool ok, const Place& at, std::string message);

// What a relation checks in: the stage file's reader, the stage's family and the problems found.
struct Check {
    const Reader& r;
    const Family& f;
    Problems& out;

    // The node of `key` in the stage file, and spawn i's entry.
    Place at(std::string_view key) const { return keyAt(r, key); }
    template <std::integral I>
    Place spawn(I i) const {
        return keyAt(r, spawnAt(i));
    }
    // The message, formatted, goes out at `place` only when `ok` is false.
    template <class... Values>
    bool must(bool ok, const Place& place, std::string_view pattern, const Values&... values) const {
        return ok || ss::must(out, false, place, formatted(pattern, values...));
    }
};

}  // namespace ss
