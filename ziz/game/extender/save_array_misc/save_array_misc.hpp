#pragma once
// Entry 40 of the module table: extender names the opcode catalogue does
// not list: killing the actors that fight the player, the last saved and
// loaded games, scripts marked to run on load, the cells and map markers
// around the player, random keys and other array utilities, a call on the
// next frame, a pickpocket flag and a text transliteration.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames SAVE_ARRAY_MISC_NAMES{
    "\x08" "killall2" "\x0a" "killallalt" "\x0b" "getsavename" "\x10" "getsavedsavesize" "\x11" "getloadedsavesize"
    "\x10" "markscriptonload" "\x14" "isscriptmarkedonload" "\x0c" "getnearcells" "\x11" "getnearmapmarkers"
    "\x0c" "translittext" "\x0e" "allocateplayer" "\x0f" "ar_getrandomkey" "\x12" "ar_getrandomkeymap"
    "\x10" "ar_setfloatsfrom" "\x11" "ar_hasinvalidrefs" "\x15" "callfunctionnextframe"
    "\x19" "setcaughtpcpickpocketting" "\x28" "getcurrentquestobjectiveteleportlinksalt"};
static_assert(SAVE_ARRAY_MISC_NAMES.well_formed());

// A save game as the last save or load left it: its name and size in bytes.
struct SaveRecord {
  std::string name;
  std::uint64_t size = 0;
  friend bool operator==(const SaveRecord&, const SaveRecord&) = default;
};

struct SaveArrayMiscState {
  std::optional<SaveRecord> last_saved_save;
  std::optional<SaveRecord> last_loaded_save;
  std::set<FormId> scripts_marked_on_load;
  friend bool operator==(const SaveArrayMiscState&, const SaveArrayMiscState&) = default;
};

// The module's state in a game, made on first use.
SaveArrayMiscState& save_array_misc_state(Game& game);

script::CommandResult save_array_misc_commands(Game& game, const CommandContext& context, std::string_view name,
                                               bool explicit_receiver, FormId explicit_ref,
                                               std::optional<FormId> receiver,
                                               std::span<const script::ScriptValue> args);

}  // namespace ziz::game
