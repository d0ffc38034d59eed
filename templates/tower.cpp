// A King's Road floor: three counted sections in a row on one map, under a boss time attack.
// Each section's kill counter opens its door (1, 3, 5) with a door scene; behind it a boss
// waits held for the players: half boss 1, half boss 2, then the final boss. A half boss's death
// opens the door on into the next section (2, then 4).
#include <array>
#include <set>

#include "templates/common.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

constexpr int kSections = 3;
constexpr int kBosses = 3;  // spawn 0 the final boss, 1 and 2 the half bosses
constexpr int kFirstRegular = kBosses;
constexpr int kDeathTimerMs = 300000;

// What each section joins that no floor changes.
struct SectionRule {
    std::string_view doorScene;
    int door;
    std::string_view bossScene;
    int boss;     // spawn index, also the HP-bar slot
    int bossBgm;  // set right before the boss scene starts
    int nextDoor;  // opened by the half boss's death; 0 for the final boss
};
constexpr std::array<SectionRule, kSections> kRules{{
    {"DoorScene1", 1, "SceneBoss1", 1, 5, 2},
    {"DoorScene2", 3, "SceneBoss2", 2, 5, 4},
    {"DoorScene3", 5, "SceneBoss3", 0, 1, 0},
}};

struct TowerDef : StageDef {
    Look look;
    int bossFacing = DIR_LEFT;
    int weather = 0;
    std::vector<Spawn> spawns;
    Rect scroll;
    std::array<BossFlow, kSections> sections;
    std::vector<std::string> exceptions;
};

// The floor's variables as its top level sets them, section by section: MonCount, MonCount1,
// MonCount2; Check, Check1, Check2; pal1, pal3, pal5. `phase` is the scripts' `event`, kept
// apart from EventCall's event code; once[1], once[2] are event1 and event2; live[1], live[2]
// the half-boss flags halfBossLive and halfBossLive2.
struct TowerState {
    double fTime = 0;
    std::array<std::int64_t, kSections> monCount{};
    std::array<std::int8_t, kSections> check{};
    std::array<std::int8_t, kSections> pal{1, 1, 1};
    std::array<std::int8_t, kSections> live{1, 1, 1};
    std::array<std::int8_t, kSections> once{};
    std::int8_t phase = 0;
};

constexpr Key kWeather{.name = "weather", .type = KeyType::Integer, .meaning = "the weather element set in Load2",
                       .lo = WEATHER_FIRE, .hi = WEATHER_WIND};
constexpr const Key* kSectionFields[] = {&keys::kCounted, &keys::kDoorThreshold, &keys::kBossTrigger};
constexpr Key kSectionsKey{.name = "sections", .type = KeyType::TableList,
                        .meaning = "the floor's three sections ([[sections]]), section 1 first: doors 1, 3 and 5", .fields = kSectionFields};
constexpr const Key* kKeys[] = {&kTemplateKey,   &kScenesKey,        &keys::kSameScenesAs, &keys::kMap,    &keys::kStart,
                                &keys::kLayers,  &keys::kColors,     &keys::kBgm,          &keys::kBossFacing, &kWeather,
                                &keys::kSpawns,  &keys::kScroll,     &kSectionsKey,           &keys::kExceptions};
constexpr Named kExceptions[] = {
    {"half_boss_codes_swapped", "half boss 1 takes the code after half boss 2's"},
    {"long_floor", "the floor has 56 spawns"},
};

class Tower final : public TemplateOf<Tower, TowerDef, TowerState> {
public:
    std::string_view name() const override { return "tower"; }

    Keys keys() const override { return kKeys; }
    std::span<const Named> exceptions() const override { return kExceptions; }

    std::unique_ptr<StageDef> parse(const Reader& r) const override {
        const auto& t = r.root();
        auto d = std::make_unique<TowerDef>();
        d->look = readLook(r);
        d->bossFacing = r.facing(t, keys::kBossFacing);
        d->weather = r.integer(t, kWeather);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        if (d->spawns.size() <= kBosses) r.problem(&r.need(t, keys::kSpawns), "a floor has its three bosses and its regular monsters");
        const int last = static_cast<int>(d->spawns.size()) - 1;
        d->scroll = r.rect(t, keys::kScroll);
        const auto& secs = r.array(t, kSectionsKey);
        if (secs.size() != kSections && !Reader::standIn(secs)) r.problem(&secs, "a floor has three [[sections]], section 1 first");
        for (std::size_t i = 0; i < kSections && i < secs.size(); ++i) {
            const auto& s = r.table(*secs.get(i), "section");
            r.onlyKeys(s, kSectionFields);
            BossFlow& f = d->sections[i];
            readCounting(r, s, last, f);
            f.bossBgm = kRules[i].bossBgm;
            f.doorScene = kRules[i].doorScene;
            f.bossScene = kRules[i].bossScene;
        }
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
        readSameScenesAs(r, *d);
        return d;
    }

