#pragma once
// The begin, end and change procedures of an AI package: its result
// script, its topic, its idle and the actor's package blocks.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

enum class PackageProcedure : std::uint8_t { Begin = 0, End = 1, Change = 2 };

// Runs the package's procedure at `position` for the actor; true when one
// of the actor's package blocks ran.
bool run_package_procedure(Game& game, FormId actor, FormId package, PackageProcedure position);

}  // namespace ziz::game
