#include "ziz/game/extender/dispatch.hpp"

#include <algorithm>
#include <cstdint>

#include "ziz/game/extender/actor_detail/actor_detail.hpp"
#include "ziz/game/extender/ammo_impact/ammo_impact.hpp"
#include "ziz/game/extender/angle_raycast/reference_misc.hpp"
#include "ziz/game/extender/anim_blend/anim_blend_commands.hpp"
#include "ziz/game/extender/anim_path/anim_path_commands.hpp"
#include "ziz/game/extender/anim_ui_misc/anim_ui_misc.hpp"
#include "ziz/game/extender/ccc_light/ccc_light.hpp"
#include "ziz/game/extender/clone_local_data/clone_local_data.hpp"
#include "ziz/game/extender/controller_input/controller_input.hpp"
#include "ziz/game/extender/controller_input/input_queries.hpp"
#include "ziz/game/extender/cursor_volume/cursor_volume.hpp"
#include "ziz/game/extender/deferred_calls.hpp"
#include "ziz/game/extender/event_listing/event_listing.hpp"
#include "ziz/game/extender/extender_builtins.hpp"
#include "ziz/game/extender/faction_reaction_commands.hpp"
#include "ziz/game/extender/form_queries/form_queries.hpp"
#include "ziz/game/extender/form_traits/form_traits.hpp"
#include "ziz/game/extender/gaps/gaps_commands.hpp"
#include "ziz/game/extender/hud_bar_extra/hud_bar_extra.hpp"
#include "ziz/game/extender/hud_reticle/weapon_hud_compass.hpp"
#include "ziz/game/extender/ini_setting_commands.hpp"
#include "ziz/game/extender/input/input_commands.hpp"
#include "ziz/game/extender/inventory_refs/inventory_refs.hpp"
#include "ziz/game/extender/itr2/nvse_itr2.hpp"
#include "ziz/game/extender/item_clock/item_clock_commands.hpp"
#include "ziz/game/extender/item_ref/item_ref.hpp"
#include "ziz/game/extender/itr1/itr1_commands.hpp"
#include "ziz/game/extender/jg_base_form/jg_base_form_commands.hpp"
#include "ziz/game/extender/jg_menu_misc/jg_menu_misc.hpp"
#include "ziz/game/extender/jg_world_zone/jg_world_zone.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_quest_perk.hpp"
#include "ziz/game/extender/jip_race_face/jip_race_face.hpp"
#include "ziz/game/extender/mod_files/mod_files_commands.hpp"
#include "ziz/game/extender/moon_ref_clone/moon_ref_clone.hpp"
#include "ziz/game/extender/nif_blocks/nif_commands.hpp"
#include "ziz/game/extender/note/note_commands.hpp"
#include "ziz/game/extender/nvse_console/nvse_console_commands.hpp"
#include "ziz/game/extender/nvse_dialogue/nvse_dialogue_commands.hpp"
#include "ziz/game/extender/nvse_jg10/nvse_jg10.hpp"
#include "ziz/game/extender/nvse_jg3/nvse_jg3.hpp"
#include "ziz/game/extender/nvse_jg4/nvse_jg4.hpp"
#include "ziz/game/extender/nvse_jg6/nvse_jg6.hpp"
#include "ziz/game/extender/nvse_jg8/nvse_jg8.hpp"
#include "ziz/game/extender/nvse_jg9/nvse_jg9.hpp"
#include "ziz/game/extender/nvse_jip13/nvse_jip13.hpp"
#include "ziz/game/extender/nvse_jip12/nvse_jip12.hpp"
#include "ziz/game/extender/nvse_jip14/nvse_jip14.hpp"
#include "ziz/game/extender/nvse_jip5/nvse_jip5.hpp"
#include "ziz/game/extender/nvse_jip6/nvse_jip6.hpp"
#include "ziz/game/extender/nvse_jip8/nvse_jip8.hpp"
#include "ziz/game/extender/nvse_json/nvse_json_commands.hpp"
#include "ziz/game/extender/nvse_leveled/nvse_leveled.hpp"
#include "ziz/game/extender/nvse_lists/nvse_lists.hpp"
#include "ziz/game/extender/nvse_lu2/nvse_lu2_commands.hpp"
#include "ziz/game/extender/nvse_lutana/nvse_lutana.hpp"
#include "ziz/game/extender/nvse_misc/nvse_misc_commands.hpp"
#include "ziz/game/extender/nvse_nx/nvse_nx_commands.hpp"
#include "ziz/game/extender/nvse_one111/condition_lists.hpp"
#include "ziz/game/extender/nvse_one111/one111.hpp"
#include "ziz/game/extender/nvse_other/nvse_other_commands.hpp"
#include "ziz/game/extender/nvse_plugins/nvse_plugins_commands.hpp"
#include "ziz/game/extender/nvse_refs/nvse_refs_commands.hpp"
#include "ziz/game/extender/nvse_rest/nvse_rest.hpp"
#include "ziz/game/extender/nvse_small/nvse_small_commands.hpp"
#include "ziz/game/extender/nvse_ttw/nvse_ttw_commands.hpp"
#include "ziz/game/extender/nvse_small/ysi_traits.hpp"
#include "ziz/game/extender/nvse_traits/nvse_traits.hpp"
#include "ziz/game/extender/opcode_debug_commands.hpp"
#include "ziz/game/extender/own_commands.hpp"
#include "ziz/game/extender/pp/pp_commands.hpp"
#include "ziz/game/extender/project_ui_tile/ui_projection_command.hpp"
#include "ziz/game/extender/projectile_sound/projectile_sound.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/extender/save_array_misc/save_array_misc.hpp"
#include "ziz/game/extender/script_runner_reg/script_runner_registration.hpp"
#include "ziz/game/extender/seed_easing/seed_easing.hpp"
#include "ziz/game/extender/showoff4/showoff4_commands.hpp"
#include "ziz/game/extender/showoff_actor/showoff_actor_commands.hpp"
#include "ziz/game/extender/showoff_menu_vats/showoff_levelup_commands.hpp"
#include "ziz/game/extender/showoff_timer/showoff_timer_commands.hpp"
#include "ziz/game/extender/sup1/sup1_commands.hpp"
#include "ziz/game/extender/sup3/nvse_sup3.hpp"
#include "ziz/game/extender/sup6/nvse_sup6.hpp"
#include "ziz/game/extender/sup_files/sup_file_commands.hpp"
#include "ziz/game/extender/token_commands.hpp"
#include "ziz/game/extender/ui_functions/mcm_commands.hpp"
#include "ziz/game/extender/ui_functions/ui_functions.hpp"
#include "ziz/game/extender/ui_hudbar/hud_bar_commands.hpp"
#include "ziz/game/extender/ui_hudbar/ui_cache_commands.hpp"
#include "ziz/game/extender/ui_hudbar/ui_hudbar.hpp"
#include "ziz/game/extender/ui_hudbar/ui_queues.hpp"
#include "ziz/game/extender/ui_hudbar/ui_tools.hpp"
#include "ziz/game/extender/vanilla_names/vanilla_names.hpp"
#include "ziz/game/extender/zone_acoustic/zone_acoustic_commands.hpp"
#include "ziz/game/extender/zone_armor_alt/zone_armor_alt.hpp"
#include "ziz/game/functions/opcodes.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