    std::vector<std::string> scenesOf(const TowerDef&) const {
        std::vector<std::string> out;
        for (const auto& s : kRules) out.emplace_back(s.doorScene);
        for (const auto& s : kRules) out.emplace_back(s.bossScene);
        return out;
    }

    EntryResult load(const TowerDef& d, TowerState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[0].code);
        return 0;
    }

    EntryResult load2(const TowerDef& d, TowerState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        holdBosses(h.script, kBosses);
        faceBosses(h.script, kBosses, d.bossFacing);
        h.script.WeatherEffect(d.weather, 0);
        // The host runs the time attack; nothing on the floor reads or re-arms it.
        h.script.SetDeathTimer(0, kDeathTimerMs);
        return 0;
    }

    EntryResult update(const TowerDef& d, TowerState& st, Host& h, double dt) const {
        st.fTime += dt;
        // One chain: the first branch whose guard holds acts, so at most one boss scene starts
        // per tick. Section 1 is armed by the phase, the later ones by their one-shot flags; the
        // final boss's trigger has no half-boss flag.
        if (st.fTime > 0 && st.phase == 0) {
            st.phase = 1;
            return 0;
        }
        for (std::size_t i = 0; i < kSections; ++i) {
            const SectionRule& rule = kRules[i];
            const bool half = rule.boss != 0;
            if (half && st.live[i] != 1) continue;
            if (i == 0 ? st.phase != 1 : st.once[i] != 0) continue;
            if (!flowTriggerMet(d.sections[i], h, st.check[i])) continue;
            flowStartBoss(d.sections[i], h);
            st.pal[i] = 0;
            if (i == 0) st.phase = 2; else st.once[i] = 1;
            break;
        }
        return 0;
    }

    EntryResult eventCall(const TowerDef& d, TowerState& st, Host& h, std::int64_t event, std::int64_t, std::int64_t parm1,
                          std::int64_t) const {
        h.script.Log(parm1);
        if (event == SC_EVENT_OBJECT) {
            for (std::size_t i = 0; i < kSections; ++i) flowCatchBoss(h, parm1, kRules[i].door, st.pal[i]);
        } else if (event == SC_EVENT_MON_DIE) {
            if (parm1 == 0) {
                h.script.SetBossHPBar(0, 0);
            } else if (parm1 == 1 || parm1 == 2) {
                // The section whose boss died; its half boss was fought under a boss BGM.
                const std::size_t i = static_cast<std::size_t>(parm1 - 1);
                h.script.SetBGM(d.look.bgm);
                h.script.SetObjectAction(OBJECT_OPEN.kind, kRules[i].nextDoor, OBJECT_OPEN.a, OBJECT_OPEN.b);
                h.script.SetBossHPBar(0, static_cast<int>(parm1));
                st.live[i] = 0;
            } else {
                for (std::size_t i = 0; i < kSections; ++i)
                    if (flowCounts(d.sections[i], parm1)) { ++st.monCount[i]; break; }
            }
        } else if (event == SC_EVENT_HUNT_FLAG) {
            h.script.SetGameFlagAll(-1, 1);
        }
        // The door chain runs after every event and opens at most one door.
        for (std::size_t i = 0; i < kSections; ++i) {
            if (!flowDoorDue(d.sections[i], st.monCount[i], st.check[i])) continue;
            flowOpenDoor(d.sections[i], h, kRules[i].door);
            st.check[i] = 1;
            break;
        }
        return 0;
    }

    // Each boss waits in its own section's rectangle.
    std::optional<Rect> bossTrigger(const StageDef& sd, const std::byte*, int spawn) const override {
        for (std::size_t i = 0; i < kSections; ++i)
            if (kRules[i].boss == spawn) return def(sd).sections[i].bossTrigger;
        return std::nullopt;
    }

    void checkDef(const Reader& r, const TowerDef& d, Problems& out) const;
};

