// The relations of the first story chapters, up to X_1044.
#include "templates/story_relations.hpp"

namespace ss {

void storyRelations(const Reader& r, const SingleBossDef& d, Problems& out) { storySpanRelations(r, d, out, StoryLimits{}); }

}  // namespace ss
