#pragma once
// Leveled lists, casinos, and the text-list records that close the game data.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct LeveledEntry {
  std::uint16_t level = 0;
  FormId form = 0;
  friend bool operator==(const LeveledEntry&, const LeveledEntry&) = default;
};

struct LeveledListData {
  std::uint8_t chance_none = 0;  // percent, kept whatever its value
  bool list_flag = false;
  std::vector<LeveledEntry> entries;
  // Entry i counts `counts[i]`; an entry past the end of this list counts 1.
  std::vector<std::uint16_t> counts;
  std::uint8_t list_flags = 0;
  friend bool operator==(const LeveledListData&, const LeveledListData&) = default;
};

// The count of entry `i` by the rule above.
std::uint16_t leveled_entry_count(const LeveledListData& list, std::size_t i);

struct CasinoData {
  std::string casino_text;
  float shuffle_percent = 0;
  float blackjack_payout = 0;
  std::uint32_t num_decks = 0;
  std::uint32_t max_winnings = 0;
  std::optional<FormId> casino_form_1;
  std::optional<FormId> casino_form_2;
  bool blackjack_stand_17 = false;
  std::optional<std::string> casino_text_1;
  std::optional<std::string> casino_text_2;
  std::optional<std::string> casino_text_3;
  std::array<std::uint32_t, 7> reel_stops{};
  std::optional<std::string> casino_text_4;
  std::vector<std::string> casino_texts;
  friend bool operator==(const CasinoData&, const CasinoData&) = default;
};

// A text kept once per process: equal bytes give the same stored text, which
// lives to the end of the run, so equality is identity.
class InternedText {
 public:
  const std::string& text() const { return *text_; }
  friend bool operator==(const InternedText& a, const InternedText& b) { return a.text_ == b.text_; }
  static InternedText intern(std::string text);

 private:
  explicit InternedText(const std::string* text) : text_(text) {}
  const std::string* text_;
};

struct LabelledText {
  std::uint64_t number = 0;
  InternedText label;
  std::string text;
  friend bool operator==(const LabelledText&, const LabelledText&) = default;
};

struct TextListsRecord {
  std::string first_text;
  std::string second_text;
  std::optional<LabelledText> labelled;
  std::vector<std::string> first_list;
  std::vector<std::string> second_list;
  friend bool operator==(const TextListsRecord&, const TextListsRecord&) = default;
};

Result<LeveledListData> read_leveled_list(SnapReader& r);
Result<std::array<std::uint32_t, 7>> read_u32_seven(SnapReader& r);
Result<CasinoData> read_casino(SnapReader& r);
Result<InternedText> read_interned_text(SnapReader& r);
Result<TextListsRecord> read_text_lists_record(SnapReader& r);

Result<FormTable<LeveledListData>> read_leveled_list_map(SnapReader& r);
Result<FormTable<CasinoData>> read_casino_map(SnapReader& r);
Result<std::vector<TextListsRecord>> read_record_list_104(SnapReader& r);

}  // namespace ziz::snap
