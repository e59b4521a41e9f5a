/*
 * Answers gameplay questions from live game state: fast travel, level-up skill points, limb and
 * visibility state, barter prices, item and explosion lookups. Most answers combine form fields,
 * actor values, game settings and perk entry points, and several replace a value that cannot be
 * read with a fixed fallback instead of failing. Fast travel is a chain of vetoes in which the
 * cell rule is one link. Visibility is a pipeline: names are resolved to codes once, the codes are
 * tested on an actor, and a perk on the player can then overrule the result.
 */
#include "ziz/game/extender/showoff_menu_vats/showoff_rules.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/showoff4/item_services.hpp"
#include "ziz/game/ir/positive_actor_value.hpp"
#include "ziz/game/functions/rest.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/weight.hpp"

namespace ziz::game {

namespace {

constexpr std::uint16_t AV_INTELLIGENCE = 9;
constexpr std::uint16_t AV_BARTER = 32;
constexpr std::uint8_t EP_MODIFY_SKILL_POINTS = 10;  // the skill points of a level-up
constexpr std::uint8_t EP_VIEW_INVISIBLE = 69;       // 0: the player cannot see invisible actors
constexpr std::uint8_t EP_FAST_TRAVEL_ENCUMBERED = 51;  // not 0: fast travel over encumbered

// With the tweak no actor near the player counts as hostile.
bool allow_unsafe_fast_travel(const Game& game) { return game.tweaks.bAllowUnsafeFastTravel; }

// A missing or non-numeric DATA field yields 0, so every bit test on the result reads as clear.
std::uint64_t data_bits(const Game& game, FormId form) {
  const std::optional<script::ScriptValue> v = get_form_field(game, form, "DATA", "");
  const script::ScriptValue::Num* n = v ? v->as_num() : nullptr;
  return n ? flags_u64(n->value) : 0;
}

std::optional<std::uint16_t> actor_value_code(const Game& game, std::string_view name) {
  const Result<std::uint16_t> code = parse_actor_value(game, name);
  return code ? std::optional<std::uint16_t>(*code) : std::nullopt;
}

double setting_or(const Game& game, std::string_view name, double fallback) {
  const std::optional<float> v = sim::game_setting_f32(game.sim, name);
  return v ? static_cast<double>(*v) : fallback;
}

}  // namespace

// For kind 1 the cell's bit 4 reverses the default of its setting: it opens an interior and closes
// an exterior. DATA 5 gives 5 & 4 = 4, so an interior is allowed and an exterior blocked. An
// interior of another kind is blocked outright, and an exterior without the cell bit still depends
// on bit 2 of its worldspace.
bool fast_travel_blocked_in_cell(const Game& game, std::uint8_t kind, FormId cell, bool exterior,
                                 std::optional<FormId> worldspace) {
  const bool cell_bit = kind == 1 && (data_bits(game, cell) & 4) != 0;
  if (!exterior) return kind == 1 ? !cell_bit : true;
  if (cell_bit) return true;
  return worldspace && (data_bits(game, *worldspace) & 2) != 0;
}

bool can_fast_travel(Game& game, const CommandContext& context) {
  if (game.player.fast_travel.travel_disabled) return false;
  const sim::RefState* player = game.sim.live_ref(PLAYER_REF);
  const std::optional<FormId> cell = player ? player->cell : std::nullopt;
  // A cell that belongs to a worldspace is an exterior; both the cell rule and the hostile
  // distance rely on this.
  const std::optional<FormId> worldspace = cell ? sim::cell_worldspace(*game.sim.world_data, *cell) : std::nullopt;
  if (cell && !allow_unsafe_fast_travel(game) &&
      fast_travel_blocked_in_cell(game, 1, *cell, worldspace.has_value(), worldspace))
    return false;
  const script::CommandResult in_air = call_function_by_name(game, context, "isinair", true, PLAYER_REF, {});
  // An error or a non-numeric result counts as not in the air, so only a nonzero number vetoes
  // travel.
  if (const script::ScriptValue* v = std::get_if<script::ScriptValue>(&in_air.v))
    if (const script::ScriptValue::Num* n = v->as_num(); n && n->value != 0) return false;
  if (is_in_combat(game, PLAYER_REF)) return false;
  // A player without a known cell skips the cell rule above and is measured with the exterior
  // distance.
  const bool outside = !cell || worldspace.has_value();
  const double hostile_distance = outside ? setting_or(game, "fHostileActorExteriorDistance", 2048)
                                          : setting_or(game, "fHostileActorInteriorDistance", 1024);
  for (FormId actor : loaded_actors(game)) {
    const std::optional<double> d = ref_position_check(game, PLAYER_REF, actor);
    if (!d || !(*d <= hostile_distance)) continue;  // a distance that is no number is near nobody
    if (is_teammate(game, actor)) continue;
    if (is_hostile_to_player(game, actor)) return false;
  }
  // Weight is the last veto: an encumbrance that cannot be computed permits travel, and the perk
  // is consulted only when the player is over the limit.
  const auto load = sim::encumbrance(game.sim, PLAYER_REF);
  if (!load || !load->over) return true;
  return perk_entry_point_value(game, PLAYER_REF, EP_FAST_TRAVEL_ENCUMBERED, {}, std::nullopt, 0).value != 0;
}

// Intelligence counts up to 9, and the half point of an odd value is paid out on even levels. With
// 7, floor(13.5) gives 13 on an odd level and 14 on an even one, 27 over two levels; with 10 the
// cap gives 14 and 15. Perks then modify that number, and the result never drops below 0.
std::int32_t level_up_skill_points(Game& game, std::int32_t level) {
  const std::int32_t intelligence =
      saturate_cast<std::int32_t>(std::round(actor_value_current_or_stored(game, PLAYER_REF, AV_INTELLIGENCE)));
  const std::int32_t j = std::min(intelligence, 9);
  const std::int32_t points = saturate_cast<std::int32_t>(std::floor(j * 0.5 + 10)) +
                              (level % 2 == 0 && j % 2 != 0 ? 1 : 0);
  const PerkValue perked =
      perk_entry_point_value(game, PLAYER_REF, EP_MODIFY_SKILL_POINTS, {}, std::nullopt, points);
  // Rounding to three decimals removes floating-point residue before the integer conversion:
  // 14.9999996 becomes 15.
  const double rounded = std::round(perked.value * 1000) / 1000;
  const std::int32_t result = std::max(saturate_cast<std::int32_t>(rounded), 0);
  if (!perked.steps.empty()) {
    std::string labels;
    for (const auto& [value, perk] : perked.steps) {
      if (!labels.empty()) labels += ", ";
      labels += form_label(game.data, perk);
    }
    log::info("ziz_game::levelup", fmt::format("levelup: {} skill points ({} before {})", result, points, labels));
  }
  return result;
}

// A limb is crippled when its condition is at or below the threshold. A name that does not resolve
// leaves its slot false, while an unreadable value counts as 100 and is flagged only from a
// threshold of 100 up. Slots follow the order of LIMB_CONDITIONS, which must not exceed the seven
// slots.
std::array<bool, 7> crippled_limbs(Game& game, FormId actor, double threshold) {
  std::array<bool, 7> out{};
  for (std::size_t i = 0; i < LIMB_CONDITIONS.size(); ++i) {
    const std::optional<std::uint16_t> code = actor_value_code(game, LIMB_CONDITIONS[i]);
    if (!code) continue;
    const Result<double> v = actor_value(game, actor, *code);
    out[i] = threshold >= (v ? *v : 100.0);
  }
  return out;
}

// Resolving the names apart from the test lets a caller checking many actors parse them once and
// reuse the codes.
HidingCodes hiding_actor_value_codes(const Game& game) {
  return {actor_value_code(game, "Invisibility"), actor_value_code(game, "Chameleon")};
}

bool hidden_by_actor_values(Game& game, FormId actor, const HidingCodes& codes) {
  std::span<const std::optional<std::uint16_t>> cursor(codes);
  return any_actor_value_positive(cursor, [&](std::uint16_t code) { return actor_value(game, actor, code); });
}

// The perk value starts at 0, so an actor hidden by its actor values stays unseen unless a perk of
// the player makes it nonzero.
bool is_invisible_to_player(Game& game, FormId actor, const HidingCodes& codes) {
  if (!hidden_by_actor_values(game, actor, codes)) return false;
  return perk_entry_point_value(game, PLAYER_REF, EP_VIEW_INVISIBLE, {}, std::nullopt, 0).value == 0;
}

// Side 1 is capped at 1 and any other side is held at 1 or more, so skill or changed settings
// cannot push a sale above base value or a purchase below it. With the fallback settings and skill
// 100, selling gives 0.45 + 0.45 = 0.90 and buying 1.55 - 0.45 = 1.10. An unreadable skill counts
// as 0.
double barter_price_factor(Game& game, std::uint8_t side) {
  const Result<double> skill = actor_value(game, PLAYER_REF, AV_BARTER);
  const double s = skill ? *skill : 0;
  if (side == 1) return std::min(setting_or(game, "fBarterSellBase", 0.45) + s * setting_or(game, "fBarterSellMult", 0.45) / 100, 1.0);
  return std::max(setting_or(game, "fBarterBuyBase", 1.55) + s * setting_or(game, "fBarterBuyMult", -0.45) / 100, 1.0);
}

// Reports the first stack with a positive count. No result means the item is not held; a held
// stack without a stored condition returns a false flag with 0, so check the flag before using the
// number.
std::optional<StackCondition> inventory_stack_condition(FormId item, const sim::RefState& owner) {
  if (!owner.inventory) return std::nullopt;
  const auto it = owner.inventory->items.find(item);
  if (it == owner.inventory->items.end()) return std::nullopt;
  for (const snap::ItemStack& stack : it->second)
    if (stack.count > 0)
      return StackCondition{stack.extra.condition.has_value(), stack.extra.condition.value_or(0), stack.extra.mods};
  return std::nullopt;
}

std::optional<double> weapon_animation_type(const Game& game, FormId weapon) {
  const std::optional<script::ScriptValue> v = get_form_field(game, weapon, "DNAM", "animation_type");
  if (!v) return std::nullopt;
  return value_as_number(*v);
}

bool scope_has_night_vision(const Game& game, FormId weapon) {
  const std::optional<script::ScriptValue> v = get_form_field(game, weapon, "DNAM", "flags2");
  const script::ScriptValue::Num* n = v ? v->as_num() : nullptr;
  // The shift binds tighter than the mask, so this tests bit 12: 0x3000 shifts to 3, and 3 & 1 is
  // 1.
  return n && (flags_u64(n->value) >> 12 & 1) != 0;
}

// Pads to eight uppercase hex digits, so form 0x14 becomes "00000014".
std::vector<std::string> form_id_text_args(FormId form) { return {fmt::format("{:08X}", form)}; }

// Points at the stored entry, so writes through it change the game state; null means the reference
// has no entry.
ExplosionRef* explosion_ref_entry(Game& game, FormId reference) {
  auto it = game.explosion_refs.find(reference);
  return it != game.explosion_refs.end() ? &it->second : nullptr;
}

// The outer optional tells whether the reference has an entry, the inner one whether that entry
// has a source.
std::optional<std::optional<FormId>> explosion_ref_source(const Game& game, FormId reference) {
  auto it = game.explosion_refs.find(reference);
  if (it == game.explosion_refs.end()) return std::nullopt;
  return it->second.source;
}

std::optional<float> explosion_ref_radius(const Game& game, FormId reference) {
  auto it = game.explosion_refs.find(reference);
  if (it == game.explosion_refs.end()) return std::nullopt;
  return it->second.radius;
}

}  // namespace ziz::game