bool is_not_mine(const CommandResult& r) { return std::holds_alternative<CommandResult::NotMine>(r.v); }

}  // namespace

constexpr std::array<CommandModuleEntry, COMMAND_MODULE_COUNT> COMMAND_MODULES{{
    {0, "max_aniso_commands", max_aniso_commands},
    {1, "faction_reaction_commands", faction_reaction_commands},
    {2, "grabbed_ref_merchant_commands", grabbed_ref_merchant_commands},
    {3, "casino_winnings_commands", casino_winnings_commands},
    {4, "deferred_call_commands", deferred_call_commands},
    {5, "input_forward_commands", input_forward_commands},
    {6, "hardcore_tracking_commands", hardcore_tracking_commands},
    {7, "project_ui_tile_commands", project_ui_tile_commands},
    {8, "nvse_lutana_commands", nvse_lutana_commands},
    {9, "nvse_ttw_commands", nvse_ttw_commands},
    {10, "ccc_light_commands", ccc_light_commands},
    {11, "anim_ui_misc_commands", anim_ui_misc_commands},
    {12, "nvse_json_commands", nvse_json_commands},
    {13, "nvse_refs_commands", nvse_refs_commands},
    {14, "nvse_misc_commands", nvse_misc_commands},
    {15, "clone_local_data_commands", clone_local_data_commands},
    {16, "note_commands", note_commands},
    {17, "nvse_nx_commands", nvse_nx_commands},
    {18, "form_query_commands", form_query_commands},
    {19, "inventory_ref_commands", inventory_ref_commands},
    {20, "item_ref_commands", item_ref_commands},
    {21, "editor_id_commands", item_clock_commands},
    {22, "nvse_other_commands", nvse_other_commands},
    {23, "jg_base_form_commands", jg_base_form_commands},
    {24, "zone_acoustic_commands", zone_acoustic_commands},
    {25, "nvse_jg3_commands", nvse_jg3_commands},
    {26, "nvse_jg4_commands", nvse_jg4_commands},
    {27, "jg_world_zone_commands", jg_world_zone_commands},
    {28, "nvse_jg6_commands", nvse_jg6_commands},
    {29, "jg_menu_misc_commands", jg_menu_misc_commands},
    {30, "nvse_jg8_commands", nvse_jg8_commands},
    {31, "nvse_jg9_commands", nvse_jg9_commands},
    {32, "nvse_jg10_commands", nvse_jg10_commands},
    {33, "nvse_sup1_commands", nvse_sup1_commands},
    {34, "nvse_dialogue_commands", nvse_dialogue_commands},
    {35, "nvse_sup3_commands", nvse_sup3_commands},
    {36, "nvse_sup6_commands", nvse_sup6_commands},
    {37, "sup_file_commands", sup_file_commands},
    {38, "hud_bar_extra_commands", hud_bar_extra_commands},
    {39, "jg_nif_commands", jg_nif_commands},
    {40, "save_array_misc_commands", save_array_misc_commands},
    {41, "nvse_jip5_commands", nvse_jip5_commands},
    {42, "nvse_jip6_commands", nvse_jip6_commands},
    {43, "ammo_impact_commands", ammo_impact_commands},
    {44, "nvse_jip8_commands", nvse_jip8_commands},
    {45, "cursor_volume_commands", cursor_volume_commands},
    {46, "jip_quest_perk_commands", jip_quest_perk_commands},
    {47, "nvse_jip14_commands", nvse_jip14_commands},
    {48, "actor_detail_commands", actor_detail_commands},
    {49, "nvse_jip13_commands", nvse_jip13_commands},
    {50, "nvse_jip12_commands", nvse_jip12_commands},
    {51, "nvse_pp_commands", nvse_pp_commands},
    {52, "nvse_lu2_commands", nvse_lu2_commands},
    {53, "jip_race_face_commands", jip_race_face_commands},
    {54, "showoff_menu_vats_commands", showoff_levelup_commands},
    {55, "showoff_actor_commands", showoff_actor_data_commands},
    {56, "seed_easing_commands", seed_easing_commands},
    {57, "nvse_showoff4_commands", nvse_showoff4_commands},
    {58, "zone_armor_alt_commands", zone_armor_alt_commands},
    {59, "nvse_itr1_commands", nvse_itr1_commands},
    {60, "nvse_itr2_commands", nvse_itr2_commands},
    {61, "anim_blend_commands", anim_blend_commands},
    {62, "extender_builtin_call", extender_builtin_call},
    {63, "moon_ref_clone_commands", moon_ref_clone_commands},
    {64, "nvse_small_commands", nvse_small_commands},
    {65, "nvse_one111_commands", nvse_one111_commands},
    {66, "nvse_rest_commands", nvse_rest_commands},
    {67, "nvse_console_commands", nvse_console_commands},
    {68, "nvse_lists_commands", nvse_lists_commands},
    {69, "nvse_leveled_commands", nvse_leveled_commands},
    {70, "mod_files_commands", mod_files_commands},
    {71, "projectile_ref_commands", projectile_ref_commands},
    {72, "sound_commands", sound_commands},
    {73, "nvse_traits_commands", nvse_traits_commands},
    {74, "anim_path_commands", anim_path_commands},
    {75, "nif_blocks_commands", nif_blocks_commands},
    {76, "controller_input_commands", controller_input_commands},
    {77, "anim_sequence_commands", anim_sequence_commands},
    {78, "showoff_timer_commands", showoff_jam_commands},
    {79, "hud_reticle_commands", weapon_hud_compass_commands},
    {80, "angle_raycast_commands", reference_misc_commands},
    {81, "form_trait_commands", form_trait_commands},
    {82, "nvse_gaps_commands", nvse_gaps_commands},
    {83, "nvse_plugins_commands", nvse_plugins_commands},
    {84, "script_runner_commands", script_runner_registration_command},
    {85, "ui_functions_commands", ui_functions_commands},
    {86, "ui_hudbar_commands", ui_hudbar_commands},
    {87, "ini_setting_commands", ini_setting_module},
    {88, "token_commands", token_commands},
    {89, "event_handler_list_commands", event_listing_commands},
    {90, "opcode_debug_commands", opcode_debug_commands},
}};

