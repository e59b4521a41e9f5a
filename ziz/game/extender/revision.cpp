/*
 * Recognises one fixed script by the part of its caller key that follows the first '|'.
 */
#include "ziz/game/extender/revision.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/functions/script_call.hpp"

namespace ziz::game {

bool is_revision_caller_key(std::string_view key) {
  const std::size_t bar = key.find('|');
  // A key without any '|' never matches, even if it is the bare script id.
  return bar != std::string_view::npos && iequals(key.substr(bar + 1), "SCPT 0x001164A4");
}

bool is_revision_script(const ScriptCall& call) { return is_revision_caller_key(call.unit()); }

}  // namespace ziz::game
