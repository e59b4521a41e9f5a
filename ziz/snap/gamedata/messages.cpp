/*
 * Decodes messages, notes and terminals from a snapshot stream. The record readers fill a struct
 * field by field in stream order and return the first fault instead of a partial record. Terminals
 * nest one level further, through a list of menu items that each carry their own conditions. The
 * map readers at the end wrap the record readers to load tables keyed by form.
 */
#include "ziz/snap/gamedata/messages.hpp"

namespace ziz::snap {

Result<MessageData> read_message(SnapReader& r) {
  MessageData m;
  m.text_a = ZIZ_TRY(read_opt_string(r));
  m.shown_text = ZIZ_TRY(read_opt_string(r));
  m.buttons = ZIZ_TRY(read_string_vec(r));
  // Carries its own count, which is not compared with the buttons; check the size before indexing
  // it by button.
  m.button_conditions = ZIZ_TRY(read_list(r, by<read_condition_list>));
  m.flag = ZIZ_TRY(read_bool(r));
  m.number_a = ZIZ_TRY(read_opt_u32(r));
  m.number_b = ZIZ_TRY(read_opt_u32(r));
  return m;
}

Result<NoteData> read_note(SnapReader& r) {
  NoteData n;
  n.text_a = ZIZ_TRY(read_opt_string(r));
  // Stored as read, so a value outside the four named types still decodes.
  n.type = ZIZ_TRY(read_u8(r));
  n.text_b = ZIZ_TRY(read_opt_string(r));
  n.text_c = ZIZ_TRY(read_opt_string(r));
  n.number_a = ZIZ_TRY(read_opt_u32(r));
  n.number_b = ZIZ_TRY(read_opt_u32(r));
  n.quests = ZIZ_TRY(read_u32_list(r));
  return n;
}

Result<TerminalMenuItem> read_terminal_item(SnapReader& r) {
  TerminalMenuItem i;
  i.text_a = ZIZ_TRY(read_string(r));
  i.text_b = ZIZ_TRY(read_string(r));
  i.flags = ZIZ_TRY(read_u8(r));
  i.note = ZIZ_TRY(read_opt_u32(r));
  i.submenu = ZIZ_TRY(read_opt_u32(r));
  // The conditions come before the wide number, so they must be decoded to find where it starts.
  i.conditions = ZIZ_TRY(read_condition_list(r));
  i.wide_number = ZIZ_TRY(read_opt_u64(r));
  return i;
}

Result<std::vector<TerminalMenuItem>> read_menu_item_list(SnapReader& r) {
  return read_list(r, by<read_terminal_item>);
}

Result<TerminalData> read_terminal(SnapReader& r) {
  TerminalData t;
  t.text_a = ZIZ_TRY(read_opt_string(r));
  t.text_b = ZIZ_TRY(read_string(r));
  t.byte_a = ZIZ_TRY(read_u8(r));
  t.byte_b = ZIZ_TRY(read_u8(r));
  t.byte_c = ZIZ_TRY(read_u8(r));
  t.number = ZIZ_TRY(read_opt_u32(r));
  t.items = ZIZ_TRY(read_menu_item_list(r));
  return t;
}

Result<FormTable<MessageData>> read_message_map(SnapReader& r) { return read_form_table(r, by<read_message>); }
Result<FormTable<TerminalData>> read_terminal_map(SnapReader& r) { return read_form_table(r, by<read_terminal>); }
Result<FormTable<NoteData>> read_note_map(SnapReader& r) { return read_form_table(r, by<read_note>); }

}  // namespace ziz::snap
