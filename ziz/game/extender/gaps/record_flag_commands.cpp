/*
 * Answers script commands that test or change single flag bits, set a few record values, and
 * collect forms into script arrays. A handler takes its form from the arguments, or for some
 * commands from the receiver, then reads the field and shifts out a bit, or rebuilds the whole
 * flag word and writes it back. Bad input is not raised as an error but answered with a plain
 * value such as 0, -1, an empty reference or an empty text. Besides field edits, the setters touch
 * shared state: name edits, package flags, destruction data and the set of weapons whose flags
 * were edited.
 */
#include "ziz/game/extender/gaps/record_flag_commands.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/gaps/gaps_args.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/gaps/record_flag_commands.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/nvse_lutana/recipes.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game::gaps {

using answers::number, answers::reference;
using script::CommandResult;
using script::ScriptValue;

namespace {

// The flags a field holds: its number as an unsigned 64-bit word; none or
// no number is 0.
std::uint64_t field_flags(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return 0;
  const std::optional<double> x = value_into_number(std::move(*v));
  // Script numbers are doubles, which hold whole numbers exactly up to 2^53, so a 32-bit flag word
  // passes through one without losing a bit.
  return x ? flags_u64(*x) : 0;
}

// The setter's bit goes on only for a number other than 0 (NaN too).
using readers::nonzero;

// Changes one bit and keeps the rest. The 1 is widened to 64 bits before the shift, so bit 31
// never reaches a sign bit. With flags 5 (binary 101), switching bit 1 on gives 7 and switching
// bit 0 off gives 4.
std::uint64_t with_bit(std::uint64_t flags, std::uint32_t bit, bool on) {
  const std::uint64_t mask = std::uint64_t{1} << bit;
  return on ? flags | mask : flags & ~mask;
}

// Tells flag_command where a flag word is stored and which bit numbers a script may name; low and
// high are handed to bit_arg as its limits.
struct FlagField {
  std::string_view kind;  // the record type of the form's source; empty: any
  std::string_view tag;
  std::string_view path;
  std::uint32_t low = 0;
  std::uint32_t high = 32;
};
constexpr FlagField WORLDSPACE_FLAGS{"", "DATA", "", 0, 16};
constexpr FlagField PROJECTILE_FLAGS{"PROJ", "DATA", "flags", 0, 32};
// The limits start at 1 here, so bit 0 of an explosion's flags is outside the range given to
// bit_arg.
constexpr FlagField EXPLOSION_FLAGS{"EXPL", "DATA", "flags", 1, 32};

// Serves both the getter and the setter of a flag word, so they agree on form checks and bit
// range. The setter answers 0 whether it wrote or refused, and the getter's 0 can mean a clear bit
// or refused input.
CommandResult flag_command(Game& game, const FlagField& f, bool setter, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return number(0);
  // Only these two kinds are tested. A new FlagField with another kind would need its own test
  // here, or its kind would have no effect.
  if (f.kind == "PROJ" && !is_projectile_form(form, game).is) return number(0);
  if (f.kind == "EXPL" && !is_explosion_form(form, game).is) return number(0);
  const std::uint64_t flags = field_flags(game, *form, f.tag, f.path);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, f.low, f.high, false);
  // A refused bit must leave before the shifts below, which need a number smaller than the word's
  // width.
  if (!bit) return number(0);
  if (!setter) return number(static_cast<double>((flags >> *bit) & 1));
  // The field is replaced as a whole, so the new word is built from the flags read above; writing
  // the mask alone would wipe the other bits.
  write_field(game, *form, field_key(f.tag, f.path),
              ScriptValue::num(static_cast<double>(with_bit(flags, *bit, nonzero(args, 2)))));
  return number(0);
}

