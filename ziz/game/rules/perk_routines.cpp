/*
 * Raises the player's perk ranks and decodes perk entries. Taking a rank updates the perk map and
 * the order of taking, then runs the results of the quest stages tied to that rank, which can lead
 * back into the game state. The remaining functions are free of state: one picks the ability
 * spells for a rank, and a pair turns an entry-point effect into a step and applies it to a value.
 */
#include "ziz/game/rules/perk_routines.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <variant>

#include "ziz/game/dialogue/quest_stages.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t PERK_ABILITY = 0;      // the effect variant that names a spell
constexpr std::size_t PERK_QUEST_STAGE = 2;  // the variant of a quest and its stage

// The lowest byte comes first. Nothing checks the bounds here; the callers below read offsets 0
// and 4 after establishing that 8 bytes exist.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

float f32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const std::uint32_t bits = u32_at(bytes, at);
  // Copying the bits reinterprets them as a float without breaking the aliasing rules, which a
  // pointer cast would do.
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

// Gives the player one more rank of the perk and returns the rank reached. At the maximum it
// returns the current rank and does nothing else, so no stage runs a second time from here.
std::uint8_t add_perk(Game& game, FormId perk) {
  const snap::PerkData* record = perk_record(game, perk);
  // The maximum is at least 1, even without a record or with a record of 0 ranks, so a perk can be
  // taken once in either case.
  const std::uint8_t max_rank = record == nullptr ? 1 : std::max<std::uint8_t>(record->ranks, 1);
  // Indexing creates the entry at rank 0 for a new perk. As the maximum is at least 1, that entry
  // is raised below and does not stay at 0.
  std::uint8_t& rank = game.player.perks[perk];
  if (rank >= max_rank) return rank;
  if (rank == 0) {
    // Removing an earlier mention first keeps the perk in the list once, at the end as the latest
    // taken. Later ranks do not move it.
    std::erase(game.player.perk_order, perk);
    game.player.perk_order.push_back(perk);
  }
  // The new rank is kept in a copy because the stage results below may change the map that `rank`
  // refers to.
  const std::uint8_t now = ++rank;
  // The stages come from the plugins' record: a perk edited in play keeps
  // the stages it was made with.
  if (auto it = game.data.perks.find(perk); it != game.data.perks.end()) {
    std::vector<std::pair<FormId, std::uint8_t>> stages;
    for (const snap::PerkEntry& e : it->second.entries) {
      const auto* stage = std::get_if<PERK_QUEST_STAGE>(&e.effect);
      // Entry ranks start at 0, so reaching rank 2 runs the stages of entry rank 1 and not those
      // of rank 0 again.
      if (stage != nullptr && e.rank + 1 == now) stages.emplace_back(stage->id, stage->byte);
    }
    // Copied first: a stage's result script may take perks itself.
    for (const auto& [quest, number] : stages) quest_stage_result(game, quest, number);
  }
  return now;
}

// Two passes: the first finds the highest entry rank below `rank` that has a nonzero spell, the
// second collects the spells of exactly that rank in record order. Spells of lower ranks are
// replaced, not added to.
std::vector<FormId> perk_abilities_at_rank(const snap::PerkData& perk, std::uint8_t rank) {
  std::optional<std::uint8_t> best;
  for (const snap::PerkEntry& e : perk.entries) {
    const auto* spell = std::get_if<PERK_ABILITY>(&e.effect);
    if (spell != nullptr && *spell != 0 && e.rank < rank && (!best || e.rank > *best)) best = e.rank;
  }
  std::vector<FormId> out;
  if (!best) return out;
  for (const snap::PerkEntry& e : perk.entries) {
    const auto* spell = std::get_if<PERK_ABILITY>(&e.effect);
    if (spell != nullptr && *spell != 0 && e.rank == *best) out.push_back(*spell);
  }
  return out;
}

// Types 1 to 3 need the effect's plain value, while types 4, 5 and 12 to 14 need 8 raw bytes; if
// that input is missing there is no operation. Types 6 and 7 work without either.
std::optional<PerkStep> perk_entry_operation(const snap::PerkEntryPoint& effect,
                                             const std::function<double(std::uint16_t)>& actor_value,
                                             const std::function<double()>& fraction) {
  const std::vector<std::uint8_t>& data = effect.data_bytes;
  const bool pair = data.size() >= 8;
  const auto scaled_value = [&]() -> double {
    const auto code = static_cast<std::uint16_t>(u32_at(data, 0));
    return static_cast<double>(f32_at(data, 4)) * actor_value(code);
  };
  const std::optional<double> v =
      effect.value ? std::optional<double>(static_cast<double>(*effect.value)) : std::nullopt;
  switch (effect.entry_function) {
    case 1: return v ? std::optional(PerkStep{PerkOperation::Set, *v}) : std::nullopt;
    case 2: return v ? std::optional(PerkStep{PerkOperation::Add, *v}) : std::nullopt;
    case 3: return v ? std::optional(PerkStep{PerkOperation::Multiply, *v}) : std::nullopt;
    case 4: {
      if (!pair) return std::nullopt;
      const double lo = f32_at(data, 0);
      const double hi = f32_at(data, 4);
      // `fraction` is called once, and after the length check, so data that is too short uses up
      // no draw.
      return PerkStep{PerkOperation::Add, lo + (hi - lo) * fraction()};
    }
    case 5: return pair ? std::optional(PerkStep{PerkOperation::Add, scaled_value()}) : std::nullopt;
    case 6: return PerkStep{PerkOperation::Absolute, v.value_or(0)};
    case 7: return PerkStep{PerkOperation::NegativeAbsolute, v.value_or(0)};
    case 12: return pair ? std::optional(PerkStep{PerkOperation::Set, scaled_value()}) : std::nullopt;
    case 13: return pair ? std::optional(PerkStep{PerkOperation::Multiply, scaled_value()}) : std::nullopt;
    // Adding 1 makes the product a relative change: a product of 0.25 multiplies by 1.25, and a
    // product of 0 leaves the value alone.
    case 14: return pair ? std::optional(PerkStep{PerkOperation::Multiply, 1 + scaled_value()}) : std::nullopt;
    default: return std::nullopt;
  }
}

double apply_perk_step(const PerkStep& step, double value) {
  switch (step.operation) {
    // A Set discards whatever earlier steps produced, so its place in the sequence decides what
    // survives.
    case PerkOperation::Set: return step.value;
    case PerkOperation::Add: return step.value + value;
    case PerkOperation::Multiply: return step.value * value;
    case PerkOperation::Absolute: return std::abs(value);
    case PerkOperation::NegativeAbsolute: return -std::abs(value);
  }
  // Reached when the operation is none of the listed ones; the value then passes through
  // unchanged.
  return value;
}

}  // namespace ziz::game
