#pragma once
// What the extender's command modules share: reading a form argument,
// falling back to the receiver, answering a list of values as an array,
// following temporary clones, finding a reference's cell, writing the
// live stats of a base form.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/esm/decode.hpp"
#include "ziz/sim/world/errors.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::sim {
struct BaseOverride;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;
using script::ScriptValue;

// A reference with a non-zero id, or a whole number of at least 1 (clamped
// at 4294967295); anything else names no form.
std::optional<FormId> value_form_id(const ScriptValue* value);
std::optional<FormId> arg_form_id(std::span<const ScriptValue> args, std::size_t index);

// An actor-value argument: a number of at least 0 as a code, its fraction
// cut and 65535 at most, or a text read by the actor-value names (charged to
// the run's steps); anything else names no actor value.
std::optional<std::uint16_t> actor_value_code_arg(Game& game, std::span<const ScriptValue> args, std::size_t index);

// The form at `index`, else the receiver, taken to the form it stands for
// when that resolves; none without either.
std::optional<FormId> target_form(std::span<const ScriptValue> args, std::optional<FormId> receiver,
                                  const Game& game, std::size_t index);

// Argument 1 as a bit number: valid only for a whole number from 0 to 31.
struct BitIndex {
  bool valid = false;
  std::uint8_t value = 0;
  friend bool operator==(const BitIndex&, const BitIndex&) = default;
};
BitIndex arg1_bit_index(std::span<const ScriptValue> args);

// The hexadecimal id after the first "0x" of a configuration text, else
// the default.
FormId parse_form_id_value(const esm::Value& value, FormId fallback);

// A new list array with keys 0, 1, 2 ... over the values; the second gives
// array id 0 for no values instead of an empty array.
ScriptValue new_array_from_values(Game& game, std::vector<ScriptValue> values);
ScriptValue new_array_from_values_alt(Game& game, std::vector<ScriptValue> values);

// The form a reference or a template stands for as a base.
FormId base_form_of_ref(const Game& game, FormId id);
// The cell of a live reference, else of the placed one.
std::optional<FormId> reference_cell(const Game& game, FormId reference);
// The script a form runs: the game's override first, then its record's SCRI.
std::optional<FormId> form_script(const Game& game, FormId form);
// One component ("red", "green", "blue") of a form's HCLR, else 0.
double hair_color_component(const Game& game, FormId form, std::string_view component);
// The first item whose biped flags hold the slot's bit; slots 0 to 31.
std::optional<FormId> equipped_in_slot(std::span<const FormId> items, const Game& game, std::uint32_t slot);

// The race of an NPC base, through templates that supply its traits (at
// most 16 links, NPC records only); none when its RNAM names no form.
std::optional<FormId> npc_race(const Game& game, FormId base);

// The title scripts gave exactly this rank of the faction, male or female.
const std::string* rank_name_override(const Game& game, FormId faction, std::int64_t rank, bool female);

// A weapon's DNAM flags1 as scripts edited them (the form's edit, else its
// clone source's); none for anything but a weapon, or without an edit.
std::optional<std::uint32_t> weapon_flags1(const Game& game, FormId form);
// The same read through the record too; a weapon always has a value.
std::optional<std::uint32_t> weapon_flags1_of_weapon(const Game& game, FormId form);

// Whether a weapon is playable: a scripted flags1 edit first (bit 0x80 is
// non-playable), then the game's playable map, then the world's override
// of the base, then the base record; a clone answers as its source where it
// has no state of its own. A form without a base record is neither
// playable nor non-playable, and only a weapon is ever non-playable.
bool weapon_is_playable(const Game& game, FormId weapon);
bool weapon_non_playable(const Game& game, FormId weapon);

// VATS may target the reference: not an alerted actor; else the actor's
// own choice; else its base's destruction data.
bool ref_vats_targetable(const Game& game, FormId reference);

// The world's live stats of a base form, as the record-field setters write them.
void set_base_dt(sim::BaseOverride& o, double value);
void set_base_dr(sim::BaseOverride& o, double value);
void set_base_weight(sim::BaseOverride& o, double value);
void set_base_health(sim::BaseOverride& o, double value);

// The command names the opcode catalogue gives an opcode.
std::vector<std::string> opcode_names(std::uint32_t opcode);

// A number of a script value as the commands read numbers: a reference or
// an array counts as its id; a text is no number.
std::optional<double> value_as_number(const ScriptValue& value);
// The same, taking the value: its text, if any, is released with it.
std::optional<double> value_into_number(ScriptValue&& value);
// The ids a world query gave, or none when it failed: a deleted reference
// or one without an inventory lists nothing instead of stopping a command.
std::vector<FormId> ids_or_empty(sim::SimResult<std::vector<FormId>>&& result);
// A flags value: negative 0, beyond 64 bits all ones.
std::uint64_t flags_u64(double x);
// A value counts as true: a number other than 0 (NaN too), a reference or
// array other than 0, a non-empty text.
bool value_truthy(const ScriptValue& value);

}  // namespace ziz::game
