// The single-boss stage: one boss held behind door 1, a run of counted regular monsters, and
// chests nobody counts. Enough counted deaths open the door; the players reaching the boss
// trigger start the boss scene; the boss's death hides its HP bar and sets the boss-death BGM.
#include <algorithm>
#include <cstdlib>

#include "templates/common.hpp"
#include "templates/story_layer.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {


struct SingleBossDef : StageDef {
    Look look;
    int bossFacing = DIR_LEFT;
    std::optional<int> load2Weather;
    std::vector<Spawn> spawns;
    std::vector<int> chests;
    Rect scroll;
    std::vector<std::string> exceptions;
    std::optional<StoryLayer> story;
    // The one row of the encounter table: counted range, door threshold, boss trigger and the
    // two boss BGMs.
    Encounters<1> bosses;

    const Encounter& boss() const { return bosses[0]; }
};

// The stage's variables, as its top level initialises them.
struct SingleBossState : EncounterState<1> {
    // Only the story layer's tutorial rectangle reads and writes it.
    std::int8_t tutorial = 0;
};

constexpr Key kChest{.name = "chest index", .type = KeyType::Integer, .meaning = "a spawn index other than the boss's", .lo = 1, .hi = 200};
constexpr Key kChests{.name = "chests", .type = KeyType::List, .meaning = "the spawns that are treasure chests, which nothing counts",
                      .element = &kChest};
constexpr Key kLoad2Weather{.name = "load2_weather", .type = KeyType::Integer, .meaning = "a weather element set at the end of Load2",
                            .lo = WEATHER_FIRE, .hi = WEATHER_WIND, .presence = Presence::Optional, .absent = "no weather"};
constexpr const Key* kKeys[] = {&kTemplateKey,  &kScenesKey,      &kTimeAttackKey,      &keys::kMap,          &keys::kStart,     &keys::kLayers,
                                &keys::kColors, &keys::kBgm,      &keys::kBossBgm,      &keys::kBossDeathBgm, &keys::kBossFacing,
                                &kLoad2Weather, &keys::kSpawns,   &kChests,             &keys::kCounted,   &keys::kDoorThreshold,
                                &keys::kScroll, &keys::kBossTrigger, &keys::kExceptions, &keys::kStory};
constexpr Named kExceptions[] = {
    {"start_faces_away", "the start faces away from the boss"},
    {"players_off_by_one", "the boss scene places the players 1 px above or below the boss's y"},
    {"effect2_off_by_one", "the boss scene's effect 2 point lies 1 px below the boss"},
    {"story_npc_turns_away", "the story scene turns one story NPC away from the start"},
};

class SingleBoss {
public:
    using Def = SingleBossDef;
    using State = SingleBossState;

    std::string_view name() const { return "single_boss"; }

    Keys keys() const { return kKeys; }
    std::span<const Named> exceptions() const { return kExceptions; }

    std::unique_ptr<StageDef> parse(const Reader& r) const {
        const auto& t = r.root();
        auto d = std::make_unique<SingleBossDef>();
        d->look = readLook(r);
        Encounter& boss = d->bosses[0];
        boss.doorScene = "DoorScene1";
        boss.bossScene = "SceneBoss1";
        boss.approach = Approach::BossSpot;
        boss.bossBgm = readBgm(r, t, keys::kBossBgm);
        boss.deathBgm = readBgm(r, t, keys::kBossDeathBgm);
        d->bossFacing = r.facing(t, keys::kBossFacing);
        d->load2Weather = r.optInteger(t, kLoad2Weather);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        if (d->spawns.empty()) r.problem(&r.need(t, keys::kSpawns), "spawn 0, the boss, is missing");
        const int last = static_cast<int>(d->spawns.size()) - 1;
        for (const auto& n : r.array(t, kChests)) {
            const int c = r.integer(n, kChest.name, 1, last);
            if (std::find(d->chests.begin(), d->chests.end(), c) != d->chests.end()) r.problem(&n, "chest index given twice");
            else d->chests.push_back(c);
        }
        readCounting(r, t, last, boss);
        d->encounters = {d->bosses};
        d->scroll = r.rect(t, keys::kScroll);
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
        d->story = readStory(r);
        return d;
    }

    std::vector<std::string> startedScenes(const SingleBossDef& d) const {
        std::vector<std::string> v{d.boss().doorScene, d.boss().bossScene};
        if (d.story) v.emplace_back(kStoryScene);
        return v;
    }

