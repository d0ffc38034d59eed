// The single-boss stage: one boss held behind door 1, a run of counted regular monsters, and
// chests nobody counts. Enough counted deaths open the door; the players reaching the boss
// trigger start the boss scene; the boss's death hides its HP bar and sets the boss-death BGM.
#include <algorithm>
#include <cstdlib>

#include "templates/single_boss.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

// The stage's variables, as its top level initialises them.
struct SingleBossState : EncounterState<1> {
    // Only the story layer's tutorial rectangle reads and writes it.
    std::int8_t tutorial = 0;
};
// A field added to the state that makes it fail kFitsInstance stops the build here instead of
// showing up in a running stage.
static_assert(kFitsInstance<SingleBossState>);

// The lower bound 1 keeps out index 0, the boss. The upper bound is the key's general one; parse
// narrows it to the last spawn the stage really has.
constexpr Key kChest{.name = "chest index", .type = KeyType::Integer, .meaning = "a spawn index other than the boss's", .lo = 1, .hi = 200};
constexpr Key kChests{.name = "chests", .type = KeyType::List, .meaning = "the spawns that are treasure chests, which nothing counts",
                      .element = &kChest};
// When the key is absent the definition holds an empty optional, and Load2 then makes no weather
// call at all.
constexpr Key kLoad2Weather{.name = "load2_weather", .type = KeyType::Integer, .meaning = "a weather element set at the end of Load2",
                            .lo = WEATHER_FIRE, .hi = WEATHER_WIND, .presence = Presence::Optional, .absent = "no weather"};

// The relation sets a stage may name, each family's stated in a file of its own.
constexpr Named kRelationNames[] = {
    {"story", "the story stages: 17 to 38 spawns, story BGMs, the door scene 89 to 218 px before the trigger"},
    {"daily_class", "the daily class dungeons: codes by run and level, a second wave in the mage run's levels 5 to 7, placeholders"},
    {"daily_attribute", "the daily attribute dungeons: the story set, and 36 spawns in five rows, no chest, code 1700 on every spawn or on none, "
                        "a time attack of 60000 ms on a placeholder and 180000 ms on a dungeon level, no weather"},
    {"middle", "the story stages X_1045 to X_1062: the door scene 72 to 153 px before the trigger, the boss focus 130 to 200 px above"},
    {"late", "the story stages from X_1063: every spawn in the scroll rectangle, scene points within 3 px of the boss, "
              "the placed players inside the trigger's x range, wind in variant 1, an arena scroll rectangle"},
};
// Parallel to kRelationNames: the index of the chosen name picks the function, so "middle", index
// 3, gives middleStoryRelations. A new family goes at the same place in both arrays. The assertion
// below compares lengths alone, and two swapped entries would still compile.
constexpr SingleBossRelations kRelationSets[] = {&storyRelations, &dailyClassRelations, &dailyAttributeRelations, &middleStoryRelations, &lateStoryRelations};
static_assert(std::size(kRelationNames) == std::size(kRelationSets));
// The fallback is an index into kRelationNames, so a stage without the key gets entry 0, "story".
// Whatever stands first in the two arrays is therefore the default family.
constexpr Key kRelations{.name = "relations", .type = KeyType::Choice, .meaning = "the family of stages whose relations check holds this one to",
                         .presence = Presence::Default, .fallback = 0, .choices = kRelationNames};
constexpr const Key* kKeys[] = {&kTemplateKey,   &kRelations,      &kScenesKey,        &kTimeAttackKey,   &keys::kSameScenesAs, &keys::kMap,
                                &keys::kStart,  &keys::kLayers,   &keys::kColors, &keys::kBgm,      &keys::kBossBgm,      &keys::kBossDeathBgm, &keys::kBossFacing,
                                &kLoad2Weather, &keys::kSpawns,   &kChests,             &keys::kCounted,   &keys::kDoorThreshold,
                                &keys::kScroll, &keys::kBossTrigger, &keys::kExceptions, &keys::kStory,
                                &keys::kDailyClass, &keys::kLike};
constexpr Named kExceptions[] = {
    {"start_faces_away", "the start faces away from the boss"},
    {"players_off_by_one", "the boss scene places the players 1 px above or below the boss's y"},
    {"effect2_off_by_one", "the boss scene's effect 2 point lies 1 px below the boss"},
    {"story_npc_turns_away", "the story scene turns one story NPC away from the start"},
    {"lacks_one_position", "a daily class dungeon leaves one position of its map empty; its counted range stays the map's"},
    {"special_codes_split", "a daily class dungeon's specials carry the level's own third code as well as its special code"},
    {"own_background", "a daily class dungeon pictures and colours other layers than the stage it is like"},
    {"boss_faces_away", "the boss is held facing away from its door"},
    {"players_above_boss", "the boss scene places the players up to 8 px above the boss's y"},
    {"effect2_beside_focus", "the boss scene's effect 2 point stands off the boss focus point's x"},
    {"boss_death_bgm_apart", "the boss-death BGM differs from the stage BGM"},
    {"trigger_reaches_below_boss", "the boss-trigger rectangle's bottom edge lies further below the boss than the late story stages allow; "
                                   "the rectangle still holds the boss's y"},
    {"scene_points_off_boss", "a late story stage's boss scene plays both effects beside the boss, effect 2 on its y, the boss focus above it"},
};

// The class keeps no data of its own. The parsed definition and the running state are passed into
// its methods, so one object can serve any number of stages.
class SingleBoss {
public:
    static constexpr TemplateHead<SingleBossDef, SingleBossState> kHead{.name = "single_boss", .keys = kKeys, .exceptions = kExceptions};

