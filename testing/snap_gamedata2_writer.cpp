/*
 * Turns schemas, stored plugin records and gameplay records such as terminals, actor bases, quests
 * and casinos into one byte stream. Data runs from the table writers down through the record
 * writers to the field calls on the SnapWriter, which is the only state they share. Nothing here
 * writes a field's name, so the order of the calls is the format and a reader has to follow the
 * same order. The schema's maps are sorted by key before they go out, while vectors keep the order
 * they were given.
 */
#include "testing/snap_gamedata2_writer.hpp"

#include <algorithm>
#include <bit>

namespace ziz::testing {

using namespace ziz::snap;

namespace {

void opt_u8(SnapWriter& w, const std::optional<std::uint8_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::uint8_t x) { ww.u8(x); });
}
// The value goes through varint, whereas the signed helper below calls i64. Choose between the two
// by the field's type, not by the range of its values.
void opt_u64(SnapWriter& w, const std::optional<std::uint64_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::uint64_t x) { ww.varint(x); });
}
void opt_i64(SnapWriter& w, const std::optional<std::int64_t>& v) {
  w.opt(v, [](SnapWriter& ww, std::int64_t x) { ww.i64(x); });
}
// N is fixed by the field's type, so no count is written before the bytes, unlike
// write_shared_bytes, where the length varies.
template <std::size_t N>
void opt_bytes(SnapWriter& w, const std::optional<std::array<std::uint8_t, N>>& v) {
  w.opt(v, [](SnapWriter& ww, const std::array<std::uint8_t, N>& b) { ww.bytes(b); });
}
void sig(SnapWriter& w, const esm::Signature& s) { w.bytes(s); }
// The braced list is walked left to right, so the order of flags at the call site is their order
// in the stream. Each flag gets its own boolean call; none are packed into bits.
void bools(SnapWriter& w, std::initializer_list<bool> flags) {
  for (bool f : flags) w.boolean(f);
}

// Writes a count, then each key with its value, in ascending key order. Without the sort, the
// map's iteration order would show in the output and two equal maps could give different bytes.
template <class V, class F>
void signature_map(SnapWriter& w, const esm::SignatureMap<V>& m, F&& write_value) {
  // Pointers are sorted instead of entries, because the const key makes the pairs unassignable and
  // the definitions would be costly to copy. The const in the pair type has to match the map's own
  // value type, or &e would not convert.
  std::vector<const std::pair<const esm::Signature, V>*> sorted;
  for (const auto& e : m) sorted.push_back(&e);
  // Keys in a map are unique, so there are no ties and the result does not depend on std::sort
  // being unstable.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  w.count(sorted.size());
  for (const auto* e : sorted) {
    sig(w, e->first);
    write_value(w, e->second);
  }
}

}  // namespace

// The enumerator's numeric value is the tag, so reordering esm::Prim changes the bytes.
void write_prim(SnapWriter& w, esm::Prim p) { w.variant(static_cast<std::uint64_t>(p)); }

// Writes the index of the held alternative and then that alternative's payload. It calls itself
// for array elements and union cases, and reaches itself through write_field_def for struct
// fields, so nesting can go as deep as the definition does.
void write_typedef(SnapWriter& w, const esm::TypeDef& t) {
  // The index comes from the order of the alternatives in `kind`, so moving one changes the
  // format. An alternative matched by no branch below adds its index and nothing more.
  w.variant(t.kind.index());
  if (const auto* p = t.as<esm::Prim>()) {
    write_prim(w, *p);
  } else if (const auto* n = t.as<esm::Named>()) {
    // Only the name goes out and the named type is not looked up, so types that refer to each
    // other by name cause no recursion here.
    w.string(n->name);
  } else if (const auto* s = t.as<esm::Struct>()) {
    w.list(s->fields, write_field_def);
  } else if (const auto* a = t.as<esm::Array>()) {
    // The element pointer is dereferenced directly, so an Array must have its element set before
    // it is written.
    write_typedef(w, *a->element);
    // Both length fields are written whichever of them is set, each as its own optional.
    opt_u64(w, a->fixed_count);
    w.opt(a->count_prim, write_prim);
  } else if (const auto* e = t.as<esm::Enum>()) {
    write_prim(w, e->prim);
    write_enum_names(w, e->values);
  } else if (const auto* f = t.as<esm::Flags>()) {
    write_prim(w, f->prim);
    write_flag_names(w, f->bits);
  } else if (const auto* u = t.as<esm::Union>()) {
    w.list(u->cases, [](SnapWriter& ww, const esm::UnionCase& c) {
      opt_u64(ww, c.size);
      write_typedef(ww, *c.ty);
    });
  }
}

