#pragma once
// Tables that are costly to build and not always needed: each is built the
// first time it is asked for and kept, never rebuilt when its sources change.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/base/json.hpp"

#include "ziz/esm/raw.hpp"
#include "ziz/game/state/ysi_rules.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/snap/gamedata/plugin_records.hpp"

namespace ziz::game {

// The instant the first game of the process was created; taken on the first
// call (`new_game` makes it), the same ever after.
std::chrono::steady_clock::time_point creation_instant();
// The instant when it has been taken; GetTimePlayed answers 0 before.
std::optional<std::chrono::steady_clock::time_point> creation_instant_if_taken();

// A record's subrecords decoded against the schema, in record order, with
// enumeration names turned into their numbers. Of actor records only the
// subrecords the game logic reads are kept; one that does not decode is left
// out, and a record that cannot be split gives none.
snap::DecodedSubrecords decode_record_values(const esm::Schema& schema, const esm::RawRecord& record);

// ---- karma titles ---------------------------------------------------------------

// The titles of the three karma bands by level (from 1).
struct KarmaTitles {
  std::map<std::uint32_t, std::string> good;
  std::map<std::uint32_t, std::string> neutral;
  std::map<std::uint32_t, std::string> evil;
  friend bool operator==(const KarmaTitles&, const KarmaTitles&) = default;
};

// The "Karma Titles" section of the TTW INI text: keys sKarmicTitleGood,
// sKarmicTitleNeutral and sKarmicTitleEvil followed by a level.
KarmaTitles parse_karma_titles(std::string_view text);

// The table for the INI text when there is one; three empty bands without.
KarmaTitles karma_titles_table(std::optional<std::string_view> ini_text);

inline constexpr std::string_view TTW_INI = "NVSE\\Plugins\\TTW.ini";

// The title of a band ("Good" and "Very Good", "Evil" and "Very Evil", any
// other text neutral) at a level; from level 31 on, the band's highest title
// of level 30 or more stands for the levels above it.
std::optional<std::string> karma_title(const KarmaTitles& table, std::int64_t level, std::string_view band);

// ---- sorting-icon rule index -------------------------------------------------------

// Indexes the loaded tag rules (by their position in the rule list) by
// form, by form type, or as general rules.
YsiRuleIndex build_ysi_rule_index(std::span<const YsiRule> rules, std::span<const std::string> plugin_names);

}  // namespace ziz::game
