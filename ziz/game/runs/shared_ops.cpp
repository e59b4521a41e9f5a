/*
 * Helpers that read or change the game state directly: a message counter, the list of hostile
 * actors around the player, and two lookups for cloned forms. They share nothing but the `Game`
 * passed in, so no order of calls is needed between them.
 */
#include "ziz/game/runs/shared_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/sim/world/enable.hpp"

namespace ziz::game {

std::uint64_t count_shown_message(Game& game, std::string text, std::string icon, double seconds) {
  // Recording does not depend on suppression: a suppressed message is still recorded and counted.
  if (game.message_recording != 0)
    game.recorded_messages.push_back(ShownMessage{std::move(text), std::move(icon), seconds});
  // Tested before the count goes up, so just the message that finds 0 can set the deadline. If
  // that one is suppressed, the deadline stays as it was, and later messages leave it alone while
  // the count is above 0.
  if (game.shown_message_count == 0 && !game.messages_suppressed) game.message_deadline = game.time + 2.0;
  return ++game.shown_message_count;
}

namespace {

// The live position, else the placed one.
std::optional<std::array<float, 3>> position_of(const Game& game, FormId ref) {
  if (const sim::RefState* live = game.sim.live_ref(ref)) return live->pos;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(ref)) return placed->pos;
  return std::nullopt;
}

}  // namespace

std::vector<std::pair<FormId, float>> compass_hostiles(const Game& game) {
  std::vector<std::pair<FormId, float>> out;
  const std::optional<std::array<float, 3>> player = position_of(game, PLAYER_REF);
  // Without a position for the player there is no distance to measure, so the list is empty.
  if (!player) return out;
  for (const auto& [actor, awareness] : game.awareness) {
    if (awareness.state == AwarenessLevel::Normal || !awareness.targets.contains(PLAYER_REF)) continue;
    if (is_teammate(game, actor)) continue;
    // An actor whose enabled state is unknown counts as disabled.
    if (!sim::ref_enabled(game.sim, actor).value_or(false)) continue;
    const std::optional<std::array<float, 3>> at = position_of(game, actor);
    if (!at) continue;
    // Offsets of 3, 4 and 0 add up to 25 and give a distance of 5.
    float sum = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const float d = (*at)[i] - (*player)[i];
      sum += d * d;
    }
    out.emplace_back(actor, std::sqrt(sum));
  }
  // The total order of floats puts a NaN of the sign bit before every
  // number; a distance that is NaN of either sign comes last.
  const auto key = [](float d) { return std::isnan(d) ? std::numeric_limits<float>::quiet_NaN() : d; };
  // The sort needs a consistent order, which a plain `<` on floats does not give once a NaN is
  // among them.
  std::ranges::sort(out, [&](const auto& a, const auto& b) {
    if (const auto order = std::strong_order(key(a.second), key(b.second)); order != 0) return order < 0;
    return a.first < b.first;
  });
  return out;
}

void copy_weather_edits(Game& game, FormId source, FormId clone) {
  constexpr std::uint64_t WEATHER_TRAITS = 13;
  if (auto text = game.weather_text_edits.find(source); text != game.weather_text_edits.end()) {
    // Copied first, so that the insert is not handed a reference into the map it changes.
    std::string copy = text->second;
    game.weather_text_edits.insert_or_assign(clone, std::move(copy));
  }
  // Family 1 of the trait overrides: the weather traits.
  constexpr std::uint8_t WEATHER_FAMILY = 1;
  // Just the edits the source has are copied; an index it lacks leaves the clone's own edit in
  // place.
  for (std::uint64_t i = 0; i < WEATHER_TRAITS; ++i)
    if (auto it = game.numeric_trait_edits.find({source, WEATHER_FAMILY, i}); it != game.numeric_trait_edits.end())
      game.numeric_trait_edits.insert_or_assign({clone, WEATHER_FAMILY, i}, it->second);
}

const esm::Value* clone_chain_subrecord(const Game& game, FormId form, std::uint32_t tag) {
  const snap::DecodedSubrecords* record = form_record_values(game.data, clone_source(game, form));
  if (record == nullptr) return nullptr;
  // The low byte comes first: 0x41544144 becomes 44 41 54 41, the letters DATA.
  const esm::Signature wanted{static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                              static_cast<std::uint8_t>(tag >> 16), static_cast<std::uint8_t>(tag >> 24)};
  for (const auto& [signature, value] : *record)
    if (signature == wanted) return &value;
  return nullptr;
}

}  // namespace ziz::game
