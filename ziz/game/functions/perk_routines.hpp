#pragma once
// The perk routines several rules share: turning one entry-point effect of
// a perk into an operation on a running value.

#include <cstdint>
#include <functional>
#include <optional>

namespace ziz::snap {
struct PerkEntryPoint;
}

namespace ziz::game {

enum class EntryOperation : std::uint8_t { Set, Add, Multiply, Absolute, NegativeAbsolute };

struct EntryStep {
  EntryOperation operation = EntryOperation::Set;
  double value = 0;
};

// `actor_value` reads the current value of a code for the perk's owner;
// `fraction` gives the random fraction of function type 4 (asked only then).
std::optional<EntryStep> perk_entry_operation(const snap::PerkEntryPoint& effect,
                                              const std::function<double(std::uint16_t)>& actor_value,
                                              const std::function<double()>& fraction);

// The running value after one step.
double apply_entry_step(const EntryStep& step, double value);

}  // namespace ziz::game
