#pragma once
// What the JIP LN quest and reference-data commands, mod local data and the
// key commands keep in a running game beside the saved state: the saved
// game format has no place for them, so a loaded game starts them empty.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "ziz/game/extender/input/key_state.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct CoreCommandTables {
  KeyState keys;
  std::map<std::string, script::ScriptValue> mod_local_data;  // lower-cased key -> value
  std::set<FormId> ref_map_markers;
  // The script form whose command runs; its top byte is the caller's
  // plugin. None for the console and for units that are no script form.
  std::optional<FormId> calling_script;
  // DisableKeyEx's disables: key code -> the owners that hold it. The key
  // is in `keys.disabled_keys` while any owner does; EnableKey lifts both.
  std::map<std::uint16_t, std::set<std::int64_t>> extended_key_disables;
};

// The tables in a game, made on first use.
CoreCommandTables& core_command_tables(Game& game);

}  // namespace ziz::game
