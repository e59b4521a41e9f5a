#pragma once
// The character-revision script of the JohnnyGuitar modules, which scripts
// can tell from its caller key.

#include <string_view>

namespace ziz::game {

struct ScriptCall;

// True when the caller key after its first '|' is "SCPT 0x001164A4", ASCII
// case ignored; the plugin before the '|' does not matter.
bool is_revision_script(const ScriptCall& call);
bool is_revision_caller_key(std::string_view key);

}  // namespace ziz::game
