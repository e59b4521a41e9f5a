#pragma once
// Trait programs: operator names, src selectors, and one evaluation, which
// reads the tree and reports what it read and relied on.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

// The operator code of an element name, NOT_AN_OPERATOR when it is none.
std::uint8_t operator_code(std::string_view name);

TraitSource parse_source(std::string_view text);

std::optional<TileId> resolve_source(const Ui& ui, TileId tile, const TraitSource& source,
                                     std::vector<Watch>& watches);

TraitValue eval_trait(const Ui& ui, TileId tile, std::span<const TraitStep> steps,
                      std::uint64_t& input_stamp, std::vector<TraitRead>& reads,
                      std::vector<Watch>& watches);

}  // namespace ziz::ui
