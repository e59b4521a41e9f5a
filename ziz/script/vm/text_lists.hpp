#pragma once
// A list of texts as the elements of a plain array: the shape of the name
// lists the extender's commands answer.

#include <string>
#include <vector>

#include "ziz/script/vm/arrays.hpp"

namespace ziz::script {

// Keys 0, 1, 2 ... in list order, each text a string value; the texts move.
std::vector<ArrayElement> string_list_to_array_entries(std::vector<std::string> texts);

}  // namespace ziz::script
