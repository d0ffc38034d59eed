#pragma once
// A family of stages as a row: its name, the limits its relations hold it to, the exceptions its
// stages may declare, and its relations, each a check with what it holds. What differs
// between two families of one template is a value of this row, never a branch on the family's name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/reader.hpp"
#include "stage/template.hpp"
#include "templates/check.hpp"
#include "templates/keys.hpp"

namespace ss {

// The bounds every family's relations are measured against; a family leaves a bound empty where
// it has none. Each is described once, in kLimitTable, which the reference and the check of the
// rows read. A bound `within` the table's flag is a tolerance: how far a value may stand off.
struct Limits {
    std::optional<Span> spawns = std::nullopt;
    std::optional<Span> doorBeyond = std::nullopt;
    std::optional<Span> doorAbove = std::nullopt;
    std::optional<Span> bossBelowTrigger = std::nullopt;
    std::optional<Span> triggerHeight = std::nullopt;
    std::optional<Span> focusAbove = std::nullopt;
    std::optional<int> focusOffBoss = std::nullopt;
    std::optional<int> effect2OffBoss = std::nullopt;
    std::optional<Span> playersDistance = std::nullopt;
    std::optional<int> playersOffBossY = std::nullopt;
    std::optional<Span> npcAhead = std::nullopt;
    std::optional<Span> focusAboveBoss = std::nullopt;
    std::optional<Span> thirdChestBeside = std::nullopt;
};

// One bound of Limits as the reference names it: a relation's text names it as {name}.
struct LimitRow {
    std::string_view name;
    std::string_view unit;
    std::string_view text;
    std::optional<Span> Limits::*span = nullptr;
    std::optional<int> Limits::*within = nullptr;

    constexpr bool setIn(const Limits& l) const { return span ? (l.*span).has_value() : (l.*within).has_value(); }
    // "89 to 218 px", "within 3 px".
    std::string value(const Limits& l) const;
};

inline constexpr LimitRow kLimitTable[] = {
    {"spawns", "spawns", "how many spawns a stage has, the boss and its chests among them", &Limits::spawns},
    {"door_beyond", "px", "the door focus point's x beyond the nearer edge of the boss-trigger rectangle, on the door's side", &Limits::doorBeyond},
    {"door_above", "px", "the door focus point's height above the boss's y", &Limits::doorAbove},
    {"boss_below_trigger", "px", "the boss's y below the boss-trigger rectangle's bottom edge (negative: above it)", &Limits::bossBelowTrigger},
    {"trigger_height", "px", "the boss-trigger rectangle's height", &Limits::triggerHeight},
    {"focus_above", "px", "the boss focus point's height above the effect 2 point", &Limits::focusAbove},
    {"focus_off_boss", "px", "how far the boss focus point's x may stand off the boss's", nullptr, &Limits::focusOffBoss},
    {"effect2_off_boss", "px", "how far the effect 2 point may stand off the boss position, in x and in y", nullptr, &Limits::effect2OffBoss},
    {"players_distance", "px", "the placed players' x distance from the boss", &Limits::playersDistance},
    {"players_off_boss_y", "px", "how far the placed players' y may stand off the boss's", nullptr, &Limits::playersOffBossY},
    {"npc_ahead", "px", "how far ahead of the start, on the side it faces, a story NPC stands", &Limits::npcAhead},
    {"focus_above_boss", "px", "the boss focus point's height above the boss itself", &Limits::focusAboveBoss},
    {"third_chest_beside", "px", "a third treasure chest's x distance from the boss chest, on its y", &Limits::thirdChestBeside},
};

// The index in the table of the bound called `name`, or -1: an index rather than a pointer,
// which not every build compares in a constant expression.
constexpr int limitIndex(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kLimitTable); ++i)
        if (kLimitTable[i].name == name) return static_cast<int>(i);
    return -1;
}

// Calls `each(row, open, close)` for each {name} in `text`, in order, `row` being the bound's
// index in the table or -1, until `each` answers false; false when it does or a brace is unclosed.
template <class Each>
constexpr bool forEachBound(std::string_view text, Each&& each) {
    for (std::size_t open = text.find('{'); open != std::string_view::npos;) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) return false;
        if (!each(limitIndex(text.substr(open + 1, close - open - 1)), open, close)) return false;
        open = text.find('{', close + 1);
    }
    return true;
}

