#pragma once
// Scene files: one host call a line in the trace's call syntax, '#' comments, and one block
// form, `if Script.CanDoStory() == 1` ... `end`.
#include <string>
#include <string_view>
#include <vector>

#include "datafile/diagnostic.hpp"
#include "scene/scene.hpp"

namespace ss {

// With `problems`, every problem of the file is appended there, naming file, line and column, and
// the scene is of no use when there are any; without, the first is thrown as a DataError.
Scene parseScene(const std::string& file, std::string name, std::string_view text, Problems* problems = nullptr);

// Parses "Interface.Operation(args)" as written in a scene file or scenario; `column` is the
// 1-based column of the text's first character, for messages.
// What a stage's scenes ask of the host about scenes and directories, judged against the stage:
// a Script.RegisterCore of a scene the stage lacks, scenes that start each other in a cycle (at
// the call that closes it), a Script.SetScriptDir naming another stage's directory.
Problems checkSceneCalls(const std::vector<const Scene*>& scenes, std::string_view stage);

SceneCall parseCall(const std::string& file, int line, int column, std::string_view text);

}  // namespace ss
