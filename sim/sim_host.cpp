#include "sim/sim_host.hpp"

#include <algorithm>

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

NpcSim* SimHost::npcOrNote(int id, std::string_view what) {
    auto it = world_.npcs.find(id);
    if (it != world_.npcs.end()) return &it->second;
    // A call on an NPC the map does not hold changes nothing; the scene goes on.
    note("no NPC " + std::to_string(id) + " to be " + std::string(what) + ": ignored");
    return nullptr;
}

}  // namespace ss
