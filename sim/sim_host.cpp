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

// The mission mode a Game.Init code sets up, in words.
std::string missionName(int code) {
    switch (code) {
        case MISSION_STAR_STONE: return "star stone mission";
        case MISSION_BURNING: return "burning mission";
        case MISSION_DEFENSE: return "defense mission";
        case MISSION_SCRIPTED: return "scripted mission";
        default: return "mission of code " + std::to_string(code);
    }
}

std::string speakerText(std::optional<int> speaker) {
    if (!speaker) return "nobody named";
    return *speaker == 0 ? std::string("the player") : "NPC " + std::to_string(*speaker);
}

// What each countdown is: where the world keeps it, the timeline line of its expiry, and the
// MissionProcess outcome its expiry hands the stage, where it has one.
struct CountdownKind {
    Countdown countdown;
    std::optional<double> World::*dueMs;
    bool World::*expired;
    std::string_view ranOut;
    std::optional<std::int64_t> missionOutcome;
};

constexpr CountdownKind kCountdowns[] = {
    // Script.SetDeathTimer; the playthrough then ends the instance as lost.
    {Countdown::BossTimeAttack, &World::deathTimerMs, &World::deathTimerExpired, "boss time attack ran out", std::nullopt},
    // Game.Init's mission time, or Game.StoryTimer's countdown: its expiry is the time-out.
    {Countdown::Mission, &World::missionDueMs, &World::missionTimedOut, "mission time ran out", std::int64_t{TIME_OUT}},
};

// A countdown's row is found by its enumerator.
constexpr bool countdownsInEnumOrder() {
    for (std::size_t i = 0; i < std::size(kCountdowns); ++i)
        if (static_cast<std::size_t>(kCountdowns[i].countdown) != i) return false;
    return true;
}
static_assert(countdownsInEnumOrder());

}  // namespace

void SimHost::startCountdown(Countdown c, int ms) {
    // A countdown that already ran out stays run out: it expires once.
    world_.*kCountdowns[static_cast<std::size_t>(c)].dueMs = world_.timeMs + ms;
}

