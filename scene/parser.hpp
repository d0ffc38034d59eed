#pragma once
// Scene files: one host call a line in the trace's call syntax, '#' comments, and one block
// form, `if Script.CanDoStory() == 1` ... `end`.
#include <string>
#include <string_view>

#include "datafile/diagnostic.hpp"
#include "scene/scene.hpp"

namespace ss {

// With `problems`, every problem of the file is appended there, naming file, line and column, and
// the scene is of no use when there are any; without, the first is thrown as a DataError.
Scene parseScene(const std::string& file, std::string name, std::string_view text, Problems* problems = nullptr);

// Parses "Interface.Operation(args)" as written in a scene file or scenario; `column` is the
// 1-based column of the text's first character, for messages.
SceneCall parseCall(const std::string& file, int line, int column, std::string_view text);

}  // namespace ss
