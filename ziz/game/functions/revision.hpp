#pragma once
// The character-revision script of the JohnnyGuitar modules, which scripts
// can tell from its caller key; RemovePerk keeps the player's perks it asks
// to remove.

#include <cstdint>
#include <string_view>

namespace ziz::game {

struct Game;
struct ScriptCall;
using FormId = std::uint32_t;

// True when the caller key after its first '|' is "SCPT 0x001164A4", ASCII
// case ignored; the plugin before the '|' does not matter.
bool is_revision_script_key(const ScriptCall& call);
bool is_revision_caller_key(std::string_view key);

// ModPCAttribute from the revision script leaves the attribute (code 5..11)
// alone, since its points are moved on the attributes page: true, with a log
// line naming the attribute, when the caller key is the revision script's.
bool revision_attribute(std::string_view key, std::uint16_t code);

// The revision script removing a perk that is no trait from the player:
// the removal is skipped, with a trace line when the player has the perk.
bool revision_keeps_perk(const Game& game, const ScriptCall& call, FormId target, FormId perk);

}  // namespace ziz::game
