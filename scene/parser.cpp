#include "scene/parser.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <tuple>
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

// The character at s[i] as a message names it: the ones a reader cannot see by name, the others
// quoted, a character of several bytes whole.
std::string named(std::string_view s, std::size_t i) {
    if (i >= s.size()) return "the end of the line";
    const auto ch = static_cast<unsigned char>(s[i]);
    if (ch == 0) return "a NUL byte";
    if (ch == '\t') return "a TAB";
    if (ch == '\\') return "a backslash";
    if (ch < 0x20 || ch == 0x7F) return "the control character " + printable(s.substr(i, 1));
    return "'" + printable(s.substr(i, std::max<std::size_t>(utf8Length(s, i), 1))) + "'";
}

struct Cursor {
    const std::string& file;
    int line;
    int base;  // column of text[0]
    std::string_view text;
    std::size_t i = 0;

    [[noreturn]] void fail(const std::string& msg) const {
        throw DataError({file, line, base + static_cast<int>(i), msg});
    }
    [[noreturn]] void failAt(std::size_t at, const std::string& msg) {
        i = at;
        fail(msg);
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

// A host string is the text between the quotes as it stands: no escapes, no control characters.
Arg parseString(Cursor& c) {
    std::size_t s = ++c.i;
    while (c.i < c.text.size() && c.text[c.i] != '"') {
        auto ch = static_cast<unsigned char>(c.text[c.i]);
        if (ch < 0x20 || ch == 0x7F || ch == '\\')
            c.fail("string holds " + named(c.text, c.i) + ", which a host string cannot carry" + (ch == '\\' ? " (it takes no escapes)" : ""));
        ++c.i;
    }
    if (c.i >= c.text.size()) c.fail("unterminated string: the line ends before its closing '\"'");
    std::string v(c.text.substr(s, c.i - s));
    ++c.i;
    return v;
}

bool isNumberChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.' || ch == '+' || ch == '-'; }

bool notFinite(std::string_view tok) {
    if (!tok.empty() && (tok[0] == '-' || tok[0] == '+')) tok.remove_prefix(1);
    if (tok.size() > 8) return false;
    std::string low(tok);
    for (char& ch : low) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return low == "nan" || low == "inf" || low == "infinity";
}

// A number past what a double holds: too large, or so near 0 that it would read as 0.
std::string outOfRange(std::string_view tok) {
    const std::string copy(tok);
    const double v = std::strtod(copy.c_str(), nullptr);
    if (std::fabs(v) >= 1) return "number " + excerpt(tok) + " is too large for the host's numbers";
    return "number " + excerpt(tok) + " is too near 0 for the host's numbers to tell it from 0: write 0";
}

// A token of letters, digits and signs, read as an integer where it is one, else as a number.
Arg parseNumber(Cursor& c) {
    const std::size_t s = c.i;
    while (c.i < c.text.size() && isNumberChar(c.text[c.i])) ++c.i;
    const std::string_view tok = c.text.substr(s, c.i - s);
    if (tok.empty()) c.fail("argument must be a number or a string in double quotes, not " + named(c.text, c.i));
    if (notFinite(tok)) c.failAt(s, "'" + excerpt(tok) + "' is not a number an argument may be: arguments are finite numbers, in decimal");
    std::int64_t iv = 0;
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), iv);
    if (r.ec == std::errc() && r.ptr == tok.data() + tok.size()) return iv;
    // Too many digits for any integer: still an integer, and the range check says so.
    if (r.ec == std::errc::result_out_of_range && r.ptr == tok.data() + tok.size())
        return tok[0] == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    double dv = 0;
    auto rd = std::from_chars(tok.data(), tok.data() + tok.size(), dv);
    if (rd.ec == std::errc::result_out_of_range && rd.ptr == tok.data() + tok.size()) c.failAt(s, outOfRange(tok));
    if (rd.ec != std::errc() || rd.ptr != tok.data() + tok.size()) {
        const bool word = std::isalpha(static_cast<unsigned char>(tok[0])) || tok[0] == '_';
        c.failAt(s, word ? "argument must be a number or a string in double quotes, not " + excerpt(tok)
                         : "bad number '" + excerpt(tok) + "'");
    }
    return dv;
}

Arg parseArg(Cursor& c) {
    c.skipSpace();
    if (c.i >= c.text.size()) c.fail("argument expected");
    if (c.text[c.i] == '"') return parseString(c);
    return parseNumber(c);
}

// An argument as read, before it is judged against the operation's form.
struct Read {
    Arg arg;
    std::size_t at;
    std::string_view text;  // as written, for messages
};

