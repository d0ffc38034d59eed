#include "datafile/reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The text between the first pair of single quotes of a library message, or "".
std::string quotedPart(std::string_view text) {
    const auto a = text.find('\'');
    const auto b = a == std::string_view::npos ? a : text.find('\'', a + 1);
    return b == std::string_view::npos ? std::string() : std::string(text.substr(a + 1, b - a - 1));
}

// The node at a dotted path, taking the last table of an array of tables on the way, as a
// table header or key line does.
const toml::node* lastAt(const toml::node* at, std::string_view path) {
    while (at && !path.empty()) {
        if (at->is_array() && !at->as_array()->empty()) at = &at->as_array()->back();
        const auto* t = at->as_table();
        const auto dot = path.find('.');
        std::string key(path.substr(0, dot));
        std::erase(key, ' ');
        std::erase(key, '"');
        at = t ? t->get(key) : nullptr;
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    if (at && at->is_array() && !at->as_array()->empty() && at->as_array()->back().is_table()) at = &at->as_array()->back();
    return at;
}

// The line of the first definition of what the faulting line redefines: the file is read again
// up to that line, and the name is looked up in the table the faulting line stands in.
int firstDefinitionLine(std::string_view bytes, int faultLine, const std::string& name, bool header) {
    std::size_t lineStart = 0;
    for (int l = 1; l < faultLine && lineStart != std::string_view::npos; ++l) {
        lineStart = bytes.find('\n', lineStart);
        if (lineStart != std::string_view::npos) ++lineStart;
    }
    if (lineStart == std::string_view::npos || name.empty()) return 0;
    const std::string_view before = bytes.substr(0, lineStart);
    toml::table prefix;
    try {
        prefix = toml::parse(before);
    } catch (const toml::parse_error&) {
        return 0;
    } catch (const TomlInternalFault&) {
        return 0;
    }
    const toml::node* scope = &prefix;
    if (!header) {
        // The table header the faulting line stands under, if any: the last one before it.
        std::string_view headerLine;
        for (std::size_t from = 0; from < before.size();) {
            std::size_t end = before.find('\n', from);
            if (end == std::string_view::npos) end = before.size();
            std::string_view line = before.substr(from, end - from);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
            if (!line.empty() && line.front() == '[') headerLine = line;
            from = end + 1;
        }
        if (!headerLine.empty()) {
            const bool many = headerLine.substr(0, 2) == "[[";
            const auto close = headerLine.find(']');
            if (close == std::string_view::npos) return 0;
            std::string path(headerLine.substr(many ? 2 : 1, close - (many ? 2 : 1)));
            std::erase(path, ' ');
            scope = lastAt(&prefix, path);
            if (!scope) return 0;
        }
    }
    // A dotted key may redefine only its first part: the longest part defined before is meant.
    for (std::string_view part = name; !part.empty();) {
        if (const toml::node* n = lastAt(scope, part)) return static_cast<int>(n->source().begin.line);
        const auto dot = part.rfind('.');
        part = dot == std::string_view::npos ? std::string_view() : part.substr(0, dot);
    }
    return 0;
}

// Where a fault the library places stands in the bytes, or npos past the end: the faults it
// names stand on ASCII lines, whose columns count bytes.
std::size_t offsetAt(std::string_view bytes, std::size_t line, std::size_t column) {
    std::size_t at = 0;
    for (std::size_t l = 1; l < line && at != std::string_view::npos; ++l) {
        at = bytes.find('\n', at);
        if (at != std::string_view::npos) ++at;
    }
    if (at == std::string_view::npos || column < 1 || at + column - 1 >= bytes.size()) return std::string_view::npos;
    return at + column - 1;
}

// The byte at a fault the library places, or '\n' past the end.
char byteAt(std::string_view bytes, std::size_t line, std::size_t column) {
    const std::size_t at = offsetAt(bytes, line, column);
    return at == std::string_view::npos ? '\n' : bytes[at];
}

// Our words for a string the library could not read to its end, or "" for another fault.
std::string stringFault(std::string_view bytes, const toml::parse_error& e) {
    const std::string_view text = e.description();
    if (text.find("string") == std::string_view::npos) return "";
    if (text.find("end-of-file") != std::string_view::npos) return "unterminated string: the file ends before it closes";
    // A basic string's words say "unescaped control characters", a literal string's "control characters".
    if (text.find("control characters") == std::string_view::npos) return "";
    const char c = byteAt(bytes, e.source().begin.line, e.source().begin.column);
    if (c == '\n' || c == '\r') return "unterminated string: a string must close on the line it starts";
    return "a string may not hold the control character " + printable(std::string_view(&c, 1));
}

// The library's words for the slips a person makes most in a stage file, and ours; and what
// the message adds of what was found there: the value or key that stands where the library
// stopped, or what the library says it saw.
enum class Found : std::uint8_t { Nothing, Word, Seen };
struct OurWords {
    std::string_view theirs;
    std::string_view ours;
    Found found;
};
constexpr OurWords kOurWords[] = {
    {"could not determine value type", "a value must be a number, a string in double quotes, true or false, an array [...] or an inline table {...}", Found::Word},
    {"parsing table header: expected ']'", "a table header must close with ']' on its line", Found::Seen},
    {"expected value, saw", "a key must be given a value after '='", Found::Seen},
    {"parsing key-value pair: expected '='", "a key must be followed by '=' and its value", Found::Seen},
    {"expected a comment or whitespace", "only a comment may follow on the line", Found::Seen},
    {"parsing array: encountered end-of-file", "an array must close with ']': the file ends before it does", Found::Nothing},
    {"expected value or closing ']'", "an array holds values separated by single commas, and closes with ']'", Found::Seen},
    {"expected comma or closing ']'", "an array holds values separated by commas, and closes with ']'", Found::Seen},
    {"expected comma or closing '}'", "an inline table holds key = value pairs separated by commas, and closes with '}'", Found::Seen},
    {"dangling comma", "an inline table may not end in ','", Found::Nothing},
    {"expected key or closing '}'", "an inline table must close with '}' on the line it starts", Found::Seen},
    {"leading zeroes are prohibited", "an integer may not start with 0, unless it is 0", Found::Nothing},
    {"expected keys, tables, whitespace or comments", "a line holds a key = value, a [table] header or a comment", Found::Word},
    {"unknown escape sequence", "a string holds an escape sequence TOML does not know", Found::Nothing},
    {"parsing floating-point", "a number needs digits on each side of its point and after its exponent's e (0.5 and 1e3, not .5, 5. or 1e)", Found::Nothing},
    {"parsing boolean", "true and false are written in full, in lower case", Found::Nothing},
};

// What stands where the library stopped, as far as a value or key goes: "single_boss".
std::string wordAt(std::string_view bytes, std::size_t line, std::size_t column) {
    const std::size_t at = offsetAt(bytes, line, column);
    if (at == std::string_view::npos) return "";
    const std::string_view rest = bytes.substr(at);
    return std::string(rest.substr(0, std::min(rest.find_first_of(" \t\r\n,]}#"), rest.size())));
}

// What the library says it saw, in our words: "the end of the line", "','", "'5'"; or "".
std::string seenPart(std::string_view text) {
    const auto at = text.find(", saw ");
    if (at == std::string_view::npos) return "";
    const std::string_view seen = text.substr(at + 6);
    if (seen == "'\\n'" || seen == "'\\r'") return "the end of the line";
    if (seen.starts_with("comma")) return "','";
    if (seen.size() == 3 && seen.front() == '\'' && seen.back() == '\'') return std::string(seen);
    return "";
}

// Ours for a fault the library words for itself, with what it found where a person can see it.
std::string inOurWords(std::string_view bytes, const toml::parse_error& e) {
    const std::string_view text = e.description();
    for (const OurWords& w : kOurWords) {
        if (text.find(w.theirs) == std::string_view::npos) continue;
        std::string found;
        if (w.found == Found::Seen) found = seenPart(text);
        if (w.found == Found::Word) found = excerpt(wordAt(bytes, e.source().begin.line, e.source().begin.column));
        return std::string(w.ours) + (found.empty() ? "" : ": found " + found);
    }
    // Any other: what the library was reading, and what it says of it.
    constexpr std::string_view kLead = "Error while parsing ";
    if (!text.starts_with(kLead)) return "";
    const std::string_view rest = text.substr(kLead.size());
    const auto colon = rest.find(": ");
    if (colon == std::string_view::npos) return "this cannot be read: " + std::string(rest);
    return "this cannot be read (" + std::string(rest.substr(0, colon)) + "): " + std::string(rest.substr(colon + 2));
}

// Our own words for the library's faults that a person can act on.
std::string parseFault(std::string_view bytes, const toml::parse_error& e) {
    const std::string_view text = e.description();
    const std::string name = quotedPart(text);
    if (text.find("not representable in 64 bits") != std::string_view::npos)
        return "the integer " + excerpt(name) + " is out of range: no value here can pass 9223372036854775807 either way";
    if (text.find("could not be interpreted as a value") != std::string_view::npos && text.find("floating-point") != std::string_view::npos)
        return "the number " + excerpt(name) + " is out of range: no number here can pass 1.8e308 either way";
    if (std::string ours = stringFault(bytes, e); !ours.empty()) return ours;
    if (text.find("cannot redefine existing") != std::string_view::npos) {
        const bool header = text.find("table header") != std::string_view::npos;
        std::string key = name;
        // Without a name in the library's text, the key is what the faulting line gives before '='.
        if (key.empty() && !header) {
            std::size_t from = 0;
            for (std::size_t l = 1; l < e.source().begin.line && from != std::string_view::npos; ++l) {
                from = bytes.find('\n', from);
                if (from != std::string_view::npos) ++from;
            }
            if (from != std::string_view::npos) {
                std::string_view line = bytes.substr(from, bytes.find('\n', from) - from);
                line = line.substr(0, line.find('='));
                while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
                while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
                if (line.find_first_of("[{#\"'") == std::string_view::npos) key = std::string(line);
            }
        }
        const int first = firstDefinitionLine(bytes, static_cast<int>(e.source().begin.line), key, header);
        const std::string what = key.empty() ? "this key" : (header ? "table '" : "key '") + excerpt(key) + "'";
        if (first > 0) return what + " is defined twice; first on line " + std::to_string(first);
        return what + " is defined twice";
    }
    if (std::string ours = inOurWords(bytes, e); !ours.empty()) return ours;
    // A value the library quotes is cut short, as every message cuts one.
    std::string all(text);
    if (name.size() > kExcerptBytes) all.replace(all.find(name), name.size(), excerpt(name));
    return all;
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

bool bareKey(std::string_view k) {
    if (k.empty()) return false;
    for (char c : k)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

// A string for a message: quoted, cut short with its length as excerpt() cuts, every byte a
// terminal could act on escaped.
std::string quoted(std::string_view v) {
    std::string out = "\"";
    const std::size_t shown = excerptLength(v);
    for (unsigned char c : v.substr(0, shown)) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown == v.size()) return out + "\"";
    return out + "...\" (" + std::to_string(v.size()) + " bytes)";
}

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
    if (error == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return "is a link to " + excerpt(target) + ", which does not exist";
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
    if (auto fault = preScan(bytes)) {
        auto [l, c] = lineCol(bytes, fault->at);
        throw DataError({file, l, c, fault->message});
    }
    try {
        return toml::parse(bytes, std::string_view(file));
    } catch (const toml::parse_error& e) {
        const auto& b = e.source().begin;
        throw DataError({file, static_cast<int>(b.line), static_cast<int>(b.column), printable(parseFault(bytes, e))});
    } catch (const TomlInternalFault&) {
        throw DataError({file, 0, 0, "is not well-formed TOML"});
    }
}

namespace {

// Stands in for a value that is missing or of the wrong type; recognised by its address.
const toml::table& standInTable() {
    static const toml::table t;
    return t;
}

// A neutral value within lo..hi for a bad one: 0 where the range holds it.
long long neutral(long long lo, long long hi) { return lo <= 0 && 0 <= hi ? 0 : lo; }

}  // namespace

Reader::Reader(std::string file, const toml::table& root, bool alternate, std::string_view text)
    : file_(std::move(file)), root_(root), alternate_(alternate), text_(text) {
    // Positions count from after a byte-order mark, as the parse that gave them did.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
}

std::string Reader::spelling(const toml::node& n) const {
    if (text_.empty()) return {};
    if (lineStarts_.empty()) {
        lineStarts_.push_back(0);
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (text_[i] == '\n') lineStarts_.push_back(i + 1);
    }
    const auto& b = n.source().begin;
    if (b.line < 1 || b.line > lineStarts_.size() || b.column < 1) return {};
    // A value line holds only ASCII before its comment, so its columns count bytes.
    const std::size_t at = lineStarts_[b.line - 1] + b.column - 1;
    std::size_t end = at;
    auto numberChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == '_'; };
    while (end < text_.size() && numberChar(text_[end])) ++end;
    return std::string(text_.substr(std::min(at, end), end - std::min(at, end)));
}

std::string Reader::found(const toml::node& n) const {
    if (auto i = n.value_exact<std::int64_t>()) return std::to_string(*i);
    if (auto d = n.value_exact<double>()) {
        // As the file spells it, where that reads back as the value: -1e-400 is no -0 to its writer.
        std::string spelt = spelling(n);
        std::erase(spelt, '_');
        if (!spelt.empty() && spelt.size() <= kExcerptBytes) {
            const double back = std::strtod(spelt.c_str(), nullptr);
            if (back == *d || (std::isnan(back) && std::isnan(*d))) return spelt;
        }
        // The shortest form that reads back as the same number, as the file most likely gave it.
        std::string shortest;
        for (int p = 1; p <= 17; ++p) {
            std::ostringstream t;
            t.precision(p);
            t << *d;
            shortest = t.str();
            if (!std::isfinite(*d) || std::strtod(shortest.c_str(), nullptr) == *d) break;
        }
        return shortest;
    }
    if (auto b = n.value_exact<bool>()) return *b ? "true" : "false";
    if (auto v = n.value_exact<std::string>()) return quoted(*v);
    return typeName(n);
}

std::string Reader::subject(const toml::node& n, std::string_view what) const {
    if (places_.empty()) {
        auto walk = [this](auto&& self, const toml::node& parent) -> void {
            if (const auto* t = parent.as_table()) {
                for (const auto& [k, v] : *t) {
                    places_[&v] = {&parent, std::string(k.str()), 0};
                    self(self, v);
                }
            } else if (const auto* a = parent.as_array()) {
                for (std::size_t i = 0; i < a->size(); ++i) {
                    places_[a->get(i)] = {&parent, {}, i};
                    self(self, *a->get(i));
                }
            }
        };
        walk(walk, root_);
    }
    // Segments from the value up to the top, joined the other way round.
    std::vector<std::string> segments;
    std::string lastKey;
    for (const toml::node* at = &n; at && at != &root_;) {
        auto it = places_.find(at);
        if (it == places_.end()) return std::string(what);
        const Place& p = it->second;
        if (p.key.empty()) {
            std::string index = "[";
            index.append(std::to_string(p.index)).push_back(']');
            segments.push_back(std::move(index));
        } else {
            if (lastKey.empty()) lastKey = p.key;
            std::string key = bareKey(p.key) ? excerpt(p.key) : quoted(p.key);
            segments.push_back(p.parent == &root_ ? std::move(key) : "." + key);
        }
        at = p.parent;
    }
    std::string path;
    for (auto seg = segments.rbegin(); seg != segments.rend(); ++seg) path += *seg;
    if (path.empty()) return std::string(what);
    // A value named by its meaning ("monster code") keeps that name beside its place.
    if (what.empty() || what == lastKey) return path;
    return path + " (" + std::string(what) + ")";
}

const toml::array& Reader::standInArray() {
    static const toml::array a;
    return a;
}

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

void Reader::replaced(const toml::node& n, std::string message) const {
    ++numberStandIns_;
    if (standIn(n)) return;
    problems_.push_back(at(&n, std::move(message)));
}

long long Reader::standInValue(long long lo, long long hi) const {
    const long long first = neutral(lo, hi);
    if (!alternate_ || hi <= lo) return first;
    // Another value of the range, away from its ends and from the first stand-in.
    const long long other = lo + (hi - lo) / 3 + 1;
    return other != first && other <= hi ? other : (first == hi ? lo : hi);
}

// Leaves standIns_ alone, so clean() turns false while whole() can stay true.
void Reader::note(const toml::node* node, std::string message) const { problems_.push_back(at(node, std::move(message))); }

void Reader::onlyKeys(const toml::table& t, Keys known) const {
    for (const auto& [k, v] : t) {
        (void)v;
        bool ok = false;
        for (const Key* key : known) ok = ok || k.str() == key->name;
        if (ok) continue;
        std::vector<std::string_view> names;
        for (const Key* key : known) names.push_back(key->name);
        const std::string_view near = nearestName(k.str(), names);
        if (!near.empty()) meant_.emplace(&t, near);
        const auto& b = k.source().begin;
        problems_.push_back({file_, static_cast<int>(b.line), static_cast<int>(b.column),
                             "unknown key '" + excerpt(k.str()) + "'" + (near.empty() ? "" : " (did you mean " + std::string(near) + "?)")});
    }
}

void Reader::settle() const {
    std::vector<bool> explained(problems_.size(), false);
    bool any = false;
    for (const Missing& m : missing_)
        if (meant_.count({m.table, m.key})) explained[m.report] = any = true;
    missing_.clear();
    if (!any) return;
    // One pass over the reports, however many a file of many misspelt tables gives.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < problems_.size(); ++i) {
        if (explained[i]) continue;
        if (kept != i) problems_[kept] = std::move(problems_[i]);
        ++kept;
    }
    problems_.resize(kept);
}

