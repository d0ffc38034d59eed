/*
 * Turns scene text into a Scene, line by line, with a file, line and column for each problem.
 * parseScene strips comments and blanks, handles the gate block itself and hands the other lines
 * to parseCall. That one walks a Cursor over the line, looks the operation up in the host's table
 * and checks the arguments read by parseArg against its signature. Errors inside a call are thrown
 * as DataError; parseScene catches them per line, so one pass can gather the problems of a whole
 * file.
 */
#include "scene/parser.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "datafile/diagnostic.hpp"
#include "datafile/reader.hpp"

namespace ss {
namespace {

std::string plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// A '#' outside a string starts a comment, after a call too.
std::string_view uncomment(std::string_view s) {
    // A plain toggle will do because strings have no escapes: parseArg refuses a backslash. After
    // an unclosed quote the rest of the line is kept, '#' included, and parseArg then reports the
    // string as unterminated.
    bool inString = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') inString = !inString;
        else if (s[i] == '#' && !inString) return s.substr(0, i);
    }
    return s;
}

// `lead` receives the number of blanks cut from the front, which callers need to turn a position
// in the result back into a column. A '\r' is cut at the back only, for lines ending in "\r\n".
std::string_view trim(std::string_view s, std::size_t& lead) {
    lead = 0;
    while (lead < s.size() && (s[lead] == ' ' || s[lead] == '\t')) ++lead;
    s.remove_prefix(lead);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A reading position in one line's text. It borrows both file name and text, so it must not
// outlive them. Errors are placed at `i`, so code that finds a fault late moves `i` back before it
// calls fail: with base 3 and i 7 the message names column 10.
struct Cursor {
    const std::string& file;
    int line;
    int base;  // column of text[0]
    std::string_view text;
    std::size_t i = 0;

    [[noreturn]] void fail(const std::string& msg) const {
        throw DataError({file, line, base + static_cast<int>(i), msg});
    }
    void skipSpace() {
        while (i < text.size() && text[i] == ' ') ++i;
    }
    // Passes over spaces even when the character is not there, so a failed eat may still move `i`.
    // Only ' ' is skipped, not a tab.
    bool eat(char c) {
        skipSpace();
        if (i < text.size() && text[i] == c) { ++i; return true; }
        return false;
    }
    // Skips no space first and may return an empty view. The cast matters: isalnum is undefined
    // for a negative char, which a byte of UTF-8 text can be.
    std::string_view word() {
        std::size_t s = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        return text.substr(s, i - s);
    }
};

// The first character decides between string and number. The result's type follows the spelling
// alone, "5" an integer and "5.0" a double; whether it suits the operation is judged later in
// parseCall.
Arg parseArg(Cursor& c) {
    c.skipSpace();
    if (c.i >= c.text.size()) c.fail("argument expected");
    if (c.text[c.i] == '"') {
        std::size_t s = ++c.i;
        while (c.i < c.text.size() && c.text[c.i] != '"') {
            auto ch = static_cast<unsigned char>(c.text[c.i]);
            // Bytes from 0x80 up pass, so UTF-8 text may stand in a string.
            if (ch < 0x20 || ch == '\\') c.fail("string holds a character a host string cannot carry");
            ++c.i;
        }
        if (c.i >= c.text.size()) c.fail("unterminated string");
        std::string v(c.text.substr(s, c.i - s));
        ++c.i;
        return v;
    }
    std::size_t s = c.i;
    // Gathers loosely whatever could belong to a number and leaves the judging to from_chars,
    // which must use up the whole token. So "1-2" is one token and is reported whole, and "+5" is
    // refused because from_chars takes no leading plus.
    while (c.i < c.text.size() && (std::isdigit(static_cast<unsigned char>(c.text[c.i])) || c.text[c.i] == '-' ||
                                   c.text[c.i] == '+' || c.text[c.i] == '.' || c.text[c.i] == 'e' || c.text[c.i] == 'E'))
        ++c.i;
    std::string_view tok = c.text.substr(s, c.i - s);
    if (tok.empty()) c.fail("argument must be a number or a string in double quotes");
    std::int64_t iv = 0;
    // The integer reading comes first, else every whole number would become a double and fail the
    // 'i' check in parseCall.
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), iv);
    if (r.ec == std::errc() && r.ptr == tok.data() + tok.size()) return iv;
    // Too many digits for any integer: still an integer, and the range check says so.
    if (r.ec == std::errc::result_out_of_range && r.ptr == tok.data() + tok.size())
        return tok[0] == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    double dv = 0;
    auto rd = std::from_chars(tok.data(), tok.data() + tok.size(), dv);
    if (rd.ec != std::errc() || rd.ptr != tok.data() + tok.size() || !std::isfinite(dv)) {
        // Back to the token's start, so that the message points at the number and not behind it.
        c.i = s;
        c.fail("bad number '" + std::string(tok) + "'");
    }
    return dv;
}

