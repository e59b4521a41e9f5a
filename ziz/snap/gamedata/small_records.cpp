/*
 * Decodes the small game-data records from a snapshot, each field in wire order, with a failed
 * read ending the record and handing its error up. Record readers nest: a card reads its rank, and
 * an objective reads its targets, which read their conditions. The form-keyed table readers only
 * pair a record reader with read_form_table.
 */
#include "ziz/snap/gamedata/small_records.hpp"

namespace ziz::snap {

Result<Rank> read_rank(SnapReader& r) {
  Rank k;
  k.tag = static_cast<std::uint8_t>(ZIZ_TRY(read_variant(r, "Rank", 5)));
  // Just tag 0 has a number byte behind it; reading one for another tag would swallow the next
  // field. So 00 0A is number 10, while 03 is a whole rank.
  if (k.tag == 0) k.number = ZIZ_TRY(read_u8(r));
  return k;
}

Result<CaravanCard> read_caravan_card(SnapReader& r) {
  CaravanCard c;
  c.text_a = ZIZ_TRY(read_string(r));
  c.suit = static_cast<std::uint8_t>(ZIZ_TRY(read_variant(r, "Suit", 5)));
  c.rank = ZIZ_TRY(read_rank(r));
  c.text_b = ZIZ_TRY(read_opt_string(r));
  c.text_c = ZIZ_TRY(read_opt_string(r));
  return c;
}

Result<ActorValueTexts> read_actor_value_info(SnapReader& r) {
  ActorValueTexts t;
  t.text_a = ZIZ_TRY(read_string(r));
  t.text_b = ZIZ_TRY(read_string(r));
  t.text_c = ZIZ_TRY(read_string(r));
  t.text_d = ZIZ_TRY(read_opt_string(r));
  return t;
}

Result<FourFlagRecord> read_four_flag_record(SnapReader& r) {
  FourFlagRecord f;
  f.number = ZIZ_TRY(read_opt_u32(r));
  f.signed_number = ZIZ_TRY(read_opt_i32(r));
  f.flag_a = ZIZ_TRY(read_bool(r));
  f.flag_b = ZIZ_TRY(read_bool(r));
  f.flag_c = ZIZ_TRY(read_bool(r));
  f.flag_d = ZIZ_TRY(read_bool(r));
  return f;
}

Result<ConditionedTarget> read_conditioned_target(SnapReader& r) {
  ConditionedTarget t;
  t.number = ZIZ_TRY(read_opt_u32(r));
  t.flag = ZIZ_TRY(read_bool(r));
  t.conditions = ZIZ_TRY(read_condition_list(r));
  return t;
}

Result<IndexedEntry> read_indexed_entry(SnapReader& r) {
  IndexedEntry e;
  e.number = ZIZ_TRY(read_i32(r));
  e.text = ZIZ_TRY(read_opt_string(r));
  e.targets = ZIZ_TRY(read_list(r, by<read_conditioned_target>));
  return e;
}

Result<I32KeyedLists> read_i32_u32_list_map(SnapReader& r) {
  // The inner parentheses keep the template's commas from splitting the macro argument.
  return I32KeyedLists(ZIZ_TRY((read_table<I32KeyedLists::Map>(r, by<read_i32>, by<read_u32_list>))));
}

Result<FormTable<CaravanCard>> read_caravan_card_map(SnapReader& r) {
  return read_form_table(r, by<read_caravan_card>);
}
Result<FormTable<ActorValueTexts>> read_actor_value_text_map(SnapReader& r) {
  return read_form_table(r, by<read_actor_value_info>);
}
Result<FormTable<FourFlagRecord>> read_four_flag_record_map(SnapReader& r) {
  return read_form_table(r, by<read_four_flag_record>);
}

}  // namespace ziz::snap
