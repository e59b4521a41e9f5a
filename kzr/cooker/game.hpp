#pragma once
// Finding the game's Data folder: `--game`, the installers' registry keys,
// then Steam's libraries.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzr/cooker/platform.hpp"

namespace kzr::cooker {

// The folder itself or its "Data" subfolder, whichever holds FalloutNV.esm.
std::optional<std::filesystem::path> data_dir(const std::filesystem::path& folder);

// The value of a `reg query` output: the first REG_SZ or REG_EXPAND_SZ line of
// that name, as stored.
std::optional<std::string> parse_reg_value(std::string_view output, std::string_view name);
std::optional<std::string> reg_value(System& sys, const std::string& key, const std::string& name);

// The library paths of a "libraryfolders.vdf" text: its "path" lines only.
std::vector<std::string> steam_library_paths(std::string_view vdf);

std::vector<std::filesystem::path> steam_dirs(System& sys);
std::optional<std::filesystem::path> find_game(System& sys);

}  // namespace kzr::cooker
