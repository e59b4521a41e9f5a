#pragma once
// Record values as the running game sees them, for the gap-filler commands
// and the record readers of mod files: what scripts changed first, then the
// plugin data, read through a temporary clone's source. No lookup fails: a
// missing record gives the stated default, or none.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/script/vm/value.hpp"
#include "ziz/sim/world/errors.hpp"

namespace ziz::sim {
struct World;
}
namespace ziz::snap {
struct DestructionData;
struct EffectItem;
struct PerkEntry;
}  // namespace ziz::snap

namespace ziz::game {

struct Game;
using script::ScriptValue;

// "DATA/<field>": a reference edit (0 none) or a whole-number edit within
// 32 bits, else the plugin's form-id text of `source`'s DATA; 0 is none.
std::optional<FormId> record_data_form(const Game& game, FormId asked, FormId source, std::string_view field);

// The entry at the position the second argument names when the perk's
// entries are put in rank order; none without such an argument or entry.
const snap::PerkEntry* nth_perk_entry(const Game& game, FormId perk, std::span<const ScriptValue> args);

// Whether the player holds at least one of the item; false when the world
// cannot count the player's inventory.
bool player_has_item(sim::World& world, FormId item);

// The game's own destruction data of the form, copied from the game data's
// on first use; none when neither has it.
snap::DestructionData* destruction_data_mut(Game& game, FormId form);

// A base effect's flag word: the game's, else the game data's of its clone
// source; 0 when unknown.
std::uint32_t base_effect_flags(const Game& game, FormId effect);
// The base effect of the authored entry at `index`: the one scripts swapped
// in, else the entry's own; 0 without an entry.
FormId effect_base_of(const snap::EffectItem* entry, const Game& game, FormId item, std::uint32_t index);
// How many effects the running game gives a magic item: both added lists
// and the authored effects that were not removed. 0 for a value that is no
// reference.
std::size_t effect_count(const ScriptValue& value, const Game& game);

// The seven flag bytes kept for an actor; all 0 for one never touched.
ActorFlagBytes actor_flag_bytes(const Game& game, FormId reference);

// Keeps an edited copy of the package only when the flag word changes it.
void set_package_flags(Game& game, FormId package, std::uint32_t flags);

// The script a reference or form runs: the reference's own, else the
// game's override of its base, else the base record's.
std::optional<FormId> object_script(const Game& game, FormId form);

std::optional<FormId> form_by_editor_id_owned(const Game& game, std::string&& editor_id);

// A global's value as a 32-bit float; none when the world cannot read it.
std::optional<float> global_number(const sim::World& world, FormId global);
// The game hour, noon when it cannot be read.
double hour_or_noon(const sim::SimResult<double>& read);

// The length of a climate's weather list or of an ammunition's effect list;
// 0 for a value that is no reference.
std::size_t climate_weather_count(const ScriptValue& value, const Game& game);
std::size_t ammo_effect_count(const ScriptValue& value, const Game& game);

}  // namespace ziz::game
