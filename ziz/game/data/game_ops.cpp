/*
 * Holds small operations on the running game: drinking from a water source, the conversation and
 * menu queries, and the change of animation tables. Drinking does the most: it resolves the source
 * to its water, asks the perks for a radiation factor and applies the water's effect to the
 * drinker. The queries read the game's state and change nothing.
 */
#include "ziz/game/data/game_ops.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/log.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/menus.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/rules/perks.hpp"
#include "ziz/game/runs/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {
constexpr std::uint8_t ENTRY_POINT_WATER_RADS = 26;
}

void drink_water(Game& game, FormId drinker, FormId source) {
  const std::optional<FormId> base = resolve_form_id(game, source);
  if (!base) return;
  auto water = game.data.water_objects.find(*base);
  if (water == game.data.water_objects.end()) return;
  const FormId water_type = water->second;
  // The time is taken before the effect is looked up, so a drink of water without an effect counts
  // too.
  if (drinker == PLAYER_REF) game.last_drink_time = game.time;

  const PerkValue rads = perk_entry_point_value(game, drinker, ENTRY_POINT_WATER_RADS, {}, std::nullopt, 1.0);
  if (!rads.steps.empty()) {
    std::vector<FormId> perks;
    // A perk may have several steps; it is named once, at the place where it first appears.
    for (const auto& [value, perk] : rads.steps)
      if (std::ranges::find(perks, perk) == perks.end()) perks.push_back(perk);
    std::string labels;
    for (FormId perk : perks) {
      if (!labels.empty()) labels += ", ";
      labels += form_label(game.data, perk);
    }
    log::info("ziz_game::game",
              fmt::format("perks: drinking from 0x{:08X}: rads x {:.4f} ({})", source, rads.value, labels));
  }
  const std::optional<FormId> effect = water_form_effect(game, water_type);
  if (!effect) {
    log::info("ziz_game::game",
              fmt::format("drink: 0x{:08X}'s water 0x{:08X} has no actor effect", source, water_type));
    return;
  }
  MagicItemOptions options;
  // A factor of 0.5 passes unchanged, while -2 and NaN both become 0.
  options.negative_rad_level_mult = std::isnan(rads.value) ? 0.0 : std::fmax(rads.value, 0.0);
  (void)apply_magic_item(game, drinker, *effect, drinker, false, options);
}

bool in_conversation(const Game& game, FormId actor) {
  return in_queued_conversation(game, actor) || (game.dialogue && game.dialogue->actor == actor);
}

std::optional<MenuSelection> menu_selected_item(const Game& game, std::uint16_t menu) {
  auto it = game.menu_selections.find(menu);
  // A stored index of -1 counts as no selection, and a selection whose menu is not in menu mode is
  // withheld as well.
  if (it == game.menu_selections.end() || it->second.index == -1) return std::nullopt;
  if (!menu_mode(game, menu)) return std::nullopt;
  return it->second;
}

void replace_object_anim_groups(Game& game, std::map<FormId, ObjectGroup> groups) {
  game.object_groups = std::move(groups);
  // The remembered groups belong to the replaced table and would otherwise be paired with the new
  // one.
  game.previous_object_anim_groups.clear();
}

std::vector<std::size_t> ordered_response_indices(const snap::DialogueInfo& info) {
  std::vector<std::size_t> order(info.responses.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts positions, not responses: byte_b values 2, 1, 1 give 1, 2, 0. The stable sort keeps
  // responses with equal values in the order of the record.
  std::ranges::stable_sort(order, {}, [&](std::size_t i) { return info.responses[i].byte_b; });
  return order;
}

// The actor counts on either side of a line, as speaker or as target, but lines not marked as
// conversation are passed over.
bool in_queued_conversation(const Game& game, FormId actor) {
  return std::ranges::any_of(game.speech, [&](const SpeechLine& line) {
    return line.conversation && (line.speaker == actor || line.target == actor);
  });
}

}  // namespace ziz::game
