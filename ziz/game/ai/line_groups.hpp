#pragma once
// The groups of combat detection topics that hold each other back.

#include <string>
#include <string_view>

namespace ziz::game {

// "idle", "to combat" or "to normal" for the transition topics; any other
// topic is a group of its own, named by its editor id.
std::string line_group(std::string_view topic);

}  // namespace ziz::game
