/*
 * Answers script commands on magic item effects, ammo effects, perks and calculated weapon damage.
 * A command reads its arguments, finds the record and, if either is missing, answers with a
 * neutral value such as 0, -1, an empty text or no reference. Reading and replacing an effect's
 * base both number the effects through nth_magic_item_effect, which says whether a position is an
 * authored entry or an added one. The two perk event commands share one handler list, and the two
 * weapon commands share one way of choosing their target.
 */
#include "ziz/game/extender/gaps/magic_perk_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/magic_perk_commands.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/gaps/weapon_damage.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::gaps {

using answers::number, answers::reference;
using readers::nonzero;
using script::CommandResult;
using script::ScriptValue;

namespace {

// A bit of a flag word: argument 1 a number with 0 <= bit < 64.
CommandResult flag_bit(std::uint64_t flags, Args args) {
  // The upper bound keeps the shift below 64, where shifting a 64-bit word would be undefined.
  // With flags 0x6, bit 1 gives 1 and bit 0 gives 0; a bit out of range also gives 0.
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 0, 64, false);
  return number(bit ? static_cast<double>((flags >> *bit) & 1) : 0);
}

// The kind numbers scripts see for the snapshot's perk entry kinds 0 to 3.
constexpr std::array<double, 4> PERK_ENTRY_TYPES{5, 1, 6, 0};

const snap::PerkEntry* perk_entry_of(const Game& game, Args args) {
  const std::optional<FormId> perk = arg_form_id(args, 0);
  return perk ? nth_perk_entry(game, *perk, args) : nullptr;
}

// Null stands both for a missing entry and for an entry of another kind, so the answers built on
// it do not tell the two apart.
const snap::PerkEntryPoint* entry_point_of(const Game& game, Args args) {
  const snap::PerkEntry* entry = perk_entry_of(game, args);
  return entry ? std::get_if<snap::PerkEntryPoint>(&entry->effect) : nullptr;
}

// Flag 0 is the trait flag, 1 playable and 2 hidden, for reading and writing alike. The setter
// answers 0 whether or not it wrote anything.
CommandResult perk_flag(Game& game, bool setter, Args args) {
  const FormId perk = arg_form_id(args, 0).value_or(0);
  const double index = num_arg(args, 1, -1);
  // Exact comparison turns away fractions, NaN and the -1 of a missing argument, so the casts
  // below can only yield 0, 1 or 2 and stay inside the three-element arrays.
  if (index != 0 && index != 1 && index != 2) return number(0);
  if (!setter) {
    const snap::PerkData* record = perk_record(game, perk);
    if (record == nullptr) return number(0);
    const bool flags[] = {record->is_trait, record->playable, record->hidden};
    return number(flags[saturate_cast<std::size_t>(index)] ? 1 : 0);
  }
  snap::PerkData* record = perk_record_mut(game, perk);
  if (record == nullptr) return number(0);
  // Pointers, so that the assignment lands in the record itself. Their order must match the array
  // of the reading branch.
  bool* flags[] = {&record->is_trait, &record->playable, &record->hidden};
  *flags[saturate_cast<std::size_t>(index)] = nonzero(args, 2);
  return number(0);
}

// The effect at position n of a magic item's effects: the base effect of an
// added entry, or of an authored one with the game's replacement first.
struct LocatedEffect {
  // None when the item has no effect at the position. The base is then 0, as it is when an added
  // entry's record is not found.
  std::optional<EffectPosition> at;
  FormId base = 0;
};
LocatedEffect locate_effect(const Game& game, FormId item, std::size_t n) {
  LocatedEffect out{nth_magic_item_effect(game, item, n), 0};
  if (!out.at) return out;
  if (out.at->source == EffectSource::base) {
    const std::vector<snap::EffectItem>* list = base_effect_list(game, item);
    // An index past the authored list becomes a null entry instead of a read out of bounds. The
    // item and index are handed on as well, since they are the key under which set_nth_effect_base
    // stores a replacement.
    const snap::EffectItem* entry = list != nullptr && out.at->index < list->size() ? &(*list)[out.at->index] : nullptr;
    out.base = effect_base_of(entry, game, item, static_cast<std::uint32_t>(out.at->index));
  } else if (const snap::EffectItem* added =
                 added_effect_record(game, item, out.at->source == EffectSource::end, out.at->index)) {
    // An added entry needs no replacement lookup, because the setter writes the new base straight
    // into it.
    out.base = added->effect;
  }
  return out;
}

