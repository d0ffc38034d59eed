/*
 * Turns the bytes of a stage or scene file into typed values, with a position for what is wrong.
 * Bytes pass from readFileBytes through the size, UTF-8 and bracket checks of parseToml into a
 * TOML table, which a Reader then walks key by key. Up to the parsed table the first fault throws
 * DataError; a Reader instead appends to problems_ and hands back a replacement value, so one pass
 * can report many faults. Its reading methods are const yet change problems_ and standIns_, and
 * some compare problems_.size() before and after a nested read to learn whether it failed. The
 * Reader keeps a reference to the root table, which must outlive it.
 */
#include "datafile/reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace ss {
namespace {

// A file of exactly this size is accepted. The messages spell the limit out as 1 MiB, so they have
// to change along with it.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The offset of the first byte that is not valid UTF-8, or npos.
std::size_t utf8Fault(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // A length of 0 marks a bad sequence; otherwise i jumps over the whole character, so its
        // later bytes are not tested as starts.
        const std::size_t len = utf8Length(s, i);
        if (len == 0) return i;
        i += len;
    }
    return std::string_view::npos;
}

bool bareKeyStart(char c) {
    // Quotes count too, since a header key may be quoted, as in ["a b"].
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '"' ||
           c == '\'';
}

// The offset counts bytes in the scanned text, and the message points at a string literal, so the
// fault can be copied and returned freely.
struct ScanFault {
    std::size_t at;
    const char* message;
};

// Two inputs drive the TOML library into faults: a table header whose first key does not start
// with a key character ("[=", "[\n") trips an assertion, and a non-ASCII character where it looks
// for whitespace reaches unreachable code. Neither occurs in a valid stage file, so a light scan
// refuses them first; it follows strings, comments and value brackets to tell a table header
// from an array value.
std::optional<ScanFault> preScan(std::string_view s) {
    int depth = 0;           // open value brackets and braces
    // Set by an '=' outside brackets and kept to the end of that value, so the '[' in "a = [1]"
    // opens an array while one at the start of a line opens a header.
    bool afterEquals = false;
    bool inHeader = false;
    std::size_t i = 0;
    // Expects i on the opening quote. On true, i stands past the string or where the scan of it
    // stopped; on false, i stands on the non-ASCII byte, which the caller uses as the fault's
    // offset.
    auto skipString = [&](char q) {
        // Three equal quotes open a multi-line string. An empty string has just two, so it is
        // taken as single-line and closes at its second quote.
        const bool multi = s.substr(i, 3) == std::string(3, q);
        i += multi ? 3 : 1;
        while (i < s.size()) {
            if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
            // Skipping two bytes keeps an escaped quote from closing the string. Single-quoted
            // strings have no escapes, so a backslash there is an ordinary character.
            if (q == '"' && s[i] == '\\') { i += 2; continue; }
            if (multi ? s.substr(i, 3) == std::string(3, q) : s[i] == q) { i += multi ? 3 : 1; return true; }
            // An unclosed single-line string stops here with the newline not consumed, so the main
            // loop still resets its line state; reporting the string is left to the parser.
            if (!multi && s[i] == '\n') return true;
            ++i;
        }
        return true;
    };
    constexpr const char* kNonAscii = "non-ASCII characters may stand only in comments";
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            if (!skipString(c)) return ScanFault{i, kNonAscii};
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) return ScanFault{i, kNonAscii};
        // The comment's bytes are passed over without the non-ASCII test, which is what allows
        // such characters here. The newline stays for the main loop.
        if (c == '#') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '\n') {
            // A newline inside brackets is still part of the value, so the flag survives until the
            // brackets are closed.
            if (depth == 0) afterEquals = false;
            inHeader = false;
        } else if (inHeader) {
            // The first ']' ends the header. In "[[a]]" the second one then arrives at depth 0 and
            // is ignored by the depth test below.
            if (c == ']') inHeader = false;
        } else if (c == '=' && depth == 0) {
            afterEquals = true;
        } else if (c == '[' && depth == 0 && !afterEquals) {
            std::size_t j = i + 1;
            // Steps over the second bracket of an array-of-tables header, so "[[ a ]]" is judged
            // by its 'a'.
            if (j < s.size() && s[j] == '[') ++j;
            while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
            if (j >= s.size() || !bareKeyStart(s[j])) return ScanFault{i, "a table header must start with a key"};
            inHeader = true;
            // Scanning resumes on the key's first character, so a quoted key goes through
            // skipString and a ']' inside it does not end the header.
            i = j;
            continue;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth test keeps a stray closing bracket from driving the count below zero,
            // where later headers would be missed.
            --depth;
        }
        ++i;
    }
    return std::nullopt;
}

