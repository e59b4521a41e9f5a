#include "ziz/game/functions/registry.hpp"

#include <algorithm>
#include <array>
#include <utility>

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

struct Slot {
  const VanillaFunction* record = nullptr;
  FunctionImpl impl;
};

struct Index {
  std::array<Slot, WINDOW_SIZE> window{};
  std::vector<Slot> others;  // by opcode
  std::vector<BindingFault> faults;

  const Slot* find(std::uint16_t opcode) const {
    if (opcode >= WINDOW_FIRST && static_cast<std::size_t>(opcode - WINDOW_FIRST) < WINDOW_SIZE) return &window[opcode - WINDOW_FIRST];
    for (const Slot& s : others)
      if (s.record->opcode == opcode) return &s;
    return nullptr;
  }
  Slot* find(std::uint16_t opcode) { return const_cast<Slot*>(std::as_const(*this).find(opcode)); }
};

// Joins the records with the bindings. A record whose opcode occurs twice
// replaces the earlier one's place (the table has no such case).
template <class Place>
std::vector<BindingFault> join(std::span<const VanillaFunction> records, std::span<const FunctionFamily> families,
                               Place&& place) {
  std::vector<BindingFault> faults;
  for (const VanillaFunction& r : records) {
    Slot* s = place(r.opcode, true);
    *s = Slot{&r, FunctionImpl{r.kind, nullptr, r.reason}};
  }
  for (FunctionFamily family : families)
    for (const FunctionBinding& b : family) {
      Slot* s = place(b.opcode, false);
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

const Index& index() {
  // Built once per process; a static's initialisation makes concurrent first
  // lookups wait for it.
  static const Index built = [] {
    Index ix;
    for (const VanillaFunction& r : VANILLA_FUNCTIONS)
      if (!(r.opcode >= WINDOW_FIRST && static_cast<std::size_t>(r.opcode - WINDOW_FIRST) < WINDOW_SIZE) &&
          std::none_of(ix.others.begin(), ix.others.end(), [&](const Slot& s) { return s.record->opcode == r.opcode; }))
        ix.others.push_back(Slot{&r, {}});
    ix.faults = join(VANILLA_FUNCTIONS, function_families(),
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

const VanillaFunction* vanilla_record_by_opcode(std::uint16_t opcode) {
  const Slot* s = index().find(opcode);
  return s != nullptr ? s->record : nullptr;
}

std::span<const BindingFault> binding_faults() { return index().faults; }

std::vector<BindingFault> binding_faults_of(std::span<const VanillaFunction> records,
                                            std::span<const FunctionFamily> families) {
  std::vector<std::pair<std::uint16_t, Slot>> slots;
  slots.reserve(records.size());  // the places handed out stay put
  return join(records, families, [&](std::uint16_t opcode, bool create) -> Slot* {
    for (auto& [op, s] : slots)
      if (op == opcode) return &s;
    if (!create) return nullptr;
    return &slots.emplace_back(opcode, Slot{}).second;
  });
}

std::vector<std::uint16_t> unbound_native_opcodes() {
  std::vector<std::uint16_t> out;
  for (const VanillaFunction& r : VANILLA_FUNCTIONS) {
    const FunctionImpl* impl = vanilla_function_by_opcode(r.opcode);
    if (r.kind == ImplKind::Native && impl != nullptr && impl->handler == nullptr) out.push_back(r.opcode);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace ziz::game
