#pragma once
// The saved script variables of a reference carried into its script
// instance: the script chosen, each variable checked against its
// declaration and its value mapped into the load order.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/mod_index.hpp"

namespace ziz::snap {
struct GameData;
struct WorldData;
}  // namespace ziz::snap

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;
using ReportCounts = std::map<std::string, std::uint64_t>;

// True when at least one variable was stored; every variable that cannot be
// is one left-out entry under `category`, each stored one a count of
// `count_key`.
bool convert_saved_ref_vars(Game& game, const snap::GameData& data, const snap::WorldData& world, FormId reference,
                            const save::ScriptExtra& saved, const save::ModIndexMap& mods,
                            const std::map<FormId, FormId>& created_ref_ids, std::string_view count_key,
                            std::string_view category, ReportCounts& converted, ReportCounts& left_out);

}  // namespace ziz::game