    EntryResult Load(const SingleBossDef& d, const Choice&, SingleBossState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[kFinalBoss].code);
        if (d.story) storyLoad(*d.story, h);
        return 0;
    }

    EntryResult Load2(const SingleBossDef& d, const Choice&, SingleBossState&, Host& h, double) const {
        const Rect& s = d.scroll;
        h.script.SetScrollRect(s.x1, s.y1, s.x2, s.y2);
        h.script.SetObjectAction(SPAWN_HOLD.kind, kFinalBoss, SPAWN_HOLD.a, SPAWN_HOLD.b);
        h.script.SetEnemyDirection(kFinalBoss, d.bossFacing);
        if (d.load2Weather) h.script.WeatherEffect(*d.load2Weather, 0);
        if (d.story) storyLoad2(*d.story, h);
        return 0;
    }

    EntryResult Update(const SingleBossDef& d, const Choice&, SingleBossState& st, Host& h, double dt) const {
        encounterTick(d.bosses, st, h, dt, StoryHooks{d.story});
        // Outside the chain: it also runs on the arming tick and in every phase.
        if (d.story) tutorialStep(*d.story, st.tutorial, h);
        return 0;
    }

    EntryResult EventCall(const SingleBossDef& d, const Choice&, SingleBossState& st, Host& h, std::int64_t event,
                          std::int64_t, std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.bosses, st, h, event, parm1, StoryHooks{d.story});
        return 0;
    }

    void check(const Reader& r, const SingleBossDef& d, Problems& out) const;
};

