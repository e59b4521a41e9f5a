/*
 * Decodes condition lists from the stream and supplies the two steps that evaluate them. A list
 * reader calls the condition reader, which calls those for receiver, arguments and operand in
 * stream order; the first error ends the whole read. At evaluation, compare judges one result and
 * conditions_hold folds the outcomes together.
 */
#include "ziz/snap/gamedata/conditions.hpp"

#include <bit>

namespace ziz::snap {

Result<RunOn> read_run_on(SnapReader& r) {
  switch (ZIZ_TRY(read_variant(r, "RunOn", 6))) {
    case 0: return RunOn(RunOnSubject{});
    case 1: return RunOn(RunOnTarget{});
    case 2: return RunOn(RunOnReference{ZIZ_TRY(read_opt_u32(r))});
    case 3: return RunOn(RunOnCombatTarget{});
    case 4: return RunOn(RunOnLinkedReference{});
    // Only tag 5 gets here, because read_variant has already refused 6 and above.
    default: return RunOn(RunOnId{ZIZ_TRY(read_u32(r))});
  }
}

Result<Operand> read_operand(SnapReader& r) {
  if (ZIZ_TRY(read_variant(r, "Operand", 2)) == 0) {
    return Operand(std::bit_cast<double>(ZIZ_TRY(read_fixed64(r))));
  }
  return Operand(GlobalOperand{ZIZ_TRY(read_opt_u32(r))});
}

Result<std::vector<ArgValue>> read_arg_values(SnapReader& r) { return read_list(r, read_arg_value); }

Result<Condition> read_condition(SnapReader& r) {
  Condition c;
  // The cast yields a named enumerator, since the tag is held to 0 through 5.
  c.cmp = static_cast<Cmp>(ZIZ_TRY(read_variant(r, "Cmp", 6)));
  c.or_next = ZIZ_TRY(read_bool(r));
  c.run_on = ZIZ_TRY(read_run_on(r));
  c.function = ZIZ_TRY(read_u16(r));
  c.params = ZIZ_TRY(read_arg_values(r));
  c.operand = ZIZ_TRY(read_operand(r));
  return c;
}

Result<ConditionList> read_condition_list(SnapReader& r) { return read_list(r, read_condition); }

bool compare(Cmp cmp, double left, double right) {
  switch (cmp) {
    case Cmp::Equal: return left == right;
    case Cmp::NotEqual: return left != right;
    case Cmp::Greater: return left > right;
    case Cmp::GreaterOrEqual: return left >= right;
    case Cmp::Less: return left < right;
    case Cmp::LessOrEqual: return left <= right;
  }
  // Reached only by a Cmp value outside the enumerators, which then counts as a failed comparison.
  return false;
}

bool conditions_hold(std::span<const ConditionOutcome> outcomes) {
  bool all = true;    // AND over the closed groups
  bool group = false; // OR over the open group
  bool last_open = false;
  for (const ConditionOutcome& o : outcomes) {
    const bool either = group || o.result;
    if (o.or_next) {
      group = either;
    } else {
      all = all && either;
      // The next group starts empty; a true left here would satisfy it unearned.
      group = false;
    }
    last_open = o.or_next;
  }
  // With no outcomes, all stays true and the list holds.
  return all && (!last_open || group);
}

}  // namespace ziz::snap