// Packages keep their flags in the package record, so this reads the record and stores through
// set_package_flags instead of using a field key. A missing form becomes id 0, and the null test
// then covers it together with ids that have no package record.
CommandResult package_flag(Game& game, bool setter, Args args) {
  const FormId package = arg_form_id(args, 0).value_or(0);
  const snap::PackageData* record = package_record(game, package);
  if (record == nullptr) return number(0);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 0, 32, false);
  if (!bit) return number(0);
  if (!setter) return number(static_cast<double>((record->flags >> *bit) & 1));
  set_package_flags(game, package, static_cast<std::uint32_t>(with_bit(record->flags, *bit, nonzero(args, 2))));
  return number(0);
}

// A reference's scale: the world's changed copy, else the placed record's, else 1.
float reference_scale(const Game& game, FormId reference) {
  // A live state counts only if it has a scale of its own. If a reference has a live state without
  // one and was placed at 1.5, the answer is 1.5.
  if (const sim::RefState* live = game.sim.live_ref(reference); live != nullptr && live->scale) return *live->scale;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference); placed != nullptr && placed->scale())
    return *placed->scale();
  return 1.0f;
}

// The weapon record an id stands for: the item of a temporary inventory
// reference, a weapon form itself, else a placed weapon's base.
std::optional<FormId> weapon_of(const Game& game, FormId id) {
  // The type is tested on the clone's source, so a cloned weapon passes, while the id handed back
  // is still the clone's and edits land on the clone.
  const auto weapon = [&](FormId form) { return has_record_type(game.data, clone_source(game, form), "WEAP"); };
  // A temporary inventory reference is settled here: if its item is no weapon the answer is none,
  // and the later steps are not tried.
  if (const std::optional<std::pair<FormId, FormId>> pair = temp_inventory_pair(game, id))
    return weapon(pair->second) ? std::optional(pair->second) : std::nullopt;
  if (weapon(id)) return id;
  const std::optional<FormId> base = resolve_form_id(game, id);
  return base && weapon(*base) ? base : std::nullopt;
}

// The weapon argument when it is a form, else the receiver when it is a
// weapon, else the weapon the receiver holds.
std::optional<FormId> weapon_arg(Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  // A form that is given but is no weapon ends the search with none. The receiver is tried only
  // when the argument holds no form at all.
  if (const std::optional<FormId> form = arg_form_id(args, i)) return weapon_of(game, *form);
  if (!receiver) return std::nullopt;
  if (const std::optional<FormId> weapon = weapon_of(game, *receiver)) return weapon;
  return has_equipped_weapon(game, *receiver);
}

// The bit comes first in both forms of the command. The setter's on/off value takes position 1,
// which moves the optional weapon from position 1 to position 2.
CommandResult weapon_flag(Game& game, bool setter, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> weapon = weapon_arg(game, args, setter ? 2 : 1, receiver);
  if (!weapon) return number(0);
  const std::uint64_t flags = field_flags(game, *weapon, "DNAM", "flags1");
  const std::optional<std::uint32_t> bit = bit_arg(args, 0, 0, 32, false);
  if (!bit) return number(0);
  if (!setter) return number(static_cast<double>((flags >> *bit) & 1));
  write_field(game, *weapon, "DNAM/flags1",
              ScriptValue::num(static_cast<double>(with_bit(flags, *bit, nonzero(args, 1)))));
  // The weapon is noted even if the bit already had the requested value; what counts is that a
  // write took place.
  gaps_state(game).weapons_with_edited_flags.insert(*weapon);
  return number(0);
}

// The persistent references of a base: the placed ones in id order, then
// those made during play that a persistence override names.
std::vector<FormId> persistent_refs_of_base(const Game& game, FormId base) {
  std::vector<FormId> refs;
  for (const auto& [id, placed] : game.sim.world_data->refs)
    if (placed.base == base && is_persistent_ref(game, id)) refs.push_back(id);
  // An override entry alone is not enough: is_persistent_ref still decides.
  for (const auto& [id, persistent] : game.persistence_overrides) {
    // Placed references were handled by the first loop, so skipping them here avoids listing one
    // twice.
    if (game.sim.world_data->placed_ref(id) != nullptr) continue;
    // A reference made during play has no placed record, so its base and its deleted mark come
    // from the live state; without one it is left out.
    const sim::RefState* live = game.sim.live_ref(id);
    if (live != nullptr && live->base == base && !live->deleted && is_persistent_ref(game, id)) refs.push_back(id);
  }
  return refs;
}

