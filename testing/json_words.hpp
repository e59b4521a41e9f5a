#pragma once
// Dictionary words of a JSON text for the fuzz programs that read one: every
// object key and every short string value, each with its quotation marks, as
// the writer that made the text spelled them.

#include <string>
#include <string_view>
#include <vector>

namespace ziz::testing {

// Nothing when the text does not read.
std::vector<std::string> json_words(std::string_view text);

}  // namespace ziz::testing
