/*
 * Shared helpers that look up or change game state in place and keep none of their own: what they
 * remember lives in the Game passed in, or in a record's own cell. A temporary inventory id is a
 * fixed base plus the pair's position in a list, so listed pairs must keep their positions for ids
 * already handed out to stay right.
 */
#include "ziz/game/state/small_ops.hpp"

#include <algorithm>

#include "ziz/base/ascii.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/lazy_tables.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

Result<FormId> temp_inventory_ref(Game& game, FormId owner, FormId item) {
  const std::pair<FormId, FormId> pair{owner, item};
  auto& refs = game.temp_inventory_refs;
  // Looked up before the capacity check, so a listed pair still gets its id when the list is full.
  if (const std::optional<std::size_t> slot = refs.slot_of(pair)) return TEMP_INVENTORY_REF_FIRST + static_cast<FormId>(*slot);
  if (refs.size() >= TEMP_INVENTORY_REF_SLOTS) return fail("temporary inventory references exhausted");
  refs.push_back(pair);
  return TEMP_INVENTORY_REF_FIRST + static_cast<FormId>(refs.size() - 1);
}

void store_instance_var(Game& game, const InstanceOwner& owner, FormId script, std::uint16_t index,
                        ScriptVarValue value) {
  auto [it, inserted] = game.instances.try_emplace(owner);
  // An existing instance keeps its script even when a later call passes another; only the variable
  // is overwritten.
  if (inserted && script != 0) it->second.script = script;  // 0: the owner has no script on record
  it->second.vars.insert_or_assign(index, value);
}

const snap::DecodedSubrecords* form_record_values(const snap::GameData& data, FormId form) {
  auto it = data.plugin_records.records.find(form);
  if (it == data.plugin_records.records.end()) return nullptr;
  // The cell is the record's one-time slot: filling it changes no value of
  // the game data that anyone has read.
  auto& cell = const_cast<snap::DecodedCell&>(it->second.decoded);
  return &cell.get_or_set([&] { return decode_record_values(data.plugin_records.schema, it->second.raw); });
}

void mark_anim_refresh(Game& game, FormId ref) {
  constexpr std::size_t LIMIT = 1024;
  auto& set = game.anim_refresh;
  if (ref == PLAYER_REF || set.contains(ref)) {
    set.insert(ref);
    return;
  }
  // The player's id takes no place: 1025 ids with the player among them are 1024 others, so one
  // goes before the insert.
  const std::size_t others = set.size() - (set.contains(PLAYER_REF) ? 1 : 0);
  if (others >= LIMIT) {
    auto smallest = set.begin();
    if (*smallest == PLAYER_REF) ++smallest;
    set.erase(smallest);
  }
  set.insert(ref);
}

std::optional<std::uint8_t> script_runner_kind(std::string_view name) {
  // The loop below reads three characters, so a shorter name must leave here.
  if (name.size() < 3) return std::nullopt;
  char p[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = ascii_lower(name[static_cast<std::size_t>(i)]);
  }
  const std::string_view prefix(p, 3);
  constexpr std::string_view KINDS[] = {"gr_", "gl_", "gn_", "ln_", "gx_"};
  for (std::uint8_t k = 0; k < 5; ++k)
    if (prefix == KINDS[k]) return k;
  return std::nullopt;
}

}  // namespace ziz::game