void Tower::checkDef(const Reader& r, const TowerDef& d, Problems& out) const {
    auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    const int last = static_cast<int>(d.spawns.size()) - 1;
    const int count = last + 1;
    if (ex("long_floor"))
        relation(r, out, count == 56, "spawns", "a long floor has 56 spawns");
    else
        relation(r, out, count == 43 || count == 48, "spawns", "a floor has 43 or 48 spawns");

    // Counted ranges: one after the other from the first regular monster to the last spawn.
    int next = kFirstRegular;
    for (std::size_t i = 0; i < kSections; ++i) {
        const BossFlow& s = d.sections[i];
        const std::string key = "sections";
        relation(r, out, s.countedLo == next, key,
                 "section " + std::to_string(i + 1) + "'s counted range starts at spawn " + std::to_string(next));
        relation(r, out, s.doorThreshold == s.countedHi - s.countedLo + 1, key,
                 "section " + std::to_string(i + 1) + "'s door threshold equals the number of its regular monsters");
        next = s.countedHi + 1;
    }
    relation(r, out, next == count, "sections", "section 3's counted range ends at the last spawn");

    // Monster codes: four regular codes, then half boss 1, half boss 2 and the final boss.
    std::set<int> regular;
    for (int i = kFirstRegular; i < count; ++i) regular.insert(d.spawns[static_cast<std::size_t>(i)].code);
    const int c0 = regular.empty() ? 0 : *regular.begin();
    relation(r, out, regular.size() == 4 && *regular.rbegin() == c0 + 3, "spawns", "the regular monsters take four consecutive codes");
    const bool swapped = ex("half_boss_codes_swapped");
    relation(r, out, d.spawns[1].code == c0 + (swapped ? 5 : 4) && d.spawns[2].code == c0 + (swapped ? 4 : 5) && d.spawns[0].code == c0 + 6,
             "spawns",
             swapped ? "half boss 1 takes the code after half boss 2's, then the final boss's follows"
                     : "half boss 1, half boss 2 and the final boss take the three codes after the regular ones");
    // The elites: the highest regular code on two spawns of two different sections.
    std::set<std::size_t> eliteSections;
    int elites = 0;
    for (std::size_t s = 0; s < kSections; ++s)
        for (int i = d.sections[s].countedLo; i <= d.sections[s].countedHi && i < count; ++i)
            if (d.spawns[static_cast<std::size_t>(i)].code == c0 + 3) ++elites, eliteSections.insert(s);
    relation(r, out, elites == 2 && eliteSections.size() == 2, "spawns", "the highest regular code stands on two spawns, in two different sections");

    for (int i = 0; i < kBosses; ++i)
        relation(r, out, d.spawns[static_cast<std::size_t>(i)].fourth == SPAWN_PLAIN, "spawns", "spawn " + std::to_string(i) + ": a boss takes the fourth value -1");
    const int fourth = d.spawns[kFirstRegular].fourth;
    relation(r, out, fourth == -1 || fourth == 150000, "spawns", "the regular monsters take -1 or 150000");
    for (int i = kFirstRegular; i < count; ++i)
        relation(r, out, d.spawns[static_cast<std::size_t>(i)].fourth == fourth, "spawns",
                 "spawn " + std::to_string(i) + ": every regular monster of a floor takes the same fourth value");

    relation(r, out, d.look.bgm == 2 || d.look.bgm == 6, "bgm", "a floor's stage BGM is 2 or 6");
    relation(r, out, d.weather <= WEATHER_EARTH, "weather", "a floor's weather is element 0 to 2");
    relation(r, out, d.bossFacing != d.look.startFacing, "boss_facing", "the bosses face opposite to the start");
    relation(r, out, inside(d.scroll, d.look.start), "scroll", "the scroll rectangle holds the start");

    // The players walk from the start toward the far end: section 1, its door, its boss, ...
    const bool startRight = d.look.startFacing == DIR_LEFT;
    const int sign = startRight ? -1 : 1;
    int from = d.look.start.x;
    for (std::size_t i = 0; i < kSections; ++i) {
        const SectionRule& rule = kRules[i];
        const BossFlow& sec = d.sections[i];
        const Rect& trig = sec.bossTrigger;
        const Spawn& boss = d.spawns[static_cast<std::size_t>(rule.boss)];
        const std::string n = std::to_string(i + 1);
        relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, "sections", "section " + n + "'s boss stands within its rectangle's x range");
        relation(r, out, inside(d.scroll, boss.pos()), "spawns", "section " + n + "'s boss stands inside the scroll rectangle");
        const DoorForm* door = doorFormOf(r, out, d, rule.doorScene);
        if (door) {
            const int beyond = startRight ? door->focus.x - trig.x2 : trig.x1 - door->focus.x;
            relation(r, out, beyond >= 58 && beyond <= 132, "scenes." + std::string(rule.doorScene) + ".focus",
                     "the door focus point lies 58 to 132 px outside section " + n + "'s rectangle, on the start side");
            // Each section's regular monsters stand between where the section begins and its door.
            for (int k = sec.countedLo; k <= sec.countedHi && k < count; ++k) {
                const Spawn& m = d.spawns[static_cast<std::size_t>(k)];
                relation(r, out, sign * (m.x - from) > 0 && sign * (door->focus.x - m.x) > 0 && inside(d.scroll, m.pos()), "spawns",
                         "spawn " + std::to_string(k) + " stands outside section " + n);
            }
        }
        if (const BossForm* b = bossFormOf(r, out, d, rule.bossScene, rule.door, rule.boss)) {
            checkBossScene(r, out, rule.bossScene, *b, boss, startRight, {170, 234, 254, 437});
            const std::string key = "scenes." + std::string(rule.bossScene);
            relation(r, out, b->players.x >= trig.x1 && b->players.x <= trig.x2 && b->playersFacing == d.look.startFacing,
                     key + ".players", "the players are placed within the rectangle's x range, with the start facing");
            relation(r, out, !b->arenaScroll, key + ".arena_scroll", "no floor sets an arena scroll rectangle");
        }
        // The next section begins beyond this one's boss arena.
        from = startRight ? trig.x1 : trig.x2;
    }
}

}  // namespace

const Template& towerTemplate() {
    static const Tower t;
    return t;
}

}  // namespace ss
