/*
 * Turns a SimError into its one-line text. The kind picks the sentence, which draws on the fields
 * that kind's factory in the header fills: one or two ids, a count, a name or the unequip flag.
 * The fmt formatter for SimError goes through message() too, so formatting an error and asking for
 * its message give the same words.
 */
#include "ziz/sim/world/errors.hpp"

#include "ziz/snap/form_text.hpp"

namespace ziz::sim {

std::string SimError::message() const {
  using K = SimErrorKind;
  // Rendered ahead of the switch whatever the kind; those that show a count or a name leave it
  // unused.
  const std::string f = snap::form_id_text(id);
  switch (kind) {
    case K::UnknownRef:
      return fmt::format("unknown reference {}", f);
    case K::UnknownBase:
      return fmt::format("unknown base form {}", f);
    case K::UnsupportedSceneBase:
      return fmt::format("{} is not a supported temporary scene base", f);
    case K::NoInventory:
      return fmt::format("{} has no inventory", f);
    case K::NotInventoryItem:
      return fmt::format("{} is not an inventory item", f);
    case K::NonPositiveCount:
      return fmt::format("count must be positive, got {}", count);
    case K::Deleted:
      return fmt::format("{} is not in the world (deleted)", f);
    case K::CannotEquip:
      return fmt::format("{} cannot be equipped", f);
    case K::NoUnequipped:
      return fmt::format("{} has no unequipped {}", f, snap::form_id_text(item));
    case K::UnknownActorValue:
      return fmt::format("unknown actor value {}", name);
    case K::NoActorValues:
      return fmt::format("{} has no actor values", f);
    case K::GameSettingUndefined:
      return fmt::format("the game setting {} is not defined by any plugin", name);
    case K::GameSettingWrongKind:
      return fmt::format("the game setting {} holds another kind of value", name);
    case K::GlobalUndefined:
      return fmt::format("the global {} is not defined by any plugin", name);
    case K::QuestItem:
      return fmt::format("{} is a quest item: the player cannot drop it", f);
    case K::DynamicIdTaken:
      return fmt::format("{} is taken, or not a dynamic FormID", f);
    case K::Broken:
      return fmt::format("{} is broken: it cannot be equipped until it is repaired", f);
    case K::ScriptLocked:
      return fmt::format("{} was locked by a script and cannot be {}", f,
                         unequip ? "unequipped" : "equipped");
    case K::PowerArmour:
      return fmt::format("{} is power armour: the player lacks the training to wear it", f);
    // The depth shown is the constant limit, not a measured depth; the id is the list passed to
    // leveled_nesting.
    case K::LeveledNesting:
      return fmt::format("leveled list nesting deeper than {} at {} (cycle?)",
                         LEVELED_NESTING_LIMIT, f);
  }
  // Each enumerator returns above and there is no default label, so a compiler can warn when a new
  // kind lacks a case.
  return {};
}

}  // namespace ziz::sim
