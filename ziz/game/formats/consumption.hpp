#pragma once
// The player's consumption statistics of one item use: stimpaks, chems,
// food and the health and water they gave.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ziz/game/state/saved_records.hpp"

namespace ziz::snap {
struct IngestibleData;
}

namespace ziz::game {

// One applied effect of the use: its value change and its duration.
struct UsedEffect {
  EffectChange change;
  double duration = 0;  // seconds
};

// (miscellaneous statistic, amount) pairs the use adds, in order.
std::vector<std::pair<std::uint16_t, double>> consumption_statistics(const std::optional<snap::IngestibleData>& item,
                                                                     const std::vector<UsedEffect>& effects);

}  // namespace ziz::game
