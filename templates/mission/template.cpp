// The mission stage: a mission played in the play area under the host's mission mode; when it
// ends, the end scene of the outcome moves every player into the reward room, where the boss
// chest and the treasure chests wait, held until a success. Four families fill the one template:
// each family is a row of kFamilies, with its family row (limits and exceptions) and its own
// relations, its mission code, its rules and the keys only its stages carry. A new family is a
// row here, a row of our host's mission modes for its code, and a fixture.
#include <algorithm>
#include <array>

#include "templates/mission/def.hpp"
#include "templates/templates.hpp"

namespace ss {
namespace mission {
namespace {

constexpr Relation<MissionDef> kDefenseRelations[] = {
    {checkWaves, "each wave stands beside the defense zone, faces it, and walks to it (fourth value above 0)"}};
constexpr Relation<MissionDef> kSurvivorRelations[] = {{checkSurvivors, "each monster takes the fourth value 150000 and not the boss chest's code"},
                                                       {checkGoal, "the goal zone lies inside the play area's x range"}};
constexpr Relation<MissionDef> kBurningRelations[] = {{checkBurning, "each monster has the kill code and stands inside the play area"},
                                                      {checkKillQuota, "the kill quota equals the number of monsters"}};
constexpr Relation<MissionDef> kStarStoneRelations[] = {
    {checkNoMonsters, "the stage places no monsters"},
    {checkStarStones, "each star stone lies inside the play area, outside the reward room, at a point of its own"},
    {checkStoneQuota, "the stone quota is at most the star stones placed"}};


// A relation of the scenes, which only a stage with all three scenes is judged by.
template <Relation<MissionDef>::Judge J>
void withScenes(const Check& c, const MissionDef& d) {
    if (d.scene(kOpening) && d.scene(kSuccess) && d.scene(kTimeOut)) J(c, d);
}

// The relations every family shares, by subject: the stage file's own, which run before the
// family's, then those of the scenes.
constexpr Relation<MissionDef> kStageRelations[] = {
    {checkLook, "the stage plays its family's BGM and loads its family's map of its level"},
    {checkStart, "the start lies inside the play area"},
    {checkBossChest, "spawn 0 is the boss chest: code the family's base plus the level, fourth value -1"},
};
// The treasure chests, by whether the family has a third: a relation each, run after the shared
// ones of the stage file.
constexpr Relation<MissionDef> kTwoChestRelation{checkTreasureChests, "two treasure chests: the family's codes, fourth value -1, both on the boss chest"};
constexpr Relation<MissionDef> kThreeChestRelation{
    checkThreeTreasureChests,
    "two treasure chests, three from level 2: the family's codes, fourth value -1; the first two on the boss chest, a third on its y, "
    "{third_chest_beside} beside it"};
constexpr Relation<MissionDef> kSceneRelations[] = {
    {withScenes<checkOpening>, "OpScene lifts the mission hold after its briefing, then releases the waves in spawn order, and nothing else"},
    {withScenes<checkSuccess>, "SceneSuccess fades out, releases spawn 0 and then each treasure chest in spawn order, and closes gate 700 after its pause"},
    {withScenes<checkTimeOut>, "SceneTimeOut releases no spawn and leaves gate 700 as it is"},
    {withScenes<checkEndScenes>,
     "both end scenes hold every wave in spawn order, and nothing else; they set the play area again before moving the players "
     "exactly where the family says so"},
    {withScenes<checkRewardRoom>,
     "both end scenes move the players to one reward room: {players_distance} beside the boss chest, {players_off_boss_y} of its y, "
     "facing it; the room's rectangle encloses its point, the boss chest and every treasure chest"},
};

// A family's relations: the shared ones of the stage file, its chests', its own, then the shared
// ones of the scenes.
template <std::size_t N>
constexpr auto missionRelations(const Relation<MissionDef>& chests, const Relation<MissionDef> (&own)[N]) {
    std::array<Relation<MissionDef>, std::size(kStageRelations) + 1 + N + std::size(kSceneRelations)> out{};
    std::size_t n = 0;
    for (const auto& r : kStageRelations) out[n++] = r;
    out[n++] = chests;
    for (const auto& r : own) out[n++] = r;
    for (const auto& r : kSceneRelations) out[n++] = r;
    return out;
}
constexpr auto kDefenseAll = missionRelations(kTwoChestRelation, kDefenseRelations);
constexpr auto kSurvivorAll = missionRelations(kThreeChestRelation, kSurvivorRelations);
constexpr auto kBurningAll = missionRelations(kTwoChestRelation, kBurningRelations);
constexpr auto kStarStoneAll = missionRelations(kThreeChestRelation, kStarStoneRelations);

constexpr MissionFamily kFamilies[] = {
    MissionFamily{.of = {.row = {.name = "defense",
                                 .meaning = "MISSION_DEFENSE: waves held until the opening scene, judged by the host from the zone and the time",
                                 .limits = kTwoChests,
                                 .exceptions = {}},
                         .relations = kDefenseAll,
                         .keys = kDefenseKeys,
                         .read = readDefense},
                  .rules = {.bgm = 5, .mapPrefix = "Day_Defense_", .bossChestBase = 393, .firstChestCode = 685, .logsEvent = true, .answersExitWarp = true},
                  .init =
                      [](const MissionDef& d, Game& g) {
                          g.Init(MISSION_DEFENSE, d.zone.x1, d.zone.y1, d.zone.x2, d.zone.y2, d.monsterCount, d.timeMs);
                      }},
    MissionFamily{.of = {.row = {.name = "survivor",
                                 .meaning = "MISSION_SCRIPTED: the stage's own countdown, won on the first tick a player stands in the goal zone",
                                 .limits = kThreeChests,
                                 .exceptions = kThirdChestExceptions},
                         .relations = kSurvivorAll,
                         .keys = kSurvivorKeys,
                         .read = readSurvivor},
                  .rules = {.bgm = 4, .mapPrefix = "Day_Survivor_", .bossChestBase = 397, .firstChestCode = 693, .countsDownInLoad = true},
                  .init = [](const MissionDef&, Game& g) { g.Init(MISSION_SCRIPTED); }},
    MissionFamily{.of = {.row = {.name = "burning",
                                 .meaning = "MISSION_BURNING: a kill quota of one monster code, judged by the host",
                                 .limits = kTwoChests,
                                 .exceptions = {}},
                         .relations = kBurningAll,
                         .keys = kBurningKeys,
                         .read = readBurning},
                  .rules = {.bgm = 7, .mapPrefix = "Day_Burning_", .bossChestBase = 393, .firstChestCode = 685, .flagsBossChest = true,
                            .turnsBossChest = true, .replaysArea = true},
                  .init = [](const MissionDef& d, Game& g) { g.Init(MISSION_BURNING, 0, d.killCode, d.killQuota, d.timeMs); }},
    MissionFamily{.of = {.row = {.name = "star_stone",
                                 .meaning = "MISSION_STAR_STONE: star stones placed in Load2, a quota of them judged by the host",
                                 .limits = kThreeChests,
                                 .exceptions = kThirdChestExceptions},
                         .relations = kStarStoneAll,
                         .keys = kStarStoneKeys,
                         .read = readStarStone},
                  .rules = {.bgm = 8, .mapPrefix = "Day_Star_", .bossChestBase = 397, .firstChestCode = 693, .answersExitWarp = true},
                  .init = [](const MissionDef& d, Game& g) { g.Init(MISSION_STAR_STONE, 0, d.stoneQuota, kStarStoneItem, d.timeMs); }},
};

// The family rows, in the order of kFamilies, as the template's head lists them.
constexpr auto kFamilyRows = [] {
    std::array<const FamilyOf<MissionDef>*, std::size(kFamilies)> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = &kFamilies[i].of;
    return rows;
}();
static_assert(std::all_of(kFamilyRows.begin(), kFamilyRows.end(), [](const FamilyOf<MissionDef>* f) { return f->boundsSet(); }),
              "a family's row sets every bound its relations name");
constexpr auto kFamilyChoices = familyChoices<kFamilyRows.size()>(kFamilyRows);
constexpr Key kFamily{.name = "family", .type = KeyType::Choice, .meaning = "the mission family, whose rules the stage follows",
                      .choices = kFamilyChoices};

// The template's keys: those of every stage, each family's own, then the exceptions.
constexpr const Key* kCommonKeys[] = {&kTemplateKey, &kFamily,   &kLevel,   &keys::kMap, &keys::kStart,  &keys::kLayers,
                                      &keys::kColors, &keys::kBgm, &kPlayArea, &kChests,    &kTimeMs,       &keys::kSpawns};
constexpr std::size_t familyKeyCount() {
    std::size_t n = 0;
    for (const MissionFamily& f : kFamilies) n += f.of.keys.size();
    return n;
}
constexpr auto kKeys = [] {
    std::array<const Key*, std::size(kCommonKeys) + familyKeyCount() + 1> out{};
    std::size_t n = 0;
    for (const Key* k : kCommonKeys) out[n++] = k;
    for (const MissionFamily& f : kFamilies)
        for (const Key* k : f.of.keys) out[n++] = k;
    out[n] = &keys::kExceptions;
    return out;
}();

struct MissionState {
    double fTime = 0;
    std::int8_t event = 0;   // 1 once the opening scene was started
    std::int8_t event1 = 0;  // 1 once the goal zone was reached
};
static_assert(kFitsInstance<MissionState>);

void setAction(Script& s, const ObjectChange& c, int id) { s.SetObjectAction(c.kind, id, c.a, c.b); }

class Mission {
public:
    static constexpr HeadOf<MissionDef, MissionState> kHead{.name = "mission", .keys = kKeys, .families = kFamilyRows};

