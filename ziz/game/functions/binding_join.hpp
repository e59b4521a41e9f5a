#pragma once
// Joining the registry's records with the bindings the families export: the
// one rule the lookup index is built by, and that a check of any other table
// of records against its families runs too.

#include <span>
#include <vector>

#include "ziz/game/functions/registry.hpp"

namespace ziz::game {

// A record's place in an index, and how its calls are carried out.
struct FunctionSlot {
  const VanillaFunction* record = nullptr;
  FunctionImpl impl;
};

// `place(opcode, create)` gives the slot of the opcode, a new one when
// `create`, or null when there is none. A record whose opcode occurs twice
// replaces the earlier one's place (the game's table has no such case).
template <class Place>
std::vector<BindingFault> join_bindings(std::span<const VanillaFunction> records,
                                        std::span<const FunctionFamily> families, Place&& place) {
  std::vector<BindingFault> faults;
  for (const VanillaFunction& r : records) {
    FunctionSlot* s = place(r.opcode, true);
    *s = FunctionSlot{&r, FunctionImpl{r.kind, nullptr, r.reason}};
  }
  for (FunctionFamily family : families)
    for (const FunctionBinding& b : family) {
      FunctionSlot* s = place(b.opcode, false);
      if (s == nullptr || s->record == nullptr) {
        faults.push_back({BindingFault::Kind::NoRecord, b.opcode});
      } else if (s->record->kind != ImplKind::Native) {
        faults.push_back({BindingFault::Kind::NotNative, b.opcode});
      } else if (s->impl.handler != nullptr) {
        faults.push_back({BindingFault::Kind::TwoHandlers, b.opcode});
      } else {
        s->impl.handler = b.handler;
      }
    }
  return faults;
}

}  // namespace ziz::game
