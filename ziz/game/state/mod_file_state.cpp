#include "ziz/game/state/mod_file_state.hpp"

#include "ziz/game/state/lazy_tables.hpp"

namespace ziz::game {

// Out of line, where the TTW INI's karma titles are a complete type.
ModFileState::ModFileState() = default;
ModFileState::ModFileState(ModFileState&&) noexcept = default;
ModFileState& ModFileState::operator=(ModFileState&&) noexcept = default;
ModFileState::~ModFileState() = default;

}  // namespace ziz::game
