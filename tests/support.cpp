/*
 * Gives the tests their stages, drives them and compares what they print. A catalog supplies a
 * stage, Traced collects each line its session's host prints, and Started goes one step further by
 * running the load and dropping its lines. From there tick and event return just the calls made by
 * their own entry point, while expectGolden holds a whole trace against a file. runCommand stands
 * apart: it runs the built program through a shell and captures its output and exit status.
 */
#include "support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace ss::test {

// Built on the first call and shared by all tests of the process, so the reference stays valid
// between them.
Catalog& catalog() {
    static Catalog c(templateRegistry(), STAGESCRIPT_SOURCE_SCRIPTS);
    return c;
}

std::string fixtureDir(const std::string& templateName) { return std::string(STAGESCRIPT_TEST_DIR) + "/fixtures/" + templateName; }

Catalog& fixtures(const std::string& templateName) {
    static std::map<std::string, Catalog> byTemplate;
    auto it = byTemplate.find(templateName);
    // The catalog is constructed in place inside the map. Map nodes do not move, so references
    // handed out earlier survive the adding of further templates.
    if (it == byTemplate.end()) it = byTemplate.try_emplace(templateName, templateRegistry(), fixtureDir(templateName)).first;
    return it->second;
}

Traced::Traced(const std::string& stage, Catalog& c) : session(c.get(stage)) {
    // The callback keeps this object's address, so a Traced must stay where it was built for as
    // long as its session can print.
    session.host().setTrace([this](const std::string& l) { lines.push_back(l); });
}

std::vector<std::string> Traced::take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
}

Started::Started(const std::string& stage, Catalog& c) : Traced(stage, c) {
    session.start(0);
    take();
}

void Started::kill(int spawn) { session.event(SC_EVENT_MON_DIE, 0, spawn, 0); }

std::vector<std::string> Started::tick(double ms) {
    session.tick(ms);
    // The heading "Update(16)" and the closing "Update = 0" lack the "Update: " prefix and are
    // filtered out; only the calls remain.
    return callsFrom(take(), "Update");
}

std::vector<std::string> Started::event(int code, int parm1) {
    session.event(code, 0, parm1, 0);
    return callsFrom(take(), "EventCall");
}

std::vector<std::string> Started::died(int spawn) { return event(SC_EVENT_MON_DIE, spawn); }

StagePtr stageFromText(const std::string& text, const std::string& stage) {
    return parseStageText(templateRegistry(), stage + ".toml", text, stage, nullptr, nullptr);
}

std::vector<std::string> sceneTrace(const std::string& stage, const std::string& scene) {
    SimHost h(catalog().get(stage));
    std::vector<std::string> lines;
    h.setTrace([&](const std::string& l) { lines.push_back(l); });
    h.world().scriptDir = stage;
    h.startScene(scene);
    h.runScenes();
    return lines;
}

void expectGolden(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = std::string(STAGESCRIPT_TEST_DIR) + "/golden/" + name + ".trace";
    // In this mode the trace is written without being compared, so such a run cannot fail on a
    // difference.
    if (const char* regen = std::getenv("STAGESCRIPT_REGEN"); regen && std::string(regen) == "1") {
        std::ofstream out(path);
        for (const auto& l : lines) out << l << '\n';
        return;
    }
    std::ifstream in(path);
    // A failed assertion leaves only this function; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(in) << path << " is missing; run the tests with STAGESCRIPT_REGEN=1 to write it";
    std::vector<std::string> want;
    for (std::string l; std::getline(in, l);) want.push_back(l);
    // Going to the longer length makes a missing or surplus line show up as a difference against
    // "<end>".
    const std::size_t n = std::max(want.size(), lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = i < want.size() ? want[i] : "<end>";
        const std::string g = i < lines.size() ? lines[i] : "<end>";
        ASSERT_EQ(w, g) << path << ":" << i + 1 << " differs";
    }
}

std::vector<std::string> callsFrom(const std::vector<std::string>& lines, const std::string& origin) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(origin + ": ", 0) == 0) out.push_back(l.substr(origin.size() + 2));
    return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) { return count(lines, line) > 0; }

int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line ? 1 : 0;
    return n;
}

Ran runCommand(const std::string& args, const std::filesystem::path& cwd, const std::string& env) {
    // The process id keeps test processes running side by side from sharing one error file.
    const std::filesystem::path errFile = std::filesystem::temp_directory_path() / ("stagescript_err_" + std::to_string(::getpid()));
    // The pipe carries only standard output, so standard error goes to the file. The arguments
    // reach the shell unquoted, so callers must quote them. Input is empty and the run is cut off
    // after 20 seconds, so a program that waits cannot hang the tests.
    const std::string line = "cd '" + cwd.string() + "' && env -u STAGESCRIPT_SCRIPTS " + env + " timeout 20 '" + STAGESCRIPT_BIN + "' " + args +
                             " </dev/null 2>'" + errFile.string() + "'";
    Ran r;
    FILE* p = ::popen(line.c_str(), "r");
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    // Anything but a normal exit of the shell becomes -1, which no real exit status can be.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errFile);
    return r;
}

}  // namespace ss::test
