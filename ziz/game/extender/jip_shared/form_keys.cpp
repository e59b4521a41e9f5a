/*
 * Answers small questions about forms from the loaded game data and the script edits. One function
 * builds a sort key that callers compare, one tests a bit of a cell's flags, and one searches an
 * item's effect conditions for certain perks. All of them only read, and a form without data gets
 * a default answer instead of an error.
 */
#include "ziz/game/extender/jip_shared/form_keys.hpp"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t HAS_PERK = 449;

// Looks only at the first parameter, and gives an id only when that holds a plain 32-bit value; no
// parameters or another kind gives nullopt.
std::optional<FormId> form_param(const snap::Condition& c) {
  if (c.params.empty()) return std::nullopt;
  if (const auto* v = std::get_if<snap::Value>(&c.params.front()))
    if (const auto* id = std::get_if<std::uint32_t>(v)) return *id;
  return std::nullopt;
}

}  // namespace

// Keys compare member by member in the order of declaration. Lookups that find nothing leave the
// defaults: an unknown form counts as an NPC, and the highest group and order put it after the
// NPCs that have an entry.
FactionMemberKey faction_member_sort_key(const snap::GameData& data, FormId form) {
  FactionMemberKey key;
  key.id = form;
  if (auto base = data.actor_bases.find(form); base != data.actor_bases.end())
    key.creature = base->second.signature != esm::make_signature("NPC_");
  if (auto entry = data.npc_sort_keys.find(form); entry != data.npc_sort_keys.end()) {
    key.group = entry->second.byte;
    key.order = entry->second.value;
  }
  return key;
}

bool cell_is_interior(const Game& game, FormId cell) {
  const std::optional<script::ScriptValue> v = get_form_field(game, cell, "DATA", "");
  const auto* n = v ? v->as_num() : nullptr;
  // A missing value or a text is not interior. A number is converted to an unsigned word before
  // bit 0 is tested: 3 passes, 2 does not.
  return n != nullptr && (flags_u64(n->value) & 1) != 0;
}

bool is_skill_magazine(const Game& game, FormId item) {
  std::vector<FormId> perks;
  for (const char* name : {"Retention", "Comprehension"})
    if (const std::optional<FormId> perk = form_by_editor_id(game.data, name)) perks.push_back(*perk);
  // With neither perk in the game data no condition could match, so the effects need not be
  // fetched.
  if (perks.empty()) return false;
  // The effects as the running game keeps them: a clone has its source's.
  const MagicItemEffects effects = magic_item_effects(game, item);
  for (const snap::EffectItem& e : effects.items())
    for (const snap::Condition& c : e.conditions) {
      if (c.function != HAS_PERK) continue;
      const std::optional<FormId> perk = form_param(c);
      // One matching condition on one effect is enough; the remaining conditions play no part.
      if (perk && std::ranges::find(perks, *perk) != perks.end()) return true;
    }
  return false;
}

}  // namespace ziz::game
