/*
 * Fills a compiled script from two random sources: `gen` supplies the texts, bytes and program,
 * while `rng` supplies numbers and choices of variant. Both are derived from one seed and advance
 * as they are used, so the order of the draws is part of what a seed means. The header can also be
 * made alone, with the caller providing both sources.
 */
#include "testing/random_unit.hpp"

#include <memory>

namespace ziz::testing {

using namespace ziz::script;

namespace {

// `n` must not be zero. The plain remainder gives the same result with every standard library,
// which a standard distribution does not promise; for small `n` the bias is negligible.
std::uint64_t below(std::mt19937_64& rng, std::uint64_t n) { return rng() % n; }
std::uint32_t u32(std::mt19937_64& rng) { return static_cast<std::uint32_t>(rng()); }

UnitOwner owner(IrGen& gen, std::mt19937_64& rng) {
  switch (below(rng, 8)) {
    case 0: return UnitOwner::Script{u32(rng)};
    case 1: return UnitOwner::QuestStage{u32(rng), static_cast<std::int64_t>(rng()), u32(rng)};
    case 2: return UnitOwner::DialogueResult{u32(rng), below(rng, 2) == 1};
    case 3: return UnitOwner::Package{u32(rng), static_cast<PackageEvent>(below(rng, 3))};
    case 4: return UnitOwner::TerminalItem{u32(rng), u32(rng)};
    case 5: return UnitOwner::PerkEntry{u32(rng), u32(rng)};
    case 6: return UnitOwner::Patrol{u32(rng)};
    default: return UnitOwner::Other{gen.text(), u32(rng), u32(rng)};
  }
}

}  // namespace

UnitHeader random_unit_header(IrGen& gen, std::mt19937_64& rng) {
  UnitHeader out;
  out.unit_name = gen.text();
  out.owner = owner(gen, rng);
  switch (below(rng, 4)) {
    case 0: out.kind = ScriptKind::Kind0{}; break;
    case 1: out.kind = ScriptKind::Kind1{}; break;
    case 2: out.kind = ScriptKind::Kind2{}; break;
    default: out.kind = ScriptKind::Kind3{static_cast<std::uint16_t>(rng())}; break;
  }
  for (auto& n : out.numbers) n = u32(rng);
  for (auto n = below(rng, 4); n > 0; --n) {
    // The empty braces only hold the place of the kind, which the switch then sets in every case.
    VarDecl d{u32(rng), gen.text(), {}};
    switch (below(rng, 3)) {
      case 0: d.kind = VarType::Int{}; break;
      case 1: d.kind = VarType::FloatOrRef{}; break;
      default: d.kind = VarType::Other{gen.text()}; break;
    }
    out.vars.push_back(std::move(d));
  }
  for (auto n = below(rng, 4); n > 0; --n) {
    switch (below(rng, 3)) {
      case 0: out.refs.push_back(RefSlot::Form{u32(rng)}); break;
      case 1: out.refs.push_back(RefSlot::Local{u32(rng)}); break;
      default: out.refs.push_back(RefSlot::Unmapped{u32(rng)}); break;
    }
  }
  out.flag = below(rng, 2) == 1;
  out.compiled = gen.bytes();
  if (below(rng, 2) == 1) out.source = gen.text();
  return out;
}

snap::CompiledScript random_compiled_script(std::uint64_t seed, IrGenOptions options) {
  IrGen gen(seed, options);
  // XOR with a nonzero constant guarantees that this seed differs from the one given to `gen`.
  std::mt19937_64 rng(seed ^ 0x9E3779B97F4A7C15ull);
  snap::CompiledScript out;
  out.header = random_unit_header(gen, rng);
  // Passes a number from 0 to 3, drawn after all of the header's values.
  out.body = gen.body(below(rng, 4));
  out.number = rng();
  out.display_name = std::make_shared<const std::string>(gen.text());
  return out;
}

}  // namespace ziz::testing