void write_field_def(SnapWriter& w, const esm::FieldDef& f) {
  w.string(f.name);
  write_typedef(w, *f.ty);
  w.boolean(f.optional);
}

// Entries keep their vector order, so the same names listed in another order give other bytes.
void write_flag_names(SnapWriter& w, const std::vector<esm::FlagName>& v) {
  w.list(v, [](SnapWriter& ww, const esm::FlagName& f) { ww.u32(f.bit).string(f.name); });
}

void write_enum_names(SnapWriter& w, const std::vector<esm::EnumValue>& v) {
  w.list(v, [](SnapWriter& ww, const esm::EnumValue& e) { ww.i64(e.value).string(e.name); });
}

void write_subrecord_def(SnapWriter& w, const esm::SubrecordDef& d) {
  w.string(d.name);
  write_typedef(w, d.ty);
  w.string(d.text_2);
  w.opt_string(d.opt_text);
}

void write_record_def(SnapWriter& w, const esm::RecordDef& d) {
  w.string(d.name).string(d.text_2);
  write_subrecord_defs(w, d.subrecords);
  write_flag_names(w, d.flag_names);
  w.opt_string(d.opt_text);
}

// Serves both the subrecords of a single record definition and the schema's fallback set, so a
// change here alters both places.
void write_subrecord_defs(SnapWriter& w, const esm::SignatureMap<esm::SubrecordDef>& m) {
  signature_map(w, m, write_subrecord_def);
}

// Typedefs are keyed by std::string, not by signature, so signature_map cannot take them and the
// pointer sort is repeated here. Typedefs "b" and "a" go out as count 2, then "a", then "b".
void write_schema(SnapWriter& w, const esm::Schema& s) {
  std::vector<const std::pair<const std::string, esm::TypeDef>*> sorted;
  for (const auto& e : s.typedefs) sorted.push_back(&e);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  w.count(sorted.size());
  for (const auto* e : sorted) {
    w.string(e->first);
    write_typedef(w, e->second);
  }
  write_subrecord_defs(w, s.fallback_subrecords);
  signature_map(w, s.records, write_record_def);
  write_string_vec(w, s.text_list_4);
}

// data_size is written as the header holds it; it is not computed from a payload.
void write_record_header(SnapWriter& w, const esm::RecordHeader& h) {
  sig(w, h.signature);
  w.u32(h.data_size).u32(h.flags).u32(h.form_id).u32(h.revision).u16(h.version).u16(h.version2);
}

// The count goes first because the length varies; an empty span gives a count of 0.
void write_shared_bytes(SnapWriter& w, std::span<const std::uint8_t> bytes) {
  w.count(bytes.size());
  w.bytes(bytes);
}

// The key and the form_id in the header are both written, with no comparison between them.
void write_stored_record(SnapWriter& w, const StoredRecord& rec) {
  w.u32(rec.key);
  write_record_header(w, rec.header);
  write_shared_bytes(w, rec.payload);
  w.varint(rec.offset);
  // An absent `decoded` and a present but empty list are different values, and the optional around
  // the list keeps them apart.
  w.opt(rec.decoded, [](SnapWriter& ww, const std::vector<std::pair<std::string, std::string>>& pairs) {
    ww.list(pairs, [](SnapWriter& www, const std::pair<std::string, std::string>& p) {
      www.signature(p.first).string(p.second);
    });
  });
}

