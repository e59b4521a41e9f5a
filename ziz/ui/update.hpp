#pragma once
// Dependency tracking of trait programs and the bounded fixed-point update.

#include <cstdint>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

inline constexpr int UPDATE_PASS_LIMIT = 32;

// A store from outside the update: stamps, compares, notifies.
void store_trait_value(Ui& ui, std::uint32_t slot, std::uint32_t trait, TraitValue value);
void register_dependencies(Ui& ui, std::uint32_t slot, std::uint32_t trait);
void unregister_dependencies(Ui& ui, std::uint32_t slot, std::uint32_t trait);
void notify_dependants(Ui& ui, std::uint32_t slot, std::uint32_t trait, bool queue_self);

// Runs queued programs until nothing changes; the number of value changes made.
std::uint64_t update_tiles(Ui& ui);

}  // namespace ziz::ui