// A non-negative effect index: NaN counts as 0, a negative or no number as none.
std::optional<std::size_t> effect_index_arg(Args args, std::size_t i) {
  if (i >= args.size() || args[i].as_num() == nullptr) return std::nullopt;
  const double x = args[i].as_num()->value;
  // NaN has to be caught here: it compares false with everything and would slip past the negative
  // test below.
  if (std::isnan(x)) return 0;
  // Truncation comes before the sign test, so -0.5 becomes position 0 while -1 is refused; 1.9
  // becomes 1.
  const double whole = std::trunc(x);
  if (whole < 0) return std::nullopt;
  return saturate_cast<std::size_t>(whole);
}

// JohnnyGuitar's perk handlers: event kind 1 when a perk is added, 0 when removed.
constexpr std::uint8_t PERK_ADDED = 1, PERK_REMOVED = 0;
constexpr FormId NO_PERK_FILTER = 0x3B;

// Only the first filter slot is looked at. A slot that holds something other than a reference
// reads as no filter.
std::optional<FormId> handler_filter(const JgHandler& h) {
  if (h.filters.empty() || !h.filters[0]) return std::nullopt;
  const auto* r = h.filters[0]->as_ref();
  return r != nullptr ? std::optional(r->id) : std::nullopt;
}

// Two values match only if they are of the same kind: the number 7 and a reference to form 7
// differ. Arrays match by id, not by content, and kinds not listed here never match.
bool same_handler(const ScriptValue& a, const ScriptValue& b) {
  if (const auto* x = a.as_num(); x != nullptr && b.as_num() != nullptr) return x->value == b.as_num()->value;
  if (const auto* x = a.as_str(); x != nullptr && b.as_str() != nullptr) return x->text == b.as_str()->text;
  if (const auto* x = a.as_ref(); x != nullptr && b.as_ref() != nullptr) return x->id == b.as_ref()->id;
  if (const auto* x = a.as_array(); x != nullptr && b.as_array() != nullptr) return x->id == b.as_array()->id;
  return false;
}

// Argument 0 chooses between adding and removing, 1 is the handler and 3 the optional perk to
// filter on; argument 2 is not read.
CommandResult set_perk_event_handler(Game& game, std::uint8_t kind, Args args) {
  if (args.size() < 2) return number(0);
  const ScriptValue& handler = args[1];
  std::optional<FormId> filter = arg_form_id(args, 3);
  // This id as filter means the same as none, so both spellings find the same twins below.
  if (filter == NO_PERK_FILTER) filter.reset();
  JgHandler added{{}, handler, 0, kind};
  if (filter) added.filters.push_back(ScriptValue::ref(*filter));
  // Twins go first in both cases. For a removal this is the whole job; for an addition it keeps a
  // handler set twice from being listed twice. Kind, handler and filter must all agree, so
  // removing the unfiltered handler leaves the same handler with a perk filter in place.
  game.jg_perk_handlers.erase_twins(added, [&](const JgHandler& h) {
    return h.kind == kind && same_handler(h.callable, handler) && handler_filter(h) == filter;
  });
  // Only the number 0 asks for removal; an argument that is no number adds the handler.
  if (const auto* n = args[0].as_num(); n != nullptr && n->value == 0) return number(0);
  add_handler(game, game.jg_perk_handlers, std::move(added), "JohnnyGuitar perk handlers");
  return number(0);
}

// A field read as a plain number: anything else, or nothing, is 0.
double plain_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return form_field_plain_number(game, form, tag, path).value_or(0);
}

constexpr std::uint16_t AV_CRIT_CHANCE = 14;
constexpr std::uint64_t WEAPON_AUTOMATIC = 0x2;

