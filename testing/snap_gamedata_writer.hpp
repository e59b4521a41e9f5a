/*
 * Turns game-data values into encoded bytes and checks a reader against such bytes. The declared
 * writers take the SnapWriter first and the value second, so one can serve as the element callback
 * of another or of write_table. Tables come in as vectors of pairs, which lets a caller choose the
 * order and repeat keys; table_of gives the map to compare with what a reader returns. The bytes
 * can then go to read_all for the decoded value and to truncation_fault for the behavior on cut
 * input.
 */
#pragma once
// Writers of the game-data part's elements and tables, mirroring the readers
// in ziz/snap/args.hpp and ziz/snap/gamedata/ one to one.

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "testing/snap_writer.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/snap/args.hpp"
#include "ziz/snap/gamedata/combat_style.hpp"
#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/items.hpp"
#include "ziz/snap/gamedata/misc_records.hpp"
#include "ziz/snap/gamedata/packages.hpp"
#include "ziz/snap/gamedata/perks.hpp"
#include "ziz/snap/gamedata/tables.hpp"

namespace ziz::testing {

// The character rule writes the scalar value as a plain varint.
void write_char(SnapWriter& w, char32_t c);
void write_value(SnapWriter& w, const snap::Value& v);
void write_arg_value(SnapWriter& w, const snap::ArgValue& v);
// write_function_entry hands this to SnapWriter::list for the parameter encodings of a function,
// so it must stay callable with a writer and one element.
void write_param_enc(SnapWriter& w, const snap::ParamEnc& v);

void write_u32_list(SnapWriter& w, const std::vector<std::uint32_t>& v);
void write_string_vec(SnapWriter& w, const std::vector<std::string>& v);
void write_u64_list(SnapWriter& w, const std::vector<std::uint64_t>& v);
void write_float_pair(SnapWriter& w, const snap::FloatPair& v);
void write_u64_pair(SnapWriter& w, const snap::U64Pair& v);
void write_u32_i32_pair_list(SnapWriter& w, const std::vector<snap::U32I32Pair>& v);

void write_run_on(SnapWriter& w, const snap::RunOn& v);
void write_operand(SnapWriter& w, const snap::Operand& v);
void write_condition(SnapWriter& w, const snap::Condition& v);
void write_condition_list(SnapWriter& w, const snap::ConditionList& v);

void write_package_type(SnapWriter& w, const snap::PackageType& v);
void write_package_schedule(SnapWriter& w, const snap::PackageSchedule& v);
void write_location_kind(SnapWriter& w, const snap::LocationKind& v);
void write_target_kind(SnapWriter& w, const snap::TargetKind& v);
void write_package_event_forms(SnapWriter& w, const snap::PackageEventForms& v);
void write_idle_set(SnapWriter& w, const snap::IdleSet& v);
void write_package_range_data(SnapWriter& w, const snap::PackageRangeData& v);
void write_package_form_data(SnapWriter& w, const snap::PackageFormData& v);
void write_package(SnapWriter& w, const snap::PackageData& v);

void write_perk_entry_point(SnapWriter& w, const snap::PerkEntryPoint& v);
void write_perk_effect(SnapWriter& w, const snap::PerkEffect& v);
void write_perk_entry(SnapWriter& w, const snap::PerkEntry& v);
void write_perk(SnapWriter& w, const snap::PerkData& v);

void write_combat_style(SnapWriter& w, const snap::CombatStyleData& v);

void write_item_data(SnapWriter& w, const snap::ItemData& v);
void write_ingestible_data(SnapWriter& w, const snap::IngestibleData& v);
void write_effect_item(SnapWriter& w, const snap::EffectItem& v);
void write_effect_list(SnapWriter& w, const std::vector<snap::EffectItem>& v);
void write_destruction_stage(SnapWriter& w, const snap::DestructionStage& v);
void write_destruction_data(SnapWriter& w, const snap::DestructionData& v);

void write_challenge(SnapWriter& w, const snap::ChallengeData& v);
void write_region_weather_entry(SnapWriter& w, const snap::RegionWeatherEntry& v);
void write_region_weather(SnapWriter& w, const snap::RegionWeather& v);
void write_region(SnapWriter& w, const snap::RegionData& v);
void write_idle_data(SnapWriter& w, const snap::IdleData& v);
void write_recipe(SnapWriter& w, const snap::RecipeData& v);
void write_ref_point(SnapWriter& w, const snap::RefPoint& v);
void write_ref_point_list(SnapWriter& w, const std::vector<snap::RefPoint>& v);
void write_quest_stage_entry(SnapWriter& w, const snap::QuestStageEntry& v);

// A table from entries in the order given (equal keys may repeat).
template <class K, class V, class FK, class FV>
void write_table(SnapWriter& w, const std::vector<std::pair<K, V>>& entries, FK&& write_key,
                 FV&& write_value) {
  // Counts pairs, not distinct keys: {1,a}, {2,b}, {1,c} writes 3, though table_of turns the same
  // entries into two.
  w.count(entries.size());
  for (const auto& [k, v] : entries) {
    write_key(w, k);
    write_value(w, v);
  }
}

// Fixes the key encoding to u32 for tables keyed by form ID, so callers supply the value writer
// alone.
template <class V, class FV>
void write_form_table(SnapWriter& w, const std::vector<std::pair<snap::FormId, V>>& entries,
                      FV&& write_value) {
  write_table(w, entries, [](SnapWriter& ww, snap::FormId k) { ww.u32(k); }, write_value);
}

// The map a reader builds from those entries: the last of equal keys wins.
template <class K, class V>
HashMap<K, V> table_of(const std::vector<std::pair<K, V>>& entries) {
  HashMap<K, V> out;
  // Assigning over an existing key is what lets the last one win; a plain insert would keep the
  // first. The entries {1,a}, {2,b}, {1,c} give 1 -> c and 2 -> b.
  for (const auto& [k, v] : entries) out.insert_or_assign(k, v);
  return out;
}

// The tables of those records, entries in the order given.
void write_package_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::PackageData>>& entries);
void write_idle_marker_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::IdleSet>>& entries);
void write_perk_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::PerkData>>& entries);
void write_combat_style_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::CombatStyleData>>& entries);
void write_item_record_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::ItemData>>& entries);
void write_ingestible_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::IngestibleData>>& entries);
void write_effect_list_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, std::vector<snap::EffectItem>>>& entries);
void write_destructible_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::DestructionData>>& entries);
void write_challenge_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::ChallengeData>>& entries);
void write_region_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::RegionData>>& entries);
void write_idle_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::IdleData>>& entries);
void write_recipe_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::RecipeData>>& entries);
void write_ref_point_list_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, std::vector<snap::RefPoint>>>& entries);