// Every argument is read before any is judged, so a wrong count names both numbers.
std::vector<Read> readArgs(Cursor& c) {
    std::vector<Read> args;
    if (c.eat(')')) return args;
    while (true) {
        c.skipSpace();
        const std::size_t at = c.i;
        Arg a = parseArg(c);
        args.push_back({std::move(a), at, c.text.substr(at, c.i - at)});
        c.skipSpace();
        const std::size_t comma = c.i;
        if (!c.eat(',')) break;
        c.skipSpace();
        if (c.i < c.text.size() && c.text[c.i] == ')') c.failAt(comma, "a trailing ',' with no argument after it");
    }
    if (!c.eat(')')) c.fail("',' or ')' expected, not " + named(c.text, c.i));
    return args;
}

// The argument names of one form: "(x, y, mode)", or "" for a form that takes none.
std::string argumentNames(const OpInfo& form) {
    std::string names;
    for (const ArgSpec& a : form.args) names += (names.empty() ? "(" : ", ") + std::string(a.name);
    return names.empty() ? names : names + ")";
}

// The argument counts an operation's forms take, with their names: "3 arguments (x, y, mode)",
// "1 (code), 5 (code, zero, a, b, ms) or 7 (...) arguments".
std::string argumentCounts(std::span<const OpInfo> forms) {
    if (forms.size() == 1) {
        const std::string names = argumentNames(forms[0]);
        return plural(forms[0].sig.size(), "argument") + (names.empty() ? "" : " " + names);
    }
    std::string counts;
    for (std::size_t i = 0; i < forms.size(); ++i)
        counts += (i == 0 ? "" : i + 1 < forms.size() ? ", " : " or ") + std::to_string(forms[i].sig.size()) + " " + argumentNames(forms[i]);
    return counts + " arguments";
}

// The argument's kind against the form's, then the host's integers, then the operation list's range.
void judgeArg(Cursor& c, const OpInfo& op, std::size_t k, const Read& r) {
    const char want = op.sig[k];
    const Arg& a = r.arg;
    c.i = r.at;
    const std::string which = "argument " + std::to_string(k + 1) + " of " + std::string(op.iface) + "." + std::string(op.name) + " (" +
                              std::string(op.args[k].name) + ")";
    // The argument as the file gives it; a string is one already checked for what it may hold.
    const std::string found = ", not " + excerpt(r.text);
    if (want == 's' && !std::holds_alternative<std::string>(a)) c.fail(which + " must be a string in double quotes" + found);
    if (want == 'n' && std::holds_alternative<std::string>(a)) c.fail(which + " must be a number" + found);
    if (want == 'i') {
        if (!std::holds_alternative<std::int64_t>(a)) c.fail(which + " must be an integer" + found);
        const auto v = std::get<std::int64_t>(a);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            c.fail(which + " is out of range: the host's integers run from -2147483648 to 2147483647" + found);
    }
    if (!op.args[k].bounded || want == 's') return;
    const double v = std::holds_alternative<double>(a) ? std::get<double>(a) : static_cast<double>(std::get<std::int64_t>(a));
    if (v < op.args[k].lo || v > op.args[k].hi) c.fail(which + " must be " + allowedValues(op.args[k], want == 'i') + found);
}

// The forms of the operation the call names; an unknown one is reported with the nearest known name.
std::span<const OpInfo> operationAt(Cursor& c) {
    std::string_view iface = c.word();
    if (iface.empty()) c.fail("expected Interface.Operation(...), not " + named(c.text, c.i));
    const std::size_t after = c.i;
    if (!c.eat('.')) c.failAt(after, "expected Interface.Operation(...): '" + excerpt(iface) + "' is followed by " + named(c.text, after) + ", not '.'");
    std::string_view name = c.word();
    const std::span<const OpInfo> forms = findOp(iface, name);
    if (!forms.empty()) return forms;
    std::vector<std::string_view> names;
    for (const auto& o : operations()) names.push_back(o.name);
    std::string hint;
    if (const std::string_view near = nearestName(name, names); !near.empty())
        for (const auto& o : operations())
            if (o.name == near) hint = " (did you mean " + std::string(o.iface) + "." + std::string(o.name) + "?)";
    c.failAt(0, "unknown host operation " + excerpt(std::string(iface) + "." + std::string(name)) + hint);
}

}  // namespace

