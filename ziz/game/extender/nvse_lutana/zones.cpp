// Encounter zones, cells, worldspaces and water of table entry 8.

#include <algorithm>
#include <limits>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/jip_shared/cell_helpers.hpp"
#include "ziz/game/extender/nvse_lutana/lutana_call.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/zones.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// The height answered for an exterior cell that is loaded but has no water height of its own, so
// scripts can tell it from the 0 of an unloaded cell.
constexpr double FLOAT_MAX = std::numeric_limits<float>::max();
// This bit, the next one and DATA_FLAGS split a flag byte without overlap: 0x01 | 0x02 | 0xFC is
// 0xFF. The first two are kept apart in the world's state, and the upper six go through the mask
// and values of a ZoneOverride.
constexpr std::uint8_t NEVER_RESETS = 0x01;
constexpr std::uint8_t SECOND_WORLD_FLAG = 0x02;
constexpr std::uint8_t DATA_FLAGS = 0xFC;

std::optional<FormId> player_cell(const Game& game) { return reference_cell(game, PLAYER_REF); }

// An argument that gives no form counts as left out, so the answer then concerns the cell the
// player is in. The result is still empty when the player has no cell.
std::optional<FormId> cell_arg_or_player_cell(const LutanaCall& c, std::size_t i) {
  if (std::optional<FormId> cell = c.form(i)) return cell;
  return player_cell(c.game);
}

// A reference with id 0 counts as no value. Without this, a null XCWT would stop cell_water from
// going on to the worldspace.
std::optional<FormId> nonzero_ref(const std::optional<ScriptValue>& v) {
  const auto* r = v ? v->as_ref() : nullptr;
  return r != nullptr && r->id != 0 ? std::optional<FormId>(r->id) : std::nullopt;
}

// The cell's own water, else its worldspace's for an exterior cell.
std::optional<FormId> cell_water(const Game& game, FormId cell) {
  if (std::optional<FormId> water = nonzero_ref(get_form_field(game, cell, "XCWT", ""))) return water;
  if (std::optional<FormId> world = sim::cell_worldspace(*game.sim.world_data, cell))
    return nonzero_ref(get_form_field(game, *world, "NAM2", ""));
  return std::nullopt;
}

bool is_zone(const Game& game, FormId zone) { return game.sim.sim->encounter_zones.contains(zone); }

// The flag is argument 1 for both reading and setting. Just its low byte counts: 0x101 becomes
// 0x01, and -1 becomes 0xFF, which names all eight bits.
std::optional<std::uint8_t> flag_byte(const LutanaCall& c) {
  const std::optional<std::int64_t> flag = c.whole(1);
  if (!flag) return std::nullopt;
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(*flag) & 0xFF);
}

}  // namespace