void SimHost::expireCountdowns() {
    for (const CountdownKind& k : kCountdowns) {
        const std::optional<double>& due = world_.*k.dueMs;
        bool& expired = world_.*k.expired;
        if (!due || expired || world_.timeMs < *due) continue;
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

void SimHost::runScenes() {
    // Scenes are short; far more steps than any scene needs means one keeps starting another.
    for (long steps = 0; !queue_.empty(); ++steps) {
        if (steps > 1'000'000) throw SimError("scenes did not come to an end within 1000000 steps");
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

void SimHost::on(OpTag<Op::GameInitScripted>, int code) {
    world_.mission = MissionSim{};
    world_.mission.code = code;
    note(missionName(code) + ": the stage runs its own countdown and declares the win");
}
void SimHost::on(OpTag<Op::GameInitJudged>, int code, int, int a, int b, int ms) {
    MissionSim& m = world_.mission = MissionSim{};
    m.code = code;
    startCountdown(Countdown::Mission, ms);
    if (code == MISSION_BURNING) {
        m.killCode = a;
        m.killQuota = b;
        note(missionName(code) + ": kill " + std::to_string(b) + " of monster " + std::to_string(a) + " within " + std::to_string(ms) + " ms");
    } else {
        m.stoneQuota = a;
        note(missionName(code) + ": collect " + std::to_string(a) + " star stones within " + std::to_string(ms) + " ms");
    }
}
void SimHost::on(OpTag<Op::GameInitDefense>, int code, int x1, int y1, int x2, int y2, int count, int ms) {
    MissionSim& m = world_.mission = MissionSim{};
    m.code = code;
    m.zone = Rect{x1, y1, x2, y2};
    m.count = count;
    startCountdown(Countdown::Mission, ms);
    note(missionName(code) + ": defeat every wave within " + std::to_string(ms) + " ms, fewer than " + std::to_string(count) + " in the zone");
}
void SimHost::on(OpTag<Op::GameHold>, int flag) {
    world_.mission.held = flag == 1;
    note(flag == 1 ? "mission on hold" : "mission hold lifted");
}
void SimHost::on(OpTag<Op::GameStoryTimer>, int ms) {
    if (ms < 0) {
        if (world_.missionDueMs && !world_.missionTimedOut) note("countdown stopped");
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
    if (!world_.missionTimedOut) world_.missionDueMs.reset();
}

void SimHost::advanceMission(double ms) {
    MissionSim& m = world_.mission;
    if (!m.active() || m.outcome) return;
    // A held mission's clock stands still: its due time moves on with the tick.
    if (m.held) {
        if (world_.missionDueMs) *world_.missionDueMs += ms;
        return;
    }
    if (m.code == MISSION_DEFENSE) {
        for (std::size_t i = 0; i < world_.spawns.size(); ++i) {
            SpawnSim& w = world_.spawns[i];
            // A wave's fourth value is how long it walks from its release to the zone.
            if (w.fourth <= 0 || w.held || w.dead || w.inZone) continue;
            w.walkedMs += ms;
            if (w.walkedMs < w.fourth) continue;
            w.inZone = true;
            ++m.wavesInZone;
            note("spawn", static_cast<int>(i), "reached the defense zone");
        }
    }
    for (std::size_t i = 0; i < world_.stones.size(); ++i) {
        StoneSim& st = world_.stones[i];
        if (st.collected || std::abs(st.pos.x - world_.players.x) > kStoneReach || std::abs(st.pos.y - world_.players.y) > kStoneReach)
            continue;
        st.collected = true;
        ++world_.stonesCollected;
        // Numbered from 1 in the order the stage created them.
        note("star stone", static_cast<int>(i) + 1, "picked up");
    }
}

void SimHost::spawnDied(std::int64_t spawn) {
    if (!world_.validSpawn(spawn)) return;
    SpawnSim& s = world_.spawns[static_cast<std::size_t>(spawn)];
    MissionSim& m = world_.mission;
    if (!s.dead && m.code == MISSION_BURNING && !m.outcome && s.code == m.killCode) ++m.kills;
    s.dead = true;
}

bool SimHost::deathWouldWin(std::int64_t spawn) const {
    const MissionSim& m = world_.mission;
    if (!world_.validSpawn(spawn) || m.outcome) return false;
    const SpawnSim& s = world_.spawns[static_cast<std::size_t>(spawn)];
    if (m.code == MISSION_BURNING) return s.code == m.killCode && m.kills + 1 >= m.killQuota;
    if (m.code != MISSION_DEFENSE || s.fourth <= 0) return false;
    int alive = 0;
    for (const SpawnSim& w : world_.spawns) alive += w.fourth > 0 && !w.dead ? 1 : 0;
    return alive == 1;
}

std::optional<int> SimHost::dueOutcome() {
    MissionSim& m = world_.mission;
    if (!m.active() || m.outcome) return std::nullopt;
    std::optional<int> o;
    if (m.code == MISSION_SCRIPTED) {
        if (m.successDeclared) o = MISSION_SUCCESS;
    } else {
        bool won = false;
        if (m.code == MISSION_BURNING) won = m.kills >= m.killQuota;
        if (m.code == MISSION_STAR_STONE) won = world_.stonesCollected >= m.stoneQuota;
        if (m.code == MISSION_DEFENSE) {
            int waves = 0, dead = 0;
            for (const SpawnSim& w : world_.spawns)
                if (w.fourth > 0) ++waves, dead += w.dead ? 1 : 0;
            won = waves > 0 && dead == waves;
        }
        if (won) o = MISSION_SUCCESS;
        else if (m.code == MISSION_DEFENSE && m.wavesInZone >= m.count) o = kMissionFailed;
    }
    if (!o) return std::nullopt;
    missionEnded(*o);
    note(*o == MISSION_SUCCESS ? "mission won" : "mission failed");
    return o;
}

void SimHost::missionEnded(int outcome) {
    MissionSim& m = world_.mission;
    if (!m.active() || m.outcome) return;
    m.outcome = outcome;
    stopMissionClock();
}

NpcSim* SimHost::npcOrNote(int id, std::string_view what) {
    auto it = world_.npcs.find(id);
    if (it != world_.npcs.end()) return &it->second;
    // A call on an NPC the map does not hold changes nothing; the scene goes on.
    note("no NPC " + std::to_string(id) + " to be " + std::string(what) + ": ignored");
    return nullptr;
}

}  // namespace ss