SceneCall parseCall(const std::string& file, int line, int column, std::string_view text) {
    Cursor c{file, line, column, text};
    const std::span<const OpInfo> forms = operationAt(c);
    const std::size_t opAt = c.text.find('.') + 1;
    const std::string opName = std::string(forms[0].iface) + "." + std::string(forms[0].name);
    if (!c.eat('(')) c.fail("'(' expected after " + opName + ", not " + named(c.text, c.i));
    const std::vector<Read> args = readArgs(c);
    const std::size_t end = c.i;
    // An overloaded operation's form is the one that takes as many arguments as the call passes.
    const OpInfo* op = formFor(forms, args.size());
    if (!op) c.failAt(opAt, opName + " takes " + argumentCounts(forms) + ", not " + std::to_string(args.size()));
    SceneCall call{op->op, {}};
    for (std::size_t k = 0; k < args.size(); ++k) {
        judgeArg(c, *op, k, args[k]);
        call.args.push_back(args[k].arg);
    }
    c.i = end;
    c.skipSpace();
    if (c.i != c.text.size()) c.fail("unexpected text after the call: " + excerpt(c.text.substr(c.i)));
    return call;
}

namespace {

// What a line of a scene file is, told from its first words.
enum class LineKind { Blank, If, End, MisspeltEnd, Call };

LineKind classify(std::string_view l) {
    if (l.empty()) return LineKind::Blank;
    if (l.substr(0, 3) == "if ") return LineKind::If;
    if (l == "end") return LineKind::End;
    // A closing word other than 'end' ("endif", "End", "end if").
    const bool wordsOnly = std::all_of(l.begin(), l.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == ' '; });
    auto lower = [&](std::size_t i) { return std::tolower(static_cast<unsigned char>(l[i])); };
    if (wordsOnly && l.size() >= 3 && lower(0) == 'e' && lower(1) == 'n' && lower(2) == 'd') return LineKind::MisspeltEnd;
    return LineKind::Call;
}

// Reads a scene file line by line into its steps, keeping every problem found.
class SceneReader {
public:
    SceneReader(const std::string& file, Scene& scene) : file_(file), s_(scene) {}

    // False once nothing more is to be read.
    bool line(int line, int col, std::string_view l) {
        const LineKind kind = classify(l);
        if (kind == LineKind::Blank) return true;
        // Said once: every line after the end would repeat it.
        if (ended_) {
            problem(line, col, "nothing may follow Script.End()");
            return false;
        }
        if (kind == LineKind::If) openBlock(line, col, l);
        else if (kind == LineKind::End) closeBlock(line, col);
        else if (kind == LineKind::MisspeltEnd) misspeltEnd(line, col, l);
        else call(line, col, l);
        return true;
    }

    Problems finish(int lastLine) {
        if (gate_ >= 0)
            problem(gateLine_, gateColumn_, "the 'if Script.CanDoStory() == 1' on line " + std::to_string(gateLine_) + " is not closed with 'end'");
        else if (!ended_)
            problem(lastLine, 1, "a scene must end with Script.End()");
        return std::move(found_);
    }

private:
    void problem(int line, int col, std::string message) { found_.push_back({file_, line, col, std::move(message)}); }

    // A block within the block is told once, however deep it goes; its 'end's close it unseen.
    // A block of another condition is told, and still read as a block so its 'end' is not told too.
    void openBlock(int line, int col, std::string_view l) {
        if (gate_ >= 0) {
            if (nested_++ == 0) problem(line, col, "an 'if' inside the block of line " + std::to_string(gateLine_) + ": blocks do not nest");
            return;
        }
        std::size_t lead = 0;
        const std::string_view cond = trim(l.substr(3), lead);
        if (cond != "Script.CanDoStory() == 1")
            problem(line, col + 3 + static_cast<int>(lead), "the only block is 'if Script.CanDoStory() == 1', not 'if " + excerpt(cond) + "'");
        gate_ = static_cast<int>(s_.steps.size());
        gateLine_ = line;
        gateColumn_ = col;
        s_.steps.push_back({{Op::CanDoStory, {}}, 0, line, col});
    }

    void closeBlock(int line, int col) {
        if (nested_ > 0) {
            --nested_;
            return;
        }
        if (gate_ < 0) {
            problem(line, col, "'end' without 'if'");
            return;
        }
        s_.steps[static_cast<std::size_t>(gate_)].gateLength = static_cast<int>(s_.steps.size()) - gate_ - 1;
        gate_ = -1;
    }

    // Told once, and it closes the block it was meant to close, so the block is not also told as
    // left open.
    void misspeltEnd(int line, int col, std::string_view l) {
        problem(line, col, "a block closes with 'end', not '" + excerpt(l) + "'");
        if (gate_ >= 0 || nested_ > 0) closeBlock(line, col);
    }

    // A bad line is told and left out; the lines after it are read on their own.
    void call(int line, int col, std::string_view l) {
        try {
            SceneCall c = parseCall(file_, line, col, l);
            if (c.op == Op::End && gate_ >= 0) problem(line, col, "Script.End() cannot stand inside a block");
            ended_ = c.op == Op::End && gate_ < 0;
            s_.steps.push_back({std::move(c), -1, line, col});
        } catch (const DataError& e) {
            found_.push_back(e.where());
        }
    }