    // Problems are collected in the reader and parsing carries on, so one pass can report several.
    // Later steps must therefore cope with fields that failed earlier. The spawns are read before
    // the chests because the chest range depends on their count.
    void parse(const Reader& r, const toml::table& t, SingleBossDef* d) const {
        d->look = readLook(r);
        // A reference to the single encounter row, filled piece by piece below. The scene names
        // set here are the ones startedScenes returns and the relation checks look up.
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
        // The size is cast before the subtraction, so an empty list gives -1 rather than a huge
        // unsigned number. With 36 spawns the last index is 35.
        const int last = static_cast<int>(d->spawns.size()) - 1;
        // Chests name spawns: without any spawn they cannot be judged, and an index out of range
        // is reported once, not also as a repeat of the stand-in.
        for (const auto& n : d->spawns.empty() ? Reader::standInArray() : r.array(t, kChests)) {
            // The reader returns a value even for a bad entry, so failure is detected by the
            // problem count growing across the call.
            const std::size_t before = r.problems().size();
            // With 36 spawns, 1 to 35 pass, while 0 (the boss) and 36 are refused.
            const int c = r.integer(n, kChest.name, 1, last);
            if (r.problems().size() != before) {
                r.leftOut();
                continue;
            }
            // A repeated index is reported at its second place and stored once: 3, 5, 3 leaves 3
            // and 5 in the list, so chests.size() counts distinct chests.
            if (std::find(d->chests.begin(), d->chests.end(), c) != d->chests.end()) r.problem(&n, "chest index given twice");
            else d->chests.push_back(c);
        }
        // A counted range may reach past the last spawn, which does no harm; the family's relations judge it.
        readCounting(r, t, kMaxSpawns, boss);
        // Set after the scenes, BGMs and counting have gone into the row, readCounting being the
        // last step above that takes it.
        d->encounters = {d->bosses};
        d->scroll = r.rect(t, keys::kScroll);
        d->exceptions = readExceptions(r, t, keys::kExceptions, kExceptions);
        d->story = readStory(r);
        const auto family = static_cast<std::size_t>(r.choice(t, kRelations));
        // check calls this pointer without testing it, so a definition must come through here
        // before it is checked.
        d->relations = kRelationSets[family];
        d->dailyClass = readDailyClassPlace(r);
        // Both sides must agree. A "story" stage with a daily_class table gives false against true
        // and is reported, as is a "daily_class" stage without the table.
        if ((kRelationSets[family] == &dailyClassRelations) != d->dailyClass.has_value()) {
            const toml::node* at = r.find(t, keys::kDailyClass);
            // Without the table to point at, the report goes to the relations key that asks for
            // it, and failing that to the stage's own table.
            if (!at) at = r.find(t, kRelations);
            r.problem(at ? at : &t, "relations = \"daily_class\" goes with a daily_class table, and only with one");
        }
        readLike(r, *d);
        readSameScenesAs(r, *d);
    }

    // The story scene is listed just for stages that have a story layer. The other two come from
    // the encounter row, so the names are written in one place, parse.
    std::vector<std::string> startedScenes(const SingleBossDef& d) const {
        std::vector<std::string> v{d.boss().doorScene, d.boss().bossScene};
        if (d.story) v.emplace_back(kStoryScene);
        return v;
    }

    // Needs at least one spawn, which parse demands. SetFinalBoss takes the boss's monster code,
    // whereas the calls in Load2 name the boss by its spawn index; the two are not
    // interchangeable.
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
        // Puts the boss into its hold action, so that it waits behind the door. The facing is set
        // in a call of its own right after.
        h.script.SetObjectAction(SPAWN_HOLD.kind, kFinalBoss, SPAWN_HOLD.a, SPAWN_HOLD.b);
        h.script.SetEnemyDirection(kFinalBoss, d.bossFacing);
        if (d.load2Weather) h.script.WeatherEffect(*d.load2Weather, 0);
        if (d.story) storyLoad2(*d.story, h);
        return 0;
    }

    // The encounter moves first and the tutorial second, so the tutorial step sees whatever the
    // encounter did in the same tick. A stage without a story passes an empty optional in the
    // hooks and skips the tutorial.
    EntryResult Update(const SingleBossDef& d, const Choice&, SingleBossState& st, Host& h, double dt) const {
        encounterTick(d.bosses, st, h, dt, StoryHooks{d.story});
        // Outside the chain: it also runs on the arming tick and in every phase.
        if (d.story) tutorialStep(*d.story, st.tutorial, h);
        return 0;
    }

    // Just the event and parm1 reach the encounter; the other two parameters are left unnamed and
    // play no part in this template.
    EntryResult EventCall(const SingleBossDef& d, const Choice&, SingleBossState& st, Host& h, std::int64_t event,
                          std::int64_t, std::int64_t parm1, std::int64_t) const {
        encounterEvent(d.bosses, st, h, event, parm1, StoryHooks{d.story});
        return 0;
    }

    // The family chosen in parse does the judging; this template adds no checks of its own here.
    void check(const Reader& r, const SingleBossDef& d, Problems& out) const { d.relations(r, d, out); }

    // Both stages must be daily class dungeons. If either is not, a single diagnostic is placed
    // where the comparison was asked for and nothing is compared.
    void compare(const SingleBossDef& d, const SingleBossDef& other, Problems& out) const {
        if (d.dailyClass && other.dailyClass) return compareDailyClass(d, other, out);
        Diagnostic p = d.comparedAt;
        p.message = "like compares two daily class dungeons";
        out.push_back(std::move(p));
    }
};

}  // namespace

const Template& singleBossTemplate() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and is the same one on later calls.
    static const TemplateOf<SingleBoss> t;
    return t;
}

}  // namespace ss
