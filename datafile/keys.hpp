#pragma once
// A data file's keys, each declared once: its name, type, range, default and a one-line meaning.
// The reader takes its ranges and defaults from here, the unknown-key errors take the known
// names, and the reference page of the stage keys is written from the same declarations.
#include <cstddef>
#include <span>
#include <string_view>

namespace ss {

enum class KeyType : unsigned char {
    Integer,    // a whole number within lo..hi
    Number,     // a number within lo..hi, fractions allowed
    Boolean,    // true or false
    String,     // 1 to 200 characters that a host string can carry
    Choice,     // one of the names in `choices`
    Facing,     // 0 left or 1 right
    Tuple,      // an array of fixed length, one value per entry of `fields`, in order
    List,       // an array whose values each read as `element`
    Table,      // a table whose keys are `fields`
    TableList,  // an array of tables (or [[key]] headers) whose keys are `fields`
    Names,      // an array of strings, each one of `choices`
};

enum class Presence : unsigned char {
    Required,
    Default,   // absent, it reads as `fallback`
    Optional,  // absent, it means what `absent` says
};

// An option of a choice, or a named exception, with what choosing it means.
struct Named {
    std::string_view name;
    std::string_view meaning;
};

struct Key {
    std::string_view name;
    KeyType type;
    std::string_view meaning;
    double lo = 0;
    double hi = 0;
    Presence presence = Presence::Required;
    double fallback = 0;
    std::string_view absent = {};
    std::span<const Key* const> fields = {};
    const Key* element = nullptr;
    std::span<const Named> choices = {};
    // An array, a list or a list of tables holds at least this many entries; an empty one is
    // reported where it stands.
    std::size_t atLeast = 0;
};

using Keys = std::span<const Key* const>;

// Coordinates and codes stay well inside the host's integer range.
inline constexpr long long kCoordMin = -1'000'000;
inline constexpr long long kCoordMax = 1'000'000;
inline constexpr long long kCodeMax = 1'000'000;

// The parts of the shapes every data file uses: a point, a point with a facing, a rectangle.
namespace shape {
inline constexpr Key kX{.name = "x", .type = KeyType::Integer, .meaning = "map x, growing to the right", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kY{.name = "y", .type = KeyType::Integer, .meaning = "map y, growing downward", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kFacing{.name = "facing", .type = KeyType::Facing, .meaning = "0 facing left, 1 facing right"};
inline constexpr Key kX1{.name = "x1", .type = KeyType::Integer, .meaning = "left edge, below x2", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kY1{.name = "y1", .type = KeyType::Integer, .meaning = "top edge, below y2", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kX2{.name = "x2", .type = KeyType::Integer, .meaning = "right edge", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr Key kY2{.name = "y2", .type = KeyType::Integer, .meaning = "bottom edge", .lo = kCoordMin, .hi = kCoordMax};
inline constexpr const Key* kPos[] = {&kX, &kY};
inline constexpr const Key* kPosFacing[] = {&kX, &kY, &kFacing};
inline constexpr const Key* kRect[] = {&kX1, &kY1, &kX2, &kY2};
}  // namespace shape

}  // namespace ss