// Looks up the data of the base, so a placed reference and its base form give the same answer.
// Null means no form or no destruction data, and callers must check for it.
const snap::DestructionData* destruction_of(Game& game, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  return form ? destruction_data(game, base_of(game, *form)) : nullptr;
}

}  // namespace

// Presents two fields as one run of bit numbers: those below 8 are read from DATA, and those from
// 8 up are read from LNAM.
CommandResult get_cell_flag(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::optional<FormId> cell = arg_form_id(args, 0);
  if (!cell || !source_is(game, *cell, "CELL")) return number(0);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 0, 17, true);
  if (!bit) return number(0);
  const bool lighting = *bit >= 8;
  const std::uint64_t flags = field_flags(game, *cell, lighting ? "LNAM" : "DATA", "");
  // LNAM's bits start again at 0, hence the 8 taken off: script bit 10 is bit 2 of LNAM, while
  // script bit 3 is bit 3 of DATA.
  return number(static_cast<double>((flags >> (lighting ? *bit - 8 : *bit)) & 1));
}

CommandResult get_worldspace_flag(Game& game, const DispatchCall& call) {
  return flag_command(game, WORLDSPACE_FLAGS, false, call.args);
}
CommandResult set_worldspace_flag(Game& game, const DispatchCall& call) {
  return flag_command(game, WORLDSPACE_FLAGS, true, call.args);
}
CommandResult get_projectile_flag(Game& game, const DispatchCall& call) {
  return flag_command(game, PROJECTILE_FLAGS, false, call.args);
}
CommandResult set_projectile_flag(Game& game, const DispatchCall& call) {
  return flag_command(game, PROJECTILE_FLAGS, true, call.args);
}
CommandResult set_explosion_flag(Game& game, const DispatchCall& call) {
  return flag_command(game, EXPLOSION_FLAGS, true, call.args);
}

// The receiver is passed on, so a script may call this on a weapon or on an actor holding one and
// leave out the weapon argument.
CommandResult get_weapon_has_flag(Game& game, const DispatchCall& call) {
  return weapon_flag(game, false, call.args, call.receiver);
}
CommandResult set_weapon_has_flag(Game& game, const DispatchCall& call) {
  return weapon_flag(game, true, call.args, call.receiver);
}

CommandResult get_package_flag(Game& game, const DispatchCall& call) { return package_flag(game, false, call.args); }
CommandResult set_package_flag(Game& game, const DispatchCall& call) { return package_flag(game, true, call.args); }

// The value is stored under ENIT for ALCH records and under DATA for others, so the record type
// has to be settled before the key is chosen. The id is used as given, without a step from
// reference to base.
CommandResult set_value_alt(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> form = arg_form_id(call.args, 0))
    write_field(game, *form, source_is(game, *form, "ALCH") ? "ENIT/value" : "DATA/value",
                ScriptValue::num(num_arg(call.args, 1, 0)));
  return number(0);
}

// Answers 1 once the text is written, so a script can tell success from a missing form, which
// gives 0.
CommandResult set_form_description(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  if (!form) return number(0);
  write_field(game, *form, "DESC/", ScriptValue::str(std::string(text_arg(call.args, 1))));
  return number(1);
}

// The name is kept under the base's id, so naming one reference names its base. A later call
// replaces the earlier name.
CommandResult set_full_name_alt(Game& game, const DispatchCall& call) {
  if (const std::optional<FormId> form = form_or_receiver(call.args, 1, call.receiver))
    game.name_edits.insert_or_assign(base_of(game, *form), std::string(text_arg(call.args, 0)));
  return number(0);
}