std::pair<int, int> lineCol(std::string_view s, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < s.size(); ++i) {
        if (s[i] == '\n') { ++line; col = 1; } else { ++col; }
    }
    return {line, col};
}

}  // namespace

void requireUtf8(const std::string& file, std::string_view bytes) {
    const std::size_t at = utf8Fault(bytes);
    if (at == std::string_view::npos) return;
    const auto [l, c] = lineCol(bytes, at);
    char hex[8];
    // The cast through unsigned char prevents sign extension, so byte 0xFF prints as 0xFF and the
    // text fits the buffer.
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
    throw DataError({file, l, c, std::string("is not valid UTF-8: byte ") + hex + " starts no character here"});
}

namespace {

// Each name carries its article, so callers can append it directly after "not ".
std::string typeName(const toml::node& n) {
    switch (n.type()) {
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a number";
        case toml::node_type::boolean: return "a boolean";
        default: return "a date or time";
    }
}

}  // namespace

namespace {

std::string systemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

// What a file that is not a regular one is, for the message that refuses it.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    // An empty answer tells readFileBytes to use its general wording.
    return "";
}

}  // namespace

std::string cannotOpen(const std::string& path, int error) {
    struct stat st{};
    // open follows links and lstat does not, so ENOENT on a path that lstat finds to be a link
    // means that the link's target is missing. The error arrives by value, so these calls may
    // overwrite errno without changing the reason reported below.
    if (error == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        // readlink adds no terminator and returns the length, so the buffer is cut to it; a failed
        // call leaves an empty target.
        target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return "is a link to " + printable(target) + ", which does not exist";
    }
    return "cannot be read: " + systemReason(error);
}

namespace {

// Owns one descriptor and closes it on every way out of the scope, including the throws in
// readFileBytes. Copying is deleted because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string readFileBytes(const std::string& path, const std::string& file) {
    // Non-blocking, so that a FIFO or a device is refused below instead of waiting for a writer.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) throw DataError({file, 0, 0, cannotOpen(path, errno)});
    struct stat st{};
    // Asking the open descriptor rather than the path means that the type and size checked belong
    // to the very file being read, even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) throw DataError({file, 0, 0, "cannot be read: " + systemReason(errno)});
    if (!S_ISREG(st.st_mode)) {
        const std::string kind = kindOf(st.st_mode);
        throw DataError({file, 0, 0, kind.empty() ? "is not a regular file" : "is " + kind + ", not a regular file"});
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) throw DataError({file, 0, 0, "is larger than 1 MiB"});
    // The reported size is just a first guess for the buffer; the loop below finds the real end.
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    // A file that grows while it is read is still held to the limit.
    for (;;) {
        // Room for one byte beyond the limit lets an oversized file show itself: a file of exactly
        // 1048576 bytes reads 0 next, while one more byte throws. Growing before the read also
        // matters for a reported size of 0, since a request for zero bytes would look like the end
        // of the file.
        if (have == bytes.size()) bytes.resize(std::min(bytes.size() + 65536, kMaxFileBytes + 1));
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw DataError({file, 0, 0, "cannot be read: " + systemReason(errno)});
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
        if (have > kMaxFileBytes) throw DataError({file, 0, 0, "is larger than 1 MiB"});
    }
    // Cuts off the zero bytes left from the last growth.
    bytes.resize(have);
    return bytes;
}

std::string readFileBytes(const std::string& file) { return readFileBytes(file, file); }

