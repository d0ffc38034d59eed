// The single-boss stage: one boss held behind door 1, a run of counted regular monsters, and
// chests nobody counts. Enough counted deaths open the door; the players reaching the boss
// trigger start the boss scene; the boss's death hides its HP bar and sets the boss-death BGM.
#include <algorithm>
#include <cstdlib>

#include "templates/single_boss/def.hpp"
#include "templates/single_boss/families.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace {

// The stage's variables, as its top level initialises them.
struct SingleBossState : EncounterState<1> {
    // Only the story layer's tutorial rectangle reads and writes it.
    std::int8_t tutorial = 0;
};
static_assert(kFitsInstance<SingleBossState>);

constexpr Key kChest{.name = "chest index", .type = KeyType::Integer, .meaning = "a spawn index other than the boss's", .lo = 1, .hi = 200};
constexpr Key kChests{.name = "chests", .type = KeyType::List, .meaning = "the spawns that are treasure chests, which nothing counts",
                      .element = &kChest};
constexpr Key kLoad2Weather{.name = "load2_weather", .type = KeyType::Integer, .meaning = "a weather element set at the end of Load2",
                            .lo = WEATHER_FIRE, .hi = WEATHER_WIND, .presence = Presence::Optional, .absent = "no weather"};

// The families a stage may name, each a row of its own.
constexpr auto kRelationNames = familyChoices<std::size(single_boss::kFamilies)>(single_boss::kFamilies);
constexpr Key kRelations{.name = "relations", .type = KeyType::Choice, .meaning = "the family of stages whose relations check holds this one to",
                         .presence = Presence::Default, .fallback = 0, .choices = kRelationNames};
constexpr const Key* kKeys[] = {&kTemplateKey,   &kRelations,      &kScenesKey,        &kTimeAttackKey,   &keys::kSameScenesAs, &keys::kMap,
                                &keys::kStart,  &keys::kLayers,   &keys::kColors, &keys::kBgm,      &keys::kBossBgm,      &keys::kBossDeathBgm, &keys::kBossFacing,
                                &kLoad2Weather, &keys::kSpawns,   &kChests,             &keys::kCounted,   &keys::kDoorThreshold,
                                &keys::kScroll, &keys::kBossTrigger, &keys::kExceptions, &keys::kStory,
                                &keys::kDailyClass, &keys::kLike};

class SingleBoss {
public:
    static constexpr HeadOf<SingleBossDef, SingleBossState> kHead{.name = "single_boss", .keys = kKeys, .families = single_boss::kFamilies};

    void parse(const Reader& r, const toml::table& t, SingleBossDef* d) const {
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
        // Chests name spawns: without any spawn they cannot be judged, and an index out of range
        // is reported once, not also as a repeat of the stand-in.
        for (const auto& n : d->spawns.empty() ? Reader::standInArray() : r.array(t, kChests)) {
            const std::size_t before = r.problems().size();
            const int c = r.integer(n, kChest.name, 1, last);
            if (r.problems().size() != before) {
                r.leftOut();
                continue;
            }
            if (std::find(d->chests.begin(), d->chests.end(), c) != d->chests.end()) r.problem(&n, formatted("chests: spawn {} given twice", c));
            else d->chests.push_back(c);
        }
        // A counted range may reach past the last spawn, which does no harm; the family's relations judge it.
        readCounting(r, t, kMaxSpawns, boss);
        d->encounters = {d->bosses};
        d->scroll = r.rect(t, keys::kScroll);
        d->family = single_boss::kFamilies[static_cast<std::size_t>(r.choice(t, kRelations))];
        d->exceptions = readExceptions(r, t, keys::kExceptions, d->family->row);
        d->story = readStory(r);
        refuseOtherFamiliesKeys<SingleBossDef>(r, t, single_boss::kFamilies, *d->family);
        if (d->family->read) d->family->read(r, t, *d);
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

    const SingleBossFamily& familyOf(const SingleBossDef& d) const { return *d.family; }
};

}  // namespace

const Template& singleBossTemplate() {
    static const TemplateOf<SingleBoss> t;
    return t;
}

}  // namespace ss
