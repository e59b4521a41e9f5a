#pragma once
// The port plays the game's ten official plugins; a PC save names the plugins
// it was made with. The plugin check and the report lines drawn from the
// conversion's counts.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kzr::dizaviriz {

// The port's load order: a plugin's position is its load-order index.
inline constexpr std::array<std::string_view, 10> PORT_PLUGINS = {
    "FalloutNV.esm",         "DeadMoney.esm",    "HonestHearts.esm", "OldWorldBlues.esm", "LonesomeRoad.esm",
    "GunRunnersArsenal.esm", "ClassicPack.esm",  "MercenaryPack.esm", "TribalPack.esm",   "CaravanPack.esm",
};

// The save's plugins the port does not have, in the save's order, repeats kept.
std::vector<std::string> plugins_not_in_port(std::span<const std::string> save_plugins);

// The warning line for a non-empty list of such plugins.
std::string unknown_plugins_line(std::span<const std::string> plugins);

// A list of texts as `["a", "b"]`, each quoted with quotes, backslashes and
// control characters escaped.
std::string quoted_list(std::span<const std::string> texts);
// A text in double quotes, escaped as `quoted_list` does.
std::string quote_text(std::string_view text);

// The lines that tell what the conversion carried over, left out and warned
// about: the totals, the eight largest left-out counts, the first ten
// warnings. The total of warnings also counts `earlier_warnings`, the
// importer's own lines above these.
std::vector<std::string> conversion_report_lines(const std::map<std::string, std::uint64_t>& converted,
                                                 const std::map<std::string, std::uint64_t>& left_out,
                                                 std::span<const std::string> warnings,
                                                 std::size_t earlier_warnings = 0);

}  // namespace kzr::dizaviriz
