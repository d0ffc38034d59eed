#include "host/operations.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace ss {
namespace {

constexpr std::array kOps{
    OpInfo{Op::LoadMap, "Script", "LoadMap", "s", false},
    OpInfo{Op::SetScriptDir, "Script", "SetScriptDir", "s", false},
    OpInfo{Op::SetStartPos, "Script", "SetStartPos", "iii", false},
    OpInfo{Op::SetLocationName, "Script", "SetLocationName", "s", false},
    OpInfo{Op::SetMapBGLayer, "Script", "SetMapBGLayer", "isiin", false},
    OpInfo{Op::SetMapBGColor, "Script", "SetMapBGColor", "iiii", false},
    OpInfo{Op::SetBGM, "Script", "SetBGM", "i", false},
    OpInfo{Op::CreateMon, "Script", "CreateMon", "iiii", false},
    OpInfo{Op::SetFinalBoss, "Script", "SetFinalBoss", "i", false},
    OpInfo{Op::SetScrollRect, "Script", "SetScrollRect", "iiii", false},
    OpInfo{Op::SetObjectAction, "Script", "SetObjectAction", "iiii", false},
    OpInfo{Op::SetEnemyDirection, "Script", "SetEnemyDirection", "ii", false},
    OpInfo{Op::SetDeathTimer, "Script", "SetDeathTimer", "ii", false},
    OpInfo{Op::WeatherEffect, "Script", "WeatherEffect", "ii", false},
    OpInfo{Op::CheckRectAll, "Script", "CheckRectAll", "iiii", true},
    OpInfo{Op::RegisterCore, "Script", "RegisterCore", "si", false},
    OpInfo{Op::SetBossHPBar, "Script", "SetBossHPBar", "ii", false},
    OpInfo{Op::CommonMes, "Script", "CommonMes", "i", false},
    OpInfo{Op::SetGameFlagAll, "Script", "SetGameFlagAll", "ii", false},
    OpInfo{Op::Log, "Script", "Log", "i", false},
    OpInfo{Op::CanDoStory, "Script", "CanDoStory", "", true},
    OpInfo{Op::Tutorial, "Script", "Tutorial", "i", false},
    OpInfo{Op::AddFreeTile, "Script", "AddFreeTile", "siii", false},
    OpInfo{Op::SetOutPos, "Script", "SetOutPos", "ii", false},
    OpInfo{Op::SetOutScrollRect, "Script", "SetOutScrollRect", "iiiii", false},
    OpInfo{Op::CheckRect, "Script", "CheckRect", "iiii", true},
    OpInfo{Op::WarpAction, "Script", "WarpAction", "i", false},
    OpInfo{Op::GetRand, "Script", "GetRand", "i", true},
    OpInfo{Op::SetStartPos2, "Script", "SetStartPos2", "iii", false},
    OpInfo{Op::GetMajor, "Script", "GetMajor", "", true},
    OpInfo{Op::EnableDrawMon, "Script", "EnableDrawMon", "i", false},
    OpInfo{Op::SetFocus, "Script", "SetFocus", "i", false},
    OpInfo{Op::SetFocus2, "Script", "SetFocus2", "iii", false},
    OpInfo{Op::SetDelay, "Script", "SetDelay", "i", false},
    OpInfo{Op::ShakeCamera, "Script", "ShakeCamera", "i", false},
    OpInfo{Op::SetEffect, "Script", "SetEffect", "iii", false},
    OpInfo{Op::Mes, "Script", "Mes", "s", false},
    OpInfo{Op::MesEnd, "Script", "MesEnd", "", false},
    OpInfo{Op::Name, "Script", "Name", "iii", false},
    OpInfo{Op::Name2, "Script", "Name2", "s", false},
    OpInfo{Op::FadeIn, "Script", "FadeIn", "iii", false},
    OpInfo{Op::FadeOut, "Script", "FadeOut", "", false},
    OpInfo{Op::PlaySound, "Script", "PlaySound", "s", false},
    OpInfo{Op::End, "Script", "End", "", false},
    OpInfo{Op::NpcCreate, "NPC", "Create", "iiiiiii", false},
    OpInfo{Op::NpcSetDirection, "NPC", "SetDirection", "ii", false},
    OpInfo{Op::NpcSetPosAllPlayer, "NPC", "SetPosAllPlayer", "iii", false},
    OpInfo{Op::NpcSetVisible, "NPC", "SetVisible", "ii", false},
    OpInfo{Op::NpcMove, "NPC", "Move", "iii", false},
    OpInfo{Op::NpcJump, "NPC", "Jump", "iiii", false},
    OpInfo{Op::GameInitScripted, "Game", "Init", "i", false},
    OpInfo{Op::GameInitJudged, "Game", "Init", "iiiii", false},
    OpInfo{Op::GameInitDefense, "Game", "Init", "iiiiiii", false},
    OpInfo{Op::GameHold, "Game", "Hold", "i", false},
    OpInfo{Op::GameStoryTimer, "Game", "StoryTimer", "i", false},
    OpInfo{Op::GameStorySetSuccess, "Game", "StorySetSuccess", "i", false},
    OpInfo{Op::GameCoinCreate, "Game", "Coin_Create", "ii", false},
};

// The dispatcher indexes the table by the enumerator.
constexpr bool tableInEnumOrder() {
    for (std::size_t i = 0; i < kOps.size(); ++i)
        if (static_cast<std::size_t>(kOps[i].op) != i) return false;
    return true;
}
static_assert(tableInEnumOrder());

int I(std::span<const Arg> a, std::size_t k) { return static_cast<int>(std::get<std::int64_t>(a[k])); }
std::int64_t L(std::span<const Arg> a, std::size_t k) { return std::get<std::int64_t>(a[k]); }
double N(std::span<const Arg> a, std::size_t k) {
    if (auto* i = std::get_if<std::int64_t>(&a[k])) return static_cast<double>(*i);
    return std::get<double>(a[k]);
}
std::string_view S(std::span<const Arg> a, std::size_t k) { return std::get<std::string>(a[k]); }

}  // namespace