// The result is a view into the caller's bytes, which must stay alive as long as it is used. The
// size is tested here as well because the bytes need not come from readFileBytes.
std::string_view checkedText(const std::string& file, std::string_view bytes) {
    if (bytes.size() > kMaxFileBytes) throw DataError({file, 0, 0, "is larger than 1 MiB"});
    requireUtf8(file, bytes);
    // The mark is removed after the UTF-8 check, so later positions on the first line do not count
    // its three bytes.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

toml::table parseToml(const std::string& file, std::string_view bytes) {
    bytes = checkedText(file, bytes);
    // Has to run before toml::parse, whose faults on such input carry no position.
    if (auto fault = preScan(bytes)) {
        auto [l, c] = lineCol(bytes, fault->at);
        throw DataError({file, l, c, fault->message});
    }
    try {
        return toml::parse(bytes, std::string_view(file));
    } catch (const toml::parse_error& e) {
        const auto& b = e.source().begin;
        throw DataError({file, static_cast<int>(b.line), static_cast<int>(b.column), printable(e.description())});
    } catch (const TomlInternalFault&) {
        // Thrown by TOML_ASSERT, which knows the failed check but no place in the text, hence line
        // and column 0.
        throw DataError({file, 0, 0, "is not well-formed TOML"});
    }
}

namespace {

// Stands in for a value that is missing or of the wrong type; recognised by its address.
const toml::table& standInTable() {
    // A function-local static gives one address for the whole run, which standIn relies on.
    static const toml::table t;
    return t;
}
const toml::array& standInArray() {
    static const toml::array a;
    return a;
}

// A neutral value within lo..hi for a bad one: 0 where the range holds it.
long long neutral(long long lo, long long hi) { return lo <= 0 && 0 <= hi ? 0 : lo; }

}  // namespace

bool Reader::standIn(const toml::node& n) { return &n == &standInTable() || &n == &standInArray(); }

Diagnostic Reader::at(const toml::node* node, std::string message) const {
    int line = 0, col = 0;
    if (node) {
        line = static_cast<int>(node->source().begin.line);
        col = static_cast<int>(node->source().begin.column);
    }
    return {file_, line, col, std::move(message)};
}

const toml::node* Reader::nodeAt(std::string_view path) const {
    toml::node_view<const toml::node> v = root_.at_path(path);
    // A path that leads nowhere falls back to the root, so the result is not null and can be used
    // as a position.
    return v.node() ? v.node() : &root_;
}

void Reader::problem(const toml::node* node, std::string message) const {
    ++standIns_;
    if (node && standIn(*node)) return;
    problems_.push_back(at(node, std::move(message)));
}

// Leaves standIns_ alone, so clean() turns false while whole() can stay true.
void Reader::note(const toml::node* node, std::string message) const { problems_.push_back(at(node, std::move(message))); }

void Reader::onlyKeys(const toml::table& t, Keys known) const {
    for (const auto& [k, v] : t) {
        (void)v;
        bool ok = false;
        for (const Key* key : known) ok = ok || k.str() == key->name;
        if (!ok) {
            const auto& b = k.source().begin;
            std::vector<std::string_view> names;
            for (const Key* key : known) names.push_back(key->name);
            // Appended directly because the position is that of the key, not of its value.
            // standIns_ is untouched, since no value was replaced.
            problems_.push_back({file_, static_cast<int>(b.line), static_cast<int>(b.column),
                                 "unknown key '" + printable(k.str()) + "'" + didYouMean(k.str(), names)});
        }
    }
}

const toml::node* Reader::find(const toml::table& t, const Key& k) const {
    const toml::node* n = t.get(k.name);
    if (!n && k.presence == Presence::Required) problem(&t, "missing key '" + std::string(k.name) + "'");
    return n;
}

const toml::node& Reader::need(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    return n ? *n : standInTable();
}

// The bounds must fit in int, because the result is narrowed after the range check. A bad value
// reads as 0 if the range holds it, otherwise as lo: 1..9 gives 1.
int Reader::integer(const toml::node& n, std::string_view what, long long lo, long long hi) const {
    if (standIn(n)) return static_cast<int>(neutral(lo, hi));
    // value_exact does not convert, so 3.0 is refused as an integer.
    auto v = n.value_exact<std::int64_t>();
    if (!v) {
        problem(&n, std::string(what) + " must be an integer, not " + typeName(n));
        return static_cast<int>(neutral(lo, hi));
    }
    if (*v < lo || *v > hi) {
        problem(&n, std::string(what) + " must be between " + std::to_string(lo) + " and " + std::to_string(hi));
        return static_cast<int>(neutral(lo, hi));
    }
    return static_cast<int>(*v);
}

int Reader::integer(const toml::table& t, const Key& k) const {
    const auto lo = static_cast<long long>(k.lo), hi = static_cast<long long>(k.hi);
    const toml::node* n = find(t, k);
    // The fallback is returned without a range check. For a required key, find has already
    // recorded the absence.
    if (!n) return static_cast<int>(k.presence == Presence::Default ? static_cast<long long>(k.fallback) : neutral(lo, hi));
    return integer(*n, k.name, lo, hi);
}

std::optional<int> Reader::optInteger(const toml::table& t, const Key& k) const {
    const toml::node* n = t.get(k.name);
    if (!n) return std::nullopt;
    // integer() returns a plain int even for a bad value, so growth of problems_ is what tells a
    // replaced 0 from a real one.
    const std::size_t before = problems_.size();
    const int v = integer(*n, k.name, static_cast<long long>(k.lo), static_cast<long long>(k.hi));
    if (problems_.size() != before) return std::nullopt;
    return v;
}

double Reader::number(const toml::node& n, std::string_view what, double lo, double hi) const {
    const double none = lo <= 0 && 0 <= hi ? 0 : lo;
    if (standIn(n)) return none;
    std::optional<double> v;
    // A TOML integer is accepted too, so "3" reads as 3.0.
    if (auto d = n.value_exact<double>()) v = *d;
    else if (auto i = n.value_exact<std::int64_t>()) v = static_cast<double>(*i);
    if (!v) {
        problem(&n, std::string(what) + " must be a number, not " + typeName(n));
        return none;
    }
    // NaN compares false with both bounds and would slip through without the isfinite test.
    if (!std::isfinite(*v) || *v < lo || *v > hi) {
        // The stream prints a bound of 0.5 as 0.5, where std::to_string would give 0.500000.
        std::ostringstream s;
        s << what << " must be between " << lo << " and " << hi;
        problem(&n, s.str());
        return none;
    }
    return *v;
}

double Reader::number(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    if (!n) return k.presence == Presence::Default ? k.fallback : (k.lo <= 0 && 0 <= k.hi ? 0 : k.lo);
    return number(*n, k.name, k.lo, k.hi);
}

std::string Reader::string(const toml::node& n, std::string_view what) const {
    if (standIn(n)) return {};
    auto v = n.value_exact<std::string>();
    if (!v) {
        problem(&n, std::string(what) + " must be a string, not " + typeName(n));
        return {};
    }
    if (v->empty() || v->size() > 200) {
        problem(&n, std::string(what) + " must hold 1 to 200 characters");
        return {};
    }
    // Passed to the host and written into traces as it stands: no quotes, no control characters.
    for (unsigned char c : *v)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            problem(&n, std::string(what) + " holds a character a host string cannot carry");
            return {};
        }
    return *v;
}