// Shots per second, times the weapon mods' fire rate factor, times the damage of one shot with the
// average critical bonus added. Fields that are missing or not numeric count as 0.
CommandResult weapon_dps(Game& game, const WeaponCalcTarget& t) {
  const double mod = weapon_mod_factors(game, t.weapon, t.mods).fire_rate;
  const bool automatic = (saturate_cast<std::uint64_t>(plain_number(game, t.weapon, "DNAM", "flags1")) &
                          WEAPON_AUTOMATIC) != 0;
  const double fire_rate = plain_number(game, t.weapon, "DNAM", "fire_rate");
  // Automatic weapons fire at fire_rate if it is above 0; otherwise the rate is
  // attack_shots_per_sec.
  const double rate =
      automatic && fire_rate > 0 ? fire_rate : plain_number(game, t.weapon, "DNAM", "attack_shots_per_sec");
  const Result<double> chance_av = actor_value(game, t.actor, AV_CRIT_CHANCE);
  // The actor value is a percentage: 10 becomes 0.1. A failed read or a negative value counts as
  // no critical chance.
  const double crit_chance = std::max(chance_av ? *chance_av : 0.0, 0.0) / 100;
  double crit_mult = plain_number(game, t.weapon, "CRDT", "crit_percent_mult");
  // The division cancels the rate in the final product, so an automatic weapon's critical bonus
  // per second does not grow with its fire_rate: at 10 shots a second each shot carries a tenth of
  // it. With the tweak set, each shot keeps the full bonus. The test for a positive rate also
  // prevents division by zero.
  if (automatic && fire_rate > 0 && !game.tweaks.bCritChanceIgnoresFireRate) crit_mult /= fire_rate;
  const double crit_damage = plain_number(game, t.weapon, "CRDT", "critical_damage");
  const std::optional<float> crit_setting = sim::game_setting_f32(game.sim, "fCriticalDamageMult");
  // Without the game setting the factor is 1, which leaves the critical bonus unchanged.
  const double crit_setting_mult = crit_setting ? *crit_setting : 1.0;
  const double scaled = weapon_damage(game, t).scaled;
  // Example: rate 2, mod factor 1, chance 0.1, critical damage 20, multipliers 1 and 2, scaled
  // damage 16. The bonus is 0.1 * 20 * 1 * 2 = 4, and the answer 2 * (4 + 16) = 40.
  return number(rate * mod * (crit_chance * crit_damage * crit_mult * crit_setting_mult + scaled));
}

// The first argument is optional and passed as null when absent; the emptiness test must come
// before its address is taken.
WeaponCalcTarget calc_target(Game& game, const DispatchCall& call) {
  return weapon_calc_target(game, call.receiver, call.args.empty() ? nullptr : &call.args[0]);
}

}  // namespace

CommandResult get_num_effects(Game& game, const DispatchCall& call) {
  const std::optional<FormId> item = arg_form_id(call.args, 0);
  return number(item ? static_cast<double>(effect_count(ScriptValue::ref(*item), game)) : 0);
}

CommandResult get_nth_effect_base(Game& game, const DispatchCall& call) {
  const std::optional<std::size_t> n = effect_index_arg(call.args, 1);
  const FormId item = arg_form_id(call.args, 0).value_or(0);
  if (!n || item == 0) return reference(std::nullopt);
  const FormId base = locate_effect(game, item, *n).base;
  // A base of 0 is turned into no reference, so a script does not receive a reference to form 0.
  return reference(base != 0 ? std::optional(base) : std::nullopt);
}