const toml::node* Reader::find(const toml::table& t, const Key& k) const {
    const toml::node* n = t.get(k.name);
    if (n || k.presence != Presence::Required) return n;
    const std::size_t before = problems_.size();
    problem(&t, "missing key '" + std::string(k.name) + "'");
    if (problems_.size() > before) missing_.push_back({&t, k.name, before});
    return n;
}

const toml::node& Reader::need(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    return n ? *n : standInTable();
}

int Reader::integer(const toml::node& n, std::string_view what, long long lo, long long hi) const {
    if (standIn(n)) return static_cast<int>(neutral(lo, hi));
    auto v = n.value_exact<std::int64_t>();
    if (!v) {
        replaced(n, subject(n, what) + " must be an integer, not " + found(n));
        return static_cast<int>(standInValue(lo, hi));
    }
    if (*v < lo || *v > hi) {
        replaced(n, subject(n, what) + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", not " + found(n));
        return static_cast<int>(standInValue(lo, hi));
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
    const std::size_t before = problems_.size();
    const int v = integer(*n, k.name, static_cast<long long>(k.lo), static_cast<long long>(k.hi));
    // A bad value reads as absent, which changes what the definition holds.
    if (problems_.size() != before) {
        leftOut();
        return std::nullopt;
    }
    return v;
}

double Reader::number(const toml::node& n, std::string_view what, double lo, double hi) const {
    const double none = lo <= 0 && 0 <= hi ? 0 : lo;
    if (standIn(n)) return none;
    std::optional<double> v;
    if (auto d = n.value_exact<double>()) v = *d;
    else if (auto i = n.value_exact<std::int64_t>()) v = static_cast<double>(*i);
    // The second reading's stand-in: the middle of the range.
    const double other = alternate_ && lo < hi ? lo + (hi - lo) / 2 : none;
    if (!v) {
        replaced(n, subject(n, what) + " must be a number, not " + found(n));
        return other;
    }
    if (!std::isfinite(*v) || *v < lo || *v > hi) {
        std::ostringstream s;
        s << subject(n, what) << " must be between " << lo << " and " << hi << ", not " << found(n);
        replaced(n, s.str());
        return other;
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
        problem(&n, subject(n, what) + " must be a string, not " + found(n));
        return {};
    }
    if (v->empty() || v->size() > 200) {
        problem(&n, subject(n, what) + " must hold 1 to 200 characters, not " + std::to_string(v->size()));
        return {};
    }
    // Passed to the host and written into traces as it stands: no quotes, no control characters.
    for (unsigned char c : *v)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            problem(&n, subject(n, what) + " holds a character a host string cannot carry: " + found(n));
            return {};
        }
    return *v;
}

