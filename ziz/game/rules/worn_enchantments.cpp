/*
 * Keeps an actor's worn-item effects equal to the enchantments of what it wears.
 * worn_apparel_enchantments lists the wanted (item, enchantment) pairs, finding each enchantment
 * through object_effect_of. refresh_active_effects compares them with the pairs that stand in
 * game.effects, ends the surplus and applies what is missing. Both lists are sorted so that they
 * can be searched by halving.
 */
#include "ziz/game/rules/worn_enchantments.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/spells.hpp"
#include "ziz/game/rules/effects.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using WornPair = std::pair<FormId, FormId>;  // item, enchantment

// Nullopt means there is no edit at all. An edit that is not a reference gives NoEdit instead, and
// a reference to form 0 means the effect was taken away.
std::optional<ObjectEffectEdit> edit_of(const Game& game, FormId form) {
  const script::ScriptValue* value = game.field_edits.find(form, "EITM/");
  if (value == nullptr) return std::nullopt;
  const auto* ref = value->as_ref();
  if (ref == nullptr) return ObjectEffectEdit{};
  if (ref->id == 0) return ObjectEffectEdit{ObjectEffectEdit::Kind::Removed, 0};
  return ObjectEffectEdit{ObjectEffectEdit::Kind::Enchantment, ref->id};
}

// `sorted` must be in ascending order, or the binary search misses pairs.
bool contains(const std::vector<WornPair>& sorted, const WornPair& p) {
  return std::ranges::binary_search(sorted, p);
}

}  // namespace

ObjectEffectEdit object_effect_edit(const Game& game, FormId form, FormId source) {
  if (game.field_edits.values.empty()) return {};
  // An own edit ends the search even when it is of kind NoEdit, so a number set on a clone hides
  // the edit of its source.
  if (auto own = edit_of(game, form)) return *own;
  if (source != form)
    if (auto inherited = edit_of(game, source)) return *inherited;
  return {};
}

std::optional<FormId> object_effect_of(const Game& game, FormId form) {
  // Edits may sit on the form itself, but the map and the records below are looked up under the
  // source.
  const FormId source = instance_source(game, form);
  const ObjectEffectEdit edit = object_effect_edit(game, form, source);
  if (edit.kind == ObjectEffectEdit::Kind::Removed) return std::nullopt;
  if (edit.kind == ObjectEffectEdit::Kind::Enchantment) return edit.enchantment;
  if (auto it = game.data.object_effects.find(source); it != game.data.object_effects.end()) return it->second;
  // Armour missing from the map has no enchantment, whatever its record text says.
  if (auto type = game.data.record_types.find(source);
      type != game.data.record_types.end() && type->second == snap::Signature{'A', 'R', 'M', 'O'})
    return std::nullopt;
  const esm::Value* text = record_value(game.data, source, "EITM", "");
  if (text == nullptr || !text->is_string()) return std::nullopt;
  const std::string& s = text->get_ref<const std::string&>();
  // The text must be "0x" and at least one more character: "0x00008E10" gives 0x8E10, while "0x"
  // and "8E10" give nothing.
  if (s.size() < 2 || !s.starts_with("0x")) return std::nullopt;
  const std::optional<std::uint32_t> id = parse_hex_u32(std::string_view(s).substr(2));
  if (!id || *id == 0) return std::nullopt;
  return *id;
}

void refresh_active_effects(Game& game, FormId actor) {
  touch_actor(game, actor);
  std::vector<WornPair> desired = worn_apparel_enchantments(game, actor);

  // A dispelled mark lasts only while its item is among the worn enchanted pieces, so putting the
  // item on again later brings the enchantment back. This runs before the early return below, so
  // marks are also dropped when nothing enchanted is worn.
  if (auto entry = game.extra.find(actor); entry != game.extra.end() && !entry->second.worn_dispelled.empty())
    std::erase_if(entry->second.worn_dispelled, [&](FormId item) {
      return std::ranges::none_of(desired, [&](const WornPair& p) { return p.first == item; });
    });

  const auto worn_on_actor = [&](const ActiveEffect& e) { return e.target == actor && e.worn.has_value(); };
  // With nothing wanted and nothing standing there is no work left.
  if (desired.empty() && std::ranges::none_of(game.effects, worn_on_actor)) return;

  // An empty wish list makes the loop below end every worn-item effect of the actor.
  if (!present_actor(game, actor)) {
    desired.clear();
  } else if (const ActorEntry* entry = actor_entry(game, actor); entry != nullptr && !entry->worn_dispelled.empty()) {
    // Erasing keeps the order, so `desired` stays fit for binary search.
    std::erase_if(desired, [&](const WornPair& p) {
      return std::ranges::find(entry->worn_dispelled, p.first) != entry->worn_dispelled.end();
    });
  }

  std::vector<WornPair> current;
  for (const ActiveEffect& e : game.effects)
    if (worn_on_actor(e)) current.emplace_back(*e.worn, e.source);
  std::ranges::sort(current);
  // An enchantment with two effects gives the same pair twice; one is enough for the comparison.
  current.erase(std::ranges::unique(current).begin(), current.end());

  for (const WornPair& pair : current) {
    if (contains(desired, pair)) continue;
    // The ids are gathered first because removing an effect changes game.effects, which must not
    // happen while it is being walked.
    std::vector<std::uint32_t> ending;
    for (const ActiveEffect& e : game.effects)
      if (e.target == actor && e.worn == pair.first && e.source == pair.second) ending.push_back(e.id);
    for (const std::uint32_t id : ending) remove_active_effect(game, id, true);
  }
  for (const WornPair& pair : desired) {
    if (contains(current, pair)) continue;
    MagicItemOptions options;
    // The worn item is recorded on the effects; by it the next refresh recognises them and does
    // not apply the pair again.
    options.worn = pair.first;
    (void)apply_magic_item(game, {.item = pair.second, .caster = actor, .target = actor}, true, options);
  }
}

std::vector<std::pair<FormId, FormId>> worn_apparel_enchantments(const Game& game, FormId actor) {
  std::vector<std::pair<FormId, FormId>> out;
  if (!game.sim.is_live(actor)) return out;
  const std::optional<std::vector<FormId>> worn = sim::worn_items(game.sim, actor);
  if (!worn) return out;
  for (const FormId item : *worn) {
    const FormId source = instance_source(game, item);
    auto type = game.data.record_types.find(source);
    // The type is that of the clone source, so a cloned piece of armour counts as armour too.
    if (type == game.data.record_types.end() || type->second != snap::Signature{'A', 'R', 'M', 'O'}) continue;
    const std::optional<FormId> enchantment = object_effect_of(game, item);
    // A cloned enchantment has the effect list of the form it was cloned from.
    if (!enchantment || enchantment_type(game, *enchantment) != ENCHANTMENT_APPAREL ||
        base_effect_list(game, *enchantment) == nullptr)
      continue;
    // The pair names the worn item and not its source, so two different items with one enchantment
    // stay two pairs.
    out.emplace_back(item, *enchantment);
  }
  std::ranges::sort(out);
  out.erase(std::ranges::unique(out).begin(), out.end());
  return out;
}

}  // namespace ziz::game
