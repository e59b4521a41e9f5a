/*
 * Binds five script functions that read, change or test the weapon a reference has equipped.
 * Scripts speak in percent, while an inventory stack holds a fraction and leaves it empty at full
 * health, so the functions convert on the way in and out. The two that write share
 * change_equipped_condition, which takes the equipped stacks out of the list, works out each new
 * fraction, merges them back and then syncs the equipped index. A missing weapon is an error for
 * those two, but the getter answers 100 and the two tests answer no.
 */
#include "ziz/game/actors/weapon_condition.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

constexpr snap::Signature WEAP{'W', 'E', 'A', 'P'};
// The highest condition a script may set when the weapon's health is unknown.
constexpr float DEFAULT_CAP = 0.9983f;

// Turns a missing weapon into the error the script sees; the functions that can answer without a
// weapon call has_equipped_weapon directly.
Result<FormId> equipped_weapon(Game& game, FormId receiver) {
  if (const std::optional<FormId> w = has_equipped_weapon(game, receiver)) return *w;
  return fail("no weapon equipped");
}

// Gives every equipped stack of the weapon the condition `next` makes of
// its own (a fraction; 1 or more is full health).
template <class Next>
Result<void> change_equipped_condition(Game& game, FormId receiver, FormId weapon, Next next) {
  const auto inv = sim::inventory_mut(game.sim, receiver);
  if (!inv) return fail_text(inv.error().message());
  auto stacks = (*inv)->items.find(weapon);
  // A weapon with no equipped stack is left alone and counts as success, so neither the stacks nor
  // the index is touched.
  if (stacks == (*inv)->items.end() ||
      std::ranges::none_of(stacks->second, [](const sim::ItemStack& s) { return s.extra.equipped; }))
    return {};
  sim::ItemStacks taken;
  // The equipped stacks are copied out and removed before any goes back, because merge_stack below
  // works on this same list and must not alter it during the walk.
  std::erase_if(stacks->second, [&](const sim::ItemStack& s) {
    if (!s.extra.equipped) return false;
    taken.push_back(s);
    return true;
  });
  for (sim::ItemStack& s : taken) {
    // A stack without a condition is at full health, so `next` sees 1.0 for it and needs no case
    // of its own.
    const float fraction = next(s.extra.condition.value_or(1.0f));
    s.extra.equipped = true;
    // Full health is stored as no value: 0.8 raised by 0.5 and held to 1.0 ends up empty, while
    // 0.7 is kept as 0.7.
    s.extra.condition = fraction < 1.0f ? std::optional<float>(fraction) : std::nullopt;
    sim::merge_stack(stacks->second, s.extra, s.count);
  }
  // Comes after the last merge, so the index is synced with the final stacks and not with a list
  // that still lacks the equipped ones.
  sim::sync_equipped_index(**inv, weapon);
  return {};
}

// Looks through the stacks itself, since the condition sits on the stack and not on the weapon's
// form. The first equipped stack of a weapon decides: 0.25 gives 25, and an empty condition gives
// 100. A reference with no inventory or no equipped weapon also gives 100, not an error.
CallResult get_weapon_health_perc(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const auto state = sim::ref_mut(game.sim, receiver);
  if (!state) return fail_text(state.error().message());
  if (!(*state)->inventory) return CallValue::num(100);
  for (const auto& [item, stacks] : (*state)->inventory->items) {
    if (!is_weapon_base(game, item)) continue;
    for (const sim::ItemStack& s : stacks)
      if (s.extra.equipped) return CallValue::num(s.extra.condition ? 100.0 * static_cast<double>(*s.extra.condition) : 100.0);
  }
  return CallValue::num(100);
}