    void parse(const Reader& r, const toml::table& t, MissionDef* d) const {
        d->family = &kFamilies[static_cast<std::size_t>(r.choice(t, kFamily))];
        d->rules = d->family->rules;
        refuseOtherFamiliesKeys<MissionDef>(r, t, kFamilyRows, d->family->of);
        // Optional for the template, each is required of its family's stages: reported at the family that asks for it.
        for (const Key* k : d->family->of.keys)
            if (!r.has(t, *k))
                r.problem(r.nodeAt(kFamily.name), formatted("missing key '{}', which every {} mission must give", k->name, d->family->of.row.name));
        d->level = r.integer(t, kLevel);
        d->look = readLook(r);
        d->playArea = r.rect(t, kPlayArea);
        d->timeMs = r.integer(t, kTimeMs);
        d->spawns = readSpawns(r, t, keys::kSpawns);
        const bool noSpawns = d->spawns.empty();
        if (noSpawns) {
            r.problem(&r.need(t, keys::kSpawns), "a mission must place spawn 0, the boss chest: spawns is empty");
            d->spawns.push_back({0, 0, 0, SPAWN_PLAIN});
        }
        const int last = static_cast<int>(d->spawns.size()) - 1;
        // Chests name spawns: without any spawn they are not judged, so one fault gives one report.
        const auto& chests = noSpawns ? Reader::standInArray() : r.array(t, kChests);
        int prev = 0;
        bool refused = false;
        const std::size_t beforeChests = r.problems().size();
        for (const auto& n : chests) {
            const std::size_t before = r.problems().size();
            const int c = r.integer(n, kChest.name, 1, std::max(last, 1));
            // An index out of range is reported once: the chests are not judged on it again.
            if (r.problems().size() != before) {
                r.leftOut();
                refused = true;
                continue;
            }
            if (prev && c != prev + 1) r.problem(&n, formatted("the treasure chests must be consecutive spawns: {} follows {}", c, prev));
            if (!prev) d->firstChest = c;
            prev = c;
        }
        if (!prev || prev != last) {
            if (!noSpawns && !refused)
                r.problem(&r.need(t, kChests), formatted("the treasure chests must be the last spawns, at least one: the last spawn is {}{}", last,
                                                         prev ? formatted(", the chests end at {}", prev) : std::string(", no chest is given")));
            d->firstChest = last + 1;
        }
        d->chestsRead = r.problems().size() == beforeChests;
        d->family->of.read(r, t, *d);
        d->exceptions = readExceptions(r, t, keys::kExceptions, d->family->of.row);
    }

