// docs/stage-keys.md is written from the key tables: this test fails when the page and the
// tables disagree, and STAGESCRIPT_REGEN=1 rewrites the page.
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "scene/forms.hpp"
#include "stage/template.hpp"
#include "templates/key_page.hpp"
#include "templates/templates.hpp"

namespace ss::test {
namespace {

// The path is anchored at the test directory macro, so the page is found whatever directory the
// tests run from.
const std::string kPage = std::string(STAGESCRIPT_TEST_DIR) + "/../docs/stage-keys.md";

TEST(StageKeys, ThePageIsWrittenFromTheKeyTables) {
    const std::string page = stageKeyPage();
    const char* regen = std::getenv("STAGESCRIPT_REGEN");
    if (regen && std::string(regen) == "1") {
        std::ofstream(kPage, std::ios::binary) << page;
        return;
    }
    std::ifstream in(kPage, std::ios::binary);
    std::ostringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(committed.str(), page) << kPage << " disagrees with the key tables; regenerate it with STAGESCRIPT_REGEN=1";
}

// Two keys of one name in one table: the second would never be read, and the page would
// describe a key that does nothing.
void expectDistinct(Keys fields, const std::string& where) {
    // Each call starts a new set, so one name may appear in a table and again in a table nested in
    // it; only repeats at the same level count.
    std::set<std::string_view> seen;
    for (const Key* k : fields) {
        EXPECT_TRUE(seen.insert(k->name).second) << where << ": key " << k->name << " declared twice";
        // Only tables are descended into, and the path grows with them so that the message names
        // the nested table. Tuple parts are read by position and are not checked for names.
        if (k->type == KeyType::Table || k->type == KeyType::TableList) expectDistinct(k->fields, where + "." + std::string(k->name));
    }
}

TEST(StageKeys, NoTableDeclaresAKeyTwice) {
    for (const Template* t : templateRegistry().all()) expectDistinct(t->keys(), std::string(t->name()));
    expectDistinct(keys::kDoorFormFields, "door form");
    expectDistinct(keys::kBossFormFields, "boss form");
}

}  // namespace
}  // namespace ss::test
