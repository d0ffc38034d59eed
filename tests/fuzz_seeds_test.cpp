// The catalog fuzzer starts from its seeds: each must stay a catalog that checks clean and reaches
// a check between two stages, or the fuzzer no longer explores past the first stage's problems.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/catalog_input.hpp"
#include "stage/template.hpp"
#include "support.hpp"

namespace ss {
namespace {

namespace fs = std::filesystem;

TEST(FuzzSeeds, EachCatalogSeedChecksCleanAcrossItsStages) {
    const fs::path seeds = fs::path(STAGESCRIPT_TEST_DIR) / ".." / "fuzz" / "seeds" / "catalog_fuzz";
    const fs::path dir = fs::temp_directory_path() / ("stagescript_seed_" + std::to_string(::getpid()));
    int seen = 0;
    for (const auto& e : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(e.path().filename().string());
        ++seen;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        fuzz::writeCatalog(dir, fuzz::unpack(bytes));
        Catalog catalog(templateRegistry(), dir);
        const auto stages = catalog.stageNames();
        EXPECT_EQ(stages.size(), 2u);
        bool related = false;
        for (const auto& stage : stages) {
            for (const auto& p : catalog.problems(stage)) ADD_FAILURE() << p.str();
            const StagePtr def = catalog.get(stage);
            const StageLinks& links = templateRegistry().of(*def)->links(*def);
            related = related || !links.sameScenes.stage.empty() || !links.like.stage.empty();
        }
        EXPECT_TRUE(related) << "no stage names the other";
    }
    EXPECT_GT(seen, 0);
    fs::remove_all(dir);
}

// Only a stage's own file or a scene file may be written from an input, and only below its stage.
TEST(FuzzSeeds, APackedCatalogWritesOnlyStageAndSceneFiles) {
    const auto files = fuzz::unpack(
        "--- X_1/X_1.toml\na\n--- X_1/Z.scene\nb\n--- X_1/../../etc.toml\nc\n--- X_2/X_1.toml\nd\n--- X_1/.scene\ne\n--- X_01/X_01.toml\nf\n");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "X_1.toml");
    EXPECT_EQ(files[0].bytes, "a\n");
    EXPECT_EQ(files[1].name, "Z.scene");
    EXPECT_EQ(files[1].bytes, "b\n");
}

}  // namespace
}  // namespace ss
