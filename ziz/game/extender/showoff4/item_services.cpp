/*
 * Answers separate questions about items and references: which body slots an item takes, how far
 * apart two references are, what an item is worth at its condition, whether an actor is in a
 * faction, and where a reference stands, as text. The functions do not call each other. The two
 * that deal with places share where_is, which takes the live state of a reference before its
 * placed record.
 */
#include "ziz/game/extender/showoff4/item_services.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/numeric.hpp"
#include "ziz/game/ai/factions.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/jip_shared/form_keys.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {

namespace {

constexpr std::uint32_t BIPED_MASK = 0xFFFFF;
constexpr std::uint32_t WEAPON_SLOT = 0x20;

struct Where {
  std::optional<FormId> cell;
  sim::Vec3 pos{};
};

std::optional<Where> where_is(const Game& game, FormId reference) {
  // A live reference without a cell is returned as it is; the placed record is not asked for one.
  if (const sim::RefState* live = game.sim.live_ref(reference)) return Where{live->cell, live->pos};
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference)) {
    Where w;
    if (placed->cell()) w.cell = *placed->cell();
    w.pos = placed->pos;
    return w;
  }
  return std::nullopt;
}

float setting_or(const Game& game, std::string_view name, float fallback) {
  return sim::game_setting_f32(game.sim, name).value_or(fallback);
}

}  // namespace

std::uint32_t item_biped_flags(const Game& game, FormId form) {
  // A clone has the type of the form it was copied from.
  const std::optional<std::string> type = record_type(game.data, clone_source(game, form));
  if (!type) return 0;
  if (*type == "WEAP") return WEAPON_SLOT;
  if (*type != "ARMO") return 0;
  // For armor the first source with a value decides: the script's edit, then the simulation's
  // override, then the base data. An edit that is no number is passed over. The mask keeps the low
  // 20 bits.
  if (const std::optional<script::ScriptValue> edited = get_form_field(game, form, "BMDT", "biped_flags"))
    if (const script::ScriptValue::Num* n = edited->as_num())
      return static_cast<std::uint32_t>(flags_u64(n->value) & BIPED_MASK);
  if (const sim::BaseOverride* o = sim::base_override(game.sim, form); o && o->slot_mask)
    return *o->slot_mask & BIPED_MASK;
  if (const snap::BaseItem* b = sim::base_data(game.sim, form);
      b && b->kind == snap::ItemKind::Armor && b->biped_flags)
    return *b->biped_flags & BIPED_MASK;
  return 0;
}

std::optional<double> ref_position_check(const Game& game, FormId a, FormId b) {
  const std::optional<Where> wa = where_is(game, a), wb = where_is(game, b);
  if (!wa || !wb || !wa->cell || !wb->cell) return std::nullopt;
  // Cells of one worldspace count as one place, and a cell without a worldspace stands for itself.
  // Across two places there is no distance.
  const FormId place = sim::cell_worldspace(*game.sim.world_data, *wa->cell).value_or(*wa->cell);
  const FormId other = sim::cell_worldspace(*game.sim.world_data, *wb->cell).value_or(*wb->cell);
  if (place != other) return std::nullopt;
  const double dx = double(wa->pos[0]) - wb->pos[0], dy = double(wa->pos[1]) - wb->pos[1],
               dz = double(wa->pos[2]) - wb->pos[2];
  return std::sqrt(dz * dz + dx * dx + dy * dy);
}

double item_condition_value(const Game& game, double value, bool has_condition, float condition, bool force) {
  // An item without a condition keeps its value, unless force makes it count as whole.
  if (!has_condition) {
    if (!force) return value;
    condition = 1;
  }
  const double base = setting_or(game, "fItemConditionValueBase", 0.0f);
  const double mult = setting_or(game, "fItemConditionValueMult", 0.0316f);
  const double exp = setting_or(game, "fItemConditionValueExp", 1.5f);
  const float f = std::clamp(condition, 0.0f, 1.0f);
  // With the fallbacks, condition 1 gives 10^1.5 * 0.0316, about 0.999 of the value, and condition
  // 0.5 gives 5^1.5 * 0.0316, about 0.35.
  return value * (std::pow(10.0 * f, exp) * ((1 - base) * mult) + base);
}

bool actor_in_faction(const Game& game, FormId actor, FormId faction, bool consult_base) {
  // The actor's own entry settles the matter even with a negative rank: -1 there means no member,
  // and the base is not consulted.
  if (const ActorEntry* entry = actor_entry(game, actor))
    if (auto it = entry->factions.find(faction); it != entry->factions.end()) return it->second >= 0;
  return consult_base && faction_rank_of(game, actor, faction) >= 0;
}

std::string ref_location_text(Game& game, FormId reference) {
  const std::optional<Where> where = where_is(game, reference);
  if (!where || !where->cell) return "";
  const FormId cell = *where->cell;
  FormId place = 0;
  // The place is the cell itself indoors and the worldspace outdoors; with neither the text is
  // empty.
  if (cell_is_interior(game, cell)) place = cell;
  else if (const std::optional<FormId> ws = sim::cell_worldspace(*game.sim.world_data, cell)) place = *ws;
  else return "";
  auto state = sim::ref_mut(game.sim, reference);
  if (!state) return "";
  const sim::Vec3& p = (*state)->pos;
  // Coordinates are held within 32 bits. The 1 is added to z in 64 bits, so that 2147483647
  // becomes 2147483648 instead of overflowing.
  return fmt::format("0x{:X} {} {} {}", place, saturate_cast<std::int32_t>(p[0]), saturate_cast<std::int32_t>(p[1]),
                     static_cast<std::int64_t>(saturate_cast<std::int32_t>(p[2])) + 1);
}

}  // namespace ziz::game
