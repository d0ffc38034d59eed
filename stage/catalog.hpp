#pragma once
// Finds stage files under the scripts directory, loads and checks them, and keeps each loaded
// definition for every instance that needs it.
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datafile/diagnostic.hpp"
#include "stage/stage.hpp"

namespace ss {

class TemplateRegistry;
// What a stage names for the check to compare it with (stage/template.hpp).
struct StageLink;

// A directory as messages name the files under it: relative to the working directory when it lies
// below it, as given otherwise.
std::filesystem::path displayDir(const std::filesystem::path& dir);

class Catalog {
public:
    Catalog(const TemplateRegistry& templates, std::filesystem::path scriptsDir)
        : templates_(templates), dir_(std::move(scriptsDir)), shownDir_(displayDir(dir_)) {}

    const TemplateRegistry& templates() const { return templates_; }

    const std::filesystem::path& dir() const { return dir_; }

    // Every entry of the scripts directory named like a stage, town first, then by number, and
    // after them every entry that looks like a stage but is none (X_0001, a directory X_12a holding
    // X_12a.toml), whose check says why; throws DataError when the directory cannot be read.
    std::vector<std::string> stageNames() const;

    // Loads (once) and returns the stage; throws UsageError for a bad or unknown name and
    // DataError for bad data.
    StagePtr get(std::string_view stage);

    // Loads the stage and checks it against its family's relations, appending every problem.
    void check(std::string_view stage, Problems& out);
    // check(), with a data error that stops the stage's reading as its last problem; a stage
    // that cannot be found at all still throws UsageError.
    Problems problems(std::string_view stage);
    // Loads and checks the stages on several threads, ahead of check(), which then takes each
    // one's result as it is asked for: the problems, and their order, are those it finds alone.
    void checkAhead(const std::vector<std::string>& stages);

private:
    // A stage whose data declares its scenes equal to another stage's: compares them.
    void checkSameScenes(const StageDef& def, const StageLink& same, Problems& out);
    // A stage whose data names another to keep its shared values: the template compares them.
    void checkCompared(const StageDef& def, const StageLink& like, Problems& out);
    // The stage that `def`'s data names under `key`, or nullptr with a problem reported at `at`.
    StagePtr namedStage(const StageDef& def, const std::string& named, const Diagnostic& at, std::string_view key, Problems& out);
    // loadStageFrom for one stage of this catalog's directory.
    StagePtr loadStage(const std::string& stage, Problems* relations) const;

    // A stage loaded and checked ahead: what check would have found, and the failure it threw.
    struct Checked {
        StagePtr def;
        Problems problems;
        std::exception_ptr error;
    };

    const TemplateRegistry& templates_;
    std::filesystem::path dir_;
    // The scripts directory as messages name it, worked out once for every file under it.
    std::filesystem::path shownDir_;
    std::map<std::string, StagePtr, std::less<>> loaded_;
    std::map<std::string, Checked, std::less<>> ahead_;
};

// Two scenes make the same calls with the same values, in the same order.
bool sameCalls(const Scene& a, const Scene& b);
// The index of the first step where two scenes part, or nullopt when they make the same calls.
std::optional<std::size_t> firstDifference(const Scene& a, const Scene& b);

// The scene files beside a stage file: its directory and the names of the *.scene entries in it.
struct SceneFiles {
    std::filesystem::path dir;
    std::vector<std::string> names;
};

// Loads one stage directory: the stage file and every scene file beside it, named in messages
// under `shownDir`, the scripts directory's display path. A directory that is not there is a
// UsageError; one that is not a directory, cannot be read or holds no stage file, a DataError.
StagePtr loadStageFrom(const TemplateRegistry& templates, const std::filesystem::path& dir, const std::filesystem::path& shownDir,
                       const std::string& stage, Problems* relations);

// Parses a stage file's text; scene files are read from `sceneFiles` when given. With `relations`,
// every problem of the files is appended there in file order (nullptr returned when the files
// have problems of reading, whose definition cannot be used); without, the first is thrown.
StagePtr parseStageText(const TemplateRegistry& templates, const std::string& file, std::string_view text, const std::string& stage,
                        const SceneFiles* sceneFiles, Problems* relations);

}  // namespace ss
