#pragma once
// A family of stages as a row: its name, the limits its relations hold it to, the exceptions its
// stages may declare, and its relations, each a check with what it holds. What differs
// between two families of one template is a value of this row, never a branch on the family's name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/reader.hpp"
#include "stage/template.hpp"
#include "templates/keys.hpp"

namespace ss {

// A closed range of a measured value, in the unit its field names (px unless said).
struct Span {
    int lo, hi;
    bool holds(long long v) const { return v >= lo && v <= hi; }
    // "89 to 218", or "177" when the range is one value.
    std::string str() const;
};

// The bounds every family's relations are measured against; a family leaves a bound empty where
// it has none. Fields are added here, never renamed, so every template reads one struct.
struct Limits {
    // How many spawns a stage has, the boss and its chests among them.
    std::optional<Span> spawns = std::nullopt;
    // The door focus point's x beyond the nearer edge of the boss-trigger rectangle.
    std::optional<Span> doorBeyond = std::nullopt;
    // The door focus point's height above the boss's y.
    std::optional<Span> doorAbove = std::nullopt;
    // The boss's y below the boss-trigger rectangle's bottom edge (negative: above it).
    std::optional<Span> bossBelowTrigger = std::nullopt;
    // The boss-trigger rectangle's height.
    std::optional<Span> triggerHeight = std::nullopt;
    // The boss focus point's height above the effect 2 point (or the boss, where the family says).
    std::optional<Span> focusAbove = std::nullopt;
    // How far the boss focus point's x may stand off the boss's.
    std::optional<int> focusOffBoss = std::nullopt;
    // How far the effect 2 point may stand off the boss position, in x and in y.
    std::optional<int> effect2OffBoss = std::nullopt;
    // The placed players' x distance from the boss.
    std::optional<Span> playersDistance = std::nullopt;
    // How far the placed players' y may stand off the boss's; left empty, their y is the boss's.
    std::optional<int> playersOffBossY = std::nullopt;
    // How far ahead of the start, on the side it faces, a story NPC stands.
    std::optional<Span> npcAhead = std::nullopt;
    // The boss focus point's height above the boss itself, for a family that measures it so.
    std::optional<Span> focusAboveBoss = std::nullopt;
    // A third treasure chest's x distance from the boss chest, on its y.
    std::optional<Span> thirdChestBeside = std::nullopt;
};

// The limits a family sets, in field order, for the reference.
std::vector<FamilyText::Limit> describeLimits(const Limits& l);

// One exception a family allows: `value` is the template's own enum value for it, so the code
// tests the value and the stage file names it.
struct Exception {
    int value;
    std::string_view name;
    std::string_view meaning;
};

template <class E>
constexpr Exception exception(E value, std::string_view name, std::string_view meaning) {
    return {static_cast<int>(value), name, meaning};
}

// The exceptions a stage declares, as values of its template's enum.
class ExceptionSet {
public:
    template <class E>
    bool has(E e) const {
        return (bits_ >> static_cast<int>(e)) & 1U;
    }
    void add(int value) { bits_ |= std::uint64_t{1} << value; }
    bool empty() const { return bits_ == 0; }

private:
    std::uint64_t bits_ = 0;
};

// The family as data: what the reference shows and what the shared relations read.
struct Family {
    std::string_view name;
    std::string_view meaning;
    Limits limits;
    // Its own list; a stage naming any other exception is reported with this list.
    std::span<const Exception> exceptions;
};

// One relation of a family of a template whose definitions are `Def`: the check that judges it
// and what it holds, as the reference states it, written together so neither goes without the
// other. A check reports, it never throws.
template <class Def>
struct Relation {
    using Check = void (*)(const Reader& r, const Def& d, const Family& f, Problems& out);
    Check check;
    std::string_view holds;
};

// A family of a template whose definitions are `Def`: the row, its relations, by subject, run in
// order, the keys only its stages give, and the hooks of a family whose stages have more to
// read (`read`, once the template has read what every stage gives) or name a stage they are like
// (`compare`).
template <class Def>
struct FamilyOf {
    using Check = typename Relation<Def>::Check;
    Family row;
    std::span<const Relation<Def>> relations;
    Keys keys = {};
    void (*read)(const Reader& r, const toml::table& t, Def& d) = nullptr;
    void (*compare)(const Def& d, const Def& like, Problems& out) = nullptr;

    void check(const Reader& r, const Def& d, Problems& out) const {
        for (const Relation<Def>& rel : relations) rel.check(r, d, row, out);
    }
    FamilyText text() const {
        FamilyText t{row.name, row.meaning, describeLimits(row.limits), {}, keys, {}};
        for (const Exception& e : row.exceptions) t.exceptions.push_back({e.name, e.meaning});
        for (const Relation<Def>& rel : relations) t.relations.emplace_back(rel.holds);
        return t;
    }
};

// The head of a template whose families are rows of this kind.
template <class Def, class State>
using HeadOf = TemplateHead<Def, State, FamilyOf<Def>>;

// Each family's name and meaning, in the list's order, as the key that picks one offers them.
template <class Def, std::size_t N>
constexpr std::array<Named, N> familyChoices(const FamilyOf<Def>* const (&families)[N]) {
    std::array<Named, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {families[i]->row.name, families[i]->row.meaning};
    return out;
}

// A key that belongs to another family than the stage's, given by the stage: reported at the key.
template <class Def>
void refuseOtherFamiliesKeys(const Reader& r, const toml::table& t, std::span<const FamilyOf<Def>* const> all, const FamilyOf<Def>& mine) {
    for (const FamilyOf<Def>* f : all)
        for (const Key* k : f != &mine ? f->keys : Keys{})
            if (r.has(t, *k))
                r.problem(&r.need(t, *k), std::string(k->name) + " belongs to the " + std::string(f->row.name) + " family; a stage of the " +
                                              std::string(mine.row.name) + " family must not give it");
}

// `exceptions = [...]` of table `t` against the family's list: a name it does not list is
// reported with the names it does.
ExceptionSet readExceptions(const Reader& r, const toml::table& t, const Key& key, const Family& f);

}  // namespace ss