// The schema precedes the records. Records keep the caller's order, and repeated keys are neither
// merged nor rejected.
void write_plugin_records(SnapWriter& w, const esm::Schema& schema, const std::vector<StoredRecord>& records) {
  write_schema(w, schema);
  w.list(records, write_stored_record);
}

// Buttons and their condition lists are two separate lists, each with its own length: two buttons
// with one condition list go out as a list of two and a list of one.
void write_message(SnapWriter& w, const MessageData& v) {
  w.opt_string(v.text_a).opt_string(v.shown_text);
  write_string_vec(w, v.buttons);
  w.list(v.button_conditions, write_condition_list);
  w.boolean(v.flag).opt_u32(v.number_a).opt_u32(v.number_b);
}

// The type byte does not select fields; all of them are written whatever its value.
void write_note(SnapWriter& w, const NoteData& v) {
  w.opt_string(v.text_a).u8(v.type).opt_string(v.text_b).opt_string(v.text_c);
  w.opt_u32(v.number_a).opt_u32(v.number_b);
  write_u32_list(w, v.quests);
}

void write_terminal_item(SnapWriter& w, const TerminalMenuItem& v) {
  w.string(v.text_a).string(v.text_b).u8(v.flags).opt_u32(v.note).opt_u32(v.submenu);
  write_condition_list(w, v.conditions);
  opt_u64(w, v.wide_number);
}

void write_terminal(SnapWriter& w, const TerminalData& v) {
  w.opt_string(v.text_a).string(v.text_b).u8(v.byte_a).u8(v.byte_b).u8(v.byte_c).opt_u32(v.number);
  w.list(v.items, write_terminal_item);
}

// The number follows only under tag 0. Tag 0 with number 7 writes 0 and then 7; tag 2 writes the
// tag alone and drops whatever `number` holds.
void write_rank(SnapWriter& w, const Rank& v) {
  w.variant(v.tag);
  if (v.tag == 0) w.u8(v.number);
}

void write_caravan_card(SnapWriter& w, const CaravanCard& v) {
  w.string(v.text_a).variant(v.suit);
  write_rank(w, v.rank);
  w.opt_string(v.text_b).opt_string(v.text_c);
}

void write_actor_value_info(SnapWriter& w, const ActorValueTexts& v) {
  w.string(v.text_a).string(v.text_b).string(v.text_c).opt_string(v.text_d);
}

void write_four_flag_record(SnapWriter& w, const FourFlagRecord& v) {
  w.opt_u32(v.number).opt_i32(v.signed_number);
  bools(w, {v.flag_a, v.flag_b, v.flag_c, v.flag_d});
}

void write_conditioned_target(SnapWriter& w, const ConditionedTarget& v) {
  w.opt_u32(v.number).boolean(v.flag);
  write_condition_list(w, v.conditions);
}

void write_indexed_entry(SnapWriter& w, const IndexedEntry& v) {
  w.i32(v.number).opt_string(v.text);
  w.list(v.targets, write_conditioned_target);
}

void write_i32_u32_list_map(SnapWriter& w,
                            const std::vector<std::pair<std::int32_t, std::vector<std::uint32_t>>>& entries) {
  write_table(w, entries, [](SnapWriter& ww, std::int32_t k) { ww.i32(k); }, write_u32_list);
}

void write_faction_rank(SnapWriter& w, const FactionRank& v) { w.u32(v.faction).u8(v.rank); }

