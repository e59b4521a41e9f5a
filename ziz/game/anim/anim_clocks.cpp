/*
 * Computes actors' animation clocks from the game time and keeps the sequence clocks, offsets and
 * frequencies in line with them. Reading a clock can write: the first reading stores the base that
 * later readings subtract. Stopping and re-basing a sequence both go through that reading, while
 * the frequency, array and text key lookups leave the game unchanged. Sequence names pass through
 * anim_path_key before a lookup, so differently written paths meet in one entry.
 */
#include "ziz/game/anim/anim_clocks.hpp"

#include <cmath>

#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

double reference_anim_clock(Game& game, FormId actor, std::uint8_t view) {
  const double now = game.time;
  // Keeps an existing base and otherwise stores now, so the first reading measures 0 elapsed. This
  // happens even when a set clock below supplies the result.
  const double base = game.sequence_clock_bases.try_emplace(actor, now).first->second;
  const bool player = actor == PLAYER_REF;
  const bool first_person = player && view != 0;
  double extra = 0;
  if (player) {
    // Any reading of the player's clock takes the mark, in view 0 too, so later first-person
    // readings count from there.
    if (!game.first_person_clock_mark) game.first_person_clock_mark = game.first_person_clock;
    if (first_person) extra = game.first_person_clock - *game.first_person_clock_mark;
  }
  if (auto it = game.global_anim_times.find({actor, view}); it != game.global_anim_times.end()) {
    const auto [time, stamp] = it->second;
    // A clock set to 10 at stamp 8 reads 11 at time 9. Neither the base nor the global shift
    // enters here, and a first-person reading adds the whole first-person clock, not the part
    // since the mark.
    return (first_person ? game.first_person_clock : 0.0) + now - stamp + time;
  }
  return extra + (now - base) + game.global_anim_time_shift;
}

double anim_time_offset(Game& game, FormId actor) { return reference_anim_clock(game, actor, 0); }

void anim_sequence_stop(Game& game, FormId actor, std::string_view path) {
  const double clock = reference_anim_clock(game, actor, 0);
  // The offset cancels the current clock: at clock 11 it is -11, and their sum grows from 0.
  game.sequence_time_offsets.insert_or_assign({actor, anim_path_key(path)}, -clock);
}

std::optional<float> anim_sequence_frequency(const Game& game, FormId actor, std::string_view name) {
  // The table keeps each name normalised (anim_path_key), so the name and
  // then "*" are each one lookup, not a walk over every name of the actor.
  const auto& table = game.anim_sequence_frequencies;
  // A NaN or infinite entry under the name counts as absent, so the search goes on to "*".
  for (std::string key : {anim_path_key(name), std::string("*")})
    if (auto it = table.find({actor, std::move(key)}); it != table.end() && std::isfinite(it->second))
      return it->second;
  return std::nullopt;
}

std::optional<float> anim_path_speed(const Game& game, FormId actor, std::string_view path) {
  const std::optional<float> f = anim_sequence_frequency(game, actor, path);
  if (!f) return std::nullopt;
  return *f < 0 ? 0.0F : *f;
}

void anim_sequence_rebase(Game& game, FormId actor) {
  // View 0 and the empty name sort before any other key of the actor, so the walk starts at its
  // first sequence and ends at the first key of another actor.
  auto it = game.running_sequences.lower_bound({actor, std::uint8_t{0}, std::string()});
  for (; it != game.running_sequences.end() && std::get<0>(*it) == actor; ++it) {
    const double now = anim_time_offset(game, actor);
    const double f = anim_sequence_frequency(game, actor, std::get<2>(*it)).value_or(1.0F);
    auto clock = game.sequence_clocks.find(*it);
    if (clock == game.sequence_clocks.end() || !clock->second.running) continue;
    // Time 1 at frequency 2 with the anchor at 0 and now at 3 gives 1 + 2 * 3 = 7. Call this
    // before storing a new frequency, or the span already played is counted at the new rate.
    clock->second.time += f * (now - clock->second.anchor);
    // Moving the anchor keeps the same span from being added again by the next call.
    clock->second.anchor = now;
  }
}

std::optional<std::vector<script::ScriptValue>> array_arg_values(std::span<const script::ScriptValue> args,
                                                                  std::size_t index,
                                                                  const script::ArrayStore& arrays) {
  if (index >= args.size()) return std::nullopt;
  const auto* a = args[index].as_array();
  if (a == nullptr) return std::nullopt;
  const script::ArrayEntry* entry = script::array_get(arrays, a->id);
  if (entry == nullptr) return std::nullopt;
  std::vector<script::ScriptValue> out;
  out.reserve(entry->entries.size());
  for (const auto& [key, value] : entry->entries) out.push_back(value);
  // An empty array gives an empty list, which callers can tell from none.
  return out;
}

std::vector<TextKey> anim_text_keys_in_force(const Game& game, bool has_receiver, FormId reference,
                                             std::string_view path) {
  const std::string key = anim_path_key(path);
  // The first scope with an entry wins outright, even if its list is empty; lists of different
  // scopes are not merged.
  if (has_receiver)
    if (auto it = game.anim_text_keys.find({AnimScope{reference}, key}); it != game.anim_text_keys.end())
      return it->second;
  if (auto it = game.anim_text_keys.find({AnimScope{}, key}); it != game.anim_text_keys.end()) return it->second;
  if (auto it = game.anim_files.find(key); it != game.anim_files.end()) return it->second.text_keys;
  return {};
}

}  // namespace ziz::game