std::string Reader::string(const toml::table& t, const Key& k) const { return string(need(t, k), k.name); }

bool Reader::boolean(const toml::table& t, const Key& k) const {
    const bool fallback = k.fallback != 0;
    const toml::node* n = find(t, k);
    if (!n) return fallback;
    auto v = n->value_exact<bool>();
    if (!v) {
        problem(n, subject(*n, k.name) + " must be true or false, not " + found(*n));
        return fallback;
    }
    return *v;
}

int Reader::choice(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    if (!n) return static_cast<int>(k.fallback);
    const std::size_t before = problems_.size();
    const std::string v = string(*n, k.name);
    if (problems_.size() != before) return static_cast<int>(k.fallback);
    std::string known;
    for (std::size_t i = 0; i < k.choices.size(); ++i) {
        if (v == k.choices[i].name) return static_cast<int>(i);
        if (i > 0) known.append(i + 1 == k.choices.size() ? " or " : ", ");
        known.append("\"").append(k.choices[i].name).append("\"");
    }
    problem(n, subject(*n, k.name) + " must be " + known + ", not " + found(*n));
    return static_cast<int>(k.fallback);
}

const toml::table& Reader::table(const toml::node& n, std::string_view what) const {
    if (const auto* t = n.as_table(); t && !standIn(n)) return *t;
    problem(&n, subject(n, what) + " must be a table, not " + found(n));
    return standInTable();
}