namespace lutana {

// The cell comes from the calling reference, not from an argument. No caller, no cell and no zone
// all answer the null reference.
CommandResult zone(const LutanaCall& c) {
  const std::optional<FormId> cell = c.caller ? reference_cell(c.game, *c.caller) : std::nullopt;
  const std::optional<FormId> z = cell ? sim::zone_of(c.game.sim, *cell) : std::nullopt;
  return lutana_reference(z.value_or(0));
}

// The never-resets and second world flags of the zone as the world keeps
// them, the record's DATA flags above them, and the bits scripts set last.
CommandResult zone_flag(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  const std::optional<std::uint8_t> flag = flag_byte(c);
  if (!id || !flag) return lutana_number(0);
  const std::optional<snap::EncounterZone> view = encounter_zone_record(c.game, *id);
  if (!view) return lutana_number(0);
  std::uint8_t word = (view->never_resets ? NEVER_RESETS : 0) | (view->match_pc_below_min ? SECOND_WORLD_FLAG : 0);
  if (const std::optional<double> flags = form_field_number(c.game, *id, "DATA", "flags"))
    word |= saturate_cast<std::uint8_t>(*flags) & DATA_FLAGS;  // clamped into 0..255, NaN as 0
  // Bits in the mask take the script's value and the others keep what was built above. With word
  // 0x15, mask 0x14 and values 0x04, the result is 0x04 | 0x01 = 0x05.
  if (auto it = c.game.zone_overrides.find(*id); it != c.game.zone_overrides.end())
    word = (it->second.flag_values & it->second.flag_mask) | (word & ~it->second.flag_mask);
  // One matching bit is enough: asking for 0x03 answers 1 when either of the two low flags is set.
  return lutana_number((word & *flag) != 0 ? 1 : 0);
}

// One call may set several bits, each going to its own store: flag 0x05 writes never_resets for
// 0x01 and the override mask for 0x04. The answer is 0 whether or not something changed.
CommandResult set_zone_flag(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  const std::optional<std::uint8_t> flag = flag_byte(c);
  // The zone check comes before the operator[] lookups below, which would otherwise create an
  // override entry for a form that is no zone.
  if (!id || !flag || !is_zone(c.game, *id)) return lutana_number(0);
  const bool on = c.switch_on(2);
  if ((*flag & NEVER_RESETS) != 0) c.game.zone_overrides[*id].never_resets = on ? 1 : 0;
  if ((*flag & SECOND_WORLD_FLAG) != 0) sim::set_zone_match_pc(c.game.sim, *id, on);
  if (const std::uint8_t bits = *flag & DATA_FLAGS; bits != 0) {
    ZoneOverride& o = c.game.zone_overrides[*id];
    // The mask records that a script decided the bit, even when it was switched off. Clearing 0x04
    // leaves mask 0x04 and value 0, which lets zone_flag hide a 0x04 set in the record.
    o.flag_mask |= bits;
    o.flag_values = on ? (o.flag_values | bits) : (o.flag_values & ~bits);
  }
  return lutana_number(0);
}

CommandResult cell_coords(const LutanaCall& c) {
  const std::optional<FormId> cell = cell_arg_or_player_cell(c, 0);
  std::vector<script::ArrayElement> keys;
  if (cell) {
    const auto [x, y] = read_cell_grid(c.game, *cell);
    keys = {{script::ArrayKey("x"), ScriptValue::num(x)}, {script::ArrayKey("y"), ScriptValue::num(y)}};
  }
  // Without a cell the script still gets an array, but an empty one with neither key.
  return CommandResult{
      ScriptValue::array(script::new_array(c.game.arrays, script::ArrayKind::StringMap, std::move(keys)))};
}

CommandResult cell_water_form(const LutanaCall& c) {
  const std::optional<FormId> cell = cell_arg_or_player_cell(c, 0);
  return lutana_reference(cell ? cell_water(c.game, *cell).value_or(0) : 0);
}

// An exterior cell's water shows only while the cell is in the cell buffer
// or holds the player; one without a height of its own has no water plane
// at all.
CommandResult cell_water_height(const LutanaCall& c) {
  const std::optional<FormId> cell = cell_arg_or_player_cell(c, 0);
  if (!cell) return lutana_number(0);
  const std::optional<double> height = form_field_number(c.game, *cell, "XCLW", "");
  // An interior is answered first, as its height does not depend on loading; without one it reads
  // 0, not FLOAT_MAX.
  if (!sim::cell_worldspace(*c.game.sim.world_data, *cell)) return lutana_number(height.value_or(0));
  // Both sides are optionals, and cell is known to hold a value here, so a player without a cell
  // does not match.
  const bool loaded = is_cell_buffered(c.game, *cell) || player_cell(c.game) == cell;
  return lutana_number(loaded ? height.value_or(FLOAT_MAX) : 0);
}

// The height comes first and the cell second, the reverse of what the getter's cell argument
// suggests. Nothing is written unless both are there, and the answer is 0 either way.
CommandResult set_cell_water_height(const LutanaCall& c) {
  const std::optional<double> height = c.bounded_real(0);
  const std::optional<FormId> cell = cell_arg_or_player_cell(c, 1);
  if (height && cell) set_form_field(c.game.field_edits, *cell, "XCLW/", ScriptValue::num(*height));
  return lutana_number(0);
}

// Without a water argument this takes the water of the player's cell, including the worldspace
// fallback in cell_water.
CommandResult water_form_effect(const LutanaCall& c) {
  std::optional<FormId> water = c.form(0);
  if (!water)
    if (const std::optional<FormId> cell = player_cell(c.game)) water = cell_water(c.game, *cell);
  // The full qualification names the ziz::game lookup, not this handler of the same name.
  return lutana_reference(water ? ziz::game::water_form_effect(c.game, *water).value_or(0) : 0);
}

CommandResult world_parent_world(const LutanaCall& c) {
  const std::optional<FormId> world = c.form(0);
  return lutana_reference(world ? read_form_wnam(c.game, *world).value_or(0) : 0);
}

}  // namespace lutana

}  // namespace ziz::game