namespace {

// Every entry sits at its own number, so a cached number names its module.
constexpr bool entries_in_place() {
  for (std::size_t i = 0; i < COMMAND_MODULE_COUNT; ++i)
    if (COMMAND_MODULES[i].entry != i || COMMAND_MODULES[i].call == nullptr) return false;
  return true;
}
static_assert(entries_in_place());

constexpr ModuleNames MODULE_NAMES[] = {
    {0, MAX_ANISO_NAMES, {}},
    {1, FACTION_REACTION_NAMES, {}},
    {2, GRABBED_REF_MERCHANT_NAMES, {}},
    {3, CASINO_WINNINGS_NAMES, {}},
    {4, DEFERRED_CALL_NAMES, {}},
    {5, INPUT_COMMAND_NAMES, {}},
    {6, HARDCORE_TRACKING_NAMES, {}},
    {7, PROJECT_UI_TILE_NAMES, {}},
    {8, NVSE_LUTANA_NAMES, {}},
    {9, NVSE_TTW_NAMES, {}},
    {10, CCC_LIGHT_NAMES, {}},
    {11, ANIM_UI_MISC_NAMES, {}},
    {11, NOOP_COMMAND_NAMES, {}},
    {12, NVSE_JSON_NAMES, {}},
    {13, NVSE_REFS_NAMES, {}},
    {14, NVSE_MISC_NAMES, {}},
    {15, CLONE_LOCAL_DATA_NAMES, {}},
    {16, NOTE_COMMAND_NAMES, {}},
    {17, NVSE_NX_NAMES, {}},
    {18, FORM_QUERY_NAMES, {}},
    {19, INVENTORY_REF_NAMES, {}},
    {20, ITEM_REF_NAMES, {}},
    {21, ITEM_CLOCK_NAMES, {}},
    {22, NVSE_OTHER_NAMES, {}},
    {23, JG_BASE_FORM_NAMES, {}},
    {24, ZONE_ACOUSTIC_NAMES, {}},
    {25, NVSE_JG3_NAMES, {}},
    {26, NVSE_JG4_NAMES, {}},
    {27, JG_WORLD_ZONE_NAMES, {}},
    {28, NVSE_JG6_NAMES, {}},
    {29, JG_MENU_MISC_NAMES, {}},
    {30, NVSE_JG8_NAMES, {}},
    {31, NVSE_JG9_NAMES, {}},
    {32, NVSE_JG10_NAMES, {}},
    {33, NVSE_SUP1_NAMES, {}},
    {34, NVSE_DIALOGUE_NAMES, {}},
    {35, NVSE_SUP3_NAMES, {}},
    {36, NVSE_SUP6_NAMES, {}},
    {37, SUP_FILE_NAMES, {}},
    {38, HUD_BAR_EXTRA_NAMES, {}},
    {39, JG_NIF_NAMES, {}},
    {40, SAVE_ARRAY_MISC_NAMES, {}},
    {41, NVSE_JIP5_NAMES, {}},
    {42, NVSE_JIP6_NAMES, {}},
    {43, AMMO_IMPACT_NAMES, {}},
    {44, NVSE_JIP8_NAMES, {}},
    {45, CURSOR_VOLUME_NAMES, {}},
    {46, JIP_QUEST_PERK_NAMES, {}},
    {47, NVSE_JIP14_NAMES, {}},
    {48, ACTOR_DETAIL_NAMES, {}},
    {49, NVSE_JIP13_NAMES, {}},
    {50, NVSE_JIP12_NAMES, {}},
    {51, NVSE_PP_NAMES, {}},
    {52, NVSE_LU2_NAMES, {}},
    {53, JIP_RACE_FACE_NAMES, {}},
    {54, SHOWOFF_LEVELUP_NAMES, {}},
    {55, SHOWOFF_ACTOR_NAMES, {}},
    {56, SEED_EASING_NAMES, {}},
    {57, SHOWOFF4_NAMES, {}},
    {58, ZONE_ARMOR_ALT_NAMES, {}},
    {59, ITR1_PACKED_NAMES.names(), {}},
    {60, NVSE_ITR2_PACKED_NAMES.names(), {}},
    {61, ANIM_BLEND_COMMAND_NAMES, {}},
    {62, EXTENDER_BUILTIN_NAMES, {}},
    {63, MOON_REF_CLONE_NAMES, {}},
    {64, NVSE_SMALL_NAMES, {}},
    {64, YSI_TRAIT_NAMES, {}},
    {65, ONE111_NAMES, {}},
    {65, ONE111_CONDITION_NAMES, {}},
    {66, NVSE_REST_NAMES, {}},
    {67, NVSE_CONSOLE_NAMES, {}},
    {68, NVSE_LISTS_NAMES, {}},
    {69, NVSE_LEVELED_NAMES, {}},
    {70, MOD_FILE_COMMAND_NAMES, {}},
    {71, PROJECTILE_REF_NAMES, {}},
    {72, SOUND_COMMAND_NAMES, {}},
    {73, NVSE_TRAITS_NAMES, {}},
    {74, ANIM_PATH_COMMAND_NAMES, {}},
    {75, NIF_BLOCK_NAMES, {}},
    {76, CONTROLLER_INPUT_NAMES, {}},
    {76, INPUT_QUERY_NAMES, {}},
    {77, ANIM_SEQUENCE_COMMAND_NAMES, {}},
    {78, SHOWOFF_TIMER_NAMES, {}},
    {79, WEAPON_HUD_COMPASS_NAMES, {}},
    {80, REFERENCE_MISC_NAMES, {}},
    {81, FORM_TRAIT_NAMES, {}},
    {82, NVSE_GAPS_ANSWERED_NAMES, NVSE_GAPS_OPCODES},
    {83, NVSE_PLUGINS_NAMES, {}},
    {84, SCRIPT_RUNNER_REGISTRATION_NAMES, {}},
    {85, UI_FUNCTION_NAMES, {}},
    {85, MCM_NAMES, {}},
    {86, HUD_BAR_NAMES, {}},
    {86, UI_QUEUE_NAMES, {}},
    {86, UI_CACHE_NAMES, {}},
    {86, UI_TOOL_NAMES, {}},
    {86, UI_ATTACH_NAMES, {}},
    {87, INI_SETTING_COMMAND_NAMES, {}},
    {88, TOKEN_COMMAND_NAMES, {}},
    {89, EVENT_LISTING_NAMES, {}},
    {90, OPCODE_DEBUG_NAMES, OPCODE_DEBUG_OPCODES},
};

}  // namespace

