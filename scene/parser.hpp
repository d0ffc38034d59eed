#pragma once
// Scene files: one host call a line in the trace's call syntax, '#' comments, and one block
// form, `if Script.CanDoStory() == 1` ... `end`.
#include <string>
#include <string_view>

#include "scene/scene.hpp"

namespace ss {

// Throws DataError naming file, line and column.
Scene parseScene(const std::string& file, std::string name, std::string_view text);

// Parses "Interface.Operation(args)" as written in a scene file or scenario; `column` is the
// 1-based column of the text's first character, for messages.
SceneCall parseCall(const std::string& file, int line, int column, std::string_view text);

}  // namespace ss
