/*
 * Turns a perk's entry-point effect into one arithmetic step and applies such steps to a running
 * value. perk_entry_operation picks the operation from the function type and works out its operand
 * at once, so apply_entry_step needs neither the perk nor its owner. An effect that lacks the data
 * its type needs, or has a type not handled here, yields no step.
 */
#include "ziz/game/functions/perk_routines.hpp"

#include <cmath>
#include <cstring>

#include "ziz/snap/gamedata/perks.hpp"

namespace ziz::game {

namespace {

// first_word and first are the same four bytes, read as an integer or as a float; the function
// type decides which one counts.
struct DataPair {
  std::uint32_t first_word = 0;
  float first = 0;
  float second = 0;
};

// The data bytes as two 32-bit fields, when there are at least eight.
std::optional<DataPair> data_pair(const snap::PerkEntryPoint& e) {
  if (e.data_bytes.size() < 8) return std::nullopt;
  DataPair p;
  // memcpy reads the fields whatever the alignment of the bytes, and takes them in the machine's
  // own byte order.
  std::memcpy(&p.first_word, e.data_bytes.data(), 4);
  std::memcpy(&p.first, e.data_bytes.data(), 4);
  std::memcpy(&p.second, e.data_bytes.data() + 4, 4);
  return p;
}

}  // namespace

std::optional<EntryStep> perk_entry_operation(const snap::PerkEntryPoint& effect,
                                              const std::function<double(std::uint16_t)>& actor_value,
                                              const std::function<double()>& fraction) {
  const std::optional<double> v = effect.value ? std::optional<double>(*effect.value) : std::nullopt;
  // The data of the actor-value types: a code and a multiplier.
  auto scaled = [&]() -> std::optional<double> {
    auto p = data_pair(effect);
    if (!p) return std::nullopt;
    // Only the low 16 bits are the code; the upper half is ignored.
    const auto code = static_cast<std::uint16_t>(p->first_word & 0xFFFF);
    // A multiplier of 0.5 and an actor value of 60 give 30.
    return static_cast<double>(p->second) * actor_value(code);
  };
  switch (effect.entry_function) {
    case 1: if (v) return EntryStep{EntryOperation::Set, *v}; return std::nullopt;
    case 2: if (v) return EntryStep{EntryOperation::Add, *v}; return std::nullopt;
    case 3: if (v) return EntryStep{EntryOperation::Multiply, *v}; return std::nullopt;
    case 4: {
      auto p = data_pair(effect);
      if (!p) return std::nullopt;
      const double lo = p->first;
      const double hi = p->second;
      // Interpolates between the two floats: 5 and 15 with a fraction of 0.25 add 7.5.
      return EntryStep{EntryOperation::Add, lo + (hi - lo) * fraction()};
    }
    case 5: if (auto s = scaled()) return EntryStep{EntryOperation::Add, *s}; return std::nullopt;
    // Types 5, 12, 13 and 14 share the scaled operand and differ only in how it is applied.
    case 6: return EntryStep{EntryOperation::Absolute, v.value_or(0)};
    // The operand is carried along but not used when the step is applied, so a missing value does
    // not cancel types 6 and 7.
    case 7: return EntryStep{EntryOperation::NegativeAbsolute, v.value_or(0)};
    case 12: if (auto s = scaled()) return EntryStep{EntryOperation::Set, *s}; return std::nullopt;
    case 13: if (auto s = scaled()) return EntryStep{EntryOperation::Multiply, *s}; return std::nullopt;
    // The scaled value is a bonus on top of 1: 0.01 times an actor value of 50 multiplies by 1.5.
    case 14: if (auto s = scaled()) return EntryStep{EntryOperation::Multiply, 1 + *s}; return std::nullopt;
    default: return std::nullopt;
  }
}

// Steps do not commute, so callers must keep their order: adding 2 to 10 and then doubling gives
// 24, the reverse 22.
double apply_entry_step(const EntryStep& step, double value) {
  switch (step.operation) {
    case EntryOperation::Set: return step.value;
    case EntryOperation::Add: return step.value + value;
    case EntryOperation::Multiply: return step.value * value;
    case EntryOperation::Absolute: return std::fabs(value);
    case EntryOperation::NegativeAbsolute: return -std::fabs(value);
  }
  // Reached only by an operation outside the enum, which leaves the value unchanged.
  return value;
}

}  // namespace ziz::game
