#pragma once
// One override folder below "meshes\AnimGroupOverride": its ".kf" files
// for the third- and first-person views ("_male" and "_1stperson" first
// folders), the weighted choice sets its "chances.txt" files make, and the
// files that apply only with weapon mods ("mod1", "mod23" ... folders).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "ziz/game/state/anim_state.hpp"

namespace ziz::game {

inline constexpr std::string_view ANIM_OVERRIDE_FOLDER = "AnimGroupOverride";

// '/' as '\', no leading or trailing '\', ASCII lower case.
std::string anim_folder_key(std::string_view folder);
// mod1 -> 1, mod23 -> 6, MOD321 -> 7; anything else none.
std::optional<std::uint8_t> parse_mod_folder_name(std::string_view name);
// Lower-cased file name (or stem) -> finite, non-negative weight.
std::map<std::string, double> read_anim_chances(std::string_view text);
// Files below a configured folder nested in this one are left to that
// folder's own entry.
AnimFolderScan scan_anim_folder(std::string_view folder, const std::set<std::string>& configured);

}  // namespace ziz::game