std::string Reader::string(const toml::table& t, const Key& k) const { return string(need(t, k), k.name); }

bool Reader::boolean(const toml::table& t, const Key& k) const {
    // The key stores its default as a number; it also serves for a missing required key and for a
    // value of the wrong type.
    const bool fallback = k.fallback != 0;
    const toml::node* n = find(t, k);
    if (!n) return fallback;
    auto v = n->value_exact<bool>();
    if (!v) {
        problem(n, std::string(k.name) + " must be true or false, not " + typeName(*n));
        return fallback;
    }
    return *v;
}

int Reader::choice(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    if (!n) return static_cast<int>(k.fallback);
    const std::size_t before = problems_.size();
    const std::string v = string(*n, k.name);
    // A value that string() has already refused must not be reported again as an unknown choice.
    if (problems_.size() != before) return static_cast<int>(k.fallback);
    std::string known;
    // The list for the message grows while the search runs: choices a, b and c give "a", "b" or
    // "c". The fallback returned on failure is an index as well.
    for (std::size_t i = 0; i < k.choices.size(); ++i) {
        if (v == k.choices[i].name) return static_cast<int>(i);
        if (i > 0) known.append(i + 1 == k.choices.size() ? " or " : ", ");
        known.append("\"").append(k.choices[i].name).append("\"");
    }
    problem(n, std::string(k.name) + " must be " + known);
    return static_cast<int>(k.fallback);
}

const toml::table& Reader::table(const toml::node& n, std::string_view what) const {
    if (const auto* t = n.as_table(); t && !standIn(n)) return *t;
    problem(&n, std::string(what) + " must be a table, not " + typeName(n));
    return standInTable();
}

