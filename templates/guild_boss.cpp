// The guild boss battle: one boss behind door 1, which stands open from the start, fought under
// the host's mission mode with the stage timing and judging the mission itself. The players
// reaching the boss trigger start the boss scene, which starts the countdown and lifts the hold;
// the boss's death declares the win; after a time-out the players are taken out of the instance.
#include "templates/common.hpp"
#include "templates/encounter_flow.hpp"
#include "templates/relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

struct GuildBossDef : StageDef {
    Look look;                            // the head of Load
    Spawn boss;                           // the only spawn
    Rect scroll;                          // the scroll rectangle Load2 sets
    int warpOutAfterMs = 0;               // after a time-out, the tick time past which the players are taken out
    // One row: no door scene, no music of its own, the trigger met without waiting for a door.
    Encounters<1> bosses;
};

struct GuildBossState : EncounterState<1> {
    double outTime = 0;  // tick time summed while bMustOut is 1
    std::int8_t bMustOut = 0;
};
static_assert(kFitsInstance<GuildBossState>);

constexpr Key kWarpOutAfter{.name = "warp_out_after_ms", .type = KeyType::Integer,
                            .meaning = "after a time-out, the tick time past which Script.WarpAction(-1) takes the players out", .lo = 0,
                            .hi = 600'000};
constexpr const Key* kKeys[] = {&kTemplateKey, &kScenesKey,  &keys::kMap,       &keys::kStart,       &keys::kLayers, &keys::kColors,
                                &keys::kBgm,   &keys::kSpawns, &keys::kScroll,  &keys::kBossTrigger, &kWarpOutAfter};
constexpr std::string_view kBossScene = "SceneBoss1";

void guildSpawn(const Check& c, const GuildBossDef& d) {
    mustEqual(c.out, c.spawn(0), "the boss's fourth value", d.boss.fourth, SPAWN_PLAIN);
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.look.start, "the start", "start", 0);
    mustHoldPoint(c.r, c.out, d.scroll, "the scroll rectangle", d.boss.pos(), "the boss", spawnAt(0), 1);
    bossInsideTrigger(c.out, c.at("boss_trigger"), d.boss.x, d.bosses[0].trigger);
}

void guildBossScene(const Check& c, const GuildBossDef& d) {
    const BossForm* b = bossFormOf(c.r, c.out, d, kBossScene, d.bosses[0].door, kFinalBoss);
    if (!b) return;
    const BossSceneAt at = bossSceneAt(c.r, d, kBossScene);
    const Place whole = c.at("scenes." + std::string(kBossScene));
    c.must(b->countdown.has_value(), whole, "{} must start the mission countdown (countdown = ms): it starts none", kBossScene);
    bossSceneSet(c.out, at, *b, c.f.bossScene, standOf(c.f.limits, d.boss.pos(), false, d.bosses[0].trigger, "the guild boss"));
}

constexpr Relation<GuildBossDef> kRelations[] = {
    {guildSpawn, "the boss takes the fourth value -1 and stands in its trigger's x range; the scroll rectangle holds the start and the boss"},
    {guildBossScene,
     "SceneBoss1 starts the mission countdown; its effect 2 point {effect2_off_boss} of the boss, the focus {focus_above} straight above "
     "it, the players {players_off_boss_y} of the boss's y inside the trigger's x range, facing the boss; no weather, no arena scroll"},
};

constexpr FamilyOf<GuildBossDef> kFamily{
    .row = {.name = "guild_boss",
            .meaning = "one boss fought under the host's mission mode",
            .limits = {.focusAbove = Span{133, 300}, .effect2OffBoss = 0, .playersOffBossY = 1},
            .exceptions = {},
            .bossScene = {.side = BossSceneRule::Side::Either, .insideTrigger = true}},
    .relations = kRelations,
};
constexpr const FamilyOf<GuildBossDef>* kFamilies[] = {&kFamily};
static_assert(kFamily.boundsSet());

// The boss's death, after its HP bar is hidden, is the win.
struct WinOnBossDeath : NoFlowHooks {
    void bossDied(Host& h) const {
        h.game.StoryTimer(-1);
        h.game.StorySetSuccess(1);
    }
};

class GuildBoss {
public:
    static constexpr HeadOf<GuildBossDef, GuildBossState> kHead{.name = "guild_boss", .keys = kKeys, .families = kFamilies};

    void parse(const Reader& r, const toml::table& t, GuildBossDef* d) const {
        d->look = readLook(r);
        const auto spawns = readSpawns(r, t, keys::kSpawns);
        if (spawns.size() != 1) r.problem(&r.need(t, keys::kSpawns), "the boss is the only spawn");
        if (!spawns.empty()) d->boss = spawns[0];
        d->scroll = r.rect(t, keys::kScroll);
        Encounter& e = d->bosses[0];
        e.trigger = r.rect(t, keys::kBossTrigger);
        e.bossScene = kBossScene;
        e.triggerNeedsDoor = false;
        d->encounters = {d->bosses};
        d->warpOutAfterMs = r.integer(t, kWarpOutAfter);
    }

    std::vector<std::string> startedScenes(const GuildBossDef&) const { return {std::string(kBossScene)}; }

    EntryResult Load(const GuildBossDef& d, const Choice&, GuildBossState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        h.game.Init(MISSION_SCRIPTED);
        h.script.CreateMon(d.boss.code, d.boss.x, d.boss.y, d.boss.fourth);
        return 0;
    }

    EntryResult Load2(const GuildBossDef& d, const Choice&, GuildBossState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        holdBosses(h.script, 1);
        h.script.SetObjectAction(OBJECT_OPEN.kind, d.bosses[0].door, OBJECT_OPEN.a, OBJECT_OPEN.b);
        h.game.Hold(1);
        return 0;
    }

    EntryResult Update(const GuildBossDef& d, const Choice&, GuildBossState& st, Host& h, double dt) const {
        encounterTick(d.bosses, st, h, dt);
        // Whatever the phase did on this tick.
        if (st.bMustOut == 1) {
            st.outTime += dt;
            if (st.outTime > d.warpOutAfterMs) {
                h.script.WarpAction(-1);
                st.bMustOut = 0;
            }
        }
        return 0;
    }

    EntryResult EventCall(const GuildBossDef& d, const Choice&, GuildBossState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.bosses, st, h, event, parm1, WinOnBossDeath{});
        return 0;
    }

    EntryResult MissionProcess(const GuildBossDef&, const Choice&, GuildBossState& st, Host&, std::int64_t outcome) const {
        if (outcome == TIME_OUT) {
            st.bMustOut = 1;
            // Measured from this time-out: a later one waits its full time again.
            st.outTime = 0;
        }
        return 0;
    }

};

}  // namespace


const Template& guildBossTemplate() {
    static const TemplateOf<GuildBoss> t;
    return t;
}

}  // namespace ss
