#pragma once
// What a perk's entries give: the ability spells of a perk at a rank, and
// what one entry-point effect does to a value.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ziz::snap {
struct PerkData;
struct PerkEntryPoint;
}  // namespace ziz::snap

namespace ziz::game {

using FormId = std::uint32_t;

enum class PerkOperation : std::uint8_t { Set = 0, Add = 1, Multiply = 2, Absolute = 3, NegativeAbsolute = 4 };

struct PerkStep {
  PerkOperation operation = PerkOperation::Set;
  double value = 0;
  friend bool operator==(const PerkStep&, const PerkStep&) = default;
};

// The spells of the perk's abilities of the highest entry rank below `rank`.
std::vector<FormId> perk_abilities_at_rank(const snap::PerkData& perk, std::uint8_t rank);

// The operation of one entry-point effect, or none. `actor_value` reads a
// value of the actor the entry point is evaluated for; `fraction` is asked
// only by the random-range function type.
std::optional<PerkStep> perk_entry_operation(const snap::PerkEntryPoint& effect,
                                             const std::function<double(std::uint16_t)>& actor_value,
                                             const std::function<double()>& fraction);

// Applies one step to a running value.
double apply_perk_step(const PerkStep& step, double value);

}  // namespace ziz::game