// The argument counts an operation's forms take: "2 arguments", "1, 2 or 4 arguments".
std::string argumentCounts(std::span<const OpInfo> forms) {
    if (forms.size() == 1) return plural(forms[0].sig.size(), "argument");
    std::string counts;
    for (std::size_t i = 0; i < forms.size(); ++i)
        counts += (i == 0 ? "" : i + 1 < forms.size() ? ", " : " or ") + std::to_string(forms[i].sig.size());
    return counts + " arguments";
}

}  // namespace

// Expects one call with comment and outer blanks already removed. Throws a DataError at the first
// fault and returns only a call whose argument count and types fit a form of the operation.
SceneCall parseCall(const std::string& file, int line, int column, std::string_view text) {
    Cursor c{file, line, column, text};
    std::string_view iface = c.word();
    if (iface.empty() || !c.eat('.')) c.fail("expected Interface.Operation(...)");
    std::size_t opAt = c.i;
    std::string_view name = c.word();
    const std::span<const OpInfo> forms = findOp(iface, name);
    if (forms.empty()) {
        c.i = 0;
        std::vector<std::string_view> names;
        for (const auto& o : operations()) names.push_back(o.name);
        std::string hint;
        // Only the operation's name is compared, over all interfaces; the hint then spells out the
        // interface it belongs to.
        if (const std::string_view near = nearestName(name, names); !near.empty())
            for (const auto& o : operations())
                if (o.name == near) hint = " (did you mean " + std::string(o.iface) + "." + std::string(o.name) + "?)";
        c.fail("unknown host operation " + std::string(iface) + "." + std::string(name) + hint);
    }
    if (!c.eat('(')) c.fail("'(' expected");
    const std::string opName = std::string(iface) + "." + std::string(name);
    // Every argument is read before any is judged, so a wrong count names both numbers.
    std::vector<std::pair<Arg, std::size_t>> args;
    // An empty list is settled here, so a ',' must be followed by another argument: "(1,)" fails
    // in parseArg.
    if (!c.eat(')')) {
        do {
            std::size_t at = c.i;
            Arg a = parseArg(c);
            args.emplace_back(std::move(a), at);
        } while (c.eat(','));
        if (!c.eat(')')) c.fail("',' or ')' expected");
    }
    // Kept because the checks below move the cursor back to each argument to place their messages.
    const std::size_t end = c.i;
    // An overloaded operation's form is the one that takes as many arguments as the call passes.
    const OpInfo* op = formFor(forms, args.size());
    if (!op) {
        c.i = opAt;
        c.fail(opName + " takes " + argumentCounts(forms) + ", not " + std::to_string(args.size()));
    }
    SceneCall call{op->op, {}};
    for (auto& [a, at] : args) {
        // The arguments already moved into the call count the current one, so k is its index in
        // the signature too.
        const std::size_t k = call.args.size();
        const char want = op->sig[k];
        c.i = at;
        const std::string which = "argument " + std::to_string(k + 1) + " of " + opName;
        if (want == 's' && !std::holds_alternative<std::string>(a)) c.fail(which + " must be a string in double quotes");
        if (want == 'n' && std::holds_alternative<std::string>(a)) c.fail(which + " must be a number");
        if (want == 'i') {
            if (!std::holds_alternative<std::int64_t>(a)) c.fail(which + " must be an integer");
            const auto v = std::get<std::int64_t>(a);
            // Numbers too long for 64 bits arrive here as the 64-bit limits, so
            // 99999999999999999999 gets this message and not "bad number".
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                c.fail(which + " is out of range: the host's integers run from -2147483648 to 2147483647");
        }
        call.args.push_back(std::move(a));
    }
    c.i = end;
    c.skipSpace();
    if (c.i != c.text.size()) c.fail("unexpected text after the call");
    return call;
}