void SingleBoss::check(const Reader& r, const SingleBossDef& d, Problems& out) const {
    const Spawn& boss = d.spawns[kFinalBoss];
    const Encounter& e = d.boss();
    const int last = static_cast<int>(d.spawns.size()) - 1;
    auto isChest = [&](int i) { return std::find(d.chests.begin(), d.chests.end(), i) != d.chests.end(); };
    auto ex = [&](std::string_view name) { return hasException(d.exceptions, name); };

    // Spawn layout: boss, chests at the head, one unbroken run of regular monsters, a last chest.
    int head = 0;
    while (isChest(head + 1)) ++head;
    const int lastChest = isChest(last) && last > head ? 1 : 0;
    relation(r, out, static_cast<int>(d.chests.size()) == head + lastChest, "chests",
             "chests must stand at index 1 (and 2) or as the last spawn");
    relation(r, out, head <= 2, "chests", "at most two chests stand before the regular monsters");
    const int regular = last - head - lastChest;
    relation(r, out, e.countedLo == head + 1 && e.countedHi == head + regular, "counted",
             "the counted range must cover exactly the regular monsters (" + std::to_string(head + 1) + ".." +
                 std::to_string(head + regular) + ")");
    relation(r, out, d.spawns.size() >= 17 && d.spawns.size() <= 38, "spawns", "a single-boss stage has 17 to 38 spawns");
    // Only a stage with the story layer opens its door before every regular monster has died.
    if (d.story)
        relation(r, out, e.doorThreshold < regular, "door_threshold",
                 "with the story layer the door threshold lies below the number of regular monsters (" + std::to_string(regular) + ")");
    else
        relation(r, out, e.doorThreshold == regular, "door_threshold",
                 "the door threshold must equal the number of regular monsters (" + std::to_string(regular) + ")");

    relation(r, out, boss.fourth == SPAWN_PLAIN, "spawns", "the boss takes the fourth value -1");
    for (int c : d.chests) relation(r, out, d.spawns[static_cast<std::size_t>(c)].fourth == SPAWN_PLAIN, "spawns", "chests take the fourth value -1");
    for (int i = e.countedLo; i <= e.countedHi; ++i) {
        int f = d.spawns[static_cast<std::size_t>(i)].fourth;
        relation(r, out, f == -1 || f == 150000, "spawns", "spawn " + std::to_string(i) + ": a regular monster takes -1 or 150000");
    }
    for (std::size_t i = 0; i < d.spawns.size(); ++i)
        relation(r, out, inside(d.scroll, d.spawns[i].pos()), "spawns", "spawn " + std::to_string(i) + " stands outside the scroll rectangle");
    if (lastChest && head >= 1)
        relation(r, out, d.spawns[1].pos() == d.spawns[static_cast<std::size_t>(last)].pos(), "spawns",
                 "the last chest stands on the spot of chest 1");

    relation(r, out, *e.deathBgm == d.look.bgm, "boss_death_bgm", "the boss-death BGM equals the stage BGM");
    relation(r, out, d.look.bgm == 2 || d.look.bgm == 4 || d.look.bgm == 7 || d.look.bgm == 8, "bgm", "a story stage BGM is 2, 4, 7 or 8");
    relation(r, out, *e.bossBgm == 1 || *e.bossBgm == 5 || *e.bossBgm == 6, "boss_bgm", "a boss BGM is 1, 5 or 6");

    const Rect& trig = e.trigger;
    relation(r, out, boss.x >= trig.x1 && boss.x <= trig.x2, "boss_trigger", "the boss's x lies inside the boss-trigger rectangle");
    relation(r, out, trig.y2 >= boss.y - 22 && trig.y2 <= boss.y + 1, "boss_trigger",
             "the boss-trigger rectangle's bottom edge lies between 22 px above and 1 px below the boss");
    relation(r, out, inside(d.scroll, d.look.start) && inside(d.scroll, boss.pos()) && d.scroll.x1 <= trig.x1 && trig.x2 <= d.scroll.x2,
             "scroll", "the scroll rectangle holds the start, the boss and the boss-trigger rectangle's x range");

    const bool startRight = d.look.start.x > boss.x;
    const int towardBoss = startRight ? DIR_LEFT : DIR_RIGHT;
    relation(r, out, (d.look.startFacing == towardBoss) != ex("start_faces_away"), "start",
             ex("start_faces_away") ? "the start is declared to face away from the boss" : "the start faces the boss");

    const Scene* door = d.scene(e.doorScene);
    const Scene* bossScene = d.scene(e.bossScene);
    const std::optional<DoorForm> doorForm = door ? dialogueDoorForm(*door) : std::nullopt;
    if (d.story) checkStory(r, d, *d.story, d.look, ex("story_npc_turns_away"), e.doorScene, out);
    relation(r, out, !ex("story_npc_turns_away") || d.story, "exceptions", "story_npc_turns_away needs a [story] table");
    if (!doorForm) {
        out.push_back(r.at(&r.root(), "DoorScene1 must be declared with form \"door\", or be a scene file of the door form with a story block"));
    } else {
        const bool storyBlock = std::any_of(door->steps.begin(), door->steps.end(), [](const SceneStep& st) { return st.isGate(); });
        relation(r, out, !storyBlock || d.story, "story", "a door scene with story lines needs the stage's [story] table");
        const Pos f = doorForm->focus;
        const bool doorRight = f.x > boss.x;
        relation(r, out, (d.bossFacing == DIR_RIGHT) == doorRight, "boss_facing", "the boss faces the door");
        relation(r, out, startRight == doorRight, "start", "the start lies on the door's side of the boss");
        const int beyond = doorRight ? f.x - trig.x2 : trig.x1 - f.x;
        relation(r, out, beyond >= 89 && beyond <= 218, "scenes.DoorScene1.focus",
                 "the door focus point lies 89 to 218 px outside the boss-trigger rectangle on the start side");
    }
    if (!bossScene || !bossScene->boss()) {
        out.push_back(r.at(&r.root(), "SceneBoss1 must be declared with form \"boss\""));
        return;
    }
    const BossForm& b = *bossScene->boss();
    relation(r, out, b.door == e.door && b.spawn == kFinalBoss, "scenes.SceneBoss1", "SceneBoss1 closes door 1 and releases spawn 0");
    relation(r, out, b.focus.x == b.effect2.x && b.effect2.y - b.focus.y >= 133 && b.effect2.y - b.focus.y <= 300,
             "scenes.SceneBoss1.focus", "the boss focus point lies 133 to 300 px straight above the effect 2 point");
    const Pos want2 = ex("effect2_off_by_one") ? Pos{boss.x, boss.y + 1} : boss.pos();
    relation(r, out, b.effect2 == want2, "scenes.SceneBoss1.effect2", "the effect 2 point is the boss position");
    const int dy = b.players.y - boss.y;
    relation(r, out, ex("players_off_by_one") ? std::abs(dy) == 1 : dy == 0, "scenes.SceneBoss1.players",
             "the players are placed on the boss's y");
    const int dx = b.players.x - boss.x;
    const bool doorSide = doorForm && ((doorForm->focus.x > boss.x) == (dx > 0));
    relation(r, out, std::abs(dx) >= 170 && std::abs(dx) <= 575 && doorSide && b.players.x >= trig.x1 && b.players.x <= trig.x2,
             "scenes.SceneBoss1.players", "the players stand 170 to 575 px from the boss on the door's side, inside the trigger's x range");
    relation(r, out, b.playersFacing == (dx < 0 ? DIR_RIGHT : DIR_LEFT), "scenes.SceneBoss1.players", "the players face the boss");
    if (b.weather)
        relation(r, out, b.weather->variant == 0 && b.weather->element <= WEATHER_EARTH, "scenes.SceneBoss1.weather",
                 "boss-scene weather is element 0 to 2 with variant 0");
    relation(r, out, !b.arenaScroll, "scenes.SceneBoss1.arena_scroll", "no single-boss stage sets an arena scroll rectangle");
}

}  // namespace

const Template& singleBossTemplate() {
    static const TemplateOf<SingleBoss> t;
    return t;
}

}  // namespace ss
