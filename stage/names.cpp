#include "stage/names.hpp"

#include <algorithm>

namespace ss {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

bool validStageName(std::string_view name) {
    if (name == "Vuzuz") return true;
    // Eight digits are more than any stage number needs and keep names short.
    if (name.size() < 3 || name.size() > 10 || name.substr(0, 2) != "X_") return false;
    // One spelling per number: X_01015 would be a second X_1015.
    if (name[2] == '0' && name.size() > 3) return false;
    return std::all_of(name.begin() + 2, name.end(), isDigit);
}

std::string_view stageNameRule(std::string_view name) {
    if (name.size() > 3 && name.substr(0, 3) == "X_0") return "a stage number has no leading zeros";
    return "Vuzuz or X_<digits>";
}

bool validSceneName(std::string_view name) {
    if (name.empty() || name.size() > 64 || !isLetter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '_'; });
}

}  // namespace ss
