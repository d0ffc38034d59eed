#pragma once
// Scenario files: one command a line driving a fresh instance (tick, event, mission, answer,
// players, scenes); '#' starts a comment. A bad line is an error naming it; nothing runs past it.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/session.hpp"

namespace ss {

struct TickCmd { double ms; };
struct EventCmd { std::int64_t code, parm1, who, parm2; };
struct MissionCmd { std::int64_t outcome; };
struct AnswerCmd { std::string op; int value; };
struct PlayersCmd { int x, y; };
struct ScenesCmd {};

using ScenarioCmd = std::variant<TickCmd, EventCmd, MissionCmd, AnswerCmd, PlayersCmd, ScenesCmd>;

struct ScenarioLine {
    int line;
    ScenarioCmd cmd;
};

// What of the stage a scenario drives its lines must fit.
struct ScenarioStage {
    // Without a MissionProcess, a `mission` line is a bad line.
    bool missionProcess = true;
};

// Reads the whole scenario first, so a bad line stops it before anything has run.
std::vector<ScenarioLine> parseScenario(const std::string& file, std::string_view text, const ScenarioStage& stage = {});

void runScenario(Session& s, const std::vector<ScenarioLine>& lines);

}  // namespace ss
