#pragma once
// The reference page of every key a stage file may hold (docs/stage-keys.md), written from the
// key tables and the family rows, so the page cannot say what the code does not read.
#include <string>

namespace ss {

std::string stageKeyPage();

}  // namespace ss