    std::vector<std::string> startedScenes(const MissionDef&) const {
        return {std::string(kOpening), std::string(kSuccess), std::string(kTimeOut)};
    }

    EntryResult Load(const MissionDef& d, const Choice&, MissionState&, Host& h, double) const {
        emitLook(d.look, d.name, h.script);
        d.family->init(d, h.game);
        emitSpawns(d.spawns, h.script);
        h.script.SetFinalBoss(d.spawns[0].code);
        // The stage that times itself starts its countdown here, before Load2 holds the mission.
        if (d.rules.countsDownInLoad) h.game.StoryTimer(d.timeMs);
        return 0;
    }

    EntryResult Load2(const MissionDef& d, const Choice&, MissionState&, Host& h, double) const {
        Script& s = h.script;
        const Rect& a = d.playArea;
        // Waves are turned and held with the chests; the play area follows the last hold.
        if (d.waves()) {
            for (int i = 1; i <= d.waves(); ++i) s.SetEnemyDirection(i, d.waveFacings[i - 1]);
            setAction(s, SPAWN_HOLD, 0);
            for (int i = 1; i <= d.waves(); ++i) setAction(s, SPAWN_HOLD, i);
            for (int i = d.firstChest; i < d.chestEnd(); ++i) setAction(s, SPAWN_HOLD, i);
            s.SetScrollRect(a.x1, a.y1, a.x2, a.y2);
            setAction(s, OBJECT_OPEN, MISSION_GATE_OBJECT);
        } else {
            s.SetScrollRect(a.x1, a.y1, a.x2, a.y2);
            for (const Pos& p : d.stones) h.game.Coin_Create(p.x, p.y);
            setAction(s, SPAWN_HOLD, 0);
            for (int i = d.firstChest; i < d.chestEnd(); ++i) setAction(s, SPAWN_HOLD, i);
            setAction(s, OBJECT_OPEN, MISSION_GATE_OBJECT);
            if (d.rules.turnsBossChest) s.SetEnemyDirection(0, DIR_LEFT);
        }
        h.game.Hold(1);
        return 0;
    }