// Adds a signed percentage to the condition. The argument is read before the weapon is looked up,
// so a bad argument is reported ahead of a missing weapon.
CallResult mod_weapon_health_perc(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const double delta = ZIZ_TRY(arg_number(args, 0));
  const FormId weapon = ZIZ_TRY(equipped_weapon(game, receiver));
  const float step = static_cast<float>(delta) / 100.0f;
  // A NaN change changes nothing, as the other changes of a value do; held
  // to 0..1 it would break the weapon.
  if (std::isnan(step)) return CallValue::num(0);
  // The sum is held to 0..1 for each stack: -30 takes a full weapon to 0.7, and -500 takes one at
  // 0.8 to 0, not below.
  ZIZ_TRY(change_equipped_condition(game, receiver, weapon,
                                    [step](float c) { return std::min(1.0f, std::max(0.0f, c + step)); }));
  return CallValue::num(0);
}

// The weapon's health from its record's DATA, else from its base; none below 2.
float condition_cap(Game& game, FormId weapon) {
  if (const auto field = get_form_field(game, weapon, "DATA", "health")) {
    if (const auto* n = field->as_num()) {
      const double h = n->value;
      // Leaves one point of health missing: a health of 200 gives 199 / 200 = 0.995. A number in
      // this field settles the cap, so a health of 1 or less gives DEFAULT_CAP without a look at
      // the base.
      return h > 1 ? static_cast<float>((h - 1) / h) : DEFAULT_CAP;
    }
  }
  const snap::BaseItem* data = sim::base_data_static(*game.sim.sim, clone_original(game, weapon));
  if (data != nullptr && data->health && *data->health >= 2) {
    const float n = static_cast<float>(*data->health);
    return (n - 1.0f) / n;
  }
  return DEFAULT_CAP;
}

// Sets the condition to a percentage, held below full by condition_cap. The cap needs the weapon
// before the argument is read, so the lookup is made once without failing and again through
// equipped_weapon, which reports the missing weapon.
CallResult set_weapon_health_perc(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::optional<FormId> first = has_equipped_weapon(game, receiver);
  const float cap = first ? condition_cap(game, *first) : DEFAULT_CAP;
  const double value = ZIZ_TRY(arg_number(args, 0));
  const FormId weapon = ZIZ_TRY(equipped_weapon(game, receiver));
  const float r = static_cast<float>(value) / 100.0f;
  // The smaller of the request and the cap wins: with a cap of 0.995, 100 gives 0.995 and 50 gives
  // 0.5. A NaN request fails `r < cap` and takes the cap. An infinite health makes the cap itself
  // NaN, and then the request is used. A negative percentage ends at 0.
  const float fraction = std::clamp(std::isnan(cap) || r < cap ? r : cap, 0.0f, 1.0f);
  ZIZ_TRY(change_equipped_condition(game, receiver, weapon, [fraction](float) { return fraction; }));
  return CallValue::num(0);
}

CallResult is_weapon_in_list(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const FormId list = ZIZ_TRY(arg_form(args, 0));
  const std::optional<FormId> weapon = has_equipped_weapon(game, receiver);
  return CallValue::yes_no(weapon && paid_form_list_contains(game, list, *weapon));
}

// Prefers the receiver itself when its base is a WEAP record, so a weapon lying in the world can
// be asked directly. Otherwise the receiver is taken as a wielder and its equipped weapon is
// tested; with neither, the answer is 0.
CallResult is_weapon_skill_type(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const std::uint16_t code = ZIZ_TRY(arg_code(args, 0));
  std::optional<FormId> weapon;
  if (const std::optional<FormId> base = resolve_form_id(game, receiver)) {
    auto it = game.data.record_types.find(*base);
    if (it != game.data.record_types.end() && it->second == WEAP) weapon = *base;
  }
  if (!weapon) weapon = has_equipped_weapon(game, receiver);
  if (!weapon) return CallValue::num(0);
  return CallValue::yes_no(weapon_skill_code(game, *weapon) == code);
}

constexpr std::array BINDINGS{
    FunctionBinding{0x11f4, get_weapon_health_perc}, FunctionBinding{0x11f6, mod_weapon_health_perc},
    FunctionBinding{0x11f5, set_weapon_health_perc}, FunctionBinding{0x118f, is_weapon_in_list},
    FunctionBinding{0x106d, is_weapon_skill_type},
};

}  // namespace

FunctionFamily weapon_condition_functions() { return BINDINGS; }

}  // namespace ziz::game
