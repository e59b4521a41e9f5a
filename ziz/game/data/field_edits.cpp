/*
 * Builds the text half of an edit's key; an empty path leaves "TAG/".
 */
#include "ziz/game/data/field_edits.hpp"

namespace ziz::game {

std::string field_key(std::string_view tag, std::string_view path) {
  std::string key(tag);
  key += '/';
  key += path;
  return key;
}

}  // namespace ziz::game