// Answers 0 when the item or the effect is missing, and no reference in all other cases, after a
// write as well as when the type, index or position does not fit.
CommandResult set_nth_effect_base(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> item = arg_form_id(args, 0), effect = arg_form_id(args, 2);
  if (!item || !effect) return number(0);
  // The type is checked on the clone source, so a clone of a magic effect is accepted, but the id
  // stored below is the one that was passed.
  if (!has_record_type(game.data, clone_source(game, *effect), "MGEF")) return reference(std::nullopt);
  const std::optional<std::size_t> n = effect_index_arg(args, 1);
  if (!n) return reference(std::nullopt);
  const std::optional<EffectPosition> at = nth_magic_item_effect(game, *item, *n);
  if (!at) return reference(std::nullopt);
  if (at->source == EffectSource::base) {
    // The authored record is left as it is; the replacement lives in the gap filler's state, keyed
    // by item and authored index rather than by the position the script gave. A later call for the
    // same effect overwrites the earlier one.
    gaps_state(game).effect_bases.insert_or_assign({*item, static_cast<std::uint32_t>(at->index)}, *effect);
  } else if (snap::EffectItem* added =
                 added_effect_record_mut(game, *item, at->source == EffectSource::end, at->index)) {
    added->effect = *effect;
  }
  return reference(std::nullopt);
}

CommandResult get_num_ammo_effects(Game& game, const DispatchCall& call) {
  const std::optional<FormId> ammo = arg_form_id(call.args, 0);
  return number(ammo ? static_cast<double>(ammo_effect_count(ScriptValue::ref(*ammo), game)) : 0);
}

CommandResult get_nth_ammo_effect(Game& game, const DispatchCall& call) {
  const std::optional<FormId> ammo = arg_form_id(call.args, 0);
  const double index = num_arg(call.args, 1, 0);
  // The sign test comes before truncation here, so -0.5 is refused, unlike in effect_index_arg. A
  // missing index asks for the first effect.
  if (!ammo || std::isnan(index) || index < 0) return reference(std::nullopt);
  const std::vector<FormId> effects = ammo_effect_list(game, *ammo);
  // Compared as doubles before the cast, so huge or infinite indexes are turned away. With two
  // effects, 1.9 picks the second and 2 finds none.
  if (std::trunc(index) >= static_cast<double>(effects.size())) return reference(std::nullopt);
  return reference(effects[saturate_cast<std::size_t>(index)]);
}

CommandResult get_ammo_effect_trait_numeric(Game& game, const DispatchCall& call) {
  const std::optional<FormId> effect = arg_form_id(call.args, 0);
  const std::optional<AmmoEffect> e = effect ? ammo_effect_info(game, *effect) : std::nullopt;
  const double trait = num_arg(call.args, 1, -1);
  if (!e) return number(0);
  // Traits are compared exactly: 0 is the type, 1 the operation and 2 the value. Any other number,
  // fractions included, gives 0.
  if (trait == 0) return number(e->type);
  if (trait == 1) return number(e->operation);
  if (trait == 2) return number(canonical_float(e->value));
  return number(0);
}

CommandResult get_base_effect_av(Game& game, const DispatchCall& call) {
  const std::optional<FormId> effect = arg_form_id(call.args, 0);
  const std::optional<snap::ItemData> data = effect ? item_data(game, *effect) : std::nullopt;
  if (!data) return number(-1);
  // -1 covers both an effect without item data and one whose data names no value.
  return number(data->short_a ? *data->short_a : -1);
}

CommandResult get_base_effect_archetype(Game& game, const DispatchCall& call) {
  const std::optional<FormId> effect = arg_form_id(call.args, 0);
  const std::optional<snap::ItemData> data = effect ? item_data(game, *effect) : std::nullopt;
  if (!data) return number(-1);
  return number(static_cast<double>(data->kind));
}

CommandResult get_base_effect_flag(Game& game, const DispatchCall& call) {
  const std::optional<FormId> effect = arg_form_id(call.args, 0);
  return flag_bit(effect ? base_effect_flags(game, *effect) : 0, call.args);
}

CommandResult get_effect_flag(Game& game, const DispatchCall& call) {
  const std::optional<FormId> item = arg_form_id(call.args, 0);
  return flag_bit(item ? magic_item_flags(game, *item) : 0, call.args);
}

CommandResult get_is_poison(Game& game, const DispatchCall& call) {
  const std::optional<FormId> item = arg_form_id(call.args, 0);
  return number(item && ingestible_is_poison(game, *item) ? 1 : 0);
}