thread_local CommandNameCache thread_command_names;

std::span<const ModuleNames> registered_module_names() { return MODULE_NAMES; }

const std::vector<std::string>& dispatcher_own_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (std::string_view n : DISPATCHER_COMMAND_NAMES) out.emplace_back(n);
    for (std::string_view n : RECORD_FIELD_SETTER_NAMES) out.emplace_back(n);
    for (const WeaponField& f : WEAPON_FIELD_NAMES) {
      out.emplace_back(f.name);
      out.push_back("set" + std::string(f.name.substr(3)));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  return names;
}

CommandResult call_function_by_name(std::span<const CommandModuleEntry> table, CommandNameCache& cache, Game& game,
                                    const CommandContext& context, std::string_view name, bool explicit_receiver,
                                    FormId receiver, std::span<const ScriptValue> args) {
  const std::optional<FormId> resolved = explicit_receiver ? std::optional<FormId>(receiver) : context.self_ref;
  // The cache is only read here and written after the scan, never while a
  // module runs: a module may dispatch again, and so add names itself.
  std::optional<std::uint8_t> cached;
  if (!cache.names.empty())
    if (auto it = cache.names.find(name); it != cache.names.end()) cached = it->second;
  if (cached && *cached < table.size()) {
    CommandResult r = table[*cached].call(game, context, name, explicit_receiver, receiver, resolved, args);
    if (!is_not_mine(r)) return r;
  }
  for (std::size_t k = 0; k < table.size(); ++k) {
    CommandResult r = table[k].call(game, context, name, explicit_receiver, receiver, resolved, args);
    if (is_not_mine(r)) continue;
    if (cache.names.size() < CommandNameCache::CAPACITY) {
      if (auto it = cache.names.find(name); it != cache.names.end()) it->second = static_cast<std::uint8_t>(k);
      else cache.names.emplace(std::string(name), static_cast<std::uint8_t>(k));
    }
    return r;
  }
  const DispatchCall call{context, name, explicit_receiver, receiver, resolved, args};
  if (name.starts_with("set"))
    if (std::optional<CommandResult> r = record_field_setter(game, call)) return std::move(*r);
  if (std::optional<CommandResult> r = record_field_getter(game, call)) return std::move(*r);
  if (std::optional<CommandResult> r = dispatcher_command(game, call)) return std::move(*r);
  return CommandResult{CommandResult::NotMine{}};
}

CommandResult call_function_by_name(Game& game, const CommandContext& context, std::string_view name,
                                    bool explicit_receiver, FormId receiver, std::span<const ScriptValue> args) {
  return call_function_by_name(COMMAND_MODULES, thread_command_names, game, context, name, explicit_receiver, receiver, args);
}

const std::vector<std::string>& global_table_lookup(std::uint16_t opcode) {
  static const std::vector<std::string> none;
  static const HashMap<std::uint32_t, std::vector<std::string>> table = [] {
    HashMap<std::uint32_t, std::vector<std::string>> t;
    for (const ModuleNames& m : MODULE_NAMES)
      for (const CommandOpcode& c : m.opcodes) t[c.opcode].emplace_back(c.name);
    return t;
  }();
  auto it = table.find(opcode);
  return it == table.end() ? none : it->second;
}

}  // namespace ziz::game
