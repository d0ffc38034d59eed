#pragma once
// Shared fixtures: the committed catalog, sessions that collect their trace, and golden files.
#include <filesystem>
#include <string>
#include <vector>

#include "sim/session.hpp"
#include "stage/catalog.hpp"
#include "templates/templates.hpp"

namespace ss::test {

// The catalog of the source tree's Script/ directory, loaded once per test binary.
Catalog& catalog();

// tests/fixtures/<template>/: small stages written for the rules tests, so that editing the
// committed level data never breaks a test of a rule.
std::string fixtureDir(const std::string& templateName);

// The fixture stages of one template, loaded once per test binary.
Catalog& fixtures(const std::string& templateName);

// A session whose trace lines are collected in `lines`.
struct Traced {
    explicit Traced(const std::string& stage, Catalog& c = catalog());
    Session session;
    std::vector<std::string> lines;

    // Lines collected since the last call.
    std::vector<std::string> take();
};

// A session started on day 0, with the lines of Load and Load2 taken: where a rules test begins.
struct Started : Traced {
    explicit Started(const std::string& stage, Catalog& c = catalog());
    // One SC_EVENT_MON_DIE of the spawn; its lines stay collected.
    void kill(int spawn);
    // One Update and the scene step after it: the calls Update made.
    std::vector<std::string> tick(double ms = 16);
    // One event: the calls EventCall made.
    std::vector<std::string> event(int code, int parm1);
    std::vector<std::string> died(int spawn);
};

// Parses a stage file given inline (scenes only from [scenes] tables); throws DataError.
StagePtr stageFromText(const std::string& text, const std::string& stage = "X_9999");

// The trace of one scene of a committed stage, run from its first call to its end.
std::vector<std::string> sceneTrace(const std::string& stage, const std::string& scene);

// Compares `lines` with tests/golden/<name>.trace line by line; with STAGESCRIPT_REGEN=1 set,
// writes the file instead, so a change shows as a reviewed diff.
void expectGolden(const std::string& name, const std::vector<std::string>& lines);

// The calls made from one origin (an entry point or a scene), without the "<origin>: " prefix;
// entry and return lines are left out.
std::vector<std::string> callsFrom(const std::vector<std::string>& lines, const std::string& origin);

// What the built command printed, apart, and how it exited.
struct Ran {
    std::string out, err;
    int status = -1;
};

// Runs the built command with `args` in `cwd` through the shell, with no input and
// $STAGESCRIPT_SCRIPTS unset unless `env` ("NAME=value ...") sets it. It is cut off after 20 s,
// so a command that waits on what it reads fails its test rather than hanging the suite.
Ran runCommand(const std::string& args, const std::filesystem::path& cwd, const std::string& env = "");

bool contains(const std::vector<std::string>& lines, const std::string& line);
int count(const std::vector<std::string>& lines, const std::string& line);

}  // namespace ss::test
