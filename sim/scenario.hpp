#pragma once
// Scenario files: one command a line driving a fresh instance (tick, event, mission, answer,
// players, scenes); '#' starts a comment. Every bad line is an error naming it; a file with one
// runs nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "datafile/diagnostic.hpp"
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
    // Where the command stands, for an error a line meets when it runs.
    std::string file;
    int column = 1;
};

// Every bad line of a scenario, in file order; where() is the first.
class ScenarioError : public DataError {
public:
    explicit ScenarioError(Problems problems);
    const Problems& problems() const { return problems_; }
    // Each bad line as file:line:col: message, one a line.
    const char* what() const noexcept override { return text_.c_str(); }

private:
    Problems problems_;
    std::string text_;
};

// What of the stage a scenario drives its lines must fit.
struct ScenarioStage {
    // Without a MissionProcess, a `mission` line is a bad line.
    bool missionProcess = true;
};

// Reads the whole scenario first, so a bad line stops it before anything has run; throws a
// ScenarioError holding every bad line.
std::vector<ScenarioLine> parseScenario(const std::string& file, std::string_view text, const ScenarioStage& stage = {});

// Runs the lines in order. A `mission` line after the mission ended, by an earlier line or by
// the host's own judgement, is a DataError at its line: a mission has one outcome.
void runScenario(Session& s, const std::vector<ScenarioLine>& lines);

}  // namespace ss