// Whether every {name} in `text` names a bound of the table that `l` sets: a relation's text
// names the bounds the relation reads, so a row that leaves one empty fails to build.
constexpr bool boundsSet(std::string_view text, const Limits& l) {
    return forEachBound(text, [&](int row, std::size_t, std::size_t) { return row >= 0 && kLimitTable[row].setIn(l); });
}

// The bounds of `l` that `text` names as {name}; every other bound empty.
Limits namedOnly(std::string_view text, const Limits& l);

// `text` with each {name} replaced by the bound's value in `l`.
std::string withBounds(std::string_view text, const Limits& l);

// The limits a family sets, in the table's order, for the reference.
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
// How a family's boss scenes stand to their boss beyond the bounds of its limits: which side of
// the boss the placed players stand on (the start's, the door's, or either, their distance then
// not judged), whether they stand inside the boss-trigger rectangle's x range, and whether the
// scene may set weather or an arena scroll rectangle, which a relation of the family then judges.
struct BossSceneRule {
    enum class Side : std::uint8_t { Start, Door, Either };
    Side side = Side::Start;
    bool insideTrigger = false;
    bool weather = false;
    bool arena = false;
};

struct Family {
    std::string_view name;
    std::string_view meaning;
    Limits limits;
    // Its own list; a stage naming any other exception is reported with this list.
    std::span<const Exception> exceptions;
    BossSceneRule bossScene = {};
};

// One relation of a family of a template whose definitions are `Def`: the check that judges it
// and what it holds, as the reference states it, written together so neither goes without the
// other. The text names each bound the check reads as {name} (kLimitTable), which the reference
// fills in from the family's row. A check reports, it never throws.
template <class Def>
struct Relation {
    using Judge = void (*)(const Check& c, const Def& d);
    Judge check;
    std::string_view holds;
};

// A family of a template whose definitions are `Def`: the row, its relations, by subject, run in
// order, the keys only its stages give, and the hooks of a family whose stages have more to
// read (`read`, once the template has read what every stage gives) or name a stage they are like
// (`compare`).
template <class Def>
struct FamilyOf {
    Family row;
    std::span<const Relation<Def>> relations;
    Keys keys = {};
    void (*read)(const Reader& r, const toml::table& t, Def& d) = nullptr;
    void (*compare)(const Def& d, const Def& other, const StageLink& like, Problems& out) = nullptr;

    void check(const Reader& r, const Def& d, Problems& out) const {
        for (const Relation<Def>& rel : relations) {
            Family only = row;
            only.limits = namedOnly(rel.holds, row.limits);
            const Check c{r, only, out};
            rel.check(c, d);
        }
    }
    FamilyText text() const {
        FamilyText t{row.name, row.meaning, describeLimits(row.limits), {}, keys, {}};
        for (const Exception& e : row.exceptions) t.exceptions.push_back({e.name, e.meaning});
        for (const Relation<Def>& rel : relations) t.relations.push_back(withBounds(rel.holds, row.limits));
        return t;
    }
    // Every bound its relations' texts name is set in its row; its meaning, which the key that
    // picks the family shows too, names none.
    constexpr bool boundsSet() const {
        if (row.meaning.find('{') != std::string_view::npos) return false;
        for (const Relation<Def>& rel : relations)
            if (!ss::boundsSet(rel.holds, row.limits)) return false;
        return true;
    }
};

// The head of a template whose families are rows of this kind.
template <class Def, class State>
using HeadOf = TemplateHead<Def, State, FamilyOf<Def>>;

// Each family's name and meaning, in the list's order, as the key that picks one offers them.
template <std::size_t N, class Families>
constexpr std::array<Named, N> familyChoices(const Families& families) {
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
                r.problem(&r.need(t, *k), formatted("{} belongs to the {} family; a stage of the {} family must not give it", k->name, f->row.name, mine.row.name));
}

// `exceptions = [...]` of table `t` against the family's list: a name it does not list is
// reported with the names it does.
ExceptionSet readExceptions(const Reader& r, const toml::table& t, const Key& key, const Family& f);

}  // namespace ss
