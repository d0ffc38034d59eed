// The guild boss battle: one boss behind door 1, which stands open from the start, fought under
// the host's mission mode with the stage timing and judging the mission itself. The players
// reaching the boss trigger start the boss scene, which starts the countdown and lifts the hold;
// the boss's death declares the win; after a time-out the players are taken out of the instance.
#include <cstdlib>

#include "templates/common.hpp"
#include "templates/encounter_flow.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

struct GuildBossDef : StageDef {
    Look look;                            // the head of Load
    Spawn boss;                           // the only spawn
    Rect scroll;                          // the scroll rectangle Load2 sets
    int warpOutAfterMs = 0;               // after a time-out, the tick time past which the players are taken out
    std::vector<std::string> exceptions;  // the deviations from the family's relations the stage names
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
                                &keys::kBgm,   &keys::kSpawns, &keys::kScroll,  &keys::kBossTrigger, &kWarpOutAfter, &keys::kExceptions};
constexpr Named kExceptions[] = {{"players_off_by_one", "the boss scene places the players 1 px above or below the boss's y"}};
constexpr std::string_view kBossScene = "SceneBoss1";

// The boss's death, after its HP bar is hidden, is the win.
struct WinOnBossDeath : NoFlowHooks {
    void bossDied(Host& h) const {
        h.game.StoryTimer(-1);
        h.game.StorySetSuccess(1);
    }
};

class GuildBoss {
public:
    static constexpr TemplateHead<GuildBossDef, GuildBossState> kHead{.name = "guild_boss", .keys = kKeys, .exceptions = kExceptions};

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
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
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

    void check(const Reader& r, const GuildBossDef& d, Problems& out) const {
        const Spawn& boss = d.boss;
        relation(r, out, boss.fourth == SPAWN_PLAIN, spawnAt(0), "the boss takes the fourth value -1");
        relation(r, out, inside(d.scroll, d.look.start) && inside(d.scroll, boss.pos()), "scroll",
                 "the scroll rectangle holds the start and the boss");
        const Rect& trig = d.bosses[0].trigger;
        relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, "boss_trigger", "the boss's x lies inside the boss-trigger rectangle");
        const BossForm* b = bossFormOf(r, out, d, kBossScene, d.bosses[0].door, kFinalBoss);
        if (!b) return;
        const std::string key = "scenes." + std::string(kBossScene);
        relation(r, out, b->countdown.has_value(), key, std::string(kBossScene) + " starts the mission countdown (countdown = ms)");
        relation(r, out, b->effect2 == boss.pos(), key + ".effect2", "the effect 2 point is the boss position");
        const int above = b->effect2.y - b->focus.y;
        relation(r, out, b->focus.x == b->effect2.x && above >= 133 && above <= 300, key + ".focus",
                 "the boss focus point lies 133 to 300 px straight above the effect 2 point (found " + std::to_string(above) + ")");
        const int dy = std::abs(b->players.y - boss.y);
        relation(r, out, hasException(d.exceptions, "players_off_by_one") ? dy == 1 : dy == 0, key + ".players",
                 "the players are placed on the boss's y");
        const int dx = b->players.x - boss.x;
        relation(r, out, b->playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), key + ".players", "the players face the boss");
        relation(r, out, b->players.x >= trig.x1 && b->players.x <= trig.x2, key + ".players",
                 "the players are placed inside the boss-trigger rectangle's x range");
        relation(r, out, !b->weather && !b->arenaScroll, key, "the guild boss scene sets no weather and no arena scroll rectangle");
    }
};

}  // namespace

const Template& guildBossTemplate() {
    static const TemplateOf<GuildBoss> t;
    return t;
}

}  // namespace ss
