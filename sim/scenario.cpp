/*
 * Reads a scenario, a text of one command a line, and plays it against a session. parseScenario
 * splits each line into tokens, checks them through a LineReader and stores one typed command with
 * its line number; the first fault is thrown as a DataError. runScenario then carries the commands
 * out in order, so a fault in the text shows before the session has been touched. Most commands
 * act on the session directly, while `answer` and `players` change state that the host's later
 * calls see.
 */
#include "sim/scenario.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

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

// Checked access to one line's tokens, where index 0 is the command and arguments start at 1. It
// holds references, so it serves only while that line is being read. Call arity first: the readers
// index the tokens without a check of their own.
struct LineReader {
    const std::string& file;
    int line;
    const std::vector<Token>& t;

    // An index past the last token points just behind it: a bare "tick" is reported at column 5.
    [[noreturn]] void fail(std::size_t k, const std::string& msg) const {
        int col = k < t.size() ? t[k].column : (t.empty() ? 1 : t.back().column + static_cast<int>(t.back().text.size()));
        throw DataError({file, line, col, msg});
    }
    // Needs at least one token, since the size less one would wrap on an empty list. With too few
    // arguments the message stands where the next would go, with too many at the first surplus
    // one: for "tick 16 5" that is column 9.
    void arity(std::size_t lo, std::size_t hi, const char* usage) const {
        if (t.size() - 1 < lo || t.size() - 1 > hi) fail(t.size() - 1 < lo ? t.size() : hi + 1, std::string("usage: ") + usage);
    }
    std::int64_t integer(std::size_t k, std::int64_t lo, std::int64_t hi) const {
        std::int64_t v = 0;
        auto s = t[k].text;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        const bool whole = r.ptr == s.data() + s.size();
        // Takes the nearest 64-bit limit, so that the range check below words the error and the
        // number is not called "not an integer".
        if (r.ec == std::errc::result_out_of_range && whole) v = s[0] == '-' ? kI64Min : kI64Max;
        else if (r.ec != std::errc() || !whole) fail(k, "'" + printable(s) + "' is not an integer");
        if (v < lo || v > hi)
            fail(k, "'" + printable(s) + "' is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
        return v;
    }
    // An event code by its value or by its name.
    std::int64_t eventCode(std::size_t k) const {
        static constexpr std::pair<std::string_view, EventCode> kNames[] = {
            {"SC_EVENT_OBJECT", SC_EVENT_OBJECT}, {"SC_EVENT_MON_DIE", SC_EVENT_MON_DIE}, {"SC_EVENT_HUNT_FLAG", SC_EVENT_HUNT_FLAG}};
        const auto s = t[k].text;
        // The first character decides: a letter or underscore makes it a name, which must match
        // exactly, case included. Anything else must be a number.
        if (!s.empty() && (s[0] == '_' || std::isalpha(static_cast<unsigned char>(s[0])))) {
            for (const auto& [name, code] : kNames)
                if (s == name) return code;
            fail(k, "'" + printable(s) + "' is not an event code (a number, SC_EVENT_OBJECT, SC_EVENT_MON_DIE or SC_EVENT_HUNT_FLAG)");
        }
        return integer(k, kIntMin, kIntMax);
    }
    // A tick's milliseconds: what a host passes in one tick, from none to 2^31.
    double tickMs(std::size_t k) const {
        double v = 0;
        auto s = t[k].text;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars also reads "inf" and "nan", hence the test for a finite value. Fractions such
        // as 16.5 are fine.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) fail(k, "'" + printable(s) + "' is not a number");
        if (v < 0 || v > kTickMaxMs) fail(k, "'" + printable(s) + "' is out of range (a tick passes 0 to 2147483648 ms)");
        return v;
    }
};


}  // namespace

