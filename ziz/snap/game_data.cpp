/*
 * Fills one GameData from a stream whose 104 values carry nothing to resynchronise on. The order
 * therefore lives in a constant table of small functions, each instantiated for one field and the
 * reader of its value, and read_snap_part3 runs them first to last over one shared SnapReader.
 * Each step starts where the one before it stopped, so a failed step ends the whole read. The
 * wrappers at the top give composed list and table readers the one-argument form that the table
 * takes. No field is checked against another here, so code that follows a stored position into
 * another field has to test its bounds.
 */
#include "ziz/snap/game_data.hpp"

#include "ziz/snap/script_library.hpp"

namespace ziz::snap {

namespace {

// Element reader for plugin_versions. The word stays an integer although it holds a float's bits,
// so no conversion can alter a bit pattern such as a NaN.
Result<std::uint32_t> read_raw32(SnapReader& r) { return read_fixed32(r); }

// The presence byte of each text is read on its own, so a cut names it.
Result<OptionalTextPair> read_optional_text_pair(SnapReader& r) {
  // The two reads are separate statements because their order is the stream's order; as two
  // arguments of one call they could run in either order and swap the texts. If the second fails,
  // the first is dropped with `out`.
  OptionalTextPair out;
  out.first = ZIZ_TRY(read_opt_string(r));
  out.second = ZIZ_TRY(read_opt_string(r));
  return out;
}

using Status = Result<void>;

// The table's `Read` is called with the SnapReader alone, while read_form_table also needs a
// reader for its values. Binding that second argument here yields a function that can serve as a
// template argument.
Result<FormTable<std::vector<std::uint8_t>>> read_byte_lists(SnapReader& r) {
  return read_form_table(r, by<read_byte_vec>);
}
// Keeps stream order, which carries meaning: entry k belongs to the plugin at entry k of
// plugin_names, though the two lists are read as separate values.
Result<std::vector<std::uint32_t>> read_raw32_list(SnapReader& r) { return read_list(r, by<read_raw32>); }
Result<std::vector<OptionalTextPair>> read_optional_text_pairs(SnapReader& r) {
  return read_list(r, by<read_optional_text_pair>);
}
// Order must survive here too, since script_index and script_index_by_name store positions in this
// list: a stored 5 means the sixth unit.
Result<std::vector<CompiledScript>> read_compiled_scripts(SnapReader& r) {
  return read_list(r, by<read_compiled_script>);
}

}  // namespace

// Declaring the move operations leaves the class without implicit copies, so a GameData can only
// be moved, and returning one by value depends on the move constructor below.
GameData::GameData() = default;
GameData::GameData(GameData&&) noexcept = default;
GameData& GameData::operator=(GameData&&) noexcept = default;
GameData::~GameData() = default;

namespace {

// One small function per field, called from a table: the 104 reads written
// out in one function would make a function too large for the optimiser to
// take in reasonable time.
template <auto Field, auto Read>
Status read_field(SnapReader& r, GameData& g) {
  // `Field` and `Read` are template arguments, so each pair becomes its own function with the one
  // signature FieldReader names. A failed read returns before the assignment, and the field keeps
  // its default. The compiler rejects a reader whose result doesn't convert to the field, but not
  // two rows of the same type in the wrong order: water_effects and water_objects both use
  // read_form_link_table, and swapped they would still compile and trade contents.
  g.*Field = ZIZ_TRY(Read(r));
  return {};
}

using FieldReader = Status (*)(SnapReader&, GameData&);

// In stream order.
constexpr FieldReader FIELD_READERS[] = {
    read_field<&GameData::script_library, read_script_library>,
    read_field<&GameData::condition_param_kinds, read_code_texts_table>,
    read_field<&GameData::plugin_names, read_string_vec>,
    read_field<&GameData::plugin_overrides, read_byte_lists>,
    read_field<&GameData::plugin_versions, read_raw32_list>,
    read_field<&GameData::plugin_header_texts, read_optional_text_pairs>,
    read_field<&GameData::scripts, read_compiled_scripts>,
    read_field<&GameData::script_index_by_name, read_text_u64_table>,
    read_field<&GameData::script_index, read_id_u64_table>,
    read_field<&GameData::quests, read_quest_map>,
    read_field<&GameData::dialogue_entries, read_dialogue_info_table>,
    read_field<&GameData::fallback_topic_infos, read_form_list_table>,
    read_field<&GameData::u64_value_13, read_varint>,
    read_field<&GameData::topic_infos, read_form_list_table>,
    read_field<&GameData::topic_links, read_form_list_table>,
    read_field<&GameData::greeting_skip_ids, read_id_set>,
    read_field<&GameData::dialogue_records, read_topic_table>,
    read_field<&GameData::u32_list_18, read_u32_list>,
    read_field<&GameData::optional_u32_19, read_opt_u32>,
    read_field<&GameData::optional_u32_20, read_opt_u32>,
    read_field<&GameData::optional_u32_21, read_opt_u32>,
    read_field<&GameData::package_event_scripts, read_opt_u32_triple_map>,
    read_field<&GameData::u64_by_u32_23, read_id_u64_table>,
    read_field<&GameData::packages, read_package_map>,
    read_field<&GameData::messages, read_message_map>,
    read_field<&GameData::terminals, read_terminal_map>,
    read_field<&GameData::notes, read_note_map>,
    read_field<&GameData::form_lists, read_form_list_table>,
    read_field<&GameData::repair_lists, read_form_link_table>,
    read_field<&GameData::texts_by_u32_30, read_form_text_table>,
    read_field<&GameData::actor_bases, read_actor_base_map>,
    read_field<&GameData::combat_styles, read_combat_style_map>,
    read_field<&GameData::leveled_lists, read_leveled_list_map>,
    read_field<&GameData::base_scripts, read_form_link_table>,
    read_field<&GameData::forms_by_editor_id, read_editor_id_table>,
    read_field<&GameData::editor_ids, read_form_text_table>,
    read_field<&GameData::record_flags, read_id_value_table>,
    read_field<&GameData::form_sort_keys, read_id_byte_u32_table>,
    read_field<&GameData::npc_sort_keys, read_id_byte_u32_table>,
    read_field<&GameData::object_bounds, read_short_sextet_table>,
    read_field<&GameData::display_names, read_form_text_table>,
    read_field<&GameData::record_types, read_form_type_table>,
    read_field<&GameData::sorted_list_cache, read_i32_u32_list_map>,
    read_field<&GameData::plugin_records, read_plugin_records>,
    read_field<&GameData::ini_texts, read_string_vec>,
    read_field<&GameData::cell_placed_refs, read_ordered_id_list_table>,
    read_field<&GameData::cell_listed_refs, read_ordered_id_list_table>,
    read_field<&GameData::reputation_max, read_id_f32_table>,
    read_field<&GameData::map_marker_names, read_form_text_table>,
    read_field<&GameData::scripted_challenges, read_id_value_table>,
    read_field<&GameData::u32_by_u32_51, read_id_value_table>,
    read_field<&GameData::challenges, read_challenge_map>,
    read_field<&GameData::regions, read_region_map>,
    read_field<&GameData::item_records, read_item_record_map>,
    read_field<&GameData::effect_lists, read_effect_list_map>,
    read_field<&GameData::ingestibles, read_ingestible_map>,
    read_field<&GameData::equip_types, read_id_i64_table>,
    read_field<&GameData::spell_flags, read_id_byte_table>,
    read_field<&GameData::u32_lists_59, read_form_list_table>,
    read_field<&GameData::speaker_check_ids, read_id_set>,
    read_field<&GameData::object_effects, read_form_link_table>,
    read_field<&GameData::u32_by_u32_62, read_id_value_table>,
    read_field<&GameData::child_races, read_id_set>,
    read_field<&GameData::older_races, read_form_link_table>,
    read_field<&GameData::younger_races, read_form_link_table>,
    read_field<&GameData::faction_relations, read_relation_table>,
    read_field<&GameData::u32_i64_lists_67, read_relation_table>,
    read_field<&GameData::faction_flags, read_id_u16_table>,
    read_field<&GameData::faction_reputations, read_form_link_table>,
    read_field<&GameData::cell_ownership, read_four_flag_record_map>,
    read_field<&GameData::use_regions_by_cell, read_bool>,
    read_field<&GameData::regions_by_cell, read_form_list_table>,
    read_field<&GameData::ownership_values, read_id_i32_table>,
    read_field<&GameData::destructibles, read_destructible_map>,
    read_field<&GameData::weapon_skills, read_id_i64_table>,
    read_field<&GameData::weapon_anim_types, read_id_i64_table>,
    read_field<&GameData::u32_by_u32_77, read_id_value_table>,
    read_field<&GameData::idle_markers, read_idle_marker_map>,
    read_field<&GameData::idles, read_idle_map>,
    read_field<&GameData::idles_by_parent, read_idle_tree>,
    read_field<&GameData::image_space_modifiers, read_image_space_table>,
    read_field<&GameData::reference_flag_words, read_id_value_table>,
    read_field<&GameData::voice_types, read_form_link_table>,
    read_field<&GameData::perks, read_perk_map>,
    read_field<&GameData::effect_perks, read_id_set>,
    read_field<&GameData::actor_value_texts, read_actor_value_text_map>,
    read_field<&GameData::recipes, read_recipe_map>,
    read_field<&GameData::records_88, read_conditioned_list_table>,
    read_field<&GameData::shots, read_camera_shot_table>,
    read_field<&GameData::recipe_categories, read_id_name_flag_table>,
    read_field<&GameData::casinos, read_casino_map>,
    read_field<&GameData::caravan_cards, read_caravan_card_map>,
    read_field<&GameData::caravan_decks, read_deck_table>,
    read_field<&GameData::need_stages, read_code_triples_table>,
    read_field<&GameData::water_effects, read_form_link_table>,
    read_field<&GameData::water_objects, read_form_link_table>,
    read_field<&GameData::unanimated_activators, read_id_set>,
    read_field<&GameData::default_objects, read_optional_id_list>,
    read_field<&GameData::dangerous_waters, read_id_f64_table>,
    read_field<&GameData::ref_point_lists, read_ref_point_list_map>,
    read_field<&GameData::u32_by_u32_101, read_id_value_table>,
    read_field<&GameData::text_maps_102, read_text_map_pair>,
    read_field<&GameData::text_maps_103, read_text_map_pair>,
    read_field<&GameData::records_104, read_record_list_104>,
};
// Catches a row dropped or added, not one moved. Row k reads the value numbered k + 1 in the
// header, so plugin_records, number 44, sits at index 43. A new field needs its row at the same
// place in the order as its number, and this count raised with it.
static_assert(std::size(FIELD_READERS) == 104);

}  // namespace

// Gives either a complete GameData or the first error; a partly filled record never reaches the
// caller. After an error the reader stands somewhere inside the failed value, so the stream can't
// be picked up again from there.
Result<GameData> read_snap_part3(SnapReader& r) {
  GameData g;
  // A failing row returns from the function at once. Carrying on would make the next row take the
  // middle of a broken value for its own start.
  for (FieldReader read : FIELD_READERS) ZIZ_TRY(read(r, g));
  return g;
}

}  // namespace ziz::snap
