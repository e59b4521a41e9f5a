#pragma once
// Conditions: a script function called on a receiver with fixed arguments,
// its result compared with an operand. Packages, perks, effects, idles,
// recipes, quest stages, dialogue, messages and terminals all keep lists of
// them as read.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "ziz/snap/args.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

// Function result (left) against the operand (right).
enum class Cmp : std::uint8_t {
  Equal = 0,
  NotEqual = 1,
  Greater = 2,
  GreaterOrEqual = 3,
  Less = 4,
  LessOrEqual = 5,
};

// The receiver the function is called on; the index is the stream tag.
struct RunOnSubject {  // 0: the condition's subject (a dialogue info's speaker)
  friend bool operator==(const RunOnSubject&, const RunOnSubject&) = default;
};
struct RunOnTarget {  // 1: the second party the caller passes
  friend bool operator==(const RunOnTarget&, const RunOnTarget&) = default;
};
struct RunOnReference {  // 2: that reference; none when absent
  std::optional<FormId> ref;
  friend bool operator==(const RunOnReference&, const RunOnReference&) = default;
};
struct RunOnCombatTarget {  // 3: the subject's current combat target
  friend bool operator==(const RunOnCombatTarget&, const RunOnCombatTarget&) = default;
};
struct RunOnLinkedReference {  // 4: the subject's linked reference
  friend bool operator==(const RunOnLinkedReference&, const RunOnLinkedReference&) = default;
};
struct RunOnId {  // 5: no receiver; the id is kept but unused
  std::uint32_t id = 0;
  friend bool operator==(const RunOnId&, const RunOnId&) = default;
};
using RunOn = std::variant<RunOnSubject, RunOnTarget, RunOnReference, RunOnCombatTarget,
                           RunOnLinkedReference, RunOnId>;

// The right-hand side: a number (tag 0) or a global's current value (tag 1;
// 0 when the id is absent or no plugin defines the global).
struct GlobalOperand {
  std::optional<FormId> global;
  friend bool operator==(const GlobalOperand&, const GlobalOperand&) = default;
};
using Operand = std::variant<double, GlobalOperand>;

struct Condition {
  Cmp cmp = Cmp::Equal;
  bool or_next = false;  // joined to the next condition by OR
  RunOn run_on;
  // The script function whose opcode is 0x1000 plus this number
  // (72 GetIsID, 108 GetWeaponAnimType, 109 IsWeaponSkillType, 372 IsInList).
  std::uint16_t function = 0;
  std::vector<ArgValue> params;
  Operand operand;
  friend bool operator==(const Condition&, const Condition&) = default;
};

using ConditionList = std::vector<Condition>;

Result<RunOn> read_run_on(SnapReader& r);
Result<Operand> read_operand(SnapReader& r);
Result<std::vector<ArgValue>> read_arg_values(SnapReader& r);
Result<Condition> read_condition(SnapReader& r);
Result<ConditionList> read_condition_list(SnapReader& r);

// What the evaluator found for one condition of a list.
struct ConditionOutcome {
  bool result = false;
  bool or_next = false;
};

// The comparison as 64-bit floats (a NaN on either side fails all but NotEqual).
bool compare(Cmp cmp, double left, double right);

// Combines the outcomes of a list in order: a run of conditions with
// `or_next` and the first one after it without form one OR group; the list
// holds when every group holds. A trailing open group must hold as well.
bool conditions_hold(std::span<const ConditionOutcome> outcomes);

}  // namespace ziz::snap
