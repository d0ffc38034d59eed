#include "sim/scenario.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>
#include <string>

#include "datafile/diagnostic.hpp"
#include "host/codes.hpp"

namespace ss {
namespace {

// A view into the scenario text with its 1-based column in the line.
struct Token {
    std::string_view text;
    int column;
};

// Splits at blanks; '\r' counts as one, so "\r\n" line ends leave nothing behind. "tick  16" gives
// "tick" at column 1 and "16" at column 7.
std::vector<Token> split(std::string_view l) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < l.size()) {
        while (i < l.size() && (l[i] == ' ' || l[i] == '\t' || l[i] == '\r')) ++i;
        std::size_t s = i;
        while (i < l.size() && l[i] != ' ' && l[i] != '\t' && l[i] != '\r') ++i;
        if (i > s) out.push_back({l.substr(s, i - s), static_cast<int>(s) + 1});
    }
    return out;
}

// The host passes every event and mission value as its own integer type: a value past it would
// wrap on the way in, so a scenario may not name one.
constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr double kTickMaxMs = 2147483648.0;

struct LineReader {
    const std::string& file;
    int line;
    const std::vector<Token>& t;

    [[noreturn]] void fail(std::size_t k, const std::string& msg) const {
        int col = k < t.size() ? t[k].column : (t.empty() ? 1 : t.back().column + static_cast<int>(t.back().text.size()));
        throw DataError({file, line, col, msg});
    }
    // A value as the messages quote it: its first bytes, with its length when it is long.
    std::string quoted(std::size_t k) const {
        std::string q(1, '\'');
        q += excerpt(t[k].text);
        q += '\'';
        return q;
    }
    void arity(std::size_t lo, std::size_t hi, const char* usage) const {
        if (t.size() - 1 < lo || t.size() - 1 > hi) fail(t.size() - 1 < lo ? t.size() : hi + 1, std::string("usage: ") + usage);
    }
    std::int64_t integer(std::size_t k, std::int64_t lo, std::int64_t hi) const {
        std::int64_t v = 0;
        auto s = t[k].text;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        const bool whole = r.ptr == s.data() + s.size();
        if (r.ec == std::errc::result_out_of_range && whole) v = s[0] == '-' ? kI64Min : kI64Max;
        else if (r.ec != std::errc() || !whole) fail(k, quoted(k) + " is not an integer");
        if (v < lo || v > hi) fail(k, quoted(k) + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return v;
    }
    // An event code by its value or by its name.
    std::int64_t eventCode(std::size_t k) const {
        static constexpr std::pair<std::string_view, EventCode> kNames[] = {
            {"SC_EVENT_OBJECT", SC_EVENT_OBJECT}, {"SC_EVENT_MON_DIE", SC_EVENT_MON_DIE}, {"SC_EVENT_HUNT_FLAG", SC_EVENT_HUNT_FLAG}};
        const auto s = t[k].text;
        if (!s.empty() && (s[0] == '_' || std::isalpha(static_cast<unsigned char>(s[0])))) {
            std::vector<std::string_view> names;
            for (const auto& [name, code] : kNames) {
                if (s == name) return code;
                names.push_back(name);
            }
            const std::string near = didYouMean(s, names);
            fail(k, quoted(k) + " is not an event code" + (near.empty() ? " (a number, SC_EVENT_OBJECT, SC_EVENT_MON_DIE or SC_EVENT_HUNT_FLAG)" : near));
        }
        return integer(k, kIntMin, kIntMax);
    }
    // A tick's milliseconds: what a host passes in one tick, from none to 2^31.
    double tickMs(std::size_t k) const {
        constexpr const char* kRange = " is out of range (a tick passes 0 to 2147483648 ms)";
        double v = 0;
        auto s = t[k].text;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        const bool whole = r.ptr == s.data() + s.size();
        // A number past what a double holds is still a number: too large, or too near 0 to tell from 0.
        if (whole && r.ec == std::errc::result_out_of_range)
            fail(k, quoted(k) + (std::fabs(std::strtod(std::string(s).c_str(), nullptr)) >= 1
                                     ? std::string(kRange)
                                     : std::string(" is too near 0 for the host's numbers to tell it from 0: write 0")));
        if (r.ec != std::errc() || !whole || std::isnan(v)) fail(k, quoted(k) + " is not a number");
        if (std::isinf(v)) fail(k, quoted(k) + " is not finite (a tick passes 0 to 2147483648 ms)");
        if (v < 0 || v > kTickMaxMs) fail(k, quoted(k) + kRange);
        return v;
    }
};

EventCmd eventLine(const LineReader& r) {
    r.arity(2, 4, "event CODE PARM1 [WHO PARM2]");
    // A WHO comes with its PARM2: the missing one is asked for where it would stand.
    if (r.t.size() == 4) r.fail(4, "usage: event CODE PARM1 [WHO PARM2] (WHO without its PARM2)");
    EventCmd e{r.eventCode(1), r.integer(2, kIntMin, kIntMax), 0, 0};
    if (r.t.size() > 3) {
        e.who = r.integer(3, kIntMin, kIntMax);
        e.parm2 = r.integer(4, kIntMin, kIntMax);
    }
    return e;
}

MissionCmd missionLine(const LineReader& r, const ScenarioStage& stage) {
    r.arity(1, 1, "mission OUTCOME");
    if (!stage.missionProcess) r.fail(0, "the stage has no MissionProcess to report a mission outcome to");
    const std::int64_t outcome = r.integer(1, kIntMin, kIntMax);
    // What our host reports for a mission a scenario plays: its time ran out, or it was won.
    if (outcome != TIME_OUT && outcome != MISSION_SUCCESS)
        r.fail(1, r.quoted(1) + " is not a mission outcome (0, the mission time ran out, or 1, the mission was won)");
    return MissionCmd{outcome};
}

AnswerCmd answerLine(const LineReader& r) {
    r.arity(2, 2, "answer OPERATION VALUE");
    const auto op = r.t[1].text;
    const std::vector<std::string_view> ops = {"CheckRectAll", "CheckRect", "CanDoStory", "GetRand", "GetMajor"};
    if (std::find(ops.begin(), ops.end(), op) == ops.end())
        r.fail(1, "answer takes CheckRectAll, CheckRect, CanDoStory, GetRand or GetMajor, not " + r.quoted(1) + didYouMean(op, ops));
    return AnswerCmd{std::string(op), static_cast<int>(r.integer(2, kIntMin, kIntMax))};
}

// One line's command; a bad line throws its DataError.
ScenarioCmd command(const LineReader& r, const ScenarioStage& stage) {
    const auto cmd = r.t[0].text;
    if (cmd == "tick") {
        r.arity(1, 1, "tick MS");
        return TickCmd{r.tickMs(1)};
    }
    if (cmd == "event") return eventLine(r);
    if (cmd == "mission") return missionLine(r, stage);
    if (cmd == "answer") return answerLine(r);
    if (cmd == "players") {
        r.arity(2, 2, "players X Y");
        return PlayersCmd{static_cast<int>(r.integer(1, kIntMin, kIntMax)), static_cast<int>(r.integer(2, kIntMin, kIntMax))};
    }
    if (cmd == "scenes") {
        r.arity(0, 0, "scenes");
        return ScenesCmd{};
    }
    const std::string near = didYouMean(cmd, {"tick", "event", "mission", "answer", "players", "scenes"});
    r.fail(0, "unknown command " + r.quoted(0) + (near.empty() ? " (tick, event, mission, answer, players, scenes)" : near));
}

std::string joined(const Problems& problems) {
    std::string s;
    for (const Diagnostic& d : problems) {
        if (!s.empty()) s += '\n';
        s += d.str();
    }
    return s;
}

// How the mission a scenario drives ended, once it has: by which line (0: the host's own
// judgement), with what outcome, at what tick time.
struct MissionEnd {
    int line = 0;
    std::int64_t outcome = 0;
    double ms = 0;
};

std::string outcomeWords(std::int64_t outcome) {
    if (outcome == TIME_OUT) return "its time ran out";
    return outcome == MISSION_SUCCESS ? "it was won" : "it failed";
}

// A mission line once the mission has ended is refused at its line, with when and how it ended.
void refuseSecondOutcome(const ScenarioLine& l, const std::optional<MissionEnd>& end) {
    if (!end) return;
    std::string when;
    appendNumber(when, end->ms);
    const std::string by = end->line ? "line " + std::to_string(end->line) + " reported" : "the host reported";
    throw DataError({l.file, l.line, l.column,
                     "the mission already ended at " + when + " ms, when " + by + " that " + outcomeWords(end->outcome) + " (MissionProcess(" +
                         std::to_string(end->outcome) + ")): a mission has one outcome"});
}

void answer(Session& s, const AnswerCmd& c) {
    Answers& a = s.host().answers();
    if (c.op == "CheckRectAll") a.checkRectAll = c.value;
    else if (c.op == "CanDoStory") a.canDoStory = c.value;
    else if (c.op == "GetMajor") a.getMajor = c.value;
    else if (c.op == "GetRand") a.getRand = c.value;
    else a.checkRect = c.value;
}

void runLine(Session& s, const ScenarioCmd& cmd) {
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TickCmd>) {
                s.tick(c.ms);
            } else if constexpr (std::is_same_v<T, EventCmd>) {
                s.event(c.code, c.who, c.parm1, c.parm2);
            } else if constexpr (std::is_same_v<T, MissionCmd>) {
                s.mission(c.outcome);
            } else if constexpr (std::is_same_v<T, AnswerCmd>) {
                answer(s, c);
            } else if constexpr (std::is_same_v<T, PlayersCmd>) {
                s.world().players = {c.x, c.y};
                s.host().answers().checkRectAll.reset();
                s.host().answers().checkRect.reset();
            } else {
                s.host().runScenes();
            }
        },
        cmd);
}

}  // namespace

