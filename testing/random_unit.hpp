#pragma once
// Random compiled scripts of the game data: a unit description of every
// owner, kind, variable type and reference slot, and a program from IrGen.

#include <cstdint>

#include "testing/ir_gen.hpp"
#include "ziz/script/unit.hpp"
#include "ziz/snap/script_ir.hpp"

namespace ziz::testing {

script::UnitHeader random_unit_header(IrGen& gen, std::mt19937_64& rng);
snap::CompiledScript random_compiled_script(std::uint64_t seed, IrGenOptions options = {});

}  // namespace ziz::testing
