/*
 * Gives each kind of error its display text, from the number or the text it carries, and separates
 * the kinds a lenient run survives from those that end it.
 */
#include "ziz/script/vm/error.hpp"

#include <fmt/format.h>

namespace ziz::script {

std::string VmError::display() const {
  switch (kind) {
    case VmErrorKind::StepBudget: return fmt::format("step budget of {} statements exceeded", number);
    case VmErrorKind::OpcodeNotInTable:
      return fmt::format("opcode 0x{:04X} is not in the function table", number);
    case VmErrorKind::Undecodable: return fmt::format("undecodable {}", text);
    case VmErrorKind::MalformedExpression: return fmt::format("malformed expression: {}", text);
    case VmErrorKind::NotBuilt: return fmt::format("not built yet: {}", text);
    case VmErrorKind::NoElementAtKey: return fmt::format("no element at key {}", text);
    case VmErrorKind::CalledOnNoReference: return fmt::format("{} called on no reference", text);
    case VmErrorKind::HostError:
    case VmErrorKind::Message:
    case VmErrorKind::CommandError: return text;
  }
  // Reached only when kind holds a value outside the enumerators.
  return text;
}

bool VmError::recoverable() const {
  auto tag = static_cast<std::uint16_t>(kind);
  // A range test on the order of the enumerators: 3 to 7 pass. Inserting or moving a kind in the
  // enum changes the answer.
  return tag >= static_cast<std::uint16_t>(VmErrorKind::MalformedExpression) &&
         tag <= static_cast<std::uint16_t>(VmErrorKind::NoElementAtKey);
}

}  // namespace ziz::script
