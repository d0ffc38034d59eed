#pragma once
// Typed, position-aware access to one parsed stage or scene file. Every failure names the file,
// the line and column of the offending value, and what is wrong with it.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/toml.hpp"

#include "host/codes.hpp"
#include "datafile/diagnostic.hpp"

namespace ss {

// Checks the raw bytes (size, UTF-8), strips a byte-order mark and parses them as TOML.
toml::table parseToml(const std::string& file, std::string_view bytes);

// Reads a whole file, refusing anything larger than a stage file can sensibly be.
std::string readFileBytes(const std::string& file);
// Throws DataError at the line and column of the first byte that is not valid UTF-8.
void requireUtf8(const std::string& file, std::string_view bytes);

class Reader {
public:
    Reader(std::string file, const toml::table& root) : file_(std::move(file)), root_(root) {}

    const std::string& file() const { return file_; }
    const toml::table& root() const { return root_; }

    Diagnostic at(const toml::node* node, std::string message) const;
    [[noreturn]] void fail(const toml::node* node, std::string message) const;

    // Refuses keys the schema does not know, so a misspelt key is never silently ignored.
    void onlyKeys(const toml::table& t, std::initializer_list<std::string_view> known) const;

    const toml::node& need(const toml::table& t, std::string_view key) const;
    bool has(const toml::table& t, std::string_view key) const { return t.contains(key); }

    int integer(const toml::node& n, std::string_view what, long long lo, long long hi) const;
    int integer(const toml::table& t, std::string_view key, long long lo, long long hi) const;
    std::optional<int> optInteger(const toml::table& t, std::string_view key, long long lo, long long hi) const;
    double number(const toml::node& n, std::string_view what, double lo, double hi) const;
    // A string that can be passed to the host and written to a trace as it stands.
    std::string string(const toml::node& n, std::string_view what) const;
    std::string string(const toml::table& t, std::string_view key) const;
    bool boolean(const toml::table& t, std::string_view key, bool fallback) const;

    const toml::table& table(const toml::node& n, std::string_view what) const;
    const toml::table& table(const toml::table& t, std::string_view key) const;
    const toml::array& array(const toml::node& n, std::string_view what) const;
    const toml::array& array(const toml::table& t, std::string_view key) const;

    // [x, y, ...] arrays of integers of a fixed length.
    std::vector<int> ints(const toml::node& n, std::string_view what, std::size_t count) const;
    Pos pos(const toml::table& t, std::string_view key) const;
    int facing(const toml::node& n, std::string_view what) const;
    int facing(const toml::table& t, std::string_view key) const;
    // [x, y, facing]
    void posFacing(const toml::table& t, std::string_view key, Pos& p, int& facing) const;
    // [x1, y1, x2, y2] with x1 < x2 and y1 < y2.
    Rect rect(const toml::node& n, std::string_view what) const;
    Rect rect(const toml::table& t, std::string_view key) const;

private:
    std::string file_;
    const toml::table& root_;
};

// Coordinates and codes stay well inside the host's integer range.
inline constexpr long long kCoordMin = -1'000'000;
inline constexpr long long kCoordMax = 1'000'000;
inline constexpr long long kCodeMax = 1'000'000;

}  // namespace ss