    EntryResult Update(const MissionDef& d, const Choice&, MissionState& st, Host& h, double dt) const {
        st.fTime += dt;
        if (st.fTime > 0 && st.event == 0) {
            h.script.RegisterCore(kOpening, -1);
            st.event = 1;
        } else if (d.goal && st.event1 == 0) {
            const Rect& g = *d.goal;
            // Asked whatever the hold or an outcome already reported; the host judges what follows.
            if (h.script.CheckRect(g.x1, g.y1, g.x2, g.y2) != -1) {
                h.game.StoryTimer(-1);
                h.game.StorySetSuccess(1);
                st.event1 = 1;
            }
        }
        return 0;
    }

    EntryResult EventCall(const MissionDef& d, const Choice&, MissionState&, Host& h, std::int64_t event, std::int64_t,
                          std::int64_t parm1, std::int64_t) const {
        const FamilyRules& f = d.rules;
        h.script.Log(f.logsEvent ? event : parm1);
        if (event == SC_EVENT_OBJECT && parm1 == EXIT_WARP_OBJECT && f.answersExitWarp) return 1;
        if (event == SC_EVENT_MON_DIE && parm1 == 0) {
            if (f.flagsBossChest) h.script.SetGameFlagAll(-1, 1);
            setAction(h.script, OBJECT_OPEN, MISSION_GATE_OBJECT);
        } else if (event == SC_EVENT_HUNT_FLAG) {
            h.script.SetGameFlagAll(-1, 1);
        }
        return 0;
    }

    EntryResult MissionProcess(const MissionDef&, const Choice&, MissionState&, Host& h, std::int64_t outcome) const {
        // No state: every call starts the scene of its outcome; a failure ends as a time-out does.
        h.script.RegisterCore(outcome == MISSION_SUCCESS ? kSuccess : kTimeOut, -1);
        return 0;
    }

    const FamilyOf<MissionDef>& familyOf(const MissionDef& d) const { return d.family->of; }
};


}  // namespace
}  // namespace mission

const Template& missionTemplate() {
    static const TemplateOf<mission::Mission> t;
    return t;
}

}  // namespace ss
