/*
 * Pins down which stage and scene names the two validators accept by running each over a list of
 * good and a list of bad spellings.
 */
#include <gtest/gtest.h>

#include "stage/names.hpp"

namespace ss {

TEST(Names, StageNamesAreTheTownOrXDigits) {
    for (const char* ok : {"Vuzuz", "X_1000", "X_700", "X_32000", "X_0"}) EXPECT_TRUE(validStageName(ok)) << ok;
    // X_0 is accepted above, while X_0001 fails here for its leading zeros.
    for (const char* bad : {"", "X_", "X_12a", "x_1000", "X_1000/..", "../X_1000", "X_1000 ", "Vuzuz2", "X_-1", "X_123456789", "X_0001", "X_01015"})
        EXPECT_FALSE(validStageName(bad)) << bad;
}

TEST(Names, SceneNamesAreLettersDigitsAndUnderscore) {
    for (const char* ok : {"DoorScene1", "SceneBoss1c", "ZScene1", "Op_Scene"}) EXPECT_TRUE(validSceneName(ok)) << ok;
    for (const char* bad : {"", "1Door", "Door/Scene", "..", "Door.scene", "Door Scene", "_x"}) EXPECT_FALSE(validSceneName(bad)) << bad;
}

}  // namespace ss