// Many neighbouring fields share a type, so swapping two of them still compiles, and only a record
// in which the two differ reveals it. Keep the calls in step with the reader.
void write_actor_base(SnapWriter& w, const ActorBaseData& a) {
  sig(w, a.signature);
  w.list(a.factions, write_faction_rank);
  w.boolean(a.template_factions).opt_u32(a.voice_type).boolean(a.female).boolean(a.essential);
  w.opt_u32(a.race).opt_u32(a.class_id);
  write_u32_list(w, a.packages);
  w.opt_u32(a.template_id).boolean(a.template_packages);
  opt_i64(w, a.creature_type);
  opt_u8(w, a.energy);
  w.i64(a.base_health);
  opt_bytes(w, a.attributes);
  opt_bytes(w, a.skill_values);
  opt_bytes(w, a.skill_offsets);
  opt_u8(w, a.combat_skill);
  opt_u8(w, a.sneak_skill);
  opt_i64(w, a.aux_opt_i64);
  opt_u8(w, a.aux_opt_u8);
  w.opt_string(a.aux_text_1).i64(a.aux_i64_1).i64(a.aux_i64_2);
  // bit_cast hands over karma's exact 64-bit pattern with no numeric conversion, and compiles only
  // while karma is eight bytes wide.
  w.fixed64(std::bit_cast<std::uint64_t>(a.karma)).i64(a.disposition_base);
  // The braced list needs all five optionals to have one type. Each is written with its own
  // presence, so one missing value does not shift the meaning of the others.
  for (const auto& v : {a.aggression, a.confidence, a.responsibility, a.mood, a.assistance}) opt_i64(w, v);
  w.boolean(a.template_ai_data).boolean(a.aux_flag_1).u32(a.aux_u32_1).u32(a.aux_u32_2);
  bools(w, {a.auto_calc_services, a.template_traits, a.template_model, a.template_inventory, a.template_script});
  w.opt_u32(a.combat_style).opt_u32(a.death_item);
  bools(w, {a.auto_calc_stats, a.no_vats_melee, a.not_pushable, a.no_head_tracking, a.no_head, a.no_right_arm,
            a.no_left_arm, a.no_blood_spray, a.no_blood_decal, a.allows_player_dialogue});
  w.i64(a.level).boolean(a.pc_level_mult).i64(a.calc_min_level).i64(a.calc_max_level);
  // These flags stand apart from the earlier groups because the level fields come between them in
  // the stream; joining the groups would change the format.
  bools(w, {a.template_stats, a.invulnerable, a.ghost, a.allows_pickpocket, a.no_knockdowns,
            a.immobile, a.swims, a.walks, a.flies, a.no_combat_in_water,
            a.cannot_open_doors, a.no_low_level_processing, a.aux_flag_2, a.respawn, a.template_base_data});
  w.opt_u32(a.aux_form).opt_string(a.aux_text_2).boolean(a.template_actor_effects);
  write_u32_list(w, a.actor_effects);
}

void write_i32_list(SnapWriter& w, const std::vector<std::int32_t>& v) {
  w.list(v, [](SnapWriter& ww, std::int32_t x) { ww.i32(x); });
}

// Each stage number maps to a whole list of entries, so a stage with no entries still appears,
// with an empty list.
void write_stage_table(SnapWriter& w,
                       const std::vector<std::pair<std::int32_t, std::vector<QuestStageEntry>>>& entries) {
  write_table(w, entries, [](SnapWriter& ww, std::int32_t k) { ww.i32(k); },
              [](SnapWriter& ww, const std::vector<QuestStageEntry>& l) { ww.list(l, write_quest_stage_entry); });
}

void write_objective_table(SnapWriter& w, const std::vector<std::pair<std::int32_t, IndexedEntry>>& entries) {
  write_table(w, entries, [](SnapWriter& ww, std::int32_t k) { ww.i32(k); }, write_indexed_entry);
}

void write_quest(SnapWriter& w, const QuestData& q) {
  w.u32(q.form_id).opt_string(q.editor_id).opt_string(q.name).u8(q.flags).u8(q.priority);
  w.opt_f32(q.delay).opt_u32(q.script);
  write_condition_list(w, q.conditions);
  // The braces build a temporary vector of pairs from the container's range, since the table
  // writer takes a vector. No sort happens here, so stages go out in the iteration order of
  // q.stages.
  write_stage_table(w, {q.stages.begin(), q.stages.end()});
  write_objective_table(w, {q.objectives.begin(), q.objectives.end()});
  write_i32_list(w, q.numbers);
  w.opt_u32(q.extra_form);
}

