// The stages that draw their map with Script.GetRand: the answer is logged as the host gave it,
// and only an answer with a row loads a map.
#include <gtest/gtest.h>

#include "support.hpp"

namespace ss::test {
namespace {

TEST(DrawnMap, TheAnswerIsLoggedAsGiven) {
    const struct {
        int answer;
        bool loadsMap;
    } cases[] = {{0, true}, {3, true}, {4, false}, {-1, false}, {1000, false}};
    for (const char* stage : {"X_20000", "X_21003"}) {
        for (const auto& c : cases) {
            Traced t(stage);
            t.session.host().answers().getRand = c.answer;
            t.session.start(0);
            const auto load = callsFrom(t.lines, "Load");
            ASSERT_GE(load.size(), 3u) << stage;
            const std::string answer = std::to_string(c.answer);
            EXPECT_EQ(load[0], "Script.GetRand(4) -> " + answer) << stage;
            EXPECT_EQ(load[1], "Script.Log(" + answer + ")") << stage;
            EXPECT_EQ(load[2].starts_with("Script.LoadMap("), c.loadsMap) << stage << " " << c.answer;
        }
    }
}

}  // namespace
}  // namespace ss::test
