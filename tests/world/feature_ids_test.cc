// Feature ids: a new feature passes over the ids a module gave, and none is
// made once no id the layer can hold is left.
#include <string>
#include <vector>

#include "headless/frontend.h"
#include "tests/support/world_build.h"
#include "tests/world/world_fixture.h"

namespace world_test {
namespace {

class FeatureIdTest : public WorldTest {};

TEST_F(FeatureIdTest, NewFeaturesPassOverIdsInUse)
{
    hex_area(10, 10);
    // As the reader gives explicit ids: made with ids 1 and 2, then
    // renumbered.
    set_feature_id(create_feature("lake", "Given Five"), 5);
    set_feature_id(create_feature("lake", "Given Six"), 6);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        a_feature *f = create_feature("island", "Made");
        ASSERT_NE(f, nullptr);
        ids.push_back(f->id);
        EXPECT_EQ(find_feature(f->id), f);
    }
    EXPECT_EQ(ids, (std::vector<int>{3, 4, 7, 8}));
    EXPECT_EQ(find_feature(5)->name, std::string("Given Five"));
    EXPECT_EQ(find_feature(6)->name, std::string("Given Six"));
    EXPECT_EQ(numfeatures, 6);
}

TEST_F(FeatureIdTest, NoneMadePastTheLargestIdWithOneWarning)
{
    hex_area(10, 10);
    headless::clear();
    nextfid = max_feature_id - 2;
    set_feature_id(create_feature("peak", "Given"), max_feature_id - 1);
    a_feature *last = create_feature("peak", "Last");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, max_feature_id);
    const int before = numfeatures;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(create_feature("peak", "Too many"), nullptr);
    EXPECT_EQ(numfeatures, before);
    EXPECT_EQ(pelko_test::report_texts(),
              std::vector<std::string>{"Too many features, at most 32767"});
    EXPECT_EQ(find_feature(max_feature_id), last);
}

}  // namespace
}  // namespace world_test
