#pragma once
// Enabled state: a reference's own flag, or its enable parent's through a
// chain of links, with the change journal every such change feeds.

#include <optional>

#include "ziz/sim/world/world.hpp"

namespace ziz::sim {

// The world's own link when it records one (which may be none), else the
// placed record's.
std::optional<EnableLink> enable_link(const World& w, FormId id);
SimResult<bool> ref_enabled(const World& w, FormId id);
SimResult<void> set_enabled(World& w, FormId id, bool enabled);
SimResult<void> set_deleted(World& w, FormId id, bool deleted);
void set_enable_parent(World& w, FormId id, std::optional<FormId> parent);
void mark_state_explicit(World& w, FormId id);
void journal_change(World& w, FormId id, std::uint64_t stamp);

}  // namespace ziz::sim
