/*
 * Finds a form's flags by asking sources in turn, the first that settles the matter answering
 * alone. Written overrides, the player's fixed value and the fixed values of live references
 * without a placed record return at once, with no bits added. What remains takes the flags of its
 * clone source and joins the plugin and conversation bits to them.
 */
#include "ziz/game/data/form_flags.hpp"

#include "ziz/base/ascii.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

std::uint32_t form_flags(const Game& game, FormId id) {
  if (auto it = game.form_flag_overrides.find(id); it != game.form_flag_overrides.end()) return it->second;
  if (id == PLAYER_REF) return 0x408;
  if (game.sim.world_data->placed_ref(id) == nullptr)
    if (const sim::RefState* live = game.sim.live_ref(id)) {
      // A reference made at run time has fixed flags, an actor's its own;
      // a TempCloneForm of an NPC places an actor too.
      auto type = game.data.record_types.find(clone_source(game, live->base));
      const bool npc = type != game.data.record_types.end() && type->second == esm::make_signature("NPC_");
      return npc ? 0x508 : 0x108;
    }
  const FormId base = clone_source(game, id);
  std::uint32_t flags = 0;
  if (auto it = game.data.record_flags.find(base); it != game.data.record_flags.end()) flags = it->second;
  // The top byte of an id is its plugin's index, so 0x01000800 gives 1; an index past the list
  // adds nothing.
  const std::size_t plugin = base >> 24;
  if (plugin < game.data.plugin_names.size() && ascii_lowercase(game.data.plugin_names[plugin]).ends_with(".esm"))
    flags |= 0x9;
  if (auto it = game.extra.find(base); it != game.extra.end() && it->second.talked_to_pc) flags |= 1u << 6;
  return flags;
}

}  // namespace ziz::game
