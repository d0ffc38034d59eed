#include "datafile/diagnostic.hpp"

#include <algorithm>
#include <cctype>

namespace ss {

std::string Diagnostic::str() const {
    std::string s = file;
    if (line > 0) {
        s += ':' + std::to_string(line);
        if (column > 0) s += ':' + std::to_string(column);
    }
    return s + ": " + message;
}

namespace {

// Edit distance, ignoring case, so "setbgm" still finds SetBGM.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string_view nearestName(std::string_view word, const std::vector<std::string_view>& known) {
    std::string_view best;
    std::size_t bestDistance = 0;
    for (auto k : known) {
        if (k == word) return "";
        const std::size_t d = distance(word, k);
        if (best.empty() || d < bestDistance) best = k, bestDistance = d;
    }
    // Past a third of the word's length the nearest name is a guess, not a correction.
    return bestDistance <= std::max<std::size_t>(1, word.size() / 3) ? best : std::string_view{};
}

std::string didYouMean(std::string_view word, const std::vector<std::string_view>& known) {
    const std::string_view best = nearestName(word, known);
    return best.empty() ? "" : " (did you mean " + std::string(best) + "?)";
}

DataError::DataError(Diagnostic d) : std::runtime_error(d.str()), diag_(std::move(d)) {}

}  // namespace ss
