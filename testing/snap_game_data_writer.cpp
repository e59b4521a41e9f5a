/*
 * Writes the third snapshot part field by field, as the counterpart of the reader under test. The
 * small functions at the top each write one record type, and write_snap_part3 passes them to the
 * table helpers as value writers. No field names are written, so the sequence of calls is the
 * format: a call moved, dropped or given another width shifts what follows it. Tables and id sets
 * are sorted before writing, so equal data gives equal bytes whatever order a container iterates
 * in.
 */
#include "testing/snap_game_data_writer.hpp"

#include <bit>

#include "testing/snap_script_writer.hpp"

namespace ziz::testing {

namespace {

// These adapters turn member calls of SnapWriter into plain functions with the writer first, the
// form in which the list, optional and table helpers take a key or value writer.
void u32_of(SnapWriter& w, std::uint32_t v) { w.u32(v); }
void u64_of(SnapWriter& w, std::uint64_t v) { w.u64(v); }
void i64_of(SnapWriter& w, std::int64_t v) { w.i64(v); }
void text_of(SnapWriter& w, const std::string& v) { w.string(v); }
void u16_of(SnapWriter& w, std::uint16_t v) { w.u16(v); }

void text_map_pair(SnapWriter& w, const snap::TextMapPair& v) { w.text_map_pair(v.values, v.lists); }

}  // namespace

// The set is copied and sorted because its own order is not relied on: 160 and 16 are written as
// 16, 160.
void write_id_set(SnapWriter& w, const snap::IdSet& v) {
  std::vector<std::uint32_t> ids(v.begin(), v.end());
  std::sort(ids.begin(), ids.end());
  write_u32_list(w, ids);
}

// Pairs keep the order of the vector. The value is signed and 64 bits wide, so {671, INT64_MIN}
// fits whole. Two tables of the part use this writer, so a change here alters both.
void write_relation_list(SnapWriter& w, const std::vector<snap::Relation>& v) {
  w.list(v, [](SnapWriter& ww, const snap::Relation& r) { ww.u32(r.id).i64(r.value); });
}

// Writes no count, since the length is fixed by the type; an absent entry still takes its place,
// as in none, 1, none.
void write_opt_u32_triple(SnapWriter& w, const snap::OptU32Triple& v) {
  for (const auto& e : v) w.opt_u32(e);
}

// Like the triple, the six numbers follow each other without a count, so the reader has to know
// the length.
void write_short_sextet(SnapWriter& w, const snap::ShortSextet& v) {
  for (std::int16_t e : v) w.i16(e);
}

void write_image_space_entry(SnapWriter& w, const snap::ImageSpaceEntry& v) {
  w.boolean(v.flag).f32(v.value);
}

void write_byte_u32(SnapWriter& w, const snap::ByteU32& v) { w.u8(v.byte).u32(v.value); }

void write_name_flag(SnapWriter& w, const snap::NameFlag& v) { w.string(v.name).boolean(v.flag); }

void write_u32_triple_list(SnapWriter& w, const std::vector<snap::U32Triple>& v) {
  w.list(v, [](SnapWriter& ww, const snap::U32Triple& t) { ww.u32(t[0]).u32(t[1]).u32(t[2]); });
}

void write_caravan_deck(SnapWriter& w, const snap::CaravanDeck& v) {
  w.string(v.name);
  write_u32_list(w, v.cards);
}

// An absent entry is written as none and not left out, because dropping it would move the later
// ones: in {none, 98} the 98 must stay at index 1.
void write_optional_id_list(SnapWriter& w, const std::vector<std::optional<snap::FormId>>& v) {
  w.list(v, [](SnapWriter& ww, const std::optional<snap::FormId>& e) { ww.opt_u32(e); });
}

void write_byte_vec(SnapWriter& w, const std::vector<std::uint8_t>& v) {
  w.list(v, [](SnapWriter& ww, std::uint8_t b) { ww.u8(b); });
}

void write_dialogue_response(SnapWriter& w, const snap::DialogueResponse& v) {
  w.u8(v.byte_a).u8(v.byte_b).i32(v.signed_value).opt_u32(v.id_a).boolean(v.flag);
  w.string(v.text_a).string(v.text_b).opt_u32(v.speaker_idle).opt_u32(v.listener_idle);
}

// Several neighbours have the same type, such as the four id lists and the optional ids at the
// end. Swapping two of them still compiles and still reads without an error, but puts the data in
// the wrong fields, so keep this order equal to the reader's.
void write_dialogue_info(SnapWriter& w, const snap::DialogueInfo& v) {
  w.opt_u32(v.link_a).opt_u32(v.participant);
  write_condition_list(w, v.conditions);
  w.opt(v.value_a, u64_of).opt(v.value_b, u64_of).opt_u32(v.speaker);
  w.boolean(v.flag_a).boolean(v.flag_b);
  write_u64_list(w, v.durations);
  w.u32(v.number).u8(v.kind).u8(v.byte_b).u16(v.flags).opt_string(v.prompt);
  w.list(v.responses, write_dialogue_response);
  write_u32_list(w, v.choices);
  write_u32_list(w, v.link_from_topics);
  write_u32_list(w, v.follow_ups);
  write_u32_list(w, v.list_4);
  w.opt_u32(v.id_c).opt_u32(v.id_d).boolean(v.flag_c).opt_u32(v.id_e).opt_u32(v.id_f);
}

void write_topic_triple(SnapWriter& w, const snap::TopicTriple& v) {
  w.opt_u32(v.first_id).opt_u32(v.second_id).opt_i32(v.signed_value);
}

void write_topic_data(SnapWriter& w, const snap::TopicData& v) {
  w.u32(v.number).opt_string(v.first_text).opt_string(v.second_text);
  w.u8(v.kind_byte).u8(v.setting_byte).f32(v.float_value);
  write_u32_list(w, v.first_ids);
  write_u32_list(w, v.second_ids);
  w.list(v.triples, write_topic_triple);
  w.opt_string(v.closing_text);
  write_u64_pair(w, v.pair);
}

// The enums are stored by their numeric values, so renumbering or reordering the enumerators
// changes the meaning of written data. The numbers go out one by one without a count.
void write_camera_shot(SnapWriter& w, const snap::CameraShot& v) {
  w.opt_string(v.text);
  w.variant(static_cast<std::uint64_t>(v.action));
  w.variant(static_cast<std::uint64_t>(v.actor_1)).variant(static_cast<std::uint64_t>(v.actor_2));
  w.u32(v.flags);
  for (float f : v.numbers) w.f32(f);
  w.opt_u32(v.link);
}

void write_conditioned_list(SnapWriter& w, const snap::ConditionedList& v) {
  w.opt_u32(v.id_1).opt_u32(v.id_2).u8(v.byte);
  write_u32_list(w, v.ids);
  write_condition_list(w, v.conditions);
}

// The plugin records come from store, since the GameData value supplies only their schema here.
// Callers pass both, and the two should belong together.
void write_snap_part3(SnapWriter& w, const snap::GameData& g,
                      const std::vector<StoredRecord>& store) {
  // For tables keyed by form id. The helper writes the key, so a caller names only the value
  // writer; tables with another kind of key call write_sorted and give both.
  const auto form_table = [&w](const auto& m, auto&& value) {
    write_sorted_form_table(w, m, value);
  };
  write_script_library(w, g.script_library);
  write_sorted(w, g.condition_param_kinds, u16_of, write_string_vec);
  write_string_vec(w, g.plugin_names);
  form_table(g.plugin_overrides, write_byte_vec);
  w.list(g.plugin_versions, [](SnapWriter& ww, std::uint32_t v) { ww.fixed32(v); });
  w.list(g.plugin_header_texts, [](SnapWriter& ww, const snap::OptionalTextPair& p) {
    ww.opt_string(p.first).opt_string(p.second);
  });
  // The scripts go out in list order, unsorted, so a script's position is the same after reading.
  w.list(g.scripts, write_compiled_script);
  write_sorted(w, g.script_index_by_name, text_of, u64_of);
  form_table(g.script_index, u64_of);
  // The quest writer takes entries already in order, so the sorting happens here and not inside
  // the table helper.
  write_quest_map(w, sorted_entries(g.quests));
  form_table(g.dialogue_entries, write_dialogue_info);
  form_table(g.fallback_topic_infos, write_u32_list);
  w.u64(g.u64_value_13);
  form_table(g.topic_infos, write_u32_list);
  form_table(g.topic_links, write_u32_list);
  write_id_set(w, g.greeting_skip_ids);
  form_table(g.dialogue_records, write_topic_data);
  write_u32_list(w, g.u32_list_18);
  // Three optionals of one type in a row; each writes its own presence, so an empty one in the
  // middle does not move its neighbour.
  w.opt_u32(g.optional_u32_19).opt_u32(g.optional_u32_20).opt_u32(g.optional_u32_21);
  form_table(g.package_event_scripts, write_opt_u32_triple);
  form_table(g.u64_by_u32_23, u64_of);
  form_table(g.packages, write_package);
  form_table(g.messages, write_message);
  form_table(g.terminals, write_terminal);
  form_table(g.notes, write_note);
  form_table(g.form_lists, write_u32_list);
  form_table(g.repair_lists, u32_of);
  form_table(g.texts_by_u32_30, text_of);
  form_table(g.actor_bases, write_actor_base);
  form_table(g.combat_styles, write_combat_style);
  form_table(g.leveled_lists, write_leveled_list);
  form_table(g.base_scripts, u32_of);
  write_sorted(w, g.forms_by_editor_id, text_of, u32_of);
  form_table(g.editor_ids, text_of);
  form_table(g.record_flags, u32_of);
  form_table(g.form_sort_keys, write_byte_u32);
  form_table(g.npc_sort_keys, write_byte_u32);
  form_table(g.object_bounds, write_short_sextet);
  form_table(g.display_names, text_of);
  // The signature's characters are written as they are, not as a number, so byte order plays no
  // part.
  form_table(g.record_types, [](SnapWriter& ww, const snap::Signature& s) { ww.bytes(s); });
  // copy_map returns a temporary that lasts until the end of this whole statement, so the sorted
  // entries may refer to it while they are written. Splitting the line could end that lifetime too
  // early.
  write_i32_u32_list_map(w, sorted_entries(g.sorted_list_cache.copy_map()));
  write_plugin_records(w, g.plugin_records.schema, store);
  write_string_vec(w, g.ini_texts);
  form_table(g.cell_placed_refs, write_u32_list);
  form_table(g.cell_listed_refs, write_u32_list);
  form_table(g.reputation_max, [](SnapWriter& ww, float f) { ww.f32(f); });
  form_table(g.map_marker_names, text_of);
  form_table(g.scripted_challenges, u32_of);
  form_table(g.u32_by_u32_51, u32_of);
  form_table(g.challenges, write_challenge);
  form_table(g.regions, write_region);
  form_table(g.item_records, write_item_data);
  form_table(g.effect_lists, write_effect_list);
  form_table(g.ingestibles, write_ingestible_data);
  form_table(g.equip_types, i64_of);
  form_table(g.spell_flags, [](SnapWriter& ww, std::uint8_t b) { ww.u8(b); });
  form_table(g.u32_lists_59, write_u32_list);
  write_id_set(w, g.speaker_check_ids);
  form_table(g.object_effects, u32_of);
  form_table(g.u32_by_u32_62, u32_of);
  write_id_set(w, g.child_races);
  form_table(g.older_races, u32_of);
  form_table(g.younger_races, u32_of);
  form_table(g.faction_relations, write_relation_list);
  // Shares the relation writer with faction_relations, as both hold lists of an id and a signed
  // number.
  form_table(g.u32_i64_lists_67, write_relation_list);
  form_table(g.faction_flags, u16_of);
  form_table(g.faction_reputations, u32_of);
  form_table(g.cell_ownership, write_four_flag_record);
  w.boolean(g.use_regions_by_cell);
  form_table(g.regions_by_cell, write_u32_list);
  form_table(g.ownership_values, [](SnapWriter& ww, std::int32_t v) { ww.i32(v); });
  form_table(g.destructibles, write_destruction_data);
  form_table(g.weapon_skills, i64_of);
  form_table(g.weapon_anim_types, i64_of);
  form_table(g.u32_by_u32_77, u32_of);
  form_table(g.idle_markers, write_idle_set);
  form_table(g.idles, write_idle_data);
  // The key is optional, so its writer stores presence first; this keeps the entry without a
  // parent apart from the one with parent 0.
  write_sorted(w, g.idles_by_parent,
               [](SnapWriter& ww, const std::optional<snap::FormId>& k) { ww.opt_u32(k); },
               write_u32_list);
  form_table(g.image_space_modifiers, write_image_space_entry);
  form_table(g.reference_flag_words, u32_of);
  form_table(g.voice_types, u32_of);
  form_table(g.perks, write_perk);
  write_id_set(w, g.effect_perks);
  form_table(g.actor_value_texts, write_actor_value_info);
  form_table(g.recipes, write_recipe);
  form_table(g.records_88, write_conditioned_list);
  form_table(g.shots, write_camera_shot);
  form_table(g.recipe_categories, write_name_flag);
  form_table(g.casinos, write_casino);
  form_table(g.caravan_cards, write_caravan_card);
  form_table(g.caravan_decks, write_caravan_deck);
  // Keyed by a 16-bit number and not by a form id, hence the separate key writer.
  write_sorted(w, g.need_stages, u16_of, write_u32_triple_list);
  form_table(g.water_effects, u32_of);
  form_table(g.water_objects, u32_of);
  write_id_set(w, g.unanimated_activators);
  write_optional_id_list(w, g.default_objects);
  // The double is stored as its exact 64 bits, so nothing is rounded: 9.5 becomes
  // 0x4023000000000000.
  form_table(g.dangerous_waters,
             [](SnapWriter& ww, double d) { ww.fixed64(std::bit_cast<std::uint64_t>(d)); });
  form_table(g.ref_point_lists, write_ref_point_list);
  form_table(g.u32_by_u32_101, u32_of);
  text_map_pair(w, g.text_maps_102);
  text_map_pair(w, g.text_maps_103);
  // The part ends here without a closing mark from this function.
  write_record_list_104(w, g.records_104);
}

}  // namespace ziz::testing
