#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ss {

// One problem in the stage data, printed as file:line:col: message.
struct Diagnostic {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;

    std::string str() const;
};

using Problems = std::vector<Diagnostic>;

// Thrown by the loaders: the data cannot be used at all.
class DataError : public std::runtime_error {
public:
    explicit DataError(Diagnostic d);
    const Diagnostic& where() const { return diag_; }

private:
    Diagnostic diag_;
};

// Thrown when something a person asked for cannot be done (unknown stage, bad argument).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The length of the well-formed UTF-8 character at s[i] (no overlong form, no surrogate, nothing
// above U+10FFFF), or 0 when none starts there.
std::size_t utf8Length(std::string_view s, std::size_t i);
// Text from a file or a command line as a message may show it: control characters and bytes that
// are not UTF-8 written as \xNN, so a terminal never receives them raw.
std::string printable(std::string_view text);

// How much of a value a message quotes: enough to find it in the file, never the whole of a
// value that may run to the size cap.
inline constexpr std::size_t kExcerptBytes = 48;
// A value as a message quotes it: printable(), cut to its first kExcerptBytes bytes with its
// length when it is longer ("aaaa... (900000 bytes)").
std::string excerpt(std::string_view text);
// How many of the text's first bytes an excerpt shows: all of a short text, else at most
// kExcerptBytes, cut before a character.
std::size_t excerptLength(std::string_view text);

// The known name nearest to a misspelt one, or "" when none is near enough to be meant.
std::string_view nearestName(std::string_view word, const std::vector<std::string_view>& known);
// " (did you mean X?)" with the nearest known name, or "".
std::string didYouMean(std::string_view word, const std::vector<std::string_view>& known);

}  // namespace ss
