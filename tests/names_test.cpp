/*
 * Runs validStageName and validSceneName over names to accept and names to refuse, printing the
 * name when an expectation fails.
 */
#include <string>

#include <gtest/gtest.h>

#include "stage/names.hpp"

namespace ss {

TEST(Names, StageNamesAreTheTownOrXDigits) {
    for (const char* ok : {"Vuzuz", "X_1000", "X_700", "X_32000", "X_0", "X_12345678"}) EXPECT_TRUE(validStageName(ok)) << ok;
    // Eight digits and a lone 0 pass above, so X_123456789 fails for its ninth digit and X_0001
    // for its leading zeros.
    for (const char* bad : {"", "X_", "X_12a", "x_1000", "X_1000/..", "../X_1000", "X_1000 ", "Vuzuz2", "X_-1", "X_123456789", "X_0001", "X_01015"})
        EXPECT_FALSE(validStageName(bad)) << bad;
}

TEST(Names, SceneNamesAreLettersDigitsAndUnderscore) {
    for (const std::string& ok : std::initializer_list<std::string>{"DoorScene1", "SceneBoss1c", "ZScene1", "Op_Scene", std::string(64, 'Z')}) EXPECT_TRUE(validSceneName(ok)) << ok;
    for (const std::string& bad : std::initializer_list<std::string>{"", "1Door", "Door/Scene", "..", "Door.scene", "Door Scene", "_x", std::string(65, 'Z')})
        EXPECT_FALSE(validSceneName(bad)) << bad;
}

}  // namespace ss
