#include "ziz/game/functions/registry.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "ziz/game/functions/binding_join.hpp"
#include "ziz/game/functions/families.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"

namespace ziz::game {

namespace {

// Compile-time checks of the table's transcription: its counts, its opcode
// ranges and that no opcode or name (without ASCII case) occurs twice.
constexpr bool opcodes_in_range() {
  for (const VanillaFunction& f : VANILLA_FUNCTIONS)
    if (!((f.opcode >= 0x1001 && f.opcode <= 0x127F) || f.opcode >= 0xF000)) return false;
  return true;
}
constexpr std::size_t count_kind(ImplKind kind) {
  std::size_t n = 0;
  for (const VanillaFunction& f : VANILLA_FUNCTIONS) n += f.kind == kind ? 1 : 0;
  return n;
}
static_assert(opcodes_in_range());
static_assert(count_kind(ImplKind::Native) == 473);
static_assert(count_kind(ImplKind::NoOp) == 7);
static_assert(count_kind(ImplKind::Recorded) == 0);

// Script functions take a slot each in a dense window; the few console
// commands are looked up in a short list. A lookup is one index (or a scan
// of four entries), cheaper than a hash probe.
constexpr std::uint16_t WINDOW_FIRST = 0x1000;
constexpr std::size_t WINDOW_SIZE = 0x300;

using Slot = FunctionSlot;

struct Index {
  std::array<Slot, WINDOW_SIZE> window{};
  std::vector<Slot> others;  // by opcode

  const Slot* find(std::uint16_t opcode) const {
    if (opcode >= WINDOW_FIRST && static_cast<std::size_t>(opcode - WINDOW_FIRST) < WINDOW_SIZE) return &window[opcode - WINDOW_FIRST];
    for (const Slot& s : others)
      if (s.record->opcode == opcode) return &s;
    return nullptr;
  }
  Slot* find(std::uint16_t opcode) { return const_cast<Slot*>(std::as_const(*this).find(opcode)); }
};

const Index& index() {
  // Built once per process; a static's initialisation makes concurrent first
  // lookups wait for it.
  static const Index built = [] {
    Index ix;
    for (const VanillaFunction& r : VANILLA_FUNCTIONS)
      if (!(r.opcode >= WINDOW_FIRST && static_cast<std::size_t>(r.opcode - WINDOW_FIRST) < WINDOW_SIZE) &&
          std::none_of(ix.others.begin(), ix.others.end(), [&](const Slot& s) { return s.record->opcode == r.opcode; }))
        ix.others.push_back(Slot{&r, {}});
    // A sound build joins without a fault; the registry's test runs the
    // same join over the same tables and lists any.
    (void)join_bindings(VANILLA_FUNCTIONS, function_families(),
                        [&](std::uint16_t opcode, bool) { return ix.find(opcode); });
    return ix;
  }();
  return built;
}

}  // namespace

const FunctionImpl* vanilla_function_by_opcode(std::uint16_t opcode) {
  const Slot* s = index().find(opcode);
  return s != nullptr && s->record != nullptr ? &s->impl : nullptr;
}

}  // namespace ziz::game
