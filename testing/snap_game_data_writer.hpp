#pragma once
// Writers of the game-data tables and of the whole third part, mirroring
// ziz/snap/gamedata/tables_*.hpp and ziz/snap/game_data.hpp.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "testing/snap_gamedata2_writer.hpp"
#include "testing/snap_gamedata_writer.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/snap/gamedata/tables_dialogue.hpp"
#include "ziz/snap/gamedata/tables_values.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::testing {

// A hash map's entries in key order, so equal maps give equal bytes.
template <class Map>
auto sorted_entries(const Map& m) {
  std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> out(m.begin(), m.end());
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Any map, written in key order. Only the keys are sorted (one sort per key
// type, not one per table type), and each value is found again by its key.
template <class Map, class FK, class FV>
void write_sorted(SnapWriter& w, const Map& m, FK&& write_key, FV&& write_value) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(m.size());
  for (const auto& entry : m) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  w.count(keys.size());
  for (const auto& k : keys) {
    write_key(w, k);
    write_value(w, m.find(k)->second);
  }
}
template <class Map, class FV>
void write_sorted_form_table(SnapWriter& w, const Map& m, FV&& write_value) {
  write_sorted(w, m, [](SnapWriter& ww, snap::FormId k) { ww.u32(k); }, write_value);
}

void write_id_set(SnapWriter& w, const snap::IdSet& v);
void write_relation_list(SnapWriter& w, const std::vector<snap::Relation>& v);
void write_opt_u32_triple(SnapWriter& w, const snap::OptU32Triple& v);
void write_short_sextet(SnapWriter& w, const snap::ShortSextet& v);
void write_image_space_entry(SnapWriter& w, const snap::ImageSpaceEntry& v);
void write_byte_u32(SnapWriter& w, const snap::ByteU32& v);
void write_name_flag(SnapWriter& w, const snap::NameFlag& v);
void write_u32_triple_list(SnapWriter& w, const std::vector<snap::U32Triple>& v);
void write_caravan_deck(SnapWriter& w, const snap::CaravanDeck& v);
void write_optional_id_list(SnapWriter& w, const std::vector<std::optional<snap::FormId>>& v);
void write_byte_vec(SnapWriter& w, const std::vector<std::uint8_t>& v);

void write_dialogue_response(SnapWriter& w, const snap::DialogueResponse& v);
void write_dialogue_info(SnapWriter& w, const snap::DialogueInfo& v);
void write_topic_triple(SnapWriter& w, const snap::TopicTriple& v);
void write_topic_data(SnapWriter& w, const snap::TopicData& v);
void write_camera_shot(SnapWriter& w, const snap::CameraShot& v);
void write_conditioned_list(SnapWriter& w, const snap::ConditionedList& v);

// The whole third part. The plugin record store is written from `store` with
// the schema of `g.plugin_records`; every hash map goes out in key order.
void write_snap_part3(SnapWriter& w, const snap::GameData& g,
                      const std::vector<StoredRecord>& store = {});

}  // namespace ziz::testing
