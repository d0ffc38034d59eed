#pragma once
// Typed, position-aware access to one parsed stage or scene file. Every problem names the file,
// the line and column of the offending value, and what is wrong with it.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datafile/toml.hpp"

#include "host/codes.hpp"
#include "datafile/diagnostic.hpp"
#include "datafile/keys.hpp"

namespace ss {

// Checks the raw bytes (size, UTF-8), strips a byte-order mark and parses them as TOML.
toml::table parseToml(const std::string& file, std::string_view bytes);
// The raw bytes of a stage, scene or scenario file as text: within the size limit, valid UTF-8,
// without its byte-order mark; throws DataError otherwise.
std::string_view checkedText(const std::string& file, std::string_view bytes);

// Reads a whole file at `path`, named `file` in messages. Links are followed; anything but a
// regular file is refused without waiting on it (a FIFO, a device, a directory), and so is a
// file larger than a stage file can sensibly be. An unreadable one gives the system's reason.
std::string readFileBytes(const std::string& path, const std::string& file);
std::string readFileBytes(const std::string& file);
// Why `path` could not be opened with `error` (an errno value): the system's reason, or for a link
// that leads nowhere, where it points.
std::string cannotOpen(const std::string& path, int error);
// Throws DataError at the line and column of the first byte that is not valid UTF-8.
void requireUtf8(const std::string& file, std::string_view bytes);

// Reading goes on past a bad value: the problem is recorded where the value stands, the value
// reads as its key's default (or a neutral value within its range), and the caller goes on. A
// definition read with problems is never run, so a stand-in value only keeps the reading safe.
class Reader {
public:
    // `alternate` gives every replaced number another stand-in than the first reading's, so that a
    // second reading shows which relations read a replaced value: their findings change. `text`,
    // the file's text the root was parsed from, lets a message quote a number as the file spells it.
    Reader(std::string file, const toml::table& root, bool alternate = false, std::string_view text = {});

    const std::string& file() const { return file_; }
    const toml::table& root() const { return root_; }

    Diagnostic at(const toml::node* node, std::string message) const;
    // The value at a dotted path ("scenes.SceneBoss1.focus", "spawns[0]"), or the file's top.
    const toml::node* nodeAt(std::string_view dottedPath) const;
    // Records a problem at the node; nothing for the stand-in of a value already reported.
    void problem(const toml::node* node, std::string message) const;
    // Records a problem with a value that was still read as it stands (an unknown key, a value
    // out of order), so the relations between the values can still be checked.
    void note(const toml::node* node, std::string message) const;
    // Every problem recorded so far, in the order found.
    const Problems& problems() const { return problems_; }
    bool clean() const { return problems_.empty(); }
    // No value was replaced by a stand-in: the definition is whole, if not right.
    bool whole() const { return standIns_ == 0 && numberStandIns_ == 0; }
    // Nothing but single numbers (an integer, a number, a facing) was replaced, each by a value
    // within its range: the definition has its shape, and the relations can be judged on it.
    bool shaped() const { return standIns_ == 0; }
    // A value already reported is left out of its list: the list, and the definition, lose their shape.
    void leftOut() const { ++standIns_; }
    // What a reading returns in place of a table, array or node that is missing or of the wrong
    // type; reading it yields stand-ins and no further problems.
    static bool standIn(const toml::node& n);
    // The empty array a reading yields in place of a bad one; iterating it reads nothing.
    static const toml::array& standInArray();

    // Refuses keys the table's declarations do not know, so a misspelt key is never ignored.
    void onlyKeys(const toml::table& t, Keys known) const;
    // Once the file is read: a misspelt key is one report, so the key of its table it was taken
    // for is no longer also reported missing. Until then that report stands, so a reading that
    // counts its problems sees the value as not read.
    void settle() const;

    // The key's value; a missing required key is a problem reported at its table. Absent keys
    // give nullptr from find() and the stand-in from need().
    const toml::node* find(const toml::table& t, const Key& k) const;
    const toml::node& need(const toml::table& t, const Key& k) const;
    bool has(const toml::table& t, const Key& k) const { return t.contains(k.name); }

    int integer(const toml::node& n, std::string_view what, long long lo, long long hi) const;
    int integer(const toml::table& t, const Key& k) const;
    // Present or not; bad values are problems and read as nullopt.
    std::optional<int> optInteger(const toml::table& t, const Key& k) const;
    double number(const toml::node& n, std::string_view what, double lo, double hi) const;
    double number(const toml::table& t, const Key& k) const;
    // A string that can be passed to the host and written to a trace as it stands; "" when bad.
    std::string string(const toml::node& n, std::string_view what) const;
    std::string string(const toml::table& t, const Key& k) const;
    bool boolean(const toml::table& t, const Key& k) const;
    // The index of the value among the key's choices.
    int choice(const toml::table& t, const Key& k) const;

    const toml::table& table(const toml::node& n, std::string_view what) const;
    const toml::table& table(const toml::table& t, const Key& k) const;
    const toml::array& array(const toml::node& n, std::string_view what) const;
    const toml::array& array(const toml::table& t, const Key& k) const;

    // [x, y, ...] arrays of integers of a fixed length; always `count` values.
    std::vector<int> ints(const toml::node& n, std::string_view what, std::size_t count) const;
    std::vector<int> ints(const toml::table& t, const Key& k) const;
    Pos pos(const toml::table& t, const Key& k) const;
    int facing(const toml::node& n, std::string_view what) const;
    int facing(const toml::table& t, const Key& k) const;
    // [x, y, facing]
    void posFacing(const toml::table& t, const Key& k, Pos& p, int& facing) const;
    // [x1, y1, x2, y2] with x1 < x2 and y1 < y2.
    Rect rect(const toml::node& n, std::string_view what) const;
    Rect rect(const toml::table& t, const Key& k) const;

    // Where a value stands, as a path from the file's top ("colors[1].rgb[2]"), with `what` beside
    // it where the path does not end in that name: how a value problem names its value.
    std::string subject(const toml::node& n, std::string_view what) const;
    // The value as the file gives it, for a message: 12, 8516.5, -1e-400, "4", or "a table".
    std::string found(const toml::node& n) const;

private:
    struct Place {
        const toml::node* parent = nullptr;
        std::string key;  // empty for an array element
        std::size_t index = 0;
    };
    std::string file_;
    // Every value's parent, filled on the first value problem: nodes do not know their parents.
    mutable std::unordered_map<const toml::node*, Place> places_;
    const toml::table& root_;
    mutable Problems problems_;
    mutable std::size_t standIns_ = 0;
    mutable std::size_t numberStandIns_ = 0;
    bool alternate_ = false;
    std::string_view text_;
    // Where each line of text_ starts, filled on the first number quoted from it.
    mutable std::vector<std::size_t> lineStarts_;
    // A required key reported missing, and where its report stands in problems_.
    struct Missing {
        const toml::table* table;
        std::string_view key;
        std::size_t report;
    };
    mutable std::vector<Missing> missing_;
    // The known keys that unknown keys were taken for, table by table.
    mutable std::set<std::pair<const toml::table*, std::string_view>> meant_;
    // The number at the node as the file spells it, or "" where the text does not show it.
    std::string spelling(const toml::node& n) const;
    // A number out of range or of the wrong type: recorded, and replaced within its range.
    void replaced(const toml::node& n, std::string message) const;
    long long standInValue(long long lo, long long hi) const;
};

}  // namespace ss