// Uses -1 for a missing form or a base that is no creature, which keeps those cases apart from a
// creature whose type is 0.
CommandResult get_creature_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  if (!form) return number(-1);
  const FormId base = base_of(game, *form);
  if (!has_record_type(game.data, base, "CREA")) return number(-1);
  return number(decoded_number(record_value(game.data, base, "DATA", "type")));
}

// Reads the link from the creature's base, so a reference can be passed; a base of another type
// gives an empty reference.
CommandResult get_body_part_data(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  if (!form) return reference(std::nullopt);
  const FormId base = base_of(game, *form);
  if (!has_record_type(game.data, base, "CREA")) return reference(std::nullopt);
  return field_ref(game, base, "PNAM", "");
}

CommandResult get_skeleton_model(Game& game, const DispatchCall& call) {
  // The skeleton is the actor base's model, or that of the template it takes its model from.
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  if (!form) return answer(ScriptValue::str(""));
  FormId base = base_of(game, *form);
  // A source base of 0 means that no template supplies the model, and the actor's own base is
  // kept.
  if (const TemplateAnswer source = template_source(game, base, *form, TemplateAspect::Model); source.base != 0)
    base = source.base;
  return field_text(game, base, "MODL");
}

// A form without destruction data answers 0, the same as one whose health is 0.
CommandResult get_destruction_data_health(Game& game, const DispatchCall& call) {
  const snap::DestructionData* d = destruction_of(game, call.args);
  return number(d == nullptr ? 0 : static_cast<double>(d->health));
}

CommandResult set_destruction_data_health(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // NaN as the fallback makes a missing number fail the finite test below, so the health stays as
  // it was instead of dropping to 0.
  const double health = num_arg(call.args, 1, NAN);
  if (form && std::isfinite(health))
    if (snap::DestructionData* d = destruction_data_mut(game, base_of(game, *form)))
      d->health = saturate_cast<std::int32_t>(health);
  return number(0);
}

CommandResult get_destruction_data_num_stages(Game& game, const DispatchCall& call) {
  const snap::DestructionData* d = destruction_of(game, call.args);
  return number(d == nullptr ? 0 : static_cast<double>(d->stages.size()));
}

// Computes the size along one axis as the upper bound minus the lower one, times the reference's
// scale. The bounds hold three lower values followed by the three upper ones, so axis + 3 is the
// partner of axis. With no usable axis argument the third axis is measured.
CommandResult get_object_dimensions(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const FormId id = form_or_receiver(args, 1, call.receiver).value_or(0);
  const FormId base = base_of(game, id);
  // The base's own bounds: a TempCloneForm copy has no record, so no bounds.
  auto bounds = game.data.object_bounds.find(base);
  if (bounds == game.data.object_bounds.end()) return number(0);
  std::size_t axis = 2;
  if (!args.empty()) {
    if (const auto* n = args[0].as_num()) {
      // Numbers are cut to whole ones first, so 88.9 still picks axis 0. 88 and 89 choose the same
      // axes as the letters x and y; other numbers, NaN included, fall to axis 2.
      const double whole = std::trunc(n->value);
      axis = whole == 88 ? 0 : whole == 89 ? 1 : 2;
    } else if (const auto* t = args[0].as_str(); t != nullptr && t->text.size() == 1) {
      const char c = t->text[0];
      axis = (c == 'x' || c == 'X') ? 0 : (c == 'y' || c == 'Y') ? 1 : 2;
    }
  }
  // The difference is kept to 16 signed bits. Bounds of -12 and 20 give 20 - 65524 = -65504, which
  // wraps to 32, and a scale of 1.5 makes that 48. An extent above 32767 wraps to a negative
  // number: -20000 to 20000 gives -25536.
  const auto extent = static_cast<std::int16_t>(static_cast<std::uint16_t>(bounds->second[axis + 3]) -
                                                static_cast<std::uint16_t>(bounds->second[axis]));
  // When the id is its own base it is a form, not a placed object, and has no scale to apply.
  const float scale = base == id ? 1.0f : reference_scale(game, id);
  return number(static_cast<double>(extent) * static_cast<double>(scale));
}

