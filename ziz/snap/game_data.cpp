#include "ziz/snap/game_data.hpp"

#include "ziz/snap/script_library.hpp"

namespace ziz::snap {

namespace {

Result<std::uint32_t> read_raw32(SnapReader& r) { return read_fixed32(r); }

// The presence byte of each text is read on its own, so a cut names it.
Result<OptionalTextPair> read_optional_text_pair(SnapReader& r) {
  OptionalTextPair out;
  out.first = ZIZ_TRY(read_opt_string(r));
  out.second = ZIZ_TRY(read_opt_string(r));
  return out;
}

}  // namespace

GameData::GameData() = default;
GameData::GameData(GameData&&) noexcept = default;
GameData& GameData::operator=(GameData&&) noexcept = default;
GameData::~GameData() = default;

Result<GameData> read_snap_part3(SnapReader& r) {
  GameData g;
  g.script_library = ZIZ_TRY(read_script_library(r));
  g.condition_param_kinds = ZIZ_TRY(read_code_texts_table(r));
  g.plugin_names = ZIZ_TRY(read_string_vec(r));
  g.byte_lists = ZIZ_TRY(read_form_table(r, by<read_byte_vec>));
  g.raw32_list = ZIZ_TRY(read_list(r, by<read_raw32>));
  g.optional_text_pairs = ZIZ_TRY(read_list(r, by<read_optional_text_pair>));
  g.scripts = ZIZ_TRY(read_list(r, by<read_compiled_script>));
  g.u64_by_text = ZIZ_TRY(read_text_u64_table(r));
  g.script_index = ZIZ_TRY(read_id_u64_table(r));
  g.quests = ZIZ_TRY(read_quest_map(r));
  g.dialogue_entries = ZIZ_TRY(read_dialogue_info_table(r));
  g.u32_lists_12 = ZIZ_TRY(read_form_list_table(r));
  g.u64_value_13 = ZIZ_TRY(read_varint(r));
  g.u32_lists_14 = ZIZ_TRY(read_form_list_table(r));
  g.u32_lists_15 = ZIZ_TRY(read_form_list_table(r));
  g.greeting_skip_ids = ZIZ_TRY(read_id_set(r));
  g.dialogue_records = ZIZ_TRY(read_topic_table(r));
  g.u32_list_18 = ZIZ_TRY(read_u32_list(r));
  g.optional_u32_19 = ZIZ_TRY(read_opt_u32(r));
  g.optional_u32_20 = ZIZ_TRY(read_opt_u32(r));
  g.optional_u32_21 = ZIZ_TRY(read_opt_u32(r));
  g.optional_u32_triples = ZIZ_TRY(read_opt_u32_triple_map(r));
  g.u64_by_u32_23 = ZIZ_TRY(read_id_u64_table(r));
  g.packages = ZIZ_TRY(read_package_map(r));
  g.messages = ZIZ_TRY(read_message_map(r));
  g.terminals = ZIZ_TRY(read_terminal_map(r));
  g.notes = ZIZ_TRY(read_note_map(r));
  g.form_lists = ZIZ_TRY(read_form_list_table(r));
  g.repair_lists = ZIZ_TRY(read_form_link_table(r));
  g.texts_by_u32_30 = ZIZ_TRY(read_form_text_table(r));
  g.actor_bases = ZIZ_TRY(read_actor_base_map(r));
  g.combat_styles = ZIZ_TRY(read_combat_style_map(r));
  g.leveled_lists = ZIZ_TRY(read_leveled_list_map(r));
  g.u32_by_u32_34 = ZIZ_TRY(read_form_link_table(r));
  g.forms_by_editor_id = ZIZ_TRY(read_editor_id_table(r));
  g.editor_ids = ZIZ_TRY(read_form_text_table(r));
  g.record_flags = ZIZ_TRY(read_id_value_table(r));
  g.form_sort_keys = ZIZ_TRY(read_id_byte_u32_table(r));
  g.npc_sort_keys = ZIZ_TRY(read_id_byte_u32_table(r));
  g.i16_sextuples = ZIZ_TRY(read_short_sextet_table(r));
  g.display_names = ZIZ_TRY(read_form_text_table(r));
  g.record_types = ZIZ_TRY(read_form_type_table(r));
  g.i32_keyed_lists = ZIZ_TRY(read_i32_u32_list_map(r));
  g.plugin_records = ZIZ_TRY(read_plugin_records(r));
  g.text_list_45 = ZIZ_TRY(read_string_vec(r));
  g.ordered_u32_lists_46 = ZIZ_TRY(read_ordered_id_list_table(r));
  g.ordered_u32_lists_47 = ZIZ_TRY(read_ordered_id_list_table(r));
  g.reputation_values = ZIZ_TRY(read_id_f32_table(r));
  g.texts_by_u32_49 = ZIZ_TRY(read_form_text_table(r));
  g.scripted_challenges = ZIZ_TRY(read_id_value_table(r));
  g.u32_by_u32_51 = ZIZ_TRY(read_id_value_table(r));
  g.challenges = ZIZ_TRY(read_challenge_map(r));
  g.regions = ZIZ_TRY(read_region_map(r));
  g.item_records = ZIZ_TRY(read_item_record_map(r));
  g.effect_lists = ZIZ_TRY(read_effect_list_map(r));
  g.ingestibles = ZIZ_TRY(read_ingestible_map(r));
  g.equip_types = ZIZ_TRY(read_id_i64_table(r));
  g.spell_flags = ZIZ_TRY(read_id_byte_table(r));
  g.u32_lists_59 = ZIZ_TRY(read_form_list_table(r));
  g.speaker_check_ids = ZIZ_TRY(read_id_set(r));
  g.u32_by_u32_61 = ZIZ_TRY(read_form_link_table(r));
  g.u32_by_u32_62 = ZIZ_TRY(read_id_value_table(r));
  g.child_races = ZIZ_TRY(read_id_set(r));
  g.u32_by_u32_64 = ZIZ_TRY(read_form_link_table(r));
  g.u32_by_u32_65 = ZIZ_TRY(read_form_link_table(r));
  g.u32_i64_lists_66 = ZIZ_TRY(read_relation_table(r));
  g.u32_i64_lists_67 = ZIZ_TRY(read_relation_table(r));
  g.faction_flags = ZIZ_TRY(read_id_u16_table(r));
  g.u32_by_u32_69 = ZIZ_TRY(read_form_link_table(r));
  g.four_flag_records = ZIZ_TRY(read_four_flag_record_map(r));
  g.use_regions_by_cell = ZIZ_TRY(read_bool(r));
  g.regions_by_cell = ZIZ_TRY(read_form_list_table(r));
  g.ownership_values = ZIZ_TRY(read_id_i32_table(r));
  g.destructibles = ZIZ_TRY(read_destructible_map(r));
  g.weapon_skills = ZIZ_TRY(read_id_i64_table(r));
  g.weapon_anim_types = ZIZ_TRY(read_id_i64_table(r));
  g.u32_by_u32_77 = ZIZ_TRY(read_id_value_table(r));
  g.idle_markers = ZIZ_TRY(read_idle_marker_map(r));
  g.idles = ZIZ_TRY(read_idle_map(r));
  g.idles_by_parent = ZIZ_TRY(read_idle_tree(r));
  g.flag_value_pairs_81 = ZIZ_TRY(read_image_space_table(r));
  g.reference_flag_words = ZIZ_TRY(read_id_value_table(r));
  g.voice_types = ZIZ_TRY(read_form_link_table(r));
  g.perks = ZIZ_TRY(read_perk_map(r));
  g.effect_perks = ZIZ_TRY(read_id_set(r));
  g.actor_value_texts = ZIZ_TRY(read_actor_value_text_map(r));
  g.recipes = ZIZ_TRY(read_recipe_map(r));
  g.records_88 = ZIZ_TRY(read_conditioned_list_table(r));
  g.shots = ZIZ_TRY(read_camera_shot_table(r));
  g.recipe_categories = ZIZ_TRY(read_id_name_flag_table(r));
  g.casinos = ZIZ_TRY(read_casino_map(r));
  g.caravan_cards = ZIZ_TRY(read_caravan_card_map(r));
  g.caravan_decks = ZIZ_TRY(read_deck_table(r));
  g.need_stages = ZIZ_TRY(read_code_triples_table(r));
  g.u32_by_u32_95 = ZIZ_TRY(read_form_link_table(r));
  g.water_objects = ZIZ_TRY(read_form_link_table(r));
  g.unanimated_activators = ZIZ_TRY(read_id_set(r));
  g.default_objects = ZIZ_TRY(read_optional_id_list(r));
  g.dangerous_waters = ZIZ_TRY(read_id_f64_table(r));
  g.ref_point_lists = ZIZ_TRY(read_ref_point_list_map(r));
  g.u32_by_u32_101 = ZIZ_TRY(read_id_value_table(r));
  g.text_maps_102 = ZIZ_TRY(read_text_map_pair(r));
  g.text_maps_103 = ZIZ_TRY(read_text_map_pair(r));
  g.records_104 = ZIZ_TRY(read_record_list_104(r));
  return g;
}

}  // namespace ziz::snap
