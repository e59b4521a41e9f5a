/*
 * Turns perk record data into results a caller can use: which ability spells count at a given
 * rank, and what arithmetic one entry-point effect performs on a number. The arithmetic is split
 * in two: perk_entry_operation decodes an effect into a PerkStep, and apply_perk_step folds that
 * step into a running value. Nothing here keeps state; actor values and random fractions come in
 * through the caller's callbacks.
 */
#include "ziz/game/rules/perk_entries.hpp"

#include <cmath>
#include <cstring>
#include <variant>

#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

namespace {

constexpr std::size_t PERK_ABILITY = 0;  // the effect variant that names a spell

// Assembles four bytes, lowest first, whatever the host's byte order. Indexing is unchecked, so
// the caller must know that at + 3 is inside the vector.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

float f32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const std::uint32_t bits = u32_at(bytes, at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

std::vector<FormId> perk_abilities_at_rank(const snap::PerkData& perk, std::uint8_t rank) {
  std::optional<std::uint8_t> best;
  for (const snap::PerkEntry& e : perk.entries) {
    const auto* spell = std::get_if<PERK_ABILITY>(&e.effect);
    // Entry ranks start at 0 and count once `rank` exceeds them: with entries of ranks 0 and 1,
    // rank 1 picks 0, ranks 2 and 3 pick 1, and rank 0 picks nothing. An entry whose spell is 0
    // cannot become the best.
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

std::optional<PerkStep> perk_entry_operation(const snap::PerkEntryPoint& effect,
                                             const std::function<double(std::uint16_t)>& actor_value,
                                             const std::function<double()>& fraction) {
  const std::vector<std::uint8_t>& data = effect.data_bytes;
  // The raw bytes hold two 4-byte fields, so the function types that read them give no operation
  // when fewer than 8 are present.
  const bool pair = data.size() >= 8;
  // The code is 32 bits; one past 16 bits names no actor value, which
  // reads as 0 like any value that cannot be read.
  const auto scaled_value = [&]() -> double {
    const std::uint32_t code = u32_at(data, 0);
    // The range check comes before the narrowing cast; otherwise 0x10007 would turn into code 7.
    const double value = code <= 0xFFFF ? actor_value(static_cast<std::uint16_t>(code)) : 0.0;
    return static_cast<double>(f32_at(data, 4)) * value;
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
      // A range of 10 to 30 with a fraction of 0.25 adds 15.
      return PerkStep{PerkOperation::Add, lo + (hi - lo) * fraction()};
    }
    case 5: return pair ? std::optional(PerkStep{PerkOperation::Add, scaled_value()}) : std::nullopt;
    // The operand is carried along but apply_perk_step ignores it, so a missing value does not
    // cancel the step.
    case 6: return PerkStep{PerkOperation::Absolute, v.value_or(0)};
    case 7: return PerkStep{PerkOperation::NegativeAbsolute, v.value_or(0)};
    case 12: return pair ? std::optional(PerkStep{PerkOperation::Set, scaled_value()}) : std::nullopt;
    case 13: return pair ? std::optional(PerkStep{PerkOperation::Multiply, scaled_value()}) : std::nullopt;
    // The product is a bonus on top of 1: 0.5 times an actor value of 4 gives a factor of 3.
    case 14: return pair ? std::optional(PerkStep{PerkOperation::Multiply, 1 + scaled_value()}) : std::nullopt;
    default: return std::nullopt;
  }
}

double apply_perk_step(const PerkStep& step, double value) {
  switch (step.operation) {
    case PerkOperation::Set: return step.value;
    case PerkOperation::Add: return step.value + value;
    case PerkOperation::Multiply: return step.value * value;
    case PerkOperation::Absolute: return std::abs(value);
    case PerkOperation::NegativeAbsolute: return -std::abs(value);
  }
  return value;
}

}  // namespace ziz::game