const toml::table& Reader::table(const toml::table& t, const Key& k) const { return table(need(t, k), k.name); }

const toml::array& Reader::array(const toml::node& n, std::string_view what) const {
    if (standIn(n)) return standInArray();
    if (const auto* a = n.as_array()) return *a;
    problem(&n, subject(n, what) + " must be an array, not " + found(n));
    return standInArray();
}

const toml::array& Reader::array(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    if (!n) return standInArray();
    const toml::array& a = array(*n, k.name);
    if (!standIn(a) && a.size() < k.atLeast) {
        const std::string least = k.atLeast == 1 ? "one entry" : std::to_string(k.atLeast) + " entries";
        problem(n, subject(*n, k.name) + " must hold at least " + least + (a.empty() ? ": it is empty" : ", not " + std::to_string(a.size())));
    }
    return a;
}

std::vector<int> Reader::ints(const toml::node& n, std::string_view what, std::size_t count) const {
    std::vector<int> out(count, 0);
    const auto& a = array(n, what);
    if (standIn(a)) return out;
    if (a.size() != count) {
        problem(&n, subject(n, what) + " must hold " + std::to_string(count) + " integers, not " + std::to_string(a.size()));
        return out;
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = integer(*a.get(i), what, kCoordMin, kCoordMax);
    return out;
}

std::vector<int> Reader::ints(const toml::table& t, const Key& k) const {
    const toml::node& n = need(t, k);
    std::vector<int> out(k.fields.size(), 0);
    const auto& a = array(n, k.name);
    if (standIn(a)) return out;
    if (a.size() != out.size()) {
        problem(&n, subject(n, k.name) + " must hold " + std::to_string(out.size()) + " integers, not " + std::to_string(a.size()));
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
        replaced(n, subject(n, what) + " must be 0 or 1, not " + found(n));
        return alternate_ ? DIR_RIGHT : DIR_LEFT;
    }
    return static_cast<int>(*v);
}

int Reader::facing(const toml::table& t, const Key& k) const { return facing(need(t, k), k.name); }

void Reader::posFacing(const toml::table& t, const Key& k, Pos& p, int& f) const {
    p = {0, 0};
    f = DIR_LEFT;
    const auto& n = need(t, k);
    const auto& a = array(n, k.name);
    if (standIn(a)) return;
    if (a.size() != 3) {
        problem(&n, subject(n, k.name) + " must be [x, y, facing], not " + std::to_string(a.size()) + " values");
        return;
    }
    p = {integer(*a.get(0), k.name, kCoordMin, kCoordMax), integer(*a.get(1), k.name, kCoordMin, kCoordMax)};
    f = facing(*a.get(2), k.name);
}

Rect Reader::rect(const toml::node& n, std::string_view what) const {
    const std::size_t before = problems_.size();
    auto v = ints(n, what, 4);
    Rect r{v[0], v[1], v[2], v[3]};
    // A rectangle with a bad corner reads as a fixed stand-in, whichever corner it was.
    if (problems_.size() != before || standIn(n)) {
        leftOut();
        return {0, 0, 1, 1};
    }
    if (r.x1 >= r.x2) problem(&n, subject(n, what) + " must have x1 < x2, not " + std::to_string(r.x1) + " and " + std::to_string(r.x2));
    else if (r.y1 >= r.y2) problem(&n, subject(n, what) + " must have y1 < y2, not " + std::to_string(r.y1) + " and " + std::to_string(r.y2));
    else return r;
    return {0, 0, 1, 1};
}

Rect Reader::rect(const toml::table& t, const Key& k) const {
    const toml::node* n = find(t, k);
    return n ? rect(*n, k.name) : Rect{0, 0, 1, 1};
}

}  // namespace ss
