#pragma once
// The interpreter's one error type: a kind and its payload, with a fixed
// display text per kind.

#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include "ziz/base/result.hpp"

namespace ziz::script {

enum class VmErrorKind : std::uint16_t {
  StepBudget,           // payload: the run's step limit
  OpcodeNotInTable,     // payload: the opcode
  Undecodable,          // payload: a fixed text naming what
  MalformedExpression,
  HostError,
  NotBuilt,
  Message,
  NoElementAtKey,       // payload: the key as text
  CalledOnNoReference,  // payload: the function's name
  CommandError,
};

struct VmError {
  VmErrorKind kind = VmErrorKind::Message;
  std::uint64_t number = 0;  // StepBudget's limit or OpcodeNotInTable's opcode
  std::string text;          // every other kind's payload

  static VmError step_budget(std::uint64_t limit) { return {VmErrorKind::StepBudget, limit, {}}; }
  static VmError opcode_not_in_table(std::uint16_t opcode) {
    return {VmErrorKind::OpcodeNotInTable, opcode, {}};
  }
  static VmError undecodable(const char* what) { return {VmErrorKind::Undecodable, 0, what}; }
  static VmError malformed(std::string t) { return {VmErrorKind::MalformedExpression, 0, std::move(t)}; }
  static VmError host(std::string t) { return {VmErrorKind::HostError, 0, std::move(t)}; }
  static VmError not_built(std::string t) { return {VmErrorKind::NotBuilt, 0, std::move(t)}; }
  static VmError message(std::string t) { return {VmErrorKind::Message, 0, std::move(t)}; }
  static VmError no_element(std::string key) { return {VmErrorKind::NoElementAtKey, 0, std::move(key)}; }
  static VmError no_reference(std::string name) {
    return {VmErrorKind::CalledOnNoReference, 0, std::move(name)};
  }
  static VmError command(std::string t) { return {VmErrorKind::CommandError, 0, std::move(t)}; }

  // The text the game shows.
  std::string display() const;
  // A run that is not strict reports these and goes on with the next statement.
  bool recoverable() const;

  friend bool operator==(const VmError&, const VmError&) = default;
};

template <class T>
using VmResult = Expected<T, VmError>;

inline std::unexpected<VmError> vm_fail(VmError e) { return std::unexpected(std::move(e)); }

// The common failures, spelled once.
inline constexpr const char* NO_STORE = "the extender's values in this host";
inline constexpr const char* STRING_FOR_NUMBER = "a string where a number is expected (use #)";

}  // namespace ziz::script