ScenarioError::ScenarioError(Problems problems) : DataError(problems.at(0)), problems_(std::move(problems)), text_(joined(problems_)) {}

std::vector<ScenarioLine> parseScenario(const std::string& file, std::string_view text, const ScenarioStage& stage) {
    std::vector<ScenarioLine> out;
    Problems bad;
    // Editors on some systems start a text file with one; it is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view l = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line;
        if (auto hash = l.find('#'); hash != std::string_view::npos) l = l.substr(0, hash);
        const auto t = split(l);
        if (t.empty()) continue;
        // A bad line is noted and the reading goes on, so that one run names every bad line.
        try {
            out.push_back({line, command(LineReader{file, line, t}, stage), file, t[0].column});
        } catch (const DataError& e) {
            bad.push_back(e.where());
        }
    }
    if (!bad.empty()) throw ScenarioError(std::move(bad));
    return out;
}

void runScenario(Session& s, const std::vector<ScenarioLine>& lines) {
    std::optional<MissionEnd> end;
    for (const auto& l : lines) {
        const MissionSim& m = s.world().mission;
        if (!end && m.outcome) end = MissionEnd{0, *m.outcome, m.endedMs};
        const bool missionLine = std::holds_alternative<MissionCmd>(l.cmd);
        if (missionLine) refuseSecondOutcome(l, end);
        runLine(s, l.cmd);
        if (missionLine) end = MissionEnd{l.line, std::get<MissionCmd>(l.cmd).outcome, s.world().timeMs};
    }
}

}  // namespace ss