// The steps come out in file order, each with its line and column. A gate is an ordinary step that
// knows how many steps after it belong to its block.
Scene parseScene(const std::string& file, std::string name, std::string_view text, Problems* problems) {
    requireUtf8(file, text);
    Scene s{std::move(name), file, {}, {}};
    Problems found;
    auto problem = [&](int atLine, int atColumn, std::string message) { found.push_back({file, atLine, atColumn, std::move(message)}); };
    int line = 0;
    int gate = -1;  // index of the open gate step
    int gateLine = 0, gateColumn = 0;
    bool ended = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line;
        std::size_t lead = 0;
        std::string_view l = trim(uncomment(raw), lead);
        int col = static_cast<int>(lead) + 1;
        if (l.empty()) continue;
        // Said once: every line after the end would repeat it.
        if (ended) {
            problem(line, col, "nothing may follow Script.End()");
            break;
        }
        if (l.substr(0, 3) == "if ") {
            std::size_t lead2 = 0;
            std::string_view cond = trim(l.substr(3), lead2);
            if (gate >= 0) {
                problem(line, col, "blocks do not nest");
            } else if (cond != "Script.CanDoStory() == 1") {
                // Column of the condition itself: for "  if X" col is 3 and lead2 is 0, giving 6.
                problem(line, col + 3 + static_cast<int>(lead2), "the only block is 'if Script.CanDoStory() == 1'");
            } else {
                gate = static_cast<int>(s.steps.size());
                gateLine = line;
                gateColumn = col;
                // Pushed with length 0, which already makes it a gate; the real length is known
                // only at 'end'.
                s.steps.push_back({{Op::CanDoStory, {}}, 0, line, col});
            }
            continue;
        }
        if (l == "end") {
            if (gate < 0) {
                problem(line, col, "'end' without 'if'");
                continue;
            }
            // Counts the steps after the gate: a gate at index 2 with 6 steps in all has length 3.
            s.steps[static_cast<std::size_t>(gate)].gateLength = static_cast<int>(s.steps.size()) - gate - 1;
            gate = -1;
            continue;
        }
        // A bad line is reported and left out; the lines after it are read on their own.
        try {
            SceneCall c = parseCall(file, line, col, l);
            if (c.op == Op::End && gate >= 0) problem(line, col, "Script.End() cannot stand inside a block");
            // An end inside a block does not count as the scene's end, since the block may be
            // skipped.
            ended = c.op == Op::End && gate < 0;
            s.steps.push_back({std::move(c), -1, line, col});
        } catch (const DataError& e) {
            found.push_back(e.where());
        }
    }
    // An open block is reported alone, without the missing end as well.
    if (gate >= 0)
        problem(gateLine, gateColumn, "the 'if Script.CanDoStory() == 1' on line " + std::to_string(gateLine) + " is not closed with 'end'");
    else if (!ended)
        problem(line, 1, "a scene must end with Script.End()");
    if (!found.empty()) {
        if (!problems) throw DataError(found.front());
        problems->insert(problems->end(), found.begin(), found.end());
    }
    return s;
}

}  // namespace ss