const toml::table& Reader::table(const toml::table& t, const Key& k) const { return table(need(t, k), k.name); }

const toml::array& Reader::array(const toml::node& n, std::string_view what) const {
    if (standIn(n)) return standInArray();
    if (const auto* a = n.as_array()) return *a;
    problem(&n, std::string(what) + " must be an array, not " + typeName(n));
    return standInArray();
}

const toml::array& Reader::array(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    // An absent key gives an empty array, so a loop over the result does nothing.
    if (!n) return standInArray();
    return array(*n, k.name);
}

std::vector<int> Reader::ints(const toml::node& n, std::string_view what, std::size_t count) const {
    std::vector<int> out(count, 0);
    const auto& a = array(n, what);
    // The array's absence or wrong type is already dealt with, so the zeros are returned without a
    // complaint about the length.
    if (standIn(a)) return out;
    if (a.size() != count) {
        problem(&n, std::string(what) + " must hold " + std::to_string(count) + " integers, not " + std::to_string(a.size()));
        return out;
    }
    // The length was checked, so get(i) is not null. Each bad element is reported at its own
    // position and the rest are still read.
    for (std::size_t i = 0; i < count; ++i) out[i] = integer(*a.get(i), what, kCoordMin, kCoordMax);
    return out;
}

std::vector<int> Reader::ints(const toml::table& t, const Key& k) const {
    const toml::node& n = need(t, k);
    // The key's fields fix the length, and each field gives the range of the element at the same
    // index.
    std::vector<int> out(k.fields.size(), 0);
    const auto& a = array(n, k.name);
    if (standIn(a)) return out;
    if (a.size() != out.size()) {
        problem(&n, std::string(k.name) + " must hold " + std::to_string(out.size()) + " integers, not " + std::to_string(a.size()));
        return out;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = integer(*a.get(i), k.name, static_cast<long long>(k.fields[i]->lo), static_cast<long long>(k.fields[i]->hi));
    return out;
}

Pos Reader::pos(const toml::table& t, const Key& k) const {
    auto v = ints(t, k);
    // ints() returns one value per field even for bad input, so these indexes need a key declared
    // with at least two fields.
    return {v[0], v[1]};
}

int Reader::facing(const toml::node& n, std::string_view what) const {
    if (standIn(n)) return DIR_LEFT;
    auto v = n.value_exact<std::int64_t>();
    if (!v || (*v != DIR_LEFT && *v != DIR_RIGHT)) {
        problem(&n, std::string(what) + " must be 0 or 1");
        return DIR_LEFT;
    }
    return static_cast<int>(*v);
}

int Reader::facing(const toml::table& t, const Key& k) const { return facing(need(t, k), k.name); }

void Reader::posFacing(const toml::table& t, const Key& k, Pos& p, int& f) const {
    // Both outputs are set first, so the caller has defined values on the early returns below.
    p = {0, 0};
    f = DIR_LEFT;
    const auto& n = need(t, k);
    const auto& a = array(n, k.name);
    if (standIn(a)) return;
    if (a.size() != 3) {
        problem(&n, std::string(k.name) + " must be [x, y, facing]");
        return;
    }
    p = {integer(*a.get(0), k.name, kCoordMin, kCoordMax), integer(*a.get(1), k.name, kCoordMin, kCoordMax)};
    f = facing(*a.get(2), std::string(k.name) + " facing");
}

Rect Reader::rect(const toml::node& n, std::string_view what) const {
    const std::size_t before = problems_.size();
    auto v = ints(n, what, 4);
    Rect r{v[0], v[1], v[2], v[3]};
    if (problems_.size() != before || standIn(n)) return {0, 0, 1, 1};
    // Equal edges are refused: [5, 0, 5, 9] fails on x. If both axes are wrong, x alone is
    // reported.
    if (r.x1 >= r.x2) problem(&n, std::string(what) + " must have x1 < x2");
    else if (r.y1 >= r.y2) problem(&n, std::string(what) + " must have y1 < y2");
    else return r;
    return {0, 0, 1, 1};
}

Rect Reader::rect(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    return n ? rect(*n, k.name) : Rect{0, 0, 1, 1};
}

}  // namespace ss