// `stage` is asked only whether it has a MissionProcess. The commands returned keep no view of the
// text.
std::vector<ScenarioLine> parseScenario(const std::string& file, std::string_view text, const ScenarioStage& stage) {
    std::vector<ScenarioLine> out;
    // Editors on some systems start a text file with one; it is not part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view l = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line;
        // Scenario lines have no strings, so the first '#' always starts the comment. Cutting at
        // the right leaves the columns as they are.
        if (auto hash = l.find('#'); hash != std::string_view::npos) l = l.substr(0, hash);
        const auto t = split(l);
        if (t.empty()) continue;
        LineReader r{file, line, t};
        const auto cmd = t[0].text;
        if (cmd == "tick") {
            r.arity(1, 1, "tick MS");
            out.push_back({line, TickCmd{r.tickMs(1)}});
        } else if (cmd == "event") {
            r.arity(2, 4, "event CODE PARM1 [WHO PARM2]");
            // WHO and PARM2 are 0 unless given. The braces evaluate left to right, so a bad code
            // is reported before a bad PARM1.
            EventCmd e{r.eventCode(1), r.integer(2, kIntMin, kIntMax), 0, 0};
            if (t.size() > 3) e.who = r.integer(3, kIntMin, kIntMax);
            if (t.size() > 4) e.parm2 = r.integer(4, kIntMin, kIntMax);
            out.push_back({line, e});
        } else if (cmd == "mission") {
            r.arity(1, 1, "mission OUTCOME");
            if (!stage.missionProcess) r.fail(0, "the stage has no MissionProcess to report a mission outcome to");
            out.push_back({line, MissionCmd{r.integer(1, kIntMin, kIntMax)}});
        } else if (cmd == "answer") {
            r.arity(2, 2, "answer OPERATION VALUE");
            const auto op = t[1].text;
            // Keep this list in step with the branches in runScenario: a name allowed only here
            // would set checkRect there.
            if (op != "CheckRectAll" && op != "CheckRect" && op != "CanDoStory" && op != "GetRand" && op != "GetMajor")
                r.fail(1, "answer takes CheckRectAll, CheckRect, CanDoStory, GetRand or GetMajor, not '" + printable(op) + "'");
            out.push_back({line, AnswerCmd{std::string(op), static_cast<int>(r.integer(2, kIntMin, kIntMax))}});
        } else if (cmd == "players") {
            r.arity(2, 2, "players X Y");
            out.push_back({line, PlayersCmd{static_cast<int>(r.integer(1, kIntMin, kIntMax)), static_cast<int>(r.integer(2, kIntMin, kIntMax))}});
        } else if (cmd == "scenes") {
            r.arity(0, 0, "scenes");
            out.push_back({line, ScenesCmd{}});
        } else {
            r.fail(0, "unknown command '" + printable(cmd) + "' (tick, event, mission, answer, players, scenes)");
        }
    }
    return out;
}

// Changes add up from line to line and stay in the session afterwards.
void runScenario(Session& s, const std::vector<ScenarioLine>& lines) {
    for (const auto& l : lines) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, TickCmd>) {
                    s.tick(c.ms);
                } else if constexpr (std::is_same_v<T, EventCmd>) {
                    // The session takes WHO before PARM1, the file has them the other way round:
                    // "event SC_EVENT_MON_DIE 3" becomes who 0, parm1 3, the death of spawn 3.
                    s.event(c.code, c.who, c.parm1, c.parm2);
                } else if constexpr (std::is_same_v<T, MissionCmd>) {
                    s.mission(c.outcome);
                } else if constexpr (std::is_same_v<T, AnswerCmd>) {
                    Answers& a = s.host().answers();
                    if (c.op == "CheckRectAll") a.checkRectAll = c.value;
                    else if (c.op == "CanDoStory") a.canDoStory = c.value;
                    else if (c.op == "GetMajor") a.getMajor = c.value;
                    else if (c.op == "GetRand") a.getRand = c.value;
                    else a.checkRect = c.value;
                } else if constexpr (std::is_same_v<T, PlayersCmd>) {
                    s.world().players = {c.x, c.y};
                    // Moving the players drops both fixed rectangle answers, so an `answer
                    // CheckRectAll 1` that should hold at the new place must follow the `players`
                    // line. The other answers stay.
                    s.host().answers().checkRectAll.reset();
                    s.host().answers().checkRect.reset();
                } else {
                    // Reached by any type without a branch above, so a new command needs its own
                    // branch before this one.
                    s.host().runScenes();
                }
            },
            l.cmd);
    }
}

}  // namespace ss