    const std::string& file_;
    Scene& s_;
    Problems found_;
    int gate_ = -1;  // index of the open gate step
    int gateLine_ = 0, gateColumn_ = 0;
    int nested_ = 0;  // blocks open within the open block
    bool ended_ = false;
};

}  // namespace

Scene parseScene(const std::string& file, std::string name, std::string_view text, Problems* problems) {
    requireUtf8(file, text);
    Scene s{std::move(name), file, {}, {}};
    SceneReader reader(file, s);
    int line = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line;
        std::size_t lead = 0;
        const std::string_view l = trim(uncomment(raw), lead);
        if (!reader.line(line, static_cast<int>(lead) + 1, l)) break;
    }
    const Problems found = reader.finish(line);
    if (!found.empty()) {
        if (!problems) throw DataError(found.front());
        problems->insert(problems->end(), found.begin(), found.end());
    }
    return s;
}

namespace {

// The string argument of a step that takes one first, or nullptr.
const std::string* firstString(const SceneStep& st) {
    return st.call.args.empty() ? nullptr : std::get_if<std::string>(&st.call.args.front());
}

void at(Problems& out, const Scene& s, const SceneStep& st, std::string message) { out.push_back({s.file, st.line, st.column, std::move(message)}); }

// A Script.RegisterCore of a scene the stage lacks, a Script.SetScriptDir of another directory.
void judgeCalls(const std::vector<const Scene*>& scenes, std::string_view stage, Problems& out) {
    std::vector<std::string_view> names;
    for (const Scene* s : scenes) names.push_back(s->name);
    for (const Scene* s : scenes)
        for (const SceneStep& st : s->steps) {
            const std::string* arg = firstString(st);
            if (!arg) continue;
            if (st.call.op == Op::SetScriptDir && *arg != stage)
                at(out, *s, st, "Script.SetScriptDir(\"" + excerpt(*arg) + "\") names another directory than the stage's own, " + std::string(stage));
            if (st.call.op != Op::RegisterCore || std::find(names.begin(), names.end(), *arg) != names.end()) continue;
            std::string known;
            for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
            const std::string_view near = nearestName(*arg, names);
            at(out, *s, st, "Script.RegisterCore starts scene " + excerpt(*arg) + ", which this stage does not have" +
                                (!near.empty() ? " (did you mean " + std::string(near) + "?)" : known.empty() ? "" : " (its scenes: " + known + ")"));
        }
}

// Scenes starting each other: a depth-first walk in the order given; every call that starts a
// scene still on the walk's path closes a cycle, and is reported with the cycle it closes. A
// scene already walked to its end closes none, however many scenes start it.
class CycleWalk {
public:
    CycleWalk(const std::vector<const Scene*>& scenes, Problems& out) : scenes_(scenes), out_(out), mark_(scenes.size(), Mark::Unseen) {}

    void run() {
        for (std::size_t i = 0; i < scenes_.size(); ++i)
            if (mark_[i] == Mark::Unseen) walk(i);
    }

private:
    enum class Mark { Unseen, OnPath, Done };

    std::size_t indexOf(std::string_view name) const {
        for (std::size_t i = 0; i < scenes_.size(); ++i)
            if (scenes_[i]->name == name) return i;
        return scenes_.size();
    }

    void closes(std::size_t u, std::size_t v, const SceneStep& st) {
        if (v == u) return at(out_, *scenes_[u], st, "scene " + scenes_[u]->name + " starts itself");
        std::string cycle;
        for (auto it = std::find(path_.begin(), path_.end(), v); it != path_.end(); ++it) cycle += scenes_[*it]->name + " starts ";
        at(out_, *scenes_[u], st, "scenes start each other in a cycle: " + cycle + scenes_[v]->name);
    }

    void walk(std::size_t u) {
        mark_[u] = Mark::OnPath;
        path_.push_back(u);
        for (const SceneStep& st : scenes_[u]->steps) {
            const std::string* arg = st.call.op == Op::RegisterCore ? firstString(st) : nullptr;
            const std::size_t v = arg ? indexOf(*arg) : scenes_.size();
            if (v == scenes_.size()) continue;
            if (mark_[v] == Mark::OnPath) closes(u, v, st);
            else if (mark_[v] == Mark::Unseen) walk(v);
        }
        path_.pop_back();
        mark_[u] = Mark::Done;
    }

    const std::vector<const Scene*>& scenes_;
    Problems& out_;
    std::vector<Mark> mark_;
    std::vector<std::size_t> path_;
};

}  // namespace

Problems checkSceneCalls(const std::vector<const Scene*>& scenes, std::string_view stage) {
    Problems out;
    judgeCalls(scenes, stage, out);
    CycleWalk(scenes, out).run();
    std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
    });
    return out;
}

}  // namespace ss