std::span<const OpInfo> operations() { return kOps; }

const OpInfo& info(Op op) { return kOps[static_cast<std::size_t>(op)]; }

const OpInfo* findOp(std::string_view iface, std::string_view name, std::size_t argc) {
    const OpInfo* first = nullptr;
    for (const auto& o : kOps) {
        if (o.iface != iface || o.name != name) continue;
        if (o.sig.size() == argc) return &o;
        if (!first) first = &o;
    }
    return first;
}

std::optional<int> invoke(Host& h, Op op, std::span<const Arg> a) {
    Script& s = h.script;
    NPC& n = h.npc;
    Game& g = h.game;
    switch (op) {
        case Op::LoadMap: s.LoadMap(S(a, 0)); break;
        case Op::SetScriptDir: s.SetScriptDir(S(a, 0)); break;
        case Op::SetStartPos: s.SetStartPos(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::SetLocationName: s.SetLocationName(S(a, 0)); break;
        case Op::SetMapBGLayer: s.SetMapBGLayer(I(a, 0), S(a, 1), I(a, 2), I(a, 3), N(a, 4)); break;
        case Op::SetMapBGColor: s.SetMapBGColor(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); break;
        case Op::SetBGM: s.SetBGM(I(a, 0)); break;
        case Op::CreateMon: s.CreateMon(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); break;
        case Op::SetFinalBoss: s.SetFinalBoss(I(a, 0)); break;
        case Op::SetScrollRect: s.SetScrollRect(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); break;
        case Op::SetObjectAction: s.SetObjectAction(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); break;
        case Op::SetEnemyDirection: s.SetEnemyDirection(I(a, 0), I(a, 1)); break;
        case Op::SetDeathTimer: s.SetDeathTimer(I(a, 0), I(a, 1)); break;
        case Op::WeatherEffect: s.WeatherEffect(I(a, 0), I(a, 1)); break;
        case Op::CheckRectAll: return s.CheckRectAll(I(a, 0), I(a, 1), I(a, 2), I(a, 3));
        case Op::RegisterCore: s.RegisterCore(S(a, 0), I(a, 1)); break;
        case Op::SetBossHPBar: s.SetBossHPBar(I(a, 0), I(a, 1)); break;
        case Op::CommonMes: s.CommonMes(I(a, 0)); break;
        case Op::SetGameFlagAll: s.SetGameFlagAll(I(a, 0), I(a, 1)); break;
        case Op::Log: s.Log(L(a, 0)); break;
        case Op::CanDoStory: return s.CanDoStory();
        case Op::Tutorial: s.Tutorial(I(a, 0)); break;
        case Op::AddFreeTile: s.AddFreeTile(S(a, 0), I(a, 1), I(a, 2), I(a, 3)); break;
        case Op::SetOutPos: s.SetOutPos(I(a, 0), I(a, 1)); break;
        case Op::SetOutScrollRect: s.SetOutScrollRect(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4)); break;
        case Op::CheckRect: return s.CheckRect(I(a, 0), I(a, 1), I(a, 2), I(a, 3));
        case Op::WarpAction: s.WarpAction(I(a, 0)); break;
        case Op::GetRand: return s.GetRand(I(a, 0));
        case Op::SetStartPos2: s.SetStartPos2(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::GetMajor: return s.GetMajor();
        case Op::EnableDrawMon: s.EnableDrawMon(I(a, 0)); break;
        case Op::SetFocus: s.SetFocus(I(a, 0)); break;
        case Op::SetFocus2: s.SetFocus2(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::SetDelay: s.SetDelay(I(a, 0)); break;
        case Op::ShakeCamera: s.ShakeCamera(I(a, 0)); break;
        case Op::SetEffect: s.SetEffect(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::Mes: s.Mes(S(a, 0)); break;
        case Op::MesEnd: s.MesEnd(); break;
        case Op::Name: s.Name(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::Name2: s.Name2(S(a, 0)); break;
        case Op::FadeIn: s.FadeIn(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::FadeOut: s.FadeOut(); break;
        case Op::PlaySound: s.PlaySound(S(a, 0)); break;
        case Op::End: s.End(); break;
        case Op::NpcCreate: n.Create(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6)); break;
        case Op::NpcSetDirection: n.SetDirection(I(a, 0), I(a, 1)); break;
        case Op::NpcSetPosAllPlayer: n.SetPosAllPlayer(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::NpcSetVisible: n.SetVisible(I(a, 0), I(a, 1)); break;
        case Op::NpcMove: n.Move(I(a, 0), I(a, 1), I(a, 2)); break;
        case Op::NpcJump: n.Jump(I(a, 0), I(a, 1), I(a, 2), I(a, 3)); break;
        case Op::GameInitScripted: g.Init(I(a, 0)); break;
        case Op::GameInitJudged: g.Init(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4)); break;
        case Op::GameInitDefense: g.Init(I(a, 0), I(a, 1), I(a, 2), I(a, 3), I(a, 4), I(a, 5), I(a, 6)); break;
        case Op::GameHold: g.Hold(I(a, 0)); break;
        case Op::GameStoryTimer: g.StoryTimer(I(a, 0)); break;
        case Op::GameStorySetSuccess: g.StorySetSuccess(I(a, 0)); break;
        case Op::GameCoinCreate: g.Coin_Create(I(a, 0), I(a, 1)); break;
    }
    return std::nullopt;
}

void appendInt(std::string& out, std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendNumber(std::string& out, double v) {
    // Whole numbers print as integers, so Update(16) reads as the host passed it.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) {
        appendInt(out, static_cast<std::int64_t>(v));
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendArg(std::string& out, const Arg& a) {
    if (auto* i = std::get_if<std::int64_t>(&a)) {
        appendInt(out, *i);
    } else if (auto* d = std::get_if<double>(&a)) {
        appendNumber(out, *d);
    } else {
        out += '"';
        out += std::get<std::string>(a);
        out += '"';
    }
}

}  // namespace ss
