// The single-boss stage: one boss held behind door 1, a run of counted regular monsters, and
// chests nobody counts. Enough counted deaths open the door; the players reaching the boss
// trigger start the boss scene; the boss's death hides its HP bar and sets the boss-death BGM.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "templates/boss_flow.hpp"
#include "templates/common.hpp"
#include "templates/story_layer.hpp"
#include "templates/story_relations.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

std::size_t readRelations(const Reader& r) {
    const toml::node* n = r.root().get("relations");
    if (!n) return 0;
    const std::string v = r.string(*n, "relations");
    for (std::size_t i = 0; i < std::size(kStoryRelations); ++i)
        if (kStoryRelations[i].name == v) return i;
    r.fail(n, "unknown relations \"" + v + "\" (known: early, middle, late)");
}

// The chest codes of the late story stages, by the chest's place in the spawn list.
constexpr int kFirstChestCodes[] = {557, 558, 644, 1697};
constexpr int kSecondChestCodes[] = {691, 692, 557, 558, 1698};

bool among(int code, std::span<const int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

struct SingleBossDef : StageDef {
    Look look;
    int bossFacing = DIR_LEFT;
    std::optional<int> load2Weather;
    std::vector<Spawn> spawns;
    std::vector<int> chests;
    Rect scroll;
    std::vector<std::string> exceptions;
    // Index into kStoryRelations.
    std::size_t relations = 0;
    // Counted range, door threshold, boss trigger and the two boss BGMs.
    BossFlow flow;
    std::optional<StoryLayer> story;
};

// The stage's variables, as its top level initialises them.
struct SingleBossState : BossState {
    // Only the story layer's tutorial rectangle reads and writes it.
    std::int8_t tutorial = 0;
};

class SingleBoss final : public TemplateOf<SingleBoss, SingleBossDef, SingleBossState> {
public:
    std::string_view name() const override { return "single_boss"; }

    std::unique_ptr<StageDef> parse(const Reader& r) const override {
        const auto& t = r.root();
        r.onlyKeys(t, {"template", "scenes", "map", "start", "layers", "colors", "bgm", "boss_bgm", "boss_death_bgm",
                       "boss_facing", "load2_weather", "spawns", "chests", "counted", "door_threshold", "scroll",
                       "boss_trigger", "exceptions", "story", "relations"});
        auto d = std::make_unique<SingleBossDef>();
        d->look = readLook(r);
        d->flow.bossBgm = readBgm(r, t, "boss_bgm");
        d->flow.bossDeathBgm = readBgm(r, t, "boss_death_bgm");
        d->bossFacing = r.facing(t, "boss_facing");
        d->load2Weather = r.optInteger(t, "load2_weather", WEATHER_FIRE, WEATHER_WIND);
        d->spawns = readSpawns(r, t, "spawns");
        if (d->spawns.empty()) r.fail(&r.need(t, "spawns"), "spawn 0, the boss, is missing");
        const int last = static_cast<int>(d->spawns.size()) - 1;
        for (const auto& n : r.array(t, "chests")) {
            int c = r.integer(n, "chest index", 1, last);
            if (std::find(d->chests.begin(), d->chests.end(), c) != d->chests.end()) r.fail(&n, "chest index given twice");
            d->chests.push_back(c);
        }
        readCounting(r, t, last, d->flow);
        d->scroll = r.rect(t, "scroll");
        d->exceptions = readExceptions(r, {"start_faces_away", "players_off_by_one", "effect2_off_by_one", "story_npc_turns_away",
                                           "boss_faces_away", "players_above_boss", "effect2_beside_focus", "boss_death_bgm_apart"});
        d->relations = readRelations(r);
        d->story = readStory(r);
        return d;
    }

    std::vector<std::string> scenesOf(const SingleBossDef& d) const {
        std::vector<std::string> v{d.flow.doorScene, d.flow.bossScene};
        if (d.story) v.emplace_back(kStoryScene);
        return v;
    }

    EntryResult load(const SingleBossDef& d, SingleBossState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[kFlowBoss].code);
        if (d.story) storyLoad(*d.story, h);
        return 0;
    }

    EntryResult load2(const SingleBossDef& d, SingleBossState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        h.script.SetObjectAction(SPAWN_HOLD.kind, kFlowBoss, SPAWN_HOLD.a, SPAWN_HOLD.b);
        h.script.SetEnemyDirection(kFlowBoss, d.bossFacing);
        if (d.load2Weather) h.script.WeatherEffect(*d.load2Weather, 0);
        if (d.story) storyLoad2(*d.story, h);
        return 0;
    }

    EntryResult update(const SingleBossDef& d, SingleBossState& st, Host& h, double dt) const {
        flowTick(d.flow, st, h, dt, StoryHooks{d.story});
        // Outside the chain: it also runs on the arming tick and in every phase.
        if (d.story) tutorialStep(*d.story, st.tutorial, h);
        return 0;
    }

    EntryResult eventCall(const SingleBossDef& d, SingleBossState& st, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        flowEvent(d.flow, st, h, event, parm1, StoryHooks{d.story});
        return 0;
    }

    void checkDef(const Reader& r, const SingleBossDef& d, Problems& out) const;
};

