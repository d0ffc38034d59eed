#include "datafile/diagnostic.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace ss {

std::string Diagnostic::str() const {
    std::string s = file;
    if (line > 0) {
        // The column is printed only after a line number, since alone it would be read as the
        // line.
        s += ':' + std::to_string(line);
        if (column > 0) s += ':' + std::to_string(column);
    }
    return s + ": " + message;
}

std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return 0;
    // A character cut off by the end of the text counts as malformed, and this keeps the loop
    // below inside s.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms: C0 AF decodes to 0x2F in two bytes, below 0x80, so it is refused.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = utf8Length(text, i);
        if (len == 0 || c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            // Only one byte is skipped, so the next is judged afresh: E2 41 comes out as \xE2A.
            ++i;
            continue;
        }
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

namespace {

// Edit distance, ignoring case, so "setbgm" still finds SetBGM; two letters typed the wrong way
// round count as one edit, so "plya" still finds play. Three rows are enough for that, so the cost
// is one pass over both words and no table of their product.
std::size_t distance(std::string_view a, std::string_view b) {
    auto same = [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); };
    std::vector<std::size_t> before(b.size() + 1), prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) cur[j] = std::min(cur[j], before[j - 2] + 1);
        }
        std::swap(before, prev);
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// Past a third of the word's length the nearest name is a guess, not a correction.
std::size_t allowedEdits(std::string_view word) { return std::max<std::size_t>(1, word.size() / 3); }

}  // namespace

std::string_view nearestName(std::string_view word, const std::vector<std::string_view>& known) {
    std::string_view best;
    std::size_t bestDistance = 0;
    const std::size_t allowed = allowedEdits(word);
    for (auto k : known) {
        if (k == word) return "";
        // The lengths alone bound the distance from below: a name that differs in length by more
        // than the edits allowed is never near, so a word far longer than every name costs nothing.
        const std::size_t gap = word.size() > k.size() ? word.size() - k.size() : k.size() - word.size();
        if (gap > allowed) continue;
        const std::size_t d = distance(word, k);
        if (best.empty() || d < bestDistance) best = k, bestDistance = d;
    }
    return !best.empty() && bestDistance <= allowed ? best : std::string_view{};
}

std::string didYouMean(std::string_view word, const std::vector<std::string_view>& known) {
    const std::string_view best = nearestName(word, known);
    return best.empty() ? "" : " (did you mean " + std::string(best) + "?)";
}

std::size_t excerptLength(std::string_view text) {
    if (text.size() <= kExcerptBytes) return text.size();
    std::size_t cut = kExcerptBytes;
    // Cut before a character, never inside one, so the prefix stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

std::string excerpt(std::string_view text) {
    const std::size_t cut = excerptLength(text);
    if (cut == text.size()) return printable(text);
    return printable(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The base is built first, so str() reads d before it is moved from.
DataError::DataError(Diagnostic d) : std::runtime_error(d.str()), diag_(std::move(d)) {}

}  // namespace ss
