/*
 * Hands out clone ids that stand for a parent form, and tells these instances from other entries
 * in the same table by their non-empty editor id.
 */
#include "ziz/game/extender/pp/form_instances.hpp"

#include <string>
#include <utility>

#include "ziz/game/extender/clone_local_data/clone_local_data.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

std::optional<FormId> create_form_instance(Game& game, FormId parent, std::string key) {
  std::uint32_t& counter = game.clone_sequence_floor;
  // Checked before anything is written, so a refused call leaves the counters and the tables as
  // they were.
  if (counter >= CLONE_COUNTER_LIMIT) return std::nullopt;
  const FormId id = CLONE_HIGH_FIRST + counter;
  ++counter;
  ++game.instance_counter;
  std::string edid = "Inst" + std::to_string(game.instance_counter);
  game.instance_parents.insert_or_assign(id, parent);
  game.runtime_editor_ids.insert_or_assign(id, edid);
  game.form_instances.insert_or_assign(id, FormInstance{parent, std::move(key), std::move(edid)});
  return id;
}

bool is_form_instance(const Game& game, FormId id) {
  // An id that does not resolve is looked up as it stands.
  return made_instance(game, resolve_form_id(game, id).value_or(id)) != nullptr;
}

const FormInstance* made_instance(const Game& game, FormId id) {
  auto it = game.form_instances.find(id);
  return it == game.form_instances.end() || it->second.edid.empty() ? nullptr : &it->second;
}

}  // namespace ziz::game