CommandResult get_is_item(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = form_or_receiver(call.args, 0, call.receiver);
  if (!form) return number(0);
  return number(is_item_form(game, base_of(game, *form)) ? 1 : 0);
}

CommandResult is_armor_addon(Game& game, const DispatchCall& call) {
  const std::optional<FormId> form = arg_form_id(call.args, 0);
  // The id's own type, as given: a clone of an addon is no addon here.
  return number(form && has_record_type(game.data, *form, "ARMA") ? 1 : 0);
}

CommandResult get_loaded_type_array(Game& game, const DispatchCall& call) {
  const Args args = call.args;
  const std::int32_t type = saturate_cast<std::int32_t>(num_arg(args, 0, -1));
  std::vector<FormId> ids = sorted_form_ids(game.data, type);
  if (args.size() >= 2) {
    const std::uint32_t index = saturate_cast<std::uint32_t>(num_arg(args, 1, 0));
    // The top byte of a form id is compared with the index, so 0x0A001234 is kept for index 10.
    // Erasing leaves the remaining ids in their sorted order.
    std::erase_if(ids, [&](FormId id) { return (id >> 24) != index; });
  }
  std::vector<ScriptValue> values;
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return answer(new_array_from_values(game, std::move(values)));
}

CommandResult get_keyword_forms(Game& game, const DispatchCall& call) {
  // The keyword is lowered before the lookup, so scripts may write it in any ASCII case.
  const std::string keyword = ascii_lowercase(text_arg(call.args, 0));
  std::vector<FormId> forms = forms_with_keyword(game, keyword);
  // Sorting by id keeps the array's order independent of the order in which the lookup finds
  // forms.
  std::ranges::sort(forms);
  std::vector<ScriptValue> values;
  for (FormId f : forms) values.push_back(ScriptValue::ref(f));
  return answer(new_array_from_values(game, std::move(values)));
}

// Lists the output ids only, in the record's order; the number paired with each id is dropped, and
// an id listed twice appears twice.
CommandResult get_recipe_output_forms(Game& game, const DispatchCall& call) {
  const std::optional<FormId> recipe = arg_form_id(call.args, 0);
  const snap::RecipeData* record = recipe ? form_info_entry(game, *recipe) : nullptr;
  // No outputs: the array id 0 itself, as the game gives it.
  if (record == nullptr || record->pairs_b.empty()) return answer(ScriptValue::array(0));
  std::vector<ScriptValue> outputs;
  for (const snap::U32I32Pair& output : record->pairs_b) outputs.push_back(ScriptValue::ref(output.id));
  return answer(new_array_from_values(game, std::move(outputs)));
}

// Joins two sources: references found in the loaded cells, and persistent ones of the base
// wherever they are. A missing base answers the number 0, not an empty array, whereas a base with
// no references gives an empty array.
CommandResult get_form_refs(Game& game, const DispatchCall& call) {
  const std::optional<FormId> base = arg_form_id(call.args, 0);
  if (!base) return number(0);
  const std::vector<FormId> cells(game.loaded_cells.begin(), game.loaded_cells.end());
  std::vector<FormId> refs = form_refs_in_cells(game, cells, *base);
  std::ranges::copy(persistent_refs_of_base(game, *base), std::back_inserter(refs));
  // A persistent reference in a loaded cell can turn up in both lists. std::unique removes only
  // neighbouring duplicates, so the sort must come first: 5, 3 joined with 3, 9 becomes 3, 5, 9.
  std::ranges::sort(refs);
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  std::vector<ScriptValue> values;
  for (FormId ref : refs) values.push_back(ScriptValue::ref(ref));
  return answer(new_array_from_values(game, std::move(values)));
}

}  // namespace ziz::game::gaps