// The counts are a list of their own, not joined to the entries or checked against their number.
// `list_flag` near the start and `list_flags` at the end are separate fields.
void write_leveled_list(SnapWriter& w, const LeveledListData& v) {
  w.u8(v.chance_none).boolean(v.list_flag);
  w.list(v.entries, [](SnapWriter& ww, const LeveledEntry& e) { ww.u16(e.level).u32(e.form); });
  w.list(v.counts, [](SnapWriter& ww, std::uint16_t c) { ww.u16(c); });
  w.u8(v.list_flags);
}

// No count is written: the seven is part of the type, and the reader has to know it.
void write_u32_seven(SnapWriter& w, const std::array<std::uint32_t, 7>& v) {
  for (std::uint32_t x : v) w.u32(x);
}

void write_casino(SnapWriter& w, const CasinoData& c) {
  w.string(c.casino_text).f32(c.shuffle_percent).f32(c.blackjack_payout).u32(c.num_decks).u32(c.max_winnings);
  w.opt_u32(c.casino_form_1).opt_u32(c.casino_form_2).boolean(c.blackjack_stand_17);
  w.opt_string(c.casino_text_1).opt_string(c.casino_text_2).opt_string(c.casino_text_3);
  write_u32_seven(w, c.reel_stops);
  w.opt_string(c.casino_text_4);
  write_string_vec(w, c.casino_texts);
}

void write_text_lists_record(SnapWriter& w, const TextListsRecord& v) {
  w.string(v.first_text).string(v.second_text);
  // Number, label and text are present together or not at all.
  w.opt(v.labelled, [](SnapWriter& ww, const LabelledText& l) {
    ww.varint(l.number).string(l.label.text()).string(l.text);
  });
  write_string_vec(w, v.first_list);
  write_string_vec(w, v.second_list);
}

// This and the table writers below pair write_form_table with one record writer. The entries are
// passed on as given, so a caller that needs key order has to sort them first.
void write_message_map(SnapWriter& w, const std::vector<std::pair<FormId, MessageData>>& entries) {
  write_form_table(w, entries, write_message);
}
void write_terminal_map(SnapWriter& w, const std::vector<std::pair<FormId, TerminalData>>& entries) {
  write_form_table(w, entries, write_terminal);
}
void write_note_map(SnapWriter& w, const std::vector<std::pair<FormId, NoteData>>& entries) {
  write_form_table(w, entries, write_note);
}
void write_caravan_card_map(SnapWriter& w, const std::vector<std::pair<FormId, CaravanCard>>& entries) {
  write_form_table(w, entries, write_caravan_card);
}
void write_actor_value_text_map(SnapWriter& w, const std::vector<std::pair<FormId, ActorValueTexts>>& entries) {
  write_form_table(w, entries, write_actor_value_info);
}
void write_four_flag_record_map(SnapWriter& w, const std::vector<std::pair<FormId, FourFlagRecord>>& entries) {
  write_form_table(w, entries, write_four_flag_record);
}
void write_actor_base_map(SnapWriter& w, const std::vector<std::pair<FormId, ActorBaseData>>& entries) {
  write_form_table(w, entries, write_actor_base);
}
void write_quest_map(SnapWriter& w, const std::vector<std::pair<FormId, QuestData>>& entries) {
  write_form_table(w, entries, write_quest);
}
void write_leveled_list_map(SnapWriter& w, const std::vector<std::pair<FormId, LeveledListData>>& entries) {
  write_form_table(w, entries, write_leveled_list);
}
void write_casino_map(SnapWriter& w, const std::vector<std::pair<FormId, CasinoData>>& entries) {
  write_form_table(w, entries, write_casino);
}
// A plain list: unlike the tables above, these records carry no form id.
void write_record_list_104(SnapWriter& w, const std::vector<TextListsRecord>& v) {
  w.list(v, write_text_lists_record);
}

}  // namespace ziz::testing
