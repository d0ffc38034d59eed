#pragma once
// Host operations as data: their names, argument kinds and a dispatcher, so that scenes stored
// as lists of calls run through the same interfaces as the stages' own calls.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/contract.hpp"

namespace ss {

enum class Op : std::uint8_t {
    LoadMap, SetScriptDir, SetStartPos, SetLocationName, SetMapBGLayer, SetMapBGColor, SetBGM,
    CreateMon, SetFinalBoss, SetScrollRect, SetObjectAction, SetEnemyDirection, SetDeathTimer,
    WeatherEffect, CheckRectAll, RegisterCore, SetBossHPBar, CommonMes, SetGameFlagAll, Log,
    CanDoStory, Tutorial, AddFreeTile, SetOutPos, SetOutScrollRect, CheckRect, WarpAction, GetRand, SetStartPos2,
    GetMajor, EnableDrawMon, SetFocus, SetFocus2, SetDelay, ShakeCamera, SetEffect, Mes, MesEnd,
    Name, Name2, FadeIn, FadeOut, PlaySound, End,
    NpcCreate, NpcSetDirection, NpcSetPosAllPlayer, NpcSetVisible, NpcMove, NpcJump,
    GameInitScripted, GameInitJudged, GameInitDefense, GameHold, GameStoryTimer, GameStorySetSuccess, GameCoinCreate,
};

struct OpInfo {
    Op op;
    std::string_view iface;  // "Script", "NPC" or "Game"
    std::string_view name;
    // One letter per argument: 'i' integer, 'n' any number, 's' string.
    std::string_view sig;
    bool answers;  // the operation returns an integer to the script
};

std::span<const OpInfo> operations();
const OpInfo& info(Op op);
// nullptr when the interface has no such operation; of an operation with several forms, the
// form taking `argc` arguments where one does, else the first.
const OpInfo* findOp(std::string_view iface, std::string_view name, std::size_t argc = 0);

using Arg = std::variant<std::int64_t, double, std::string>;

// Calls the operation on the host with arguments already checked against its signature.
std::optional<int> invoke(Host& host, Op op, std::span<const Arg> args);

// Trace spelling of one argument: integers in decimal, other numbers in shortest round-trip
// form, strings in double quotes.
void appendArg(std::string& out, const Arg& a);
void appendNumber(std::string& out, double v);
void appendInt(std::string& out, std::int64_t v);

}  // namespace ss
