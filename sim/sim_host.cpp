#include "sim/sim_host.hpp"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <type_traits>

namespace ss {
namespace {

void put(std::string& s, int v) { appendInt(s, v); }
void put(std::string& s, std::int64_t v) { appendInt(s, v); }
void put(std::string& s, double v) { appendNumber(s, v); }
void put(std::string& s, std::string_view v) {
    s += '"';
    s += v;
    s += '"';
}

template <class... A>
std::string callText(std::string_view origin, Op op, const A&... args) {
    const OpInfo& o = info(op);
    std::string s;
    s.reserve(64);
    s += origin;
    s += ": ";
    s += o.iface;
    s += '.';
    s += o.name;
    s += '(';
    bool first = true;
    ((s += first ? "" : ", ", first = false, put(s, args)), ...);
    s += ')';
    return s;
}

std::string posText(Pos p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

std::string speakerText(std::optional<int> speaker) {
    if (!speaker) return "nobody named";
    return *speaker == 0 ? std::string("the player") : "NPC " + std::to_string(*speaker);
}

// What each countdown is: where the world keeps it, whether a mission hold keeps it still, the
// timeline line of its expiry, and the MissionProcess outcome its expiry hands the stage, where
// it has one.
struct CountdownKind {
    Countdown countdown;
    std::optional<std::int64_t> World::*leftMs;
    bool World::*expired;
    bool heldWithMission;
    std::string_view ranOut;
    std::optional<std::int64_t> missionOutcome;
};

constexpr CountdownKind kCountdowns[] = {
    // Script.SetDeathTimer; the playthrough then ends the instance as lost.
    {Countdown::BossTimeAttack, &World::deathTimerMs, &World::deathTimerExpired, false, "boss time attack ran out", std::nullopt},
    // Game.Init's mission time, or Game.StoryTimer's countdown: its expiry is the time-out.
    {Countdown::Mission, &World::missionLeftMs, &World::missionTimedOut, true, "mission time ran out", std::int64_t{TIME_OUT}},
};

// A countdown's row is found by its enumerator.
constexpr bool countdownsInEnumOrder() {
    for (std::size_t i = 0; i < std::size(kCountdowns); ++i)
        if (static_cast<std::size_t>(kCountdowns[i].countdown) != i) return false;
    return true;
}
static_assert(countdownsInEnumOrder());
static_assert(std::size(kCountdowns) == kCountdownCount);

}  // namespace

void SimHost::startCountdown(Countdown c, int ms) {
    const auto i = static_cast<std::size_t>(c);
    // A countdown that already ran out stays run out: it expires once.
    world_.*kCountdowns[i].leftMs = std::max(ms, 0);
    countdownRuns_[i] = CountdownRun{std::max(ms, 0)};
}

void SimHost::runCountdowns(double ms) {
    const MissionSim& m = world_.mission;
    const bool missionHeld = m.active() && !m.outcome && m.held;
    for (const CountdownKind& k : kCountdowns) {
        std::optional<std::int64_t>& left = world_.*k.leftMs;
        bool& expired = world_.*k.expired;
        CountdownRun& run = countdownRuns_[static_cast<std::size_t>(k.countdown)];
        if (!left || expired) continue;
        // Time runs forward only. The ticks counted are summed apart from every other time, so a
        // held tick, however long, takes nothing away, and the sum stays small enough to lose no
        // millisecond until it reaches the countdown's time.
        if (run.sinceTickStart && !(k.heldWithMission && missionHeld) && ms > 0) {
            run.countedMs += ms;
            const double total = static_cast<double>(run.totalMs);
            *left = run.countedMs >= total ? 0 : run.totalMs - static_cast<std::int64_t>(run.countedMs);
        }
        if (*left > 0) continue;
        expired = true;
        note(std::string(k.ranOut));
        if (k.missionOutcome) missionOutcome_ = k.missionOutcome;
    }
}

template <Op O, class R, class... A>
R SimHost::perform(const A&... args) {
    if constexpr (std::is_void_v<R>) {
        if (trace_) trace_(callText(origin_, O, args...));
        if constexpr (requires { on(OpTag<O>{}, args...); }) on(OpTag<O>{}, args...);
    } else {
        const R answer = on(OpTag<O>{}, args...);
        if (trace_) trace_(callText(origin_, O, args...) + " -> " + std::to_string(answer));
        return answer;
    }
}

#define SS_SIM_OP(iface, op, name, answer, params) \
    answer SimHost::name(SS_OP_PARAMS(params)) { return perform<Op::op, answer>(SS_OP_ARGS(params)); }
SS_HOST_OPERATIONS(SS_SIM_OP)
#undef SS_SIM_OP

void SimHost::note(const std::string& s) {
    if (timeline_) timeline_(Note{s, {}, -1, {}});
}

void SimHost::note(std::string_view thing, int number, std::string_view what) {
    if (timeline_) timeline_(Note{std::string(thing) + " " + std::to_string(number) + " " + std::string(what), thing, number, what});
}

std::string SimHost::chosenBy(const Selection& s) const {
    switch (s.by) {
        case Selection::By::Random:
            return "Script.GetRand(" + std::to_string(s.count) + ") answer " +
                   (world_.randAnswer ? std::to_string(*world_.randAnswer) : std::string("(never asked)"));
        case Selection::By::DayModulo:
        case Selection::By::DayExact: {
            std::string day = "day code ";
            appendNumber(day, world_.dayCode);
            return day;
        }
        case Selection::By::Fixed: break;
    }
    return "the stage's data";
}

void SimHost::startScene(std::string_view name) {
    const Scene* scene = stage_->scene(name);
    if (!scene) throw SimError("no scene " + std::string(name) + " in Script/" + stage_->name);
    // The running copy shares the definition, which holds the scene.
    queue_.push_back({ScenePtr(stage_, scene)});
    ++world_.scenesStarted;
    note("scene " + std::string(name) + " started");
}

void SimHost::stepScenes() {
    if (queue_.empty()) return;
    Running& cur = queue_.front();
    if (cur.wait > 0 && --cur.wait > 0) return;
    const std::string saved = origin_;
    origin_ = cur.scene->name;
    current_ = &cur;
    Host h = host();
    const auto& steps = cur.scene->steps;
    bool ended = false;
    while (cur.pc < steps.size() && cur.wait == 0) {
        const SceneStep& st = steps[cur.pc++];
        std::optional<int> answer = invoke(h, st.call.op, st.call.args);
        if (st.isGate() && answer != 1) cur.pc += static_cast<std::size_t>(st.gateLength);
        if (st.call.op == Op::End) ended = true;
        if (ended) break;
    }
    current_ = nullptr;
    origin_ = saved;
    if (ended || cur.pc >= steps.size()) {
        // A dialogue a scene leaves open is closed with it.
        if (world_.dialogueOpen) note("dialogue closed with scene " + cur.scene->name);
        world_.dialogueOpen = false;
        note("scene " + cur.scene->name + " ended");
        queue_.pop_front();
    }
}

std::string SimHost::runningScenes() const {
    // A queue that keeps growing is named by its first few: they show what starts the rest.
    constexpr std::size_t kShown = 8;
    std::string out;
    for (std::size_t i = 0; i < queue_.size() && i < kShown; ++i) {
        const Running& r = queue_[i];
        if (i) out += "; ";
        out += r.scene->name;
        if (r.pc == 0) {
            out += ", not yet begun";
            continue;
        }
        const SceneStep& st = r.scene->steps[r.pc - 1];
        const OpInfo& op = info(st.call.op);
        std::string call = std::string(op.iface) + "." + std::string(op.name) + "(";
        for (std::size_t k = 0; k < st.call.args.size(); ++k) {
            if (k) call += ", ";
            appendArg(call, st.call.args[k]);
        }
        out += " at call " + std::to_string(r.pc) + ", " + call + ")";
        if (st.line > 0) out += " (" + r.scene->file + ":" + std::to_string(st.line) + ")";
        if (r.wait > 0) out += ", waiting " + std::to_string(r.wait) + " more steps";
    }
    if (queue_.size() > kShown) out += "; and " + std::to_string(queue_.size() - kShown) + " more";
    return out;
}

void SimHost::runScenes() {
    // Scenes are short; far more steps than any scene needs means one keeps starting another.
    for (long steps = 0; !queue_.empty(); ++steps) {
        if (steps > 1'000'000) throw SimError("scenes did not come to an end within 1000000 steps; still running: " + runningScenes());
        stepScenes();
    }
}

// ---- Script: stage operations

void SimHost::on(OpTag<Op::LoadMap>, std::string_view f) {
    world_.map = f;
    // Where the map follows the day code or a random number, the timeline says which one came.
    if (stage_->maps.by != Selection::By::Fixed) note("map " + std::string(f) + ", chosen by " + chosenBy(stage_->maps));
}
void SimHost::on(OpTag<Op::SetScriptDir>, std::string_view s) { world_.scriptDir = s; }
void SimHost::on(OpTag<Op::SetStartPos>, int x, int y, int facing) {
    world_.start = {x, y};
    world_.startFacing = facing;
    world_.players = {x, y};
    world_.playersFacing = facing;
}
void SimHost::on(OpTag<Op::SetBGM>, int bgm) {
    if (world_.bgm != bgm) note("music " + std::to_string(bgm));
    world_.bgm = bgm;
}
void SimHost::on(OpTag<Op::CreateMon>, int code, int x, int y, int fourth) {
    world_.spawns.push_back({code, {x, y}, fourth});
}
void SimHost::on(OpTag<Op::SetFinalBoss>, int code) { world_.finalBoss = code; }
void SimHost::on(OpTag<Op::SetScrollRect>, int x1, int y1, int x2, int y2) { world_.scroll = Rect{x1, y1, x2, y2}; }
void SimHost::on(OpTag<Op::SetObjectAction>, int kind, int id, int a, int) {
    if (kind == OBJECT_KIND_MAP) {
        const bool open = a == OBJECT_OPEN.a;
        world_.doorOpen[id] = open;
        note(std::string("door ") + std::to_string(id) + (open ? " opened" : " closed"));
    } else if (kind == OBJECT_KIND_SPAWN && world_.validSpawn(id)) {
        const bool hold = a == SPAWN_HOLD.a;
        world_.spawns[static_cast<std::size_t>(id)].held = hold;
        note("spawn", id, hold ? "held" : "released");
    }
}
void SimHost::on(OpTag<Op::SetEnemyDirection>, int spawn, int facing) {
    if (world_.validSpawn(spawn)) world_.spawns[static_cast<std::size_t>(spawn)].facing = facing;
}
void SimHost::on(OpTag<Op::SetDeathTimer>, int, int ms) {
    startCountdown(Countdown::BossTimeAttack, ms);
    note("boss time attack: " + std::to_string(ms) + " ms");
}
void SimHost::on(OpTag<Op::WeatherEffect>, int element, int variant) { world_.weather = {element, variant}; }
int SimHost::on(OpTag<Op::CheckRectAll>, int x1, int y1, int x2, int y2) {
    if (answers_.checkRectAll) return *answers_.checkRectAll;
    const Pos p = world_.players;
    return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 + kRectFootSlack ? 1 : 0;
}
void SimHost::on(OpTag<Op::RegisterCore>, std::string_view scene, int) {
    if (world_.scriptDir.empty()) throw SimError("Script.RegisterCore(\"" + std::string(scene) + "\") before Script.SetScriptDir");
    if (world_.scriptDir != stage_->name)
        throw SimError("Script.RegisterCore(\"" + std::string(scene) + "\") from Script/" + world_.scriptDir + ", but the host runs " + stage_->name);
    // Only queued: the caller's next statements run before the scene's first call.
    startScene(scene);
}
void SimHost::on(OpTag<Op::SetBossHPBar>, int show, int slot) {
    if (show == 1) world_.hpBars.insert(slot); else world_.hpBars.erase(slot);
    note("HP bar " + std::to_string(slot) + (show == 1 ? " shown" : " hidden"));
}
int SimHost::on(OpTag<Op::CanDoStory>) { return answers_.canDoStory; }
int SimHost::on(OpTag<Op::GetRand>, int count) {
    int answer = 0;
    if (answers_.getRand) answer = *answers_.getRand;
    else if (count >= 1) answer = std::uniform_int_distribution<int>(0, count - 1)(rng_);
    world_.randAnswer = answer;
    return answer;
}
void SimHost::on(OpTag<Op::Tutorial>, int page) {
    world_.tutorialPages.push_back(page);
    note("tutorial page " + std::to_string(page));
}

// ---- Script: scene operations

int SimHost::on(OpTag<Op::GetMajor>) { return answers_.getMajor; }
void SimHost::on(OpTag<Op::SetDelay>, int steps) {
    if (current_) current_->wait = std::max(steps, 0);
}
void SimHost::on(OpTag<Op::Mes>, std::string_view t) {
    world_.dialogueOpen = true;
    world_.spoken.push_back({world_.speaker, std::string(t)});
    if (!world_.speaker && world_.title) note("line \"" + std::string(t) + "\" under title \"" + *world_.title + "\"");
    else note(speakerText(world_.speaker) + " says line \"" + std::string(t) + "\"");
    if (current_) current_->wait = kMesSteps;
}
void SimHost::on(OpTag<Op::MesEnd>) {
    if (world_.dialogueOpen) note("dialogue closed");
    world_.dialogueOpen = false;
}
void SimHost::on(OpTag<Op::Name>, int speaker, int, int) {
    // Any id may speak, whether or not an NPC of that id stands in the map.
    world_.speaker = speaker;
    world_.title.reset();
}
void SimHost::on(OpTag<Op::Name2>, std::string_view textId) {
    // A title heads the lines after it in place of a speaker.
    world_.title = std::string(textId);
    world_.speaker.reset();
    note("title \"" + std::string(textId) + "\"");
}
void SimHost::on(OpTag<Op::PlaySound>, std::string_view f) {
    world_.voices.emplace_back(f);
    note("voice " + std::string(f));
}

// ---- NPC

void SimHost::on(OpTag<Op::NpcCreate>, int id, int x, int y, int, int, int, int flag) {
    world_.npcs[id] = NpcSim{{x, y}, -1, flag == 1};
    note("NPC " + std::to_string(id) + " created at " + posText({x, y}) + (flag == 1 ? ", shown" : ", hidden"));
}
void SimHost::on(OpTag<Op::NpcSetDirection>, int id, int facing) {
    if (NpcSim* n = npcOrNote(id, "turned")) n->facing = facing;
}
void SimHost::on(OpTag<Op::NpcSetPosAllPlayer>, int x, int y, int facing) {
    world_.players = {x, y};
    world_.playersFacing = facing;
    note("players placed at " + posText({x, y}));
}
void SimHost::on(OpTag<Op::NpcSetVisible>, int id, int flag) {
    if (NpcSim* n = npcOrNote(id, "shown or hidden")) {
        n->visible = flag == 1;
        note("NPC " + std::to_string(id) + (n->visible ? " shown" : " hidden"));
    }
}
void SimHost::on(OpTag<Op::NpcMove>, int id, int dx, int dy) {
    if (NpcSim* n = npcOrNote(id, "moved")) {
        n->pos = {n->pos.x + dx, n->pos.y + dy};
        note("NPC " + std::to_string(id) + " moves to " + posText(n->pos));
    }
}
void SimHost::on(OpTag<Op::NpcJump>, int id, int, int, int) {
    if (NpcSim* n = npcOrNote(id, "jumped")) {
        ++n->jumps;
        note("NPC " + std::to_string(id) + " jumps");
    }
}

int SimHost::on(OpTag<Op::CheckRect>, int x1, int y1, int x2, int y2) {
    world_.askedRect = Rect{x1, y1, x2, y2};
    if (answers_.checkRect) return *answers_.checkRect;
    // The index of the first player inside; all players stand together, so 0.
    const Pos p = world_.players;
    return !world_.warpOuts && p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 ? 0 : -1;
}
void SimHost::on(OpTag<Op::WarpAction>, int) {
    ++world_.warpOuts;
    note("players taken out of the instance");
}
void SimHost::on(OpTag<Op::SetStartPos2>, int x, int y, int) { world_.secondStart = Pos{x, y}; }

// ---- Game: the mission mode

// Which Game.Init a mission code comes with: the code alone; (code, 0, a, b, ms); or (code, the
// zone's corners, a count, ms).
enum class MissionInit : std::uint8_t { CodeAlone, Judged, ZoneAndCount };

// What the host has counted of a mission's actors, for its row to judge.
struct MissionTally {
    int actors = 0;
    int dead = 0;
    int inZone = 0;
};

// One mission mode of our host, a row for each mission code: how Game.Init sets it up, what the
// host counts as its actors, how it moves on each tick, how it is judged, and where the
// playthrough aims in it.
struct MissionMode {
    int code;
    MissionInit form;
    std::string_view name;  // empty: "mission of code N"
    // Keeps Game.Init's values after the code in the record; says what the mission asks.
    std::string (*setUp)(MissionSim& m, std::span<const int> values);
    // Which spawns the host counts as the mission's actors; nullptr: none.
    bool (*isActor)(const MissionSim& m, const SpawnSim& s);
    // By the tick's mission time, 0 while the mission is held; nullptr: nothing moves.
    void (*advance)(SimHost& h, double missionMs);
    bool (*won)(const World& w, const MissionTally& t);
    // nullptr: the mission is never failed, only timed out.
    bool (*failed)(const World& w, const MissionTally& t);
    // nullptr: the playthrough is sent nowhere.
    std::optional<Pos> (*aim)(const World& w);
};

namespace {

// A defense wave: a spawn whose fourth value is its walk to the zone, in mission milliseconds.
bool isWave(const MissionSim&, const SpawnSim& s) { return s.fourth > 0; }

// Released and unheld, every wave walks on; one that has walked its fourth value is in the zone.
void walkToZone(SimHost& h, double ms) {
    World& w = h.world();
    for (std::size_t i = 0; i < w.spawns.size(); ++i) {
        SpawnSim& s = w.spawns[i];
        if (!isWave(w.mission, s) || s.held || s.dead || s.inZone) continue;
        s.walkedMs += ms;
        if (s.walkedMs < s.fourth) continue;
        s.inZone = true;
        h.note("spawn", static_cast<int>(i), "reached the defense zone");
    }
}

// The players pick up every star stone within reach of where they stand.
void pickUpStones(SimHost& h, double) {
    World& w = h.world();
    for (std::size_t i = 0; i < w.stones.size(); ++i) {
        StoneSim& st = w.stones[i];
        if (st.collected || std::abs(st.pos.x - w.players.x) > kStoneReach || std::abs(st.pos.y - w.players.y) > kStoneReach) continue;
        st.collected = true;
        ++w.stonesCollected;
        // Numbered from 1 in the order the stage created them.
        h.note("star stone", static_cast<int>(i) + 1, "picked up");
    }
}

std::optional<Pos> nextStone(const World& w) {
    for (const StoneSim& st : w.stones)
        if (!st.collected) return st.pos;
    return std::nullopt;
}

// The middle of the last rectangle the stage asked Script.CheckRect about: its goal.
std::optional<Pos> askedGoal(const World& w) {
    if (!w.askedRect) return std::nullopt;
    return Pos{(w.askedRect->x1 + w.askedRect->x2) / 2, (w.askedRect->y1 + w.askedRect->y2) / 2};
}

std::string msText(int ms) { return std::to_string(ms) + " ms"; }

constexpr MissionMode kMissionModes[] = {
    {.code = MISSION_SCRIPTED,
     .form = MissionInit::CodeAlone,
     .name = "scripted mission",
     .setUp = [](MissionSim&, std::span<const int>) { return std::string("the stage runs its own countdown and declares the win"); },
     .isActor = nullptr,
     .advance = nullptr,
     .won = [](const World& w, const MissionTally&) { return w.mission.successDeclared; },
     .failed = nullptr,
     .aim = askedGoal},
    {.code = MISSION_DEFENSE,
     .form = MissionInit::ZoneAndCount,
     .name = "defense mission",
     .setUp =
         [](MissionSim& m, std::span<const int> v) {
             m.zone = Rect{v[0], v[1], v[2], v[3]};
             m.count = v[4];
             return "defeat every wave within " + msText(v[5]) + ", fewer than " + std::to_string(v[4]) + " in the zone";
         },
     .isActor = isWave,
     .advance = walkToZone,
     .won = [](const World&, const MissionTally& t) { return t.actors > 0 && t.dead == t.actors; },
     .failed = [](const World& w, const MissionTally& t) { return t.inZone >= w.mission.count; },
     .aim = nullptr},
    {.code = MISSION_BURNING,
     .form = MissionInit::Judged,
     .name = "burning mission",
     .setUp =
         [](MissionSim& m, std::span<const int> v) {
             m.killCode = v[1];
             m.killQuota = v[2];
             return "kill " + std::to_string(v[2]) + " of monster " + std::to_string(v[1]) + " within " + msText(v[3]);
         },
     .isActor = [](const MissionSim& m, const SpawnSim& s) { return s.code == m.killCode; },
     .advance = nullptr,
     .won = [](const World& w, const MissionTally& t) { return t.dead >= w.mission.killQuota; },
     .failed = nullptr,
     .aim = nullptr},
    {.code = MISSION_STAR_STONE,
     .form = MissionInit::Judged,
     .name = "star stone mission",
     .setUp =
         [](MissionSim& m, std::span<const int> v) {
             m.stoneQuota = v[1];
             return "collect " + std::to_string(v[1]) + " star stones within " + msText(v[3]);
         },
     .isActor = nullptr,
     .advance = pickUpStones,
     .won = [](const World& w, const MissionTally&) { return w.stonesCollected >= w.mission.stoneQuota; },
     .failed = nullptr,
     .aim = nextStone},
};

// A code our host runs no mission for, or one given in another Game.Init than its own: only its
// time, where Game.Init gives one, can end it.
constexpr MissionMode kUnknownMission{
    .code = -1,
    .form = MissionInit::CodeAlone,
    .name = "",
    .setUp = [](MissionSim&, std::span<const int>) { return std::string("no mission our host judges; only its time can run out"); },
    .isActor = nullptr,
    .advance = nullptr,
    .won = [](const World&, const MissionTally&) { return false; },
    .failed = nullptr,
    .aim = nullptr};

const MissionMode& missionModeOf(MissionInit form, int code) {
    for (const MissionMode& m : kMissionModes)
        if (m.code == code && m.form == form) return m;
    return kUnknownMission;
}

std::string missionName(const MissionSim& m) {
    return m.mode->name.empty() ? "mission of code " + std::to_string(m.code) : std::string(m.mode->name);
}

MissionTally tallyOf(const World& w) {
    MissionTally t;
    const MissionSim& m = w.mission;
    if (!m.mode->isActor) return t;
    for (const SpawnSim& s : w.spawns) {
        if (!m.mode->isActor(m, s)) continue;
        ++t.actors;
        t.dead += s.dead ? 1 : 0;
        t.inZone += s.inZone ? 1 : 0;
    }
    return t;
}

}  // namespace

void SimHost::setUpMission(const MissionMode& mode, int code, std::span<const int> values) {
    MissionSim& m = world_.mission;
    // One mission per instance, set up once: a later Game.Init changes nothing.
    if (m.active()) {
        note(missionName(m) + " set up already: Game.Init ignored");
        return;
    }
    m = MissionSim{};
    m.mode = &mode;
    m.code = code;
    const std::string asks = mode.setUp(m, values);
    // Every Game.Init but the code alone gives the mission time last.
    if (!values.empty()) startCountdown(Countdown::Mission, values.back());
    note(missionName(m) + ": " + asks);
}

void SimHost::on(OpTag<Op::GameInitScripted>, int code) { setUpMission(missionModeOf(MissionInit::CodeAlone, code), code, {}); }
void SimHost::on(OpTag<Op::GameInitJudged>, int code, int zero, int a, int b, int ms) {
    const int values[] = {zero, a, b, ms};
    setUpMission(missionModeOf(MissionInit::Judged, code), code, values);
}
void SimHost::on(OpTag<Op::GameInitDefense>, int code, int x1, int y1, int x2, int y2, int count, int ms) {
    const int values[] = {x1, y1, x2, y2, count, ms};
    setUpMission(missionModeOf(MissionInit::ZoneAndCount, code), code, values);
}
void SimHost::on(OpTag<Op::GameHold>, int flag) {
    world_.mission.held = flag == 1;
    note(flag == 1 ? "mission on hold" : "mission hold lifted");
}
void SimHost::on(OpTag<Op::GameStoryTimer>, int ms) {
    if (ms < 0) {
        if (world_.missionLeftMs && !world_.missionTimedOut) note("countdown stopped");
        stopMissionClock();
        return;
    }
    startCountdown(Countdown::Mission, ms);
    note("countdown: " + std::to_string(ms) + " ms");
}
void SimHost::on(OpTag<Op::GameStorySetSuccess>, int flag) {
    MissionSim& m = world_.mission;
    // One outcome per mission: a win declared after the mission ended changes nothing.
    if (m.outcome) {
        note("mission already ended: the win is ignored");
        return;
    }
    if (flag == 1) m.successDeclared = true;
}
void SimHost::on(OpTag<Op::GameCoinCreate>, int x, int y) { world_.stones.push_back({{x, y}}); }

void SimHost::stopMissionClock() {
    if (!world_.missionTimedOut) world_.missionLeftMs.reset();
}

void SimHost::advanceMission(double ms) {
    const MissionSim& m = world_.mission;
    if (!m.active() || m.outcome || !m.mode->advance) return;
    // A hold stops the mission's time, not the players: what they pick up counts while it lasts.
    // Mission time, as every countdown, runs forward only.
    m.mode->advance(*this, m.held || !(ms > 0) ? 0 : ms);
}

void SimHost::spawnDied(std::int64_t spawn) {
    if (world_.validSpawn(spawn)) world_.spawns[static_cast<std::size_t>(spawn)].dead = true;
}

bool SimHost::deathWouldWin(std::int64_t spawn) const {
    const MissionSim& m = world_.mission;
    if (!m.active() || m.outcome || !m.mode->isActor || !world_.validSpawn(spawn)) return false;
    const SpawnSim& s = world_.spawns[static_cast<std::size_t>(spawn)];
    if (s.dead || !m.mode->isActor(m, s)) return false;
    MissionTally t = tallyOf(world_);
    ++t.dead;
    return m.mode->won(world_, t);
}

std::optional<int> SimHost::dueOutcome() {
    const MissionSim& m = world_.mission;
    if (!m.active() || m.outcome) return std::nullopt;
    const MissionTally t = tallyOf(world_);
    std::optional<int> o;
    if (m.mode->won(world_, t)) o = MISSION_SUCCESS;
    else if (m.mode->failed && m.mode->failed(world_, t)) o = kMissionFailed;
    if (!o) return std::nullopt;
    missionEnded(*o);
    note(*o == MISSION_SUCCESS ? "mission won" : "mission failed");
    return o;
}

void SimHost::missionEnded(int outcome) {
    MissionSim& m = world_.mission;
    if (!m.active() || m.outcome) return;
    m.outcome = outcome;
    m.endedMs = world_.timeMs;
    stopMissionClock();
}

std::optional<Pos> SimHost::missionAim() const {
    const MissionSim& m = world_.mission;
    if (!m.active() || m.outcome || !m.mode->aim) return std::nullopt;
    return m.mode->aim(world_);
}

NpcSim* SimHost::npcOrNote(int id, std::string_view what) {
    auto it = world_.npcs.find(id);
    if (it != world_.npcs.end()) return &it->second;
    // A call on an NPC the map does not hold changes nothing; the scene goes on.
    note("no NPC " + std::to_string(id) + " to be " + std::string(what) + ": ignored");
    return nullptr;
}

}  // namespace ss
