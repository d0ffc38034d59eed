// The stage-level choice of map variant and monster set: every day code and every random answer
// the host may give lands on one option or on none.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "stage/selection.hpp"
#include "support.hpp"

namespace ss::test {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Selection, EveryDayCodeHasOneAnswer) {
    const std::vector<int> ofDay{0, 1, 2, kNoChoice, 4};
    struct Case {
        double day;
        int modulo3;
        int exact;
    };
    const Case cases[] = {
        {0, 0, 0},           {4, 1, 4},           {5, 2, kNoChoice},
        {3, 0, kNoChoice},   {-1, 2, kNoChoice},  {-3, 0, kNoChoice},
        {-0.0, 0, 0},        {2.5, kNoChoice, kNoChoice}, {-0.5, kNoChoice, kNoChoice},
        // So close below zero that the floored remainder rounds up to the modulus itself.
        {-1e-20, kNoChoice, kNoChoice},
        {3e9, 0, kNoChoice},
        {kNan, kNoChoice, kNoChoice}, {kInf, kNoChoice, kNoChoice}, {-kInf, kNoChoice, kNoChoice},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dayModulo(c.day, 3), c.modulo3) << c.day;
        EXPECT_EQ(dayExact(c.day, ofDay), c.exact) << c.day;
    }
}

// Only a selection by random number asks the host; an answer outside 0..count-1 names no map.
TEST(Selection, RandomAsksGetRandOnceAndRefusesAnswersOutOfRange) {
    Traced t("X_1015");
    Script& script = t.session.host();
    const Selection fixed{Selection::By::Fixed, 2, 1, {}};
    const Selection random{Selection::By::Random, 0, 4, {}};
    EXPECT_EQ(choose(fixed, script, 7), 2);
    EXPECT_TRUE(t.take().empty());
    for (int answer : {0, 3, 4, -1}) {
        t.session.host().answers().getRand = answer;
        EXPECT_EQ(choose(random, script, 0), answer >= 0 && answer < 4 ? answer : kNoChoice) << answer;
        // Asked outside any entry point, the call has no origin.
        EXPECT_EQ(callsFrom(t.take(), ""), std::vector<std::string>{"Script.GetRand(4) -> " + std::to_string(answer)});
    }
    // Unanswered, our host draws from its seeded generator, always within range.
    t.session.host().answers().getRand.reset();
    for (int i = 0; i < 50; ++i) {
        const int got = choose(random, script, 0);
        EXPECT_TRUE(got >= 0 && got < 4) << got;
    }
}

}  // namespace
}  // namespace ss::test
