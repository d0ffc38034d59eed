// The guild boss battle: one boss behind door 1, which stands open from the start, fought under
// the host's mission mode with the stage timing and judging the mission itself. The players
// reaching the boss trigger start the boss scene, which starts the countdown and lifts the hold;
// the boss's death declares the win; after a time-out the players are taken out of the instance.
#include <cstdlib>

#include "templates/common.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

constexpr std::string_view kBossScene = "SceneBoss1";

struct GuildBossDef : StageDef {
    Look look;
    Spawn boss;
    Rect scroll;
    Rect bossTrigger;
    int warpOutAfterMs = 0;
    std::vector<std::string> exceptions;
};

struct GuildBossState {
    double fTime = 0;
    double outTime = 0;  // tick time summed while bMustOut is 1
    std::int8_t event = 0;  // the phase: 0, 1 armed, 2 boss scene started
    std::int8_t bMustOut = 0;
};

class GuildBoss final : public TemplateOf<GuildBoss, GuildBossDef, GuildBossState> {
public:
    std::string_view name() const override { return "guild_boss"; }

    std::unique_ptr<StageDef> parse(const Reader& r) const override {
        const auto& t = r.root();
        r.onlyKeys(t, {"template", "scenes", "map", "start", "layers", "colors", "bgm", "spawns", "scroll", "boss_trigger",
                       "warp_out_after_ms", "exceptions"});
        auto d = std::make_unique<GuildBossDef>();
        d->look = readLook(r);
        const auto spawns = readSpawns(r, t, "spawns");
        if (spawns.size() != 1) r.fail(&r.need(t, "spawns"), "the boss is the only spawn");
        d->boss = spawns[0];
        d->scroll = r.rect(t, "scroll");
        d->bossTrigger = r.rect(t, "boss_trigger");
        d->warpOutAfterMs = r.integer(t, "warp_out_after_ms", 0, 600'000);
        d->exceptions = readExceptions(r, {"players_off_by_one"});
        return d;
    }

    std::vector<std::string> scenesOf(const GuildBossDef&) const { return {std::string(kBossScene)}; }

    EntryResult load(const GuildBossDef& d, GuildBossState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        h.game.Init(MISSION_SCRIPTED);
        emitSpawns({d.boss}, h.script);
        return 0;
    }

    EntryResult load2(const GuildBossDef& d, GuildBossState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        h.script.SetObjectAction(SPAWN_HOLD.kind, 0, SPAWN_HOLD.a, SPAWN_HOLD.b);
        h.script.SetObjectAction(OBJECT_OPEN.kind, kFlowDoor, OBJECT_OPEN.a, OBJECT_OPEN.b);
        h.game.Hold(1);
        return 0;
    }

    EntryResult update(const GuildBossDef& d, GuildBossState& st, Host& h, double dt) const {
        st.fTime += dt;
        if (st.fTime > 0 && st.event == 0) {
            st.event = 1;
        } else if (st.event == 1 && h.script.CheckRectAll(d.bossTrigger.x1, d.bossTrigger.y1, d.bossTrigger.x2, d.bossTrigger.y2) == 1) {
            h.script.RegisterCore(kBossScene, -1);
            st.event = 2;
        }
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

    EntryResult eventCall(const GuildBossDef&, GuildBossState&, Host& h, std::int64_t event, std::int64_t, std::int64_t parm1,
                          std::int64_t) const {
        h.script.Log(parm1);
        if (event == SC_EVENT_MON_DIE && parm1 == kFlowBoss) {
            h.script.SetBossHPBar(0, kFlowBoss);
            h.game.StoryTimer(-1);
            h.game.StorySetSuccess(1);
        } else if (event == SC_EVENT_HUNT_FLAG) {
            h.script.SetGameFlagAll(-1, 1);
        }
        return 0;
    }

    bool hasMissionProcess() const override { return true; }
    EntryResult MissionProcess(const StageDef&, std::byte* s, Host&, std::int64_t outcome) const override {
        GuildBossState& st = state(s);
        if (outcome == TIME_OUT) {
            st.bMustOut = 1;
            // Measured from this time-out: a later one waits its full time again.
            st.outTime = 0;
        }
        return 0;
    }

    std::optional<Rect> bossTrigger(const StageDef& d, const std::byte*, int spawn) const override {
        if (spawn != kFlowBoss) return std::nullopt;
        return def(d).bossTrigger;
    }

    void checkDef(const Reader& r, const GuildBossDef& d, Problems& out) const {
        const Spawn& boss = d.boss;
        relation(r, out, boss.fourth == SPAWN_PLAIN, "spawns", "the boss takes the fourth value -1");
        relation(r, out, inside(d.scroll, d.look.start) && inside(d.scroll, boss.pos()), "scroll",
                 "the scroll rectangle holds the start and the boss");
        const Rect& trig = d.bossTrigger;
        relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, "boss_trigger", "the boss's x lies inside the boss-trigger rectangle");
        const BossForm* b = bossFormOf(r, out, d, kBossScene, kFlowDoor, kFlowBoss);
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
    static const GuildBoss t;
    return t;
}

}  // namespace ss
