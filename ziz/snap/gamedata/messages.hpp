#pragma once
// Messages, notes and terminals: the forms that carry player-facing text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ziz/snap/gamedata/conditions.hpp"
#include "ziz/snap/gamedata/tables.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

struct MessageData {
  std::optional<std::string> text_a;
  std::optional<std::string> shown_text;  // shown when the message is raised
  std::vector<std::string> buttons;
  // One list per button as stored; the two counts need not agree.
  std::vector<ConditionList> button_conditions;
  bool flag = false;
  std::optional<std::uint32_t> number_a;
  std::optional<std::uint32_t> number_b;
  friend bool operator==(const MessageData&, const MessageData&) = default;
};

struct NoteData {
  std::optional<std::string> text_a;
  std::uint8_t type = 0;  // 0 sound, 1 text, 2 image, 3 voice
  std::optional<std::string> text_b;
  std::optional<std::string> text_c;
  std::optional<std::uint32_t> number_a;  // the sound, or a voice note's speaker
  std::optional<std::uint32_t> number_b;  // a voice note's topic
  std::vector<std::uint32_t> quests;
  friend bool operator==(const NoteData&, const NoteData&) = default;
};

struct TerminalMenuItem {
  std::string text_a;
  std::string text_b;
  std::uint8_t flags = 0;
  std::optional<FormId> note;
  std::optional<FormId> submenu;
  ConditionList conditions;
  std::optional<std::uint64_t> wide_number;
  friend bool operator==(const TerminalMenuItem&, const TerminalMenuItem&) = default;
};

struct TerminalData {
  std::optional<std::string> text_a;
  std::string text_b;
  std::uint8_t byte_a = 0;
  std::uint8_t byte_b = 0;
  std::uint8_t byte_c = 0;
  std::optional<std::uint32_t> number;
  std::vector<TerminalMenuItem> items;
  friend bool operator==(const TerminalData&, const TerminalData&) = default;
};

Result<MessageData> read_message(SnapReader& r);
Result<NoteData> read_note(SnapReader& r);
Result<TerminalMenuItem> read_terminal_item(SnapReader& r);
Result<std::vector<TerminalMenuItem>> read_menu_item_list(SnapReader& r);
Result<TerminalData> read_terminal(SnapReader& r);

Result<FormTable<MessageData>> read_message_map(SnapReader& r);
Result<FormTable<TerminalData>> read_terminal_map(SnapReader& r);
Result<FormTable<NoteData>> read_note_map(SnapReader& r);

}  // namespace ziz::snap
