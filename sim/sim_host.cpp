#include "sim/sim_host.hpp"

#include <algorithm>
#include <cstdlib>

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

}  // namespace

template <class... A>
void SimHost::rec(Op op, const A&... args) {
    if (trace_) trace_(callText(origin_, op, args...));
}

template <class... A>
int SimHost::recAnswer(Op op, int answer, const A&... args) {
    if (trace_) trace_(callText(origin_, op, args...) + " -> " + std::to_string(answer));
    return answer;
}

void SimHost::note(const std::string& s) {
    if (timeline_) timeline_(s);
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

void SimHost::LoadMap(std::string_view f) {
    rec(Op::LoadMap, f);
    world_.map = f;
}
void SimHost::SetScriptDir(std::string_view s) {
    rec(Op::SetScriptDir, s);
    world_.scriptDir = s;
}
void SimHost::SetStartPos(int x, int y, int facing) {
    rec(Op::SetStartPos, x, y, facing);
    world_.start = {x, y};
    world_.startFacing = facing;
    world_.players = {x, y};
    world_.playersFacing = facing;
}
void SimHost::SetLocationName(std::string_view t) { rec(Op::SetLocationName, t); }
void SimHost::SetMapBGLayer(int layer, std::string_view image, int x, int y, double factor) {
    rec(Op::SetMapBGLayer, layer, image, x, y, factor);
}
void SimHost::SetMapBGColor(int layer, int r, int g, int b) { rec(Op::SetMapBGColor, layer, r, g, b); }
void SimHost::SetBGM(int bgm) {
    rec(Op::SetBGM, bgm);
    if (world_.bgm != bgm) note("music " + std::to_string(bgm));
    world_.bgm = bgm;
}
void SimHost::CreateMon(int code, int x, int y, int fourth) {
    rec(Op::CreateMon, code, x, y, fourth);
    world_.spawns.push_back({code, {x, y}, fourth});
}
void SimHost::SetFinalBoss(int code) {
    rec(Op::SetFinalBoss, code);
    world_.finalBoss = code;
}
void SimHost::SetScrollRect(int x1, int y1, int x2, int y2) {
    rec(Op::SetScrollRect, x1, y1, x2, y2);
    world_.scroll = Rect{x1, y1, x2, y2};
}
void SimHost::SetObjectAction(int kind, int id, int a, int b) {
    rec(Op::SetObjectAction, kind, id, a, b);
    if (kind == OBJECT_KIND_MAP) {
        const bool open = a == OBJECT_OPEN.a;
        world_.doorOpen[id] = open;
        note(std::string("door ") + std::to_string(id) + (open ? " opened" : " closed"));
    } else if (kind == OBJECT_KIND_SPAWN && world_.validSpawn(id)) {
        const bool hold = a == SPAWN_HOLD.a;
        world_.spawns[static_cast<std::size_t>(id)].held = hold;
        note(std::string("spawn ") + std::to_string(id) + (hold ? " held" : " released"));
    }
}
void SimHost::SetEnemyDirection(int spawn, int facing) {
    rec(Op::SetEnemyDirection, spawn, facing);
    if (world_.validSpawn(spawn)) world_.spawns[static_cast<std::size_t>(spawn)].facing = facing;
}
void SimHost::SetDeathTimer(int zero, int ms) {
    rec(Op::SetDeathTimer, zero, ms);
    world_.deathTimerMs = world_.timeMs + ms;
    note("boss time attack: " + std::to_string(ms) + " ms");
}
void SimHost::WeatherEffect(int element, int variant) {
    rec(Op::WeatherEffect, element, variant);
    world_.weather = {element, variant};
}
int SimHost::CheckRectAll(int x1, int y1, int x2, int y2) {
    int answer;
    if (answers_.checkRectAll) {
        answer = *answers_.checkRectAll;
    } else {
        const Pos p = world_.players;
        answer = p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 + kRectFootSlack ? 1 : 0;
    }
    return recAnswer(Op::CheckRectAll, answer, x1, y1, x2, y2);
}
void SimHost::RegisterCore(std::string_view scene, int arg) {
    rec(Op::RegisterCore, scene, arg);
    if (world_.scriptDir.empty()) throw SimError("Script.RegisterCore(\"" + std::string(scene) + "\") before Script.SetScriptDir");
    // Only queued: the caller's next statements run before the scene's first call.
    if (world_.scriptDir != stage_->name)
        throw SimError("Script.RegisterCore(\"" + std::string(scene) + "\") from Script/" + world_.scriptDir + ", but the host runs " + stage_->name);
    startScene(scene);
}
void SimHost::SetBossHPBar(int show, int slot) {
    rec(Op::SetBossHPBar, show, slot);
    if (show == 1) world_.hpBars.insert(slot); else world_.hpBars.erase(slot);
    note("HP bar " + std::to_string(slot) + (show == 1 ? " shown" : " hidden"));
}
void SimHost::CommonMes(int id) { rec(Op::CommonMes, id); }
void SimHost::SetGameFlagAll(int who, int flag) { rec(Op::SetGameFlagAll, who, flag); }
void SimHost::Log(std::int64_t v) { rec(Op::Log, v); }
int SimHost::CanDoStory() { return recAnswer(Op::CanDoStory, answers_.canDoStory); }
void SimHost::Tutorial(int page) {
    rec(Op::Tutorial, page);
    world_.tutorialPages.push_back(page);
    note("tutorial page " + std::to_string(page));
}
void SimHost::AddFreeTile(std::string_view image, int x, int y, int layer) { rec(Op::AddFreeTile, image, x, y, layer); }
void SimHost::SetOutPos(int x, int y) { rec(Op::SetOutPos, x, y); }
void SimHost::SetOutScrollRect(int zero, int x1, int y1, int x2, int y2) { rec(Op::SetOutScrollRect, zero, x1, y1, x2, y2); }
int SimHost::CheckRect(int x1, int y1, int x2, int y2) {
    world_.askedRect = Rect{x1, y1, x2, y2};
    int answer;
    if (answers_.checkRect) {
        answer = *answers_.checkRect;
    } else {
        // The index of the first player inside; all players stand together, so 0.
        const Pos p = world_.players;
        answer = !world_.warpOuts && p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 ? 0 : -1;
    }
    return recAnswer(Op::CheckRect, answer, x1, y1, x2, y2);
}
void SimHost::WarpAction(int who) {
    rec(Op::WarpAction, who);
    ++world_.warpOuts;
    note("players taken out of the instance");
}
int SimHost::GetRand(int n) {
    int answer = 0;
    if (answers_.getRand) answer = *answers_.getRand;
    else if (n > 0) answer = static_cast<int>(rng_() % static_cast<unsigned>(n));
    return recAnswer(Op::GetRand, answer, n);
}
void SimHost::SetStartPos2(int x, int y, int facing) {
    rec(Op::SetStartPos2, x, y, facing);
    world_.secondStart = Pos{x, y};
}

// ---- Script: scene operations

int SimHost::GetMajor() { return recAnswer(Op::GetMajor, answers_.getMajor); }
void SimHost::EnableDrawMon(int flag) { rec(Op::EnableDrawMon, flag); }
void SimHost::SetFocus(int code) { rec(Op::SetFocus, code); }
void SimHost::SetFocus2(int x, int y, int mode) { rec(Op::SetFocus2, x, y, mode); }
void SimHost::SetDelay(int steps) {
    rec(Op::SetDelay, steps);
    if (current_) current_->wait = std::max(steps, 0);
}
void SimHost::ShakeCamera(int ms) { rec(Op::ShakeCamera, ms); }
void SimHost::SetEffect(int id, int x, int y) { rec(Op::SetEffect, id, x, y); }
void SimHost::Mes(std::string_view t) {
    rec(Op::Mes, t);
    world_.dialogueOpen = true;
    world_.spoken.push_back({world_.speaker, std::string(t)});
    note(speakerText(world_.speaker) + " says line \"" + std::string(t) + "\"");
    if (current_) current_->wait = kMesSteps;
}
void SimHost::MesEnd() {
    rec(Op::MesEnd);
    if (world_.dialogueOpen) note("dialogue closed");
    world_.dialogueOpen = false;
}
void SimHost::Name(int speaker, int side, int style) {
    rec(Op::Name, speaker, side, style);
    // Any id may speak, whether or not an NPC of that id stands in the map.
    world_.speaker = speaker;
}
void SimHost::Name2(std::string_view t) { rec(Op::Name2, t); }
void SimHost::FadeIn(int r, int g, int b) { rec(Op::FadeIn, r, g, b); }
void SimHost::FadeOut() { rec(Op::FadeOut); }
void SimHost::PlaySound(std::string_view f) {
    rec(Op::PlaySound, f);
    world_.voices.emplace_back(f);
    note("voice " + std::string(f));
}
void SimHost::End() { rec(Op::End); }

// ---- NPC

void SimHost::Create(int id, int x, int y, int a, int b, int c, int flag) {
    rec(Op::NpcCreate, id, x, y, a, b, c, flag);
    world_.npcs[id] = NpcSim{{x, y}, -1, flag == 1};
}
void SimHost::SetDirection(int id, int facing) {
    rec(Op::NpcSetDirection, id, facing);
    if (NpcSim* n = npcOrNote(id, "turned")) n->facing = facing;
}
void SimHost::SetPosAllPlayer(int x, int y, int facing) {
    rec(Op::NpcSetPosAllPlayer, x, y, facing);
    world_.players = {x, y};
    world_.playersFacing = facing;
    note("players placed at " + posText({x, y}));
}
void SimHost::SetVisible(int id, int flag) {
    rec(Op::NpcSetVisible, id, flag);
    if (NpcSim* n = npcOrNote(id, "shown or hidden")) {
        n->visible = flag == 1;
        note("NPC " + std::to_string(id) + (n->visible ? " shown" : " hidden"));
    }
}
void SimHost::Move(int id, int dx, int dy) {
    rec(Op::NpcMove, id, dx, dy);
    if (NpcSim* n = npcOrNote(id, "moved")) {
        n->pos = {n->pos.x + dx, n->pos.y + dy};
        note("NPC " + std::to_string(id) + " moves to " + posText(n->pos));
    }
}
void SimHost::Jump(int id, int a, int b, int c) {
    rec(Op::NpcJump, id, a, b, c);
    if (NpcSim* n = npcOrNote(id, "jumped")) {
        ++n->jumps;
        note("NPC " + std::to_string(id) + " jumps");
    }
}

// ---- Game: the mission mode

void SimHost::Init(int code) {
    rec(Op::GameInitScripted, code);
    world_.mission = MissionSim{};
    world_.mission.code = code;
    note("mission " + std::to_string(code) + ": timed and judged by the stage");
}
void SimHost::Init(int code, int zero, int a, int b, int ms) {
    rec(Op::GameInitJudged, code, zero, a, b, ms);
    MissionSim& m = world_.mission = MissionSim{};
    m.code = code;
    m.limitMs = ms;
    if (code == MISSION_BURNING) {
        m.killCode = a;
        m.killQuota = b;
        note("mission: kill " + std::to_string(b) + " of monster " + std::to_string(a) + " within " + std::to_string(ms) + " ms");
    } else {
        m.stoneQuota = a;
        note("mission: collect " + std::to_string(a) + " star stones within " + std::to_string(ms) + " ms");
    }
}
void SimHost::Init(int code, int x1, int y1, int x2, int y2, int count, int ms) {
    rec(Op::GameInitDefense, code, x1, y1, x2, y2, count, ms);
    MissionSim& m = world_.mission = MissionSim{};
    m.code = code;
    m.zone = Rect{x1, y1, x2, y2};
    m.count = count;
    m.limitMs = ms;
    note("mission: defeat every wave within " + std::to_string(ms) + " ms, fewer than " + std::to_string(count) + " in the zone");
}
void SimHost::Hold(int flag) {
    rec(Op::GameHold, flag);
    world_.mission.held = flag == 1;
    note(flag == 1 ? "mission on hold" : "mission hold lifted");
}
void SimHost::StoryTimer(int ms) {
    rec(Op::GameStoryTimer, ms);
    MissionSim& m = world_.mission;
    if (ms < 0) {
        if (m.countdown) note("countdown stopped");
        m.countdown = false;
        return;
    }
    m.countdown = true;
    m.limitMs = ms;
    m.elapsedMs = 0;
    note("countdown: " + std::to_string(ms) + " ms");
}
void SimHost::StorySetSuccess(int flag) {
    rec(Op::GameStorySetSuccess, flag);
    MissionSim& m = world_.mission;
    // One outcome per mission: a win declared after the mission ended changes nothing.
    if (m.outcome) {
        note("mission already ended: the win is ignored");
        return;
    }
    if (flag == 1) m.successDeclared = true;
}
void SimHost::Coin_Create(int x, int y) {
    rec(Op::GameCoinCreate, x, y);
    world_.stones.push_back({{x, y}});
}

void SimHost::advanceMission(double ms) {
    MissionSim& m = world_.mission;
    if (!m.active() || m.outcome || m.held) return;
    if (m.code != MISSION_SCRIPTED || m.countdown) m.elapsedMs += ms;
    if (m.code == MISSION_DEFENSE) {
        for (std::size_t i = 0; i < world_.spawns.size(); ++i) {
            SpawnSim& w = world_.spawns[i];
            // A wave's fourth value is how long it walks from its release to the zone.
            if (w.fourth <= 0 || w.held || w.dead || w.inZone) continue;
            w.walkedMs += ms;
            if (w.walkedMs < w.fourth) continue;
            w.inZone = true;
            ++m.wavesInZone;
            note("spawn " + std::to_string(i) + " reached the defense zone");
        }
    }
    for (StoneSim& st : world_.stones) {
        if (st.collected || std::abs(st.pos.x - world_.players.x) > kStoneReach || std::abs(st.pos.y - world_.players.y) > kStoneReach)
            continue;
        st.collected = true;
        ++world_.stonesCollected;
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
        else if (m.countdown && m.elapsedMs >= m.limitMs) o = TIME_OUT;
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
        else if (m.elapsedMs >= m.limitMs) o = TIME_OUT;
    }
    if (!o) return std::nullopt;
    m.outcome = o;
    m.countdown = false;
    note(*o == MISSION_SUCCESS ? "mission won" : *o == TIME_OUT ? "mission time ran out" : "mission failed");
    return o;
}

NpcSim* SimHost::npcOrNote(int id, std::string_view what) {
    auto it = world_.npcs.find(id);
    if (it != world_.npcs.end()) return &it->second;
    // A call on an NPC the map does not hold changes nothing; the scene goes on.
    note("no NPC " + std::to_string(id) + " to be " + std::string(what) + ": ignored");
    return nullptr;
}

}  // namespace ss
