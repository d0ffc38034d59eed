/*
 * Decides whether a string may serve as a stage or scene name and, for a refused one, builds the
 * message that says why. The yes-or-no checks and the message builders test the same limits
 * separately, so a change to a rule has to be made in both, and in the rule texts the messages
 * quote. Nothing here keeps state. The character tests are plain ASCII ranges, so the locale has
 * no effect and a byte of a multi-byte character is never a letter or digit.
 */
#include "stage/names.hpp"

#include <algorithm>

#include "datafile/diagnostic.hpp"

namespace ss {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Eight digits are more than any stage number needs and keep names short.
constexpr std::size_t kStageDigits = 8;
constexpr std::size_t kSceneNameMax = 64;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The empty test matters because all_of is true for an empty range; with it, a bare "X_" has no
// number.
bool digitsOnly(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// The character at name[i], quoted: the whole of a UTF-8 character, a byte that starts none escaped.
std::string quotedChar(std::string_view name, std::size_t i) {
    std::string out(1, '\'');
    out.append(printable(name.substr(i, std::max<std::size_t>(1, utf8Length(name, i))))).push_back('\'');
    return out;
}

// The part of the stage-name rule a name breaks, or "" where no one part can be told.
std::string stageNameBreak(std::string_view name) {
    // Must come first: the next tests read front() and back(), which an empty view does not have.
    if (name.empty()) return "it is empty";
    if (isBlank(name.back())) return "it ends in a space";
    if (isBlank(name.front())) return "it starts with a space";
    if (name.substr(0, 2) == "x_") return "it starts with x_, not X_";
    if (name.substr(0, 2) != "X_") return "";
    const std::string_view number = name.substr(2);
    if (number.empty()) return "X_ must be followed by the stage number";
    // The first fault found is the one reported, so X_0a1 is told about 'a' and X_000000001 about
    // its leading zeros, not its nine digits.
    const auto other = std::find_if_not(number.begin(), number.end(), isDigit);
    if (other != number.end()) return "a stage number is digits only, not " + quotedChar(number, static_cast<std::size_t>(other - number.begin()));
    if (number.size() > 1 && number.front() == '0') return "a stage number has no leading zeros";
    if (number.size() > kStageDigits)
        return "a stage number has at most " + std::to_string(kStageDigits) + " digits, not " + std::to_string(number.size());
    return "";
}

}  // namespace

bool validStageName(std::string_view name) {
    if (name == "Vuzuz") return true;
    if (name.substr(0, 2) != "X_") return false;
    // A lone zero passes, so X_0 is valid while X_00 is not.
    const std::string_view number = name.substr(2);
    // One spelling per number: X_01015 would be a second X_1015.
    if (number.size() > 1 && number.front() == '0') return false;
    return number.size() <= kStageDigits && digitsOnly(number);
}

bool spelledLikeStage(std::string_view name) {
    // Past this line only refused names remain: " X_12" and X_007 give true, X_12a and a bare X_
    // false.
    if (validStageName(name)) return false;
    const std::string_view core = trimmed(name);
    return core == "Vuzuz" || (core.substr(0, 2) == "X_" && digitsOnly(core.substr(2)));
}

std::string stageNameFault(std::string_view name) {
    const std::string part = stageNameBreak(name);
    const std::string rule = "a stage name is " + std::string(kStageNameRule);
    return part.empty() ? rule : part + " (" + rule + ")";
}

bool validSceneName(std::string_view name) {
    if (name.empty() || name.size() > kSceneNameMax || !isLetter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '_'; });
}

std::string sceneNameFault(std::string_view name) {
    std::string part;
    // The chain tests emptiness before front() is read; a name that breaks nothing leaves the part
    // empty and gets the rule alone.
    if (name.empty()) part = "the name is empty";
    else if (!isLetter(name.front())) part = "it starts with " + quotedChar(name, 0) + ", not a letter";
    else if (name.size() > kSceneNameMax) part = "it is " + std::to_string(name.size()) + " characters long";
    else if (const auto c = std::find_if_not(name.begin(), name.end(), [](char x) { return isLetter(x) || isDigit(x) || x == '_'; }); c != name.end())
        part = "it holds " + quotedChar(name, static_cast<std::size_t>(c - name.begin()));
    const std::string rule = "a scene name is " + std::string(kSceneNameRule);
    return part.empty() ? rule : part + " (" + rule + ")";
}

}  // namespace ss
