/*
 * Turns a list of texts into array elements keyed by position, moving each text out of the
 * by-value list.
 */
#include "ziz/script/vm/text_lists.hpp"

namespace ziz::script {

std::vector<ArrayElement> string_list_to_array_entries(std::vector<std::string> texts) {
  std::vector<ArrayElement> elements;
  elements.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    elements.emplace_back(ArrayKey(static_cast<double>(i)), ScriptValue::str(std::move(texts[i])));
  return elements;
}

}  // namespace ziz::script
