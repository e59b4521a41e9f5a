#pragma once
// Small operations on the game state that script functions and extender
// commands share: temporary inventory references, script instance
// variables, a form's decoded record values, the animation-refresh set and
// the kind of a script-runner file.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/base/result.hpp"
#include "ziz/game/state/saved_records.hpp"
#include "ziz/snap/gamedata/plugin_records.hpp"

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

struct Game;

// The identity of an item inside a container: the same pair gets the same
// id for the game's life. Fails with "temporary inventory references
// exhausted" once 0x3E0000 pairs are taken.
Result<FormId> temp_inventory_ref(Game& game, FormId owner, FormId item);

// Sets a variable of the owner's script instance, creating the instance
// with `script` when the owner has none.
void store_instance_var(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t index,
                        ScriptVarValue value);

// The form's decoded subrecords, decoded at most once; null without a record.
const snap::DecodedSubrecords* form_record_values(const snap::GameData& data, FormId form);

// Notes a reference whose animation data scripts asked to refresh; the set
// keeps at most 1024 ids besides the player's, dropping the smallest.
void mark_anim_refresh(Game& game, FormId ref);

// "gr_" 0, "gl_" 1, "gn_" 2, "ln_" 3, "gx_" 4, by the name's start in any case.
std::optional<std::uint8_t> script_runner_kind(std::string_view file_name);

}  // namespace ziz::game
