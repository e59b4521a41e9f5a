/*
 * Decodes leveled lists, casinos and text-list records from a snapshot stream. Each reader takes
 * its fields in stream order through ZIZ_TRY, which passes the first fault up, so a caller gets a
 * whole record or an error. The table and list readers at the end apply the single-record readers
 * to each element. Labels also go through a process-wide set shared between threads, so equal
 * labels share one stored string.
 */
#include "ziz/base/hash.hpp"
#include "ziz/snap/gamedata/leveled.hpp"

#include <mutex>

namespace ziz::snap {

// Tests `i` against the counts alone, not the entries: with counts {4, 5} and no entries, index 1
// still gives 5 and index 2 gives 1.
std::uint16_t leveled_entry_count(const LeveledListData& list, std::size_t i) {
  return i < list.counts.size() ? list.counts[i] : 1;
}

static Result<LeveledEntry> read_leveled_entry(SnapReader& r) {
  LeveledEntry e;
  e.level = ZIZ_TRY(read_u16(r));
  e.form = ZIZ_TRY(read_u32(r));
  return e;
}

Result<LeveledListData> read_leveled_list(SnapReader& r) {
  LeveledListData l;
  l.chance_none = ZIZ_TRY(read_u8(r));
  l.list_flag = ZIZ_TRY(read_bool(r));
  l.entries = ZIZ_TRY(read_list(r, by<read_leveled_entry>));
  l.counts = ZIZ_TRY(read_list(r, by<read_u16>));
  l.list_flags = ZIZ_TRY(read_u8(r));
  return l;
}

// No length precedes the values, so the array size is part of the stream format.
Result<std::array<std::uint32_t, 7>> read_u32_seven(SnapReader& r) {
  std::array<std::uint32_t, 7> out{};
  for (std::uint32_t& v : out) v = ZIZ_TRY(read_u32(r));
  return out;
}

Result<CasinoData> read_casino(SnapReader& r) {
  CasinoData c;
  c.casino_text = ZIZ_TRY(read_string(r));
  c.shuffle_percent = ZIZ_TRY(read_f32(r));
  c.blackjack_payout = ZIZ_TRY(read_f32(r));
  c.num_decks = ZIZ_TRY(read_u32(r));
  c.max_winnings = ZIZ_TRY(read_u32(r));
  c.casino_form_1 = ZIZ_TRY(read_opt_u32(r));
  c.casino_form_2 = ZIZ_TRY(read_opt_u32(r));
  c.blackjack_stand_17 = ZIZ_TRY(read_bool(r));
  c.casino_text_1 = ZIZ_TRY(read_opt_string(r));
  c.casino_text_2 = ZIZ_TRY(read_opt_string(r));
  c.casino_text_3 = ZIZ_TRY(read_opt_string(r));
  // The reel stops sit between the third and fourth optional texts; the stream has no field names,
  // so moving this read would misread what follows.
  c.reel_stops = ZIZ_TRY(read_u32_seven(r));
  c.casino_text_4 = ZIZ_TRY(read_opt_string(r));
  c.casino_texts = ZIZ_TRY(read_string_vec(r));
  return c;
}

InternedText InternedText::intern(std::string text) {
  // Set nodes never move, so a stored text's address stays valid for good.
  static std::mutex lock;
  // Allocated once and never deleted, so stored texts outlast the destruction of other statics at
  // exit.
  static auto* texts = new HashSet<std::string>();
  // Held over both lookup and insert; otherwise two threads could miss the same text and change
  // the set at once.
  std::lock_guard<std::mutex> guard(lock);
  auto it = texts->find(text);
  if (it == texts->end()) {
    text.shrink_to_fit();
    it = texts->insert(std::move(text)).first;
  }
  return InternedText(&*it);
}

Result<InternedText> read_interned_text(SnapReader& r) {
  return InternedText::intern(ZIZ_TRY(read_string(r)));
}

// InternedText has no default constructor, so the parts are read into locals first and the struct
// is built complete, unlike the field-by-field readers above.
static Result<LabelledText> read_labelled_text(SnapReader& r) {
  const std::uint64_t number = ZIZ_TRY(read_varint(r));
  InternedText label = ZIZ_TRY(read_interned_text(r));
  return LabelledText{number, label, ZIZ_TRY(read_string(r))};
}

Result<TextListsRecord> read_text_lists_record(SnapReader& r) {
  TextListsRecord t;
  t.first_text = ZIZ_TRY(read_string(r));
  t.second_text = ZIZ_TRY(read_string(r));
  t.labelled = ZIZ_TRY(read_optional(r, by<read_labelled_text>));
  t.first_list = ZIZ_TRY(read_string_vec(r));
  t.second_list = ZIZ_TRY(read_string_vec(r));
  return t;
}

Result<FormTable<LeveledListData>> read_leveled_list_map(SnapReader& r) {
  return read_form_table(r, by<read_leveled_list>);
}
Result<FormTable<CasinoData>> read_casino_map(SnapReader& r) { return read_form_table(r, by<read_casino>); }
Result<std::vector<TextListsRecord>> read_record_list_104(SnapReader& r) {
  return read_list(r, by<read_text_lists_record>);
}

}  // namespace ziz::snap