CommandResult set_object_effect(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return number(0);
  if (args.size() < 2) {
    // A missing argument, the number 0 and reference 0 all clear the form's effect. The game::
    // prefix names the setter of the enclosing namespace, not this command.
    game::set_object_effect(game, *form, std::nullopt);
  } else if (const auto* r = args[1].as_ref(); r != nullptr || (args[1].as_num() && args[1].as_num()->value == 0)) {
    if (r == nullptr || r->id == 0) game::set_object_effect(game, *form, std::nullopt);
    else game::set_object_effect(game, *form, r->id);
  } else if (const std::optional<FormId> effect = arg_form_id(args, 1)) {
    // Other values go through the general form reader; if that yields no form, the present effect
    // stays.
    game::set_object_effect(game, *form, *effect);
  }
  return number(0);
}

CommandResult get_perk_flag(Game& game, const DispatchCall& call) { return perk_flag(game, false, call.args); }
CommandResult set_perk_flag(Game& game, const DispatchCall& call) { return perk_flag(game, true, call.args); }

CommandResult get_perk_level(Game& game, const DispatchCall& call) {
  const snap::PerkData* record = perk_record(game, arg_form_id(call.args, 0).value_or(0));
  return number(record ? record->min_level : 0);
}

CommandResult set_perk_level(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> perk = arg_form_id(call.args, 0))
    if (snap::PerkData* record = perk_record_mut(game, *perk)) {
      const double level = num_arg(call.args, 1, 0);
      // The level is held in one byte, so the cast saturates instead of wrapping: 300 is stored as
      // 255.
      record->min_level = saturate_cast<std::uint8_t>(level);
    }
  return number(0);
}

CommandResult get_perk_entry_count(Game& game, const DispatchCall& call) {
  const std::optional<FormId> perk = arg_form_id(call.args, 0);
  const snap::PerkData* record = perk ? perk_record(game, *perk) : nullptr;
  return number(record ? static_cast<double>(record->entries.size()) : 0);
}

CommandResult get_nth_perk_entry_type(Game& game, const DispatchCall& call) {
  const snap::PerkEntry* entry = perk_entry_of(game, call.args);
  // The variant's index selects the number, so alternative 2 answers 6. A further alternative in
  // the variant would need a further element in the table.
  return number(entry ? PERK_ENTRY_TYPES[entry->effect.index()] : 0);
}

CommandResult get_nth_perk_entry_function(Game& game, const DispatchCall& call) {
  const snap::PerkEntryPoint* point = entry_point_of(game, call.args);
  // -1 marks a missing entry or one that is no entry point, leaving 0 free as a real function
  // number.
  return number(point ? point->entry_function : -1);
}

CommandResult get_nth_perk_entry_string(Game& game, const DispatchCall& call) {
  const snap::PerkEntryPoint* point = entry_point_of(game, call.args);
  return answer(ScriptValue::str(point && point->text ? *point->text : std::string()));
}

CommandResult get_player_perks(Game& game, const DispatchCall&) {
  // A player without perks gets the number 0, not an empty array, so scripts must expect either
  // type. The ranks are left out of the list.
  if (game.player.perks.empty()) return number(0);
  std::vector<ScriptValue> perks;
  for (const auto& [perk, rank] : game.player.perks) perks.push_back(ScriptValue::ref(perk));
  return answer(new_array_from_values(game, std::move(perks)));
}

CommandResult set_on_add_perk_event_handler(Game& game, const DispatchCall& call) {
  return set_perk_event_handler(game, PERK_ADDED, call.args);
}

CommandResult set_on_remove_perk_event_handler(Game& game, const DispatchCall& call) {
  return set_perk_event_handler(game, PERK_REMOVED, call.args);
}

CommandResult get_calculated_weapon_dps(Game& game, const DispatchCall& call) {
  return weapon_dps(game, calc_target(game, call));
}

CommandResult get_calculated_weapon_damage(Game& game, const DispatchCall& call) {
  // Takes the per_shot figure, whereas weapon_dps builds on the scaled one from the same
  // calculation.
  return number(weapon_damage(game, calc_target(game, call)).per_shot);
}

}  // namespace ziz::game::gaps
