/*
 * Declares functions that each append one value to the SnapWriter passed in, so successive calls
 * build a single stream. Larger writers rest on smaller ones: write_plugin_records takes a schema
 * and StoredRecord values, and write_quest goes through the stage and objective tables. Tables are
 * taken as vectors of pairs instead of maps, which lets a caller choose the entry order and even
 * repeat a key; ordered_of then gives the map to expect from such entries.
 */
#pragma once
// Writers of the plugin record store, messages, notes, terminals, the small
// records, actor bases, quests, leveled lists, casinos and text-list records,
// mirroring their readers in ziz/snap/gamedata/ one to one.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/snap_gamedata_writer.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/esm/schema.hpp"
#include "ziz/snap/gamedata/actor_base.hpp"
#include "ziz/snap/gamedata/leveled.hpp"
#include "ziz/snap/gamedata/messages.hpp"
#include "ziz/snap/gamedata/plugin_records.hpp"
#include "ziz/snap/gamedata/quests.hpp"
#include "ziz/snap/gamedata/small_records.hpp"

namespace ziz::testing {

void write_prim(SnapWriter& w, esm::Prim p);
// Mutually recursive with write_field_def, since a struct's fields have types that may be structs
// again. Both have to be declared before either body.
void write_typedef(SnapWriter& w, const esm::TypeDef& t);
void write_field_def(SnapWriter& w, const esm::FieldDef& f);
void write_flag_names(SnapWriter& w, const std::vector<esm::FlagName>& v);
void write_enum_names(SnapWriter& w, const std::vector<esm::EnumValue>& v);
void write_subrecord_def(SnapWriter& w, const esm::SubrecordDef& d);
void write_record_def(SnapWriter& w, const esm::RecordDef& d);
// Hash maps go out in key order, so equal schemas give equal bytes.
void write_subrecord_defs(SnapWriter& w, const esm::SignatureMap<esm::SubrecordDef>& m);
void write_schema(SnapWriter& w, const esm::Schema& s);

void write_record_header(SnapWriter& w, const esm::RecordHeader& h);
// Writes the length before the bytes, so an empty payload still leaves a count of 0.
void write_shared_bytes(SnapWriter& w, std::span<const std::uint8_t> bytes);

// One record of the store as the cook tool writes it; `decoded` holds JSON texts.
struct StoredRecord {
  // Written in front of the header and not compared with header.form_id.
  std::uint32_t key = 0;
  esm::RecordHeader header;
  // Its own length is written with it; header.data_size is left as the caller set it.
  std::vector<std::uint8_t> payload;
  // Taken from the caller as it stands, not worked out from the records before it.
  std::uint64_t offset = 0;
  // No value differs from an empty vector. Pairs keep their order and a signature may occur more
  // than once.
  std::optional<std::vector<std::pair<std::string, std::string>>> decoded;  // signature, JSON text
};
void write_stored_record(SnapWriter& w, const StoredRecord& rec);
// Writes the schema first, then the records in the order given.
void write_plugin_records(SnapWriter& w, const esm::Schema& schema, const std::vector<StoredRecord>& records);

void write_message(SnapWriter& w, const snap::MessageData& v);
void write_note(SnapWriter& w, const snap::NoteData& v);
void write_terminal_item(SnapWriter& w, const snap::TerminalMenuItem& v);
void write_terminal(SnapWriter& w, const snap::TerminalData& v);

// `number` reaches the stream only when the tag is 0.
void write_rank(SnapWriter& w, const snap::Rank& v);
void write_caravan_card(SnapWriter& w, const snap::CaravanCard& v);
void write_actor_value_info(SnapWriter& w, const snap::ActorValueTexts& v);
void write_four_flag_record(SnapWriter& w, const snap::FourFlagRecord& v);
void write_conditioned_target(SnapWriter& w, const snap::ConditionedTarget& v);
void write_indexed_entry(SnapWriter& w, const snap::IndexedEntry& v);
// Keys are signed here, in contrast to the form tables, whose keys are form ids.
void write_i32_u32_list_map(SnapWriter& w,
                            const std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>>& entries);

void write_faction_rank(SnapWriter& w, const snap::FactionRank& v);
void write_actor_base(SnapWriter& w, const snap::ActorBaseData& v);

void write_i32_list(SnapWriter& w, const std::vector<std::int32_t>& v);
void write_stage_table(SnapWriter& w,
                       const std::vector<std::pair<std::int32_t, std::vector<snap::QuestStageEntry>>>& entries);
// Holds one entry per index, where the stage table holds a list of entries per index.
void write_objective_table(SnapWriter& w, const std::vector<std::pair<std::int32_t, snap::IndexedEntry>>& entries);
void write_quest(SnapWriter& w, const snap::QuestData& v);

void write_leveled_list(SnapWriter& w, const snap::LeveledListData& v);
// Writes seven numbers with no count in front.
void write_u32_seven(SnapWriter& w, const std::array<std::uint32_t, 7>& v);
void write_casino(SnapWriter& w, const snap::CasinoData& v);
void write_text_lists_record(SnapWriter& w, const snap::TextListsRecord& v);

// The tables of those records, entries in the order given.
void write_message_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::MessageData>>& entries);
void write_terminal_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::TerminalData>>& entries);
void write_note_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::NoteData>>& entries);
void write_caravan_card_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::CaravanCard>>& entries);
void write_actor_value_text_map(SnapWriter& w,
                                const std::vector<std::pair<snap::FormId, snap::ActorValueTexts>>& entries);
void write_four_flag_record_map(SnapWriter& w,
                                const std::vector<std::pair<snap::FormId, snap::FourFlagRecord>>& entries);
void write_actor_base_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::ActorBaseData>>& entries);
void write_quest_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::QuestData>>& entries);
void write_leveled_list_map(SnapWriter& w,
                            const std::vector<std::pair<snap::FormId, snap::LeveledListData>>& entries);
void write_casino_map(SnapWriter& w, const std::vector<std::pair<snap::FormId, snap::CasinoData>>& entries);
// Takes records without ids, so position in the vector is all that tells them apart.
void write_record_list_104(SnapWriter& w, const std::vector<snap::TextListsRecord>& v);

// The ordered map a reader builds from entries: the last of equal keys wins.
template <class K, class V>
std::map<K, V> ordered_of(const std::vector<std::pair<K, V>>& entries) {
  // insert_or_assign overwrites, where insert would keep the first value. Entries (1, a), (2, b),
  // (1, c) give 1 to c and 2 to b. The map is ordered by key, so the order of the entries matters
  // only among equal keys.
  std::map<K, V> out;
  for (const auto& [k, v] : entries) out.insert_or_assign(k, v);
  return out;
}

}  // namespace ziz::testing
