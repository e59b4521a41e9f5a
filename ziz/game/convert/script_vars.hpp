#pragma once
// The script variables a PC save holds for a changed reference or actor
// carried into the game's instances.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "ziz/game/convert/report.hpp"
#include "ziz/game/state/saved_records.hpp"

namespace ziz::save {
struct ScriptExtra;
struct ModIndexMap;
}  // namespace ziz::save

namespace ziz::game {

struct Game;

// Stores the saved variables of one reference into its instance, each
// through the declared type of its script; what cannot be carried is
// counted in `left_out` under `category` with its reason. True when a
// variable was stored.
bool convert_saved_ref_vars(Game& game, FormId reference, const save::ScriptExtra& saved,
                            const save::ModIndexMap& mod_index, const std::map<FormId, FormId>& created_forms,
                            std::string_view count_key, std::string_view category, ReportCounts& converted,
                            ReportCounts& left_out);

}  // namespace ziz::game