void SingleBoss::checkDef(const Reader& r, const SingleBossDef& d, Problems& out) const {
    const StoryRelations& rel = kStoryRelations[d.relations];
    const Spawn& boss = d.spawns[kFlowBoss];
    const int last = static_cast<int>(d.spawns.size()) - 1;
    auto isChest = [&](int i) { return std::find(d.chests.begin(), d.chests.end(), i) != d.chests.end(); };
    auto ex = [&](std::string_view e) { return hasException(d.exceptions, e); };
    auto span = [](const Span& s) { return std::to_string(s.lo) + " to " + std::to_string(s.hi) + " px"; };

    // Spawn layout: boss, chests at the head, one unbroken run of regular monsters, a last chest.
    int head = 0;
    while (isChest(head + 1)) ++head;
    const int lastChest = isChest(last) && last > head ? 1 : 0;
    relation(r, out, static_cast<int>(d.chests.size()) == head + lastChest, "chests",
             "chests must stand at index 1 (and 2) or as the last spawn");
    relation(r, out, head <= 2, "chests", "at most two chests stand before the regular monsters");
    const int regular = last - head - lastChest;
    relation(r, out, d.flow.countedLo == head + 1 && d.flow.countedHi == head + regular, "counted",
             "the counted range must cover exactly the regular monsters (" + std::to_string(head + 1) + ".." +
                 std::to_string(head + regular) + ")");
    relation(r, out, d.spawns.size() >= 17 && d.spawns.size() <= 38, "spawns", "a single-boss stage has 17 to 38 spawns");
    // Only a stage with the story layer opens its door before every regular monster has died.
    if (d.story)
        relation(r, out, d.flow.doorThreshold < regular, "door_threshold",
                 "with the story layer the door threshold lies below the number of regular monsters (" + std::to_string(regular) + ")");
    else
        relation(r, out, d.flow.doorThreshold == regular, "door_threshold",
                 "the door threshold must equal the number of regular monsters (" + std::to_string(regular) + ")");

    relation(r, out, boss.fourth == SPAWN_PLAIN, "spawns", "the boss takes the fourth value -1");
    for (int c : d.chests) relation(r, out, d.spawns[static_cast<std::size_t>(c)].fourth == SPAWN_PLAIN, "spawns", "chests take the fourth value -1");
    const int firstFourth = d.spawns[static_cast<std::size_t>(d.flow.countedLo)].fourth;
    for (int i = d.flow.countedLo; i <= d.flow.countedHi; ++i) {
        int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        relation(r, out, f == -1 || f == 150000, "spawns", "spawn " + std::to_string(i) + ": a regular monster takes -1 or 150000");
        if (rel.oneRegularFourth)
            relation(r, out, f == firstFourth, "spawns", "spawn " + std::to_string(i) + ": every regular monster takes one fourth value");
    }
    if (rel.chestCodes) {
        if (head >= 1)
            relation(r, out, among(d.spawns[1].code, kFirstChestCodes), "spawns", "chest 1 is 557, 558, 644 or 1697");
        const int second = head == 2 ? 2 : lastChest ? last : -1;
        if (second > 0)
            relation(r, out, among(d.spawns[static_cast<std::size_t>(second)].code, kSecondChestCodes), "spawns",
                     "the second chest is 691, 692, 557, 558 or 1698");
        for (int i = d.flow.countedLo; i <= d.flow.countedHi; ++i) {
            const int code = d.spawns[static_cast<std::size_t>(i)].code;
            relation(r, out, !among(code, kFirstChestCodes) && !among(code, kSecondChestCodes), "spawns",
                     "spawn " + std::to_string(i) + ": a regular monster bears a chest code");
        }
    }
    if (rel.scrollHoldsEverySpawn)
        for (std::size_t i = 0; i < d.spawns.size(); ++i)
            relation(r, out, inside(d.scroll, d.spawns[i].pos()), "spawns", "spawn " + std::to_string(i) + " stands outside the scroll rectangle");
    if (lastChest && head >= 1)
        relation(r, out, d.spawns[1].pos() == d.spawns[static_cast<std::size_t>(last)].pos(), "spawns",
                 "the last chest stands on the spot of chest 1");

    relation(r, out, (d.flow.bossDeathBgm == d.look.bgm) != ex("boss_death_bgm_apart"), "boss_death_bgm",
             ex("boss_death_bgm_apart") ? "the boss-death BGM is declared to differ from the stage BGM"
                                        : "the boss-death BGM equals the stage BGM");
    relation(r, out, d.look.bgm == 2 || d.look.bgm == 4 || d.look.bgm == 7 || d.look.bgm == 8, "bgm", "a story stage BGM is 2, 4, 7 or 8");
    relation(r, out, d.flow.bossBgm == 1 || d.flow.bossBgm == 5 || d.flow.bossBgm == 6, "boss_bgm", "a boss BGM is 1, 5 or 6");

    const Rect& trig = d.flow.bossTrigger;
    relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, "boss_trigger", "the boss's x lies inside the boss-trigger rectangle");
    if (rel.triggerBottom)
        relation(r, out, rel.triggerBottom->holds(trig.y2 - boss.y), "boss_trigger",
                 "the boss-trigger rectangle's bottom edge lies between " + std::to_string(-rel.triggerBottom->lo) + " px above and " +
                     std::to_string(rel.triggerBottom->hi) + " px below the boss");
    if (rel.triggerHeight)
        relation(r, out, rel.triggerHeight->holds(trig.y2 - trig.y1), "boss_trigger",
                 "the boss-trigger rectangle is " + span(*rel.triggerHeight) + " high");
    if (rel.scrollHoldsStart)
        relation(r, out, inside(d.scroll, d.look.start) && inside(d.scroll, boss.pos()) && d.scroll.x1 <= trig.x1 && trig.x2 <= d.scroll.x2,
                 "scroll", "the scroll rectangle holds the start, the boss and the boss-trigger rectangle's x range");
    if (rel.scrollHoldsScene)
        relation(r, out, inside(d.scroll, {trig.x1, trig.y1}) && inside(d.scroll, {trig.x2, trig.y2}), "scroll",
                 "the scroll rectangle holds the boss-trigger rectangle");

    const bool startRight = d.look.start.x > boss.x;
    const int towardBoss = startRight ? DIR_LEFT : DIR_RIGHT;
    relation(r, out, (d.look.startFacing == towardBoss) != ex("start_faces_away"), "start",
             ex("start_faces_away") ? "the start is declared to face away from the boss" : "the start faces the boss");

    const Scene* door = d.scene(d.flow.doorScene);
    const Scene* bossScene = d.scene(d.flow.bossScene);
    const std::optional<DoorForm> doorForm = door ? dialogueDoorForm(*door) : std::nullopt;
    if (d.story) checkStory(r, d, *d.story, d.look, ex("story_npc_turns_away"), d.flow.doorScene, out);
    relation(r, out, !ex("story_npc_turns_away") || d.story, "exceptions", "story_npc_turns_away needs a [story] table");
    if (!doorForm) {
        out.push_back(r.at(&r.root(), "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block"));
    } else {
        const bool storyBlock = std::any_of(door->steps.begin(), door->steps.end(), [](const SceneStep& st) { return st.isGate(); });
        relation(r, out, !storyBlock || d.story, "story", "a door scene with story lines needs the stage's [story] table");
        const Pos f = doorForm->focus;
        const bool doorRight = f.x > boss.x;
        relation(r, out, ((d.bossFacing == DIR_RIGHT) == doorRight) != ex("boss_faces_away"), "boss_facing",
                 ex("boss_faces_away") ? "the boss is declared to face away from the door" : "the boss faces the door");
        if (rel.startOnDoorSide) relation(r, out, startRight == doorRight, "start", "the start lies on the door's side of the boss");
        const int beyond = doorRight ? f.x - trig.x2 : trig.x1 - f.x;
        relation(r, out, rel.doorBeyond.holds(beyond), "scenes.DoorScene1.focus",
                 "the door focus point lies " + span(rel.doorBeyond) + " outside the boss-trigger rectangle in x");
        if (rel.doorAbove)
            relation(r, out, rel.doorAbove->holds(boss.y - f.y), "scenes.DoorScene1.focus",
                     "the door focus point lies " + span(*rel.doorAbove) + " above the boss");
        if (rel.scrollHoldsScene) relation(r, out, inside(d.scroll, f), "scenes.DoorScene1.focus", "the scroll rectangle holds the door focus point");
    }
    if (!bossScene || !bossScene->boss()) {
        out.push_back(r.at(&r.root(), "SceneBoss1 must be declared with form \"boss\""));
        return;
    }
    const BossForm& b = *bossScene->boss();
    relation(r, out, b.door == kFlowDoor && b.spawn == kFlowBoss, "scenes.SceneBoss1", "SceneBoss1 closes door 1 and releases spawn 0");
    const int above = (rel.focusAboveBoss ? boss.y : b.effect2.y) - b.focus.y;
    relation(r, out, (b.focus.x == b.effect2.x) != ex("effect2_beside_focus") && rel.focusAbove.holds(above), "scenes.SceneBoss1.focus",
             "the boss focus point lies " + span(rel.focusAbove) + " straight above the " + (rel.focusAboveBoss ? "boss" : "effect 2 point"));
    if (rel.focusOffBoss)
        relation(r, out, std::abs(b.focus.x - boss.x) <= *rel.focusOffBoss, "scenes.SceneBoss1.focus",
                 "the boss focus point's x lies within " + std::to_string(*rel.focusOffBoss) + " px of the boss's");
    const Pos want2 = ex("effect2_off_by_one") ? Pos{boss.x, boss.y + 1} : boss.pos();
    relation(r, out, std::abs(b.effect2.x - want2.x) <= rel.effect2OffBoss && std::abs(b.effect2.y - want2.y) <= rel.effect2OffBoss,
             "scenes.SceneBoss1.effect2",
             rel.effect2OffBoss ? "the effect 2 point lies within " + std::to_string(rel.effect2OffBoss) + " px of the boss position"
                                : std::string("the effect 2 point is the boss position"));
    const int dy = b.players.y - boss.y;
    const bool onBossY = ex("players_off_by_one") ? std::abs(dy) == 1 : ex("players_above_boss") ? dy >= -8 && dy < 0
                                                                                                   : std::abs(dy) <= rel.playersOffBossY;
    relation(r, out, onBossY, "scenes.SceneBoss1.players", "the players are placed on the boss's y");
    const int dx = b.players.x - boss.x;
    const bool doorSide = doorForm && ((doorForm->focus.x > boss.x) == (dx > 0));
    const bool beforeDoor = !rel.playersBeforeDoor || (doorForm && std::abs(dx) < std::abs(doorForm->focus.x - boss.x));
    const bool inTrigger = !rel.playersInsideTrigger || (b.players.x >= trig.x1 && b.players.x <= trig.x2);
    relation(r, out, rel.playersDistance.holds(std::abs(dx)) && doorSide && beforeDoor && inTrigger, "scenes.SceneBoss1.players",
             "the players stand " + span(rel.playersDistance) + " from the boss on the door's side" +
                 (rel.playersInsideTrigger ? ", inside the trigger's x range" : "") + (rel.playersBeforeDoor ? ", short of the door" : ""));
    relation(r, out, b.playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), "scenes.SceneBoss1.players", "the players face the boss");
    if (rel.scrollHoldsScene) relation(r, out, inside(d.scroll, b.players), "scenes.SceneBoss1.players", "the scroll rectangle holds the placed players");
    if (b.weather) {
        const bool windTwo = rel.windVariant && b.weather->element == WEATHER_WIND && b.weather->variant == 1;
        relation(r, out, windTwo || (b.weather->variant == 0 && (rel.windVariant || b.weather->element <= WEATHER_EARTH)),
                 "scenes.SceneBoss1.weather",
                 rel.windVariant ? "boss-scene weather takes variant 0, or 1 with wind" : "boss-scene weather is element 0 to 2 with variant 0");
    }
    if (!b.arenaScroll) return;
    relation(r, out, rel.arenaScroll, "scenes.SceneBoss1.arena_scroll", "no single-boss stage of these relations sets an arena scroll rectangle");
    const Rect& a = *b.arenaScroll;
    relation(r, out, b.arenaScrollAt == BossForm::ScrollAt::Fade && !b.weather, "scenes.SceneBoss1.arena_scroll",
             "an arena scroll rectangle is set under the fade, in a boss scene without weather");
    relation(r, out, inside(a, {trig.x1, trig.y1}) && inside(a, {trig.x2, trig.y2}) && inside(a, boss.pos()) && inside(a, b.players) &&
                         (!doorForm || inside(a, doorForm->focus)),
             "scenes.SceneBoss1.arena_scroll", "the arena scroll rectangle holds the boss-trigger rectangle, the boss, the players and the door focus point");
}

}  // namespace

const Template& singleBossTemplate() {
    static const SingleBoss t;
    return t;
}

}  // namespace ss
