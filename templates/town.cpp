// The town: builds the map with its service NPCs and hands the host the out position and out
// scroll rectangle. No spawns, no scenes; events are only logged and ticks only summed.
#include <algorithm>
#include <numeric>

#include "templates/common.hpp"
#include "templates/relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

struct TownNpc {
    int id;
    Pos pos;
    int facing;  // the way Load2 turns it
};

struct TownDef : StageDef {
    Look look;                      // the head of Load
    std::vector<TownNpc> npcs;      // in creation order
    std::vector<std::size_t> byId;  // indexes into npcs, rising NPC id: the order of the facings
    Rect scroll;                    // the scroll rectangle Load2 sets
    Pos outPos;                     // the exit position Load2 sets
    Rect outScroll;                 // the exit scroll rectangle Load2 sets
};

struct TownState {
    double fTime = 0;
};
static_assert(kFitsInstance<TownState>);

constexpr Key kNpcId{.name = "id", .type = KeyType::Integer, .meaning = "the NPC id, each once", .lo = 1, .hi = kCodeMax};
constexpr const Key* kNpcFields[] = {&kNpcId, &shape::kX, &shape::kY, &shape::kFacing};
constexpr Key kNpc{.name = "town NPC", .type = KeyType::Tuple, .meaning = "one NPC.Create, shown", .fields = kNpcFields};
constexpr Key kNpcs{.name = "npcs", .type = KeyType::List,
                    .meaning = "the service NPCs, created in Load in this order and turned in Load2 by rising id", .element = &kNpc};
constexpr Key kOutPos{.name = "out_pos", .type = KeyType::Tuple, .meaning = "the exit position (Script.SetOutPos)", .fields = shape::kPos};
constexpr Key kOutScroll{.name = "out_scroll", .type = KeyType::Tuple, .meaning = "the exit scroll rectangle (Script.SetOutScrollRect)",
                         .fields = shape::kRect};
constexpr const Key* kKeys[] = {&kTemplateKey, &keys::kMap, &keys::kStart, &keys::kLayers, &keys::kColors,
                                &keys::kBgm,   &kNpcs,      &keys::kScroll, &kOutPos,      &kOutScroll};

void townLook(const Check& c, const TownDef& d) {
    mustEqual(c.out, c.at("bgm"), "the town's BGM", d.look.bgm, 0);
    must(c.out, !d.npcs.empty(), c.at("npcs"), "the town must have its NPCs: found none");
    // NPCs are kept in file order, so an NPC's index is its entry in `npcs`.
    for (std::size_t i = 0; i < d.npcs.size(); ++i)
        mustHoldPoint(c.out, c.at(formatted("{}[{}]", kNpcs.name, i)), d.scroll, "the scroll rectangle", d.npcs[i].pos,
                      formatted("NPC {}", d.npcs[i].id));
}

void townWays(const Check& c, const TownDef& d) {
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
    c.must(d.outPos == d.look.start, c.at("out_pos"), "the out position must be the start point {}: found {}", d.look.start, d.outPos);
    c.must(d.outScroll == d.scroll, c.at("out_scroll"), "the out scroll rectangle must be the scroll rectangle {}: found {}", d.scroll, d.outScroll);
}

constexpr Relation<TownDef> kRelations[] = {
    {townLook, "the town plays BGM 0 and has its NPCs, each inside the scroll rectangle"},
    {townWays, "the scroll rectangle holds the start; the out position is the start, the out scroll rectangle the scroll rectangle"},
};
constexpr FamilyOf<TownDef> kFamily{
    .row = {.name = "town", .meaning = "the town with its service NPCs", .limits = {}, .exceptions = {}},
    .relations = kRelations,
};
constexpr const FamilyOf<TownDef>* kFamilies[] = {&kFamily};

class Town {
public:
    static constexpr HeadOf<TownDef, TownState> kHead{.name = "town", .keys = kKeys, .families = kFamilies};

    void parse(const Reader& r, const toml::table& t, TownDef* d) const {
        d->look = readLook(r);
        for (const auto& n : r.array(t, kNpcs)) {
            const auto& a = r.array(n, kNpc.name);
            if (Reader::standIn(a)) continue;
            if (a.size() != std::size(kNpcFields)) {
                r.problem(&n, formatted("{} must be [id, x, y, facing], not {} values", r.subject(n, kNpc.name), a.size()));
                continue;
            }
            // Each part is judged at its own value, against its own range.
            const std::size_t before = r.problems().size();
            const int id = r.integer(*a.get(0), kNpcId.name, static_cast<long long>(kNpcId.lo), static_cast<long long>(kNpcId.hi));
            const int x = r.integer(*a.get(1), shape::kX.name, kCoordMin, kCoordMax);
            const int y = r.integer(*a.get(2), shape::kY.name, kCoordMin, kCoordMax);
            const int facing = r.facing(*a.get(3), shape::kFacing.name);
            if (r.problems().size() != before) {
                r.leftOut();
                continue;
            }
            const bool twice = std::any_of(d->npcs.begin(), d->npcs.end(), [&](const TownNpc& o) { return o.id == id; });
            if (twice)
                r.problem(a.get(0), formatted("NPC {} is given twice", id));
            else d->npcs.push_back({id, {x, y}, facing});
        }
        d->byId.resize(d->npcs.size());
        std::iota(d->byId.begin(), d->byId.end(), std::size_t{0});
        std::sort(d->byId.begin(), d->byId.end(), [&](std::size_t a, std::size_t b) { return d->npcs[a].id < d->npcs[b].id; });
        d->scroll = r.rect(t, keys::kScroll);
        d->outPos = r.pos(t, kOutPos);
        d->outScroll = r.rect(t, kOutScroll);
    }

    std::vector<std::string> startedScenes(const TownDef&) const { return {}; }

    EntryResult Load(const TownDef& d, const Choice&, TownState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        for (const auto& n : d.npcs) createNpc(h.npc, n.id, n.pos, true);
        return 0;
    }

    EntryResult Load2(const TownDef& d, const Choice&, TownState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        h.script.SetOutPos(d.outPos.x, d.outPos.y);
        const Rect& o = d.outScroll;
        h.script.SetOutScrollRect(0, o.x1, o.y1, o.x2, o.y2);
        for (std::size_t i : d.byId) h.npc.SetDirection(d.npcs[i].id, d.npcs[i].facing);
        return 0;
    }

    EntryResult Update(const TownDef&, const Choice&, TownState& st, Host&, double dt) const {
        st.fTime += dt;
        return 0;
    }

    EntryResult EventCall(const TownDef&, const Choice&, TownState&, Host& h, std::int64_t event, std::int64_t, std::int64_t parm1,
                          std::int64_t) const {
        h.script.Log(parm1);
        if (event == 0) {
            // The town gives code 0 a branch of its own and does nothing in it; every other code
            // passes with its log line alone.
        }
        return 0;
    }

};

}  // namespace


const Template& townTemplate() {
    static const TemplateOf<Town> t;
    return t;
}

}  // namespace ss