// Reads `bytes` with `read` and requires that nothing is left over.
template <class F>
auto read_all(const Bytes& bytes, F&& read) -> decltype(read(std::declval<snap::SnapReader&>())) {
  // Source and reader end with this call, so a result must not refer back to either of them.
  snap::MemorySource src(bytes);
  snap::SnapReader r(src);
  auto res = read(r);
  // A failed read returns its own error here. Checking the end first would hide it behind a
  // complaint about unread bytes.
  if (!res) return res;
  // The error is wrapped again because the result type of `read` differs from that of expect_end;
  // its error type must accept this one.
  if (auto end = r.expect_end(); !end) return std::unexpected(end.error());
  return res;
}

// Reads every proper prefix of `bytes` with `read` and checks that each fails
// with the end-of-data error "{n} bytes past the end at {at}", where the
// missing run starts at or before the cut and reaches past it. Returns a
// description of the first prefix that does not, or nothing.
template <class F>
std::optional<std::string> truncation_fault(const Bytes& bytes, F&& read) {
  // Static, so the pattern is compiled once for each instantiation and not once for each prefix.
  static const std::regex END(R"(^(\d+) bytes past the end at (\d+)$)");
  // Starts with the empty prefix and stops short of the full length, which is expected to read.
  // Empty `bytes` gives no prefix to try, so the result is nullopt without a call to `read`.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    snap::MemorySource src(std::span<const std::uint8_t>(bytes.data(), cut));
    snap::SnapReader r(src);
    auto res = read(r);
    // Success means that the reader never needed the bytes after the cut. If `read` uses 5 bytes
    // of a 7-byte input, this returns at cut 5.
    if (res) return "prefix of " + std::to_string(cut) + " bytes was read whole";
    std::smatch m;
    // The match results hold iterators into this string, so it must be a reference to the message
    // inside `res`, which lives until the end of the loop body.
    const std::string& msg = res.error().message;
    if (!std::regex_match(msg, m, END)) {
      return "prefix of " + std::to_string(cut) + " bytes: " + msg;
    }
    const std::optional<std::uint64_t> n = parse_unsigned<std::uint64_t>(m[1].str());
    const std::optional<std::uint64_t> at = parse_unsigned<std::uint64_t>(m[2].str());
    // With cut 5, "4 bytes past the end at 3" passes, since 3 <= 5 and 3 + 4 = 7 > 5. "2 bytes
    // past the end at 3" is reported, since that run ends at 5 and would have fitted. Digits that
    // do not parse as 64-bit numbers are reported too.
    if (!n || !at || *at > cut || *at + *n <= cut) {
      return "prefix of " + std::to_string(cut) + " bytes: " + msg;
    }
  }
  return std::nullopt;
}

}  // namespace ziz::testing
