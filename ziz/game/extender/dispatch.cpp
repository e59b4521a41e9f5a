/*
 * Routes a script command, given by name, to the module that answers it. A constant table lists
 * the modules; on first use an index is built from it that maps each listed name to its claims in
 * table order. A call looks its name up and runs the claims until one answers something other than
 * NotMine, then tries the record-field and dispatcher commands; a name the index lacks goes to the
 * suffix and prefix patterns instead. If all decline and the name has capitals, a folded copy is
 * offered to the modules that ignore case. The name lists and opcode table are likewise built once
 * and kept.
 */
#include "ziz/game/extender/dispatch.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "ziz/base/ascii.hpp"
#include "ziz/base/hash.hpp"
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
#include "ziz/game/extender/ui_functions/ui_functions.hpp"
#include "ziz/game/extender/ui_hudbar/ui_hudbar.hpp"
#include "ziz/game/extender/vanilla_names/vanilla_names.hpp"
#include "ziz/game/extender/zone_acoustic/zone_acoustic_commands.hpp"
#include "ziz/game/extender/zone_armor_alt/zone_armor_alt.hpp"
#include "ziz/game/functions/opcodes.hpp"

namespace ziz::game {

namespace {

using script::CommandResult;
using script::ScriptValue;

// NotMine means that the module declines the name and the search goes on. It differs from an
// answer of 0, which ends the search.
bool is_not_mine(const CommandResult& r) { return std::holds_alternative<CommandResult::NotMine>(r.v); }

// The index's hash. The index is filled once, from the modules' own tables,
// and never from a script, so no key is needed to keep filling it linear: a
// crafted name can at worst walk the longest run of slots a listed name
// needed at build time. Eight bytes a step, the length mixed in first.
std::uint64_t name_hash(std::string_view name) {
  // The length keeps apart short names whose bytes pack into the same word: "ab" and a zero byte
  // followed by "ab" both give 0x6162 below, but start from 3 and 4 times the constant. The added
  // 1 keeps an empty name from starting at zero.
  std::uint64_t h = (name.size() + 1) * 0x9e3779b97f4a7c15ull;
  std::size_t at = 0;
  // A 12-byte name takes one step here, over bytes 0 to 7, and leaves bytes 8 to 11 for the tail.
  // An 8-byte name is used up here and skips the tail. The words are copied with memcpy because
  // the text need not be aligned.
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t w;
    std::memcpy(&w, name.data() + at, 8);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
    // A multiplication carries bits upwards only, so the high half is folded down before the next
    // word is mixed in.
    h ^= h >> 31;
  }
  if (at < name.size()) {
    // The last eight bytes, overlapping the words before, when there are
    // eight: a fixed-size read where a short copy would be a library call.
    std::uint64_t w = 0;
    // A 12-byte name reads bytes 4 to 11 here, so bytes 4 to 7 are mixed twice, which does no harm
    // as equal names still hash alike. A name under eight bytes has no earlier bytes to overlap,
    // so its bytes are shifted in one by one: "ab" becomes 0x6162.
    if (name.size() >= 8)
      std::memcpy(&w, name.data() + name.size() - 8, 8);
    else
      for (std::size_t k = at; k < name.size(); ++k) w = (w << 8) | static_cast<unsigned char>(name[k]);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
  }
  // The slot is taken from the low bits, which a product alone fills from
  // the low bits of the words only: mix the high bits down.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

// A listed name against a looked-up one, eight bytes a step and inline: the
// look-up's one full compare would otherwise be a library call.
bool same_name(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, so the reads from b below stay inside it whenever those from
  // a stay inside a.
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  for (; at + 8 <= a.size(); at += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    if (x != y) return false;
  }
  // At most seven bytes are left here, compared one at a time. The comparison is exact, so a
  // capital makes two names differ.
  for (; at < a.size(); ++at)
    if (a[at] != b[at]) return false;
  return true;
}

// One111's condition-list names, made of an operation, a list and a value
// kind: its module decodes them from the name rather than listing each.
constexpr CommandNames ENTRY_65_NAMES[] = {ONE111_CONDITION_NAMES};

}  // namespace

// A row's position is its entry number, and that number is also its rank: when several modules
// list one name, the lower entry is asked first. Moving a row therefore changes who answers a
// shared name, as well as the entry number that command_entry_of gives. Entry numbers are stored
// in eight bits, so the table can hold at most 256 rows. The suffix on row 11 and the prefixes on
// row 86 take effect only for names that no row lists and the dispatcher does not own.
constexpr std::array<CommandModuleEntry, COMMAND_MODULE_COUNT> COMMAND_MODULES{{
    {"max_aniso_commands", max_aniso_commands, max_aniso_command_list, {}, {}},  // 0
    {"faction_reaction_commands", faction_reaction_commands, faction_reaction_command_list, {}, {}},  // 1
    {"grabbed_ref_merchant_commands", grabbed_ref_merchant_commands, grabbed_ref_merchant_command_list, {}, {}},  // 2
    {"casino_winnings_commands", casino_winnings_commands, casino_winnings_command_list, {}, {}},  // 3
    {"deferred_call_commands", deferred_call_commands, deferred_call_command_list, {}, {}},  // 4
    {"input_forward_commands", input_forward_commands, input_forward_command_list, {}, {}},  // 5
    {"hardcore_tracking_commands", hardcore_tracking_commands, hardcore_tracking_command_list, {}, {}},  // 6
    {"project_ui_tile_commands", project_ui_tile_commands, project_ui_tile_command_list, {}, {}},  // 7
    {"nvse_lutana_commands", nvse_lutana_commands, nvse_lutana_command_list, {}, {}},  // 8
    {"nvse_ttw_commands", nvse_ttw_commands, nvse_ttw_command_list, {}, {}},  // 9
    {"ccc_light_commands", ccc_light_commands, ccc_light_command_list, {}, {}},  // 10
    {"anim_ui_misc_commands", anim_ui_misc_commands, anim_ui_misc_command_list, {}, {}, "_old"},  // 11
    {"nvse_json_commands", nvse_json_commands, nvse_json_command_list, {}, {}},  // 12
    {"nvse_refs_commands", nvse_refs_commands, nvse_refs_command_list, {}, {}},  // 13
    {"nvse_misc_commands", nvse_misc_commands, nvse_misc_command_list, {}, {}},  // 14
    {"clone_local_data_commands", clone_local_data_commands, clone_local_data_command_list, {}, {}},  // 15
    {"note_commands", note_commands, note_command_list, {}, {}},  // 16
    {"nvse_nx_commands", nvse_nx_commands, nvse_nx_command_list, {}, {}},  // 17
    {"form_query_commands", form_query_commands, form_query_command_list, {}, {}},  // 18
    {"inventory_ref_commands", inventory_ref_commands, inventory_ref_command_list, {}, {}},  // 19
    {"item_ref_commands", item_ref_commands, item_ref_command_list, {}, {}},  // 20
    {"item_clock_commands", item_clock_commands, item_clock_command_list, {}, {}},  // 21
    {"nvse_other_commands", nvse_other_commands, nvse_other_command_list, {}, {}},  // 22
    {"jg_base_form_commands", jg_base_form_commands, jg_base_form_command_list, {}, {}},  // 23
    {"zone_acoustic_commands", zone_acoustic_commands, zone_acoustic_command_list, {}, {}},  // 24
    {"nvse_jg3_commands", nvse_jg3_commands, nvse_jg3_command_list, {}, {}},  // 25
    {"nvse_jg4_commands", nvse_jg4_commands, nvse_jg4_command_list, {}, {}},  // 26
    {"jg_world_zone_commands", jg_world_zone_commands, jg_world_zone_command_list, {}, {}},  // 27
    {"nvse_jg6_commands", nvse_jg6_commands, nvse_jg6_command_list, {}, {}},  // 28
    {"jg_menu_misc_commands", jg_menu_misc_commands, jg_menu_misc_command_list, {}, {}},  // 29
    {"nvse_jg8_commands", nvse_jg8_commands, nvse_jg8_command_list, {}, {}},  // 30
    {"nvse_jg9_commands", nvse_jg9_commands, nvse_jg9_command_list, {}, {}},  // 31
    {"nvse_jg10_commands", nvse_jg10_commands, nvse_jg10_command_list, {}, {}},  // 32
    {"nvse_sup1_commands", nvse_sup1_commands, nvse_sup1_command_list, {}, {}},  // 33
    {"nvse_dialogue_commands", nvse_dialogue_commands, nvse_dialogue_command_list, {}, {}},  // 34
    {"nvse_sup3_commands", nvse_sup3_commands, nvse_sup3_command_list, {}, {}},  // 35
    {"nvse_sup6_commands", nvse_sup6_commands, nvse_sup6_command_list, {}, {}},  // 36
    {"sup_file_commands", sup_file_commands, sup_file_command_list, {}, {}},  // 37
    {"hud_bar_extra_commands", hud_bar_extra_commands, hud_bar_extra_command_list, {}, {}},  // 38
    {"jg_nif_commands", jg_nif_commands, jg_nif_command_list, {}, {}},  // 39
    {"save_array_misc_commands", save_array_misc_commands, save_array_misc_command_list, {}, {}},  // 40
    {"nvse_jip5_commands", nvse_jip5_commands, nvse_jip5_command_list, {}, {}},  // 41
    {"nvse_jip6_commands", nvse_jip6_commands, nvse_jip6_command_list, {}, {}},  // 42
    {"ammo_impact_commands", ammo_impact_commands, ammo_impact_command_list, {}, {}},  // 43
    {"nvse_jip8_commands", nvse_jip8_commands, nvse_jip8_command_list, {}, {}},  // 44
    {"cursor_volume_commands", cursor_volume_commands, cursor_volume_command_list, {}, {}},  // 45
    {"jip_quest_perk_commands", jip_quest_perk_commands, jip_quest_perk_command_list, {}, {}},  // 46
    {"nvse_jip14_commands", nvse_jip14_commands, nvse_jip14_command_list, {}, {}},  // 47
    {"actor_detail_commands", actor_detail_commands, actor_detail_command_list, {}, {}},  // 48
    {"nvse_jip13_commands", nvse_jip13_commands, nvse_jip13_command_list, {}, {}},  // 49
    {"nvse_jip12_commands", nvse_jip12_commands, nvse_jip12_command_list, {}, {}},  // 50
    {"nvse_pp_commands", nvse_pp_commands, nvse_pp_command_list, {}, {}},  // 51
    {"nvse_lu2_commands", nvse_lu2_commands, nvse_lu2_command_list, {}, {}},  // 52
    {"jip_race_face_commands", jip_race_face_commands, jip_race_face_command_list, {}, {}},  // 53
    {"showoff_levelup_commands", showoff_levelup_commands, showoff_levelup_command_list, {}, {}},  // 54
    {"showoff_actor_data_commands", showoff_actor_data_commands, showoff_actor_data_command_list, {}, {}},  // 55
    {"seed_easing_commands", seed_easing_commands, seed_easing_command_list, {}, {}},  // 56
    {"nvse_showoff4_commands", nvse_showoff4_commands, nvse_showoff4_command_list, {}, {}},  // 57
    {"zone_armor_alt_commands", zone_armor_alt_commands, zone_armor_alt_command_list, {}, {}},  // 58
    {"nvse_itr1_commands", nvse_itr1_commands, nvse_itr1_command_list, {}, {}},  // 59
    {"nvse_itr2_commands", nvse_itr2_commands, nvse_itr2_command_list, {}, {}},  // 60
    {"anim_blend_commands", anim_blend_commands, anim_blend_command_list, {}, {}},  // 61
    {"extender_builtin_call", extender_builtin_call, extender_builtin_call_list, {}, {}},  // 62
    {"moon_ref_clone_commands", moon_ref_clone_commands, moon_ref_clone_command_list, {}, {}},  // 63
    {"nvse_small_commands", nvse_small_commands, nvse_small_command_list, {}, {}},  // 64
    {"nvse_one111_commands", nvse_one111_commands, nvse_one111_command_list, ENTRY_65_NAMES, {}},  // 65
    {"nvse_rest_commands", nvse_rest_commands, nvse_rest_command_list, {}, {}},  // 66
    {"nvse_console_commands", nvse_console_commands, nvse_console_command_list, {}, {}},  // 67
    {"nvse_lists_commands", nvse_lists_commands, nvse_lists_command_list, {}, {}},  // 68
    {"nvse_leveled_commands", nvse_leveled_commands, nvse_leveled_command_list, {}, {}},  // 69
    {"mod_files_commands", mod_files_commands, mod_files_command_list, {}, {}},  // 70
    {"projectile_ref_commands", projectile_ref_commands, projectile_ref_command_list, {}, {}},  // 71
    {"sound_commands", sound_commands, sound_command_list, {}, {}},  // 72
    {"nvse_traits_commands", nvse_traits_commands, nvse_traits_command_list, {}, {}},  // 73
    {"anim_path_commands", anim_path_commands, anim_path_command_list, {}, {}},  // 74
    {"nif_blocks_commands", nif_blocks_commands, nif_blocks_command_list, {}, {}},  // 75
    {"controller_input_commands", controller_input_commands, controller_input_command_list, {}, {}},  // 76
    {"anim_sequence_commands", anim_sequence_commands, anim_sequence_command_list, {}, {}},  // 77
    {"showoff_jam_commands", showoff_jam_commands, showoff_jam_command_list, {}, {}},  // 78
    {"weapon_hud_compass_commands", weapon_hud_compass_commands, weapon_hud_compass_command_list, {}, {}},  // 79
    {"reference_misc_commands", reference_misc_commands, reference_misc_command_list, {}, {}},  // 80
    {"form_trait_commands", form_trait_commands, form_trait_command_list, {}, {}},  // 81
    {"nvse_gaps_commands", nvse_gaps_commands, nvse_gaps_command_list, {}, NVSE_GAPS_OPCODES},  // 82
    {"nvse_plugins_commands", nvse_plugins_commands, nvse_plugins_command_list, {}, {}},  // 83
    // 84
    {"script_runner_registration_command", script_runner_registration_command,
     script_runner_registration_command_list, {}, {}},
    {"ui_functions_commands", ui_functions_commands, ui_functions_command_list, {}, {}},  // 85
    // 86: the menu module matches names without case, and brings the HUD
    // main menu up to date for every name of its bar and cache families.
    {"ui_hudbar_commands", ui_hudbar_commands, ui_hudbar_command_list, {}, {}, {}, HUD_PREFIXES, true},
    {"ini_setting_module", ini_setting_module, ini_setting_command_list, {}, {}},  // 87
    {"token_commands", token_commands, token_command_list, {}, {}},  // 88
    {"event_listing_commands", event_listing_commands, event_listing_command_list, {}, {}},  // 89
    {"opcode_debug_commands", opcode_debug_commands, opcode_debug_command_list, {}, OPCODE_DEBUG_OPCODES},  // 90
}};

// Gives the names of each entry in packed form, together with the entry number and the opcodes.
// The list is built on the first call and kept for the whole run, so the returned span stays
// valid.
std::span<const ModuleNames> registered_module_names() {
  static const std::vector<ModuleNames> names = [] {
    // A module's list is packed here once: the sweep, the fuzz seeds and the
    // tests read every entry's names the one way.
    static std::vector<std::string> packed_lists;
    // One string per entry is the most the loop adds, so reserving that many keeps the vector from
    // growing. Growth would move the strings, and the bytes of a short string move with it,
    // leaving a view of them dangling.
    packed_lists.reserve(COMMAND_MODULES.size());
    std::vector<ModuleNames> out;
    for (std::size_t k = 0; k < COMMAND_MODULES.size(); ++k) {
      const CommandModuleEntry& e = COMMAND_MODULES[k];
      const auto entry = static_cast<std::uint8_t>(k);
      // An entry can yield several name groups: one from its command list and one for each packed
      // list. Its opcodes go with the first group only and are cleared after it, since otherwise
      // global_table_lookup, which walks all groups, would list the same opcode's name more than
      // once.
      std::span<const CommandOpcode> opcodes = e.opcodes;
      if (e.commands != nullptr) {
        std::string& bytes = packed_lists.emplace_back();
        for (const ModuleCommand& c : e.commands()) {
          // Each name is written as one length byte followed by its letters, so "callwhen" becomes
          // the byte 8 and then eight letters.
          bytes.push_back(static_cast<char>(c.name.size()));
          bytes.append(c.name);
        }
        out.push_back({entry, CommandNames(bytes), opcodes});
        opcodes = {};
      }
      for (const CommandNames& n : e.packed) {
        out.push_back({entry, n, opcodes});
        opcodes = {};
      }
    }
    return out;
  }();
  return names;
}

// Collects the names that are answered here without a row in the module table: the dispatcher's
// commands, the record-field setters, and a getter and setter for each weapon field. The index
// needs them, because run_claims reaches the code that answers them only for a name the index
// knows.
const std::vector<std::string>& dispatcher_own_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const ModuleCommand& c : dispatcher_command_list()) out.emplace_back(c.name);
    for (std::string_view n : RECORD_FIELD_SETTER_NAMES) out.emplace_back(n);
    for (const WeaponField& f : WEAPON_FIELD_NAMES) {
      out.emplace_back(f.name);
      // The first three letters are replaced, so a field named "getabc" also yields "setabc". This
      // relies on every weapon field name starting with a three-letter "get".
      out.push_back("set" + std::string(f.name.substr(3)));
    }
    // The three sources may overlap. std::unique drops only neighbouring duplicates, so the sort
    // has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  return names;
}

// Searches a module's list from the front with an exact match, so the first row of a repeated name
// wins. An unlisted name gives NotMine, which lets the caller go on to another module. The index
// skips this search by keeping each command's own function in its claim.
CommandResult run_listed_command(std::span<const ModuleCommand> commands, Game& game, const DispatchCall& call) {
  for (const ModuleCommand& c : commands)
    if (c.name == call.name) return c.run(game, call);
  return CommandResult{CommandResult::NotMine{}};
}

// Builds the look-up in steps that depend on each other: gather the claims by name, lay them out
// flat, fill the hash slots, then mark the dispatcher's own names. The map's keys are views, so
// the own names are copied into storage_ before they serve as keys, and storage_ is not resized
// afterwards.
CommandIndex::CommandIndex(std::span<const CommandModuleEntry> table, std::span<const std::string> own_names) {
  // Each name's claims are gathered in entry order, then laid out side by
  // side so that a look-up yields them as one span.
  HashMap<std::string_view, std::vector<Claim>> gathered;
  // Keeps names in the order they were first seen, so the layout does not depend on how the hash
  // map orders its keys.
  std::vector<std::string_view> order;
  // Adds one entry's claim to a name. If an entry lists a name twice, the first claim stays and
  // the second is dropped, so no module is asked twice for one call. Since the rows are walked in
  // order, each name's claims end up sorted by entry number.
  auto claim = [&](std::string_view name, Claim c) {
    auto [it, added] = gathered.try_emplace(name);
    if (added) order.push_back(name);
    for (const Claim& had : it->second)
      if (had.entry == c.entry) return;
    it->second.push_back(c);
  };
  for (std::size_t k = 0; k < table.size(); ++k) {
    const CommandModuleEntry& e = table[k];
    const auto entry = static_cast<std::uint8_t>(k);
    // Names from a command list claim with that command's own function. Names from packed lists
    // claim with the module's general call instead, which has to work out the command from the
    // name.
    if (e.commands != nullptr)
      for (const ModuleCommand& c : e.commands()) claim(c.name, {entry, c.run, e.folds_case});
    for (const CommandNames& names : e.packed)
      for (std::string_view n : names) claim(n, {entry, e.call, e.folds_case});
    // Patterns are kept apart from the names because they cannot be hashed. The flag tells a
    // prefix (true) from a suffix (false), and the order of the rows is also the order in which
    // run_claims tries them.
    if (!e.suffix.empty()) patterns_.push_back({e.suffix, false, {entry, e.call, e.folds_case}});
    for (std::string_view p : e.prefixes) patterns_.push_back({p, true, {entry, e.call, e.folds_case}});
  }
  storage_.assign(own_names.begin(), own_names.end());
  for (const std::string& n : storage_) {
    // An own name that no module lists enters the map with no claims. It is still found, which is
    // what leads run_claims on to the record-field and dispatcher commands. One that a module
    // lists keeps its claims.
    auto [it, added] = gathered.try_emplace(n);
    if (added) order.push_back(n);
  }
  names_.reserve(order.size());
  for (std::string_view n : order) {
    const std::vector<Claim>& claims = gathered.at(n);
    // A name stores where its claims start and how many there are. If the first name has one claim
    // and the second has two, they start at 0 and 1, and claims_ is then three long. The start
    // must be read before the insert below.
    names_.push_back({n, static_cast<std::uint32_t>(claims_.size()), static_cast<std::uint32_t>(claims.size()), false});
    claims_.insert(claims_.end(), claims.begin(), claims.end());
  }
  // The slot count is a power of two, so a mask can replace a division, and it is more than twice
  // the number of names: 3 names give 8 slots, 4 names give 16. Some slot is thus always empty,
  // which ends the insertion loop below. With no names there is one empty slot, and look-ups still
  // work.
  slots_.assign(std::bit_ceil(2 * names_.size() + 1), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t k = 0; k < names_.size(); ++k) {
    // A taken slot sends the name on to the next, wrapping at the end: with 8 slots, a name that
    // hashes to a taken slot 7 goes to slot 0 after a walk of 1. Slots hold the name's position
    // plus one, as 0 means empty.
    std::size_t at = name_hash(names_[k].name) & mask;
    std::size_t walk = 0;
    for (; slots_[at] != 0; at = (at + 1) & mask) ++walk;
    slots_[at] = static_cast<std::uint32_t>(k + 1);
    longest_walk_ = std::max(longest_walk_, walk);
  }
  // This has to wait until the slots are full and longest_walk_ is final, since slot_of uses both.
  // A name is marked as own even when modules claim it too.
  for (const std::string& n : storage_)
    if (const std::uint32_t k = slot_of(n); k != NONE) names_[k].own = true;
}

// Gives the name's position in names_, or NONE. It starts where the constructor started and takes
// the same steps, so both must use the same hash and mask.
std::uint32_t CommandIndex::slot_of(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = name_hash(name) & mask;
  // No stored name lies further from its first slot than longest_walk_, so going beyond that is
  // pointless. An empty slot ends the search sooner: names are never removed, so the name would
  // have been placed there.
  for (std::size_t walk = 0; walk <= longest_walk_; ++walk, at = (at + 1) & mask) {
    const std::uint32_t s = slots_[at];
    if (s == 0) return NONE;
    if (same_name(names_[s - 1].name, name)) return s - 1;
  }
  return NONE;
}

// Three outcomes matter to callers: no value for an unknown name, an empty claims span for a name
// only the dispatcher owns, and otherwise the claims in entry order. The span points into the
// index and is valid only as long as the index is.
std::optional<CommandIndex::Names> CommandIndex::find(std::string_view name) const {
  const std::uint32_t k = slot_of(name);
  if (k == NONE) return std::nullopt;
  const At& at = names_[k];
  return Names{std::span(claims_).subspan(at.first, at.count), at.own};
}

namespace {

// For a name that both list, sound_commands is asked before nvse_gaps_commands, as entry 72 comes
// before entry 82.
constexpr SharedCommandName SHARED_COMMAND_NAMES[] = {
    {"stopsoundalt", "sound_commands",
     "the gap filler's table carries StopSoundAlt for its catalogue opcode (0x3132); both answer 0, as no sound "
     "plays here"},
};

}  // namespace

std::span<const SharedCommandName> shared_command_names() { return SHARED_COMMAND_NAMES; }

// Built on the first call and shared from then on. Later calls only read it, so claims and spans
// taken from it stay valid.
const CommandIndex& command_index() {
  static const CommandIndex index(COMMAND_MODULES, dispatcher_own_names());
  return index;
}

// Gives the entry that is asked first for a name, which need not be the one that answers, since a
// module may decline. Names only the dispatcher owns have no value, and neither do names that just
// match a suffix or prefix.
std::optional<std::uint8_t> command_entry_of(std::string_view name) {
  const std::optional<CommandIndex::Names> names = command_index().find(name);
  if (!names || names->claims.empty()) return std::nullopt;
  return names->claims.front().entry;
}

namespace {

// The claims of a listed name in entry order, then, when every one declines,
// the record-field commands and the dispatcher's own; or, for a name no
// entry lists, the modules taking it by suffix or prefix. With
// `folding_only`, only the modules that fold case are asked.
[[gnu::always_inline]] inline CommandResult run_claims(const CommandIndex& index, Game& game, const DispatchCall& call,
                                                       bool folding_only) {
  if (const std::optional<CommandIndex::Names> names = index.find(call.name)) {
    // A module may hand a name it lists on to the next that lists it (a
    // short name that answers what its full name answers, which may be
    // nothing).
    for (const CommandIndex::Claim& c : names->claims) {
      if (folding_only && !c.folds_case) continue;
      CommandResult r = c.run(game, call);
      if (!is_not_mine(r)) return r;
    }
    // The folded pass stops here, so the record-field and dispatcher commands are never offered
    // the folded spelling.
    if (folding_only) return CommandResult{CommandResult::NotMine{}};
    // A setter that declines does not end the search: the getters and then the dispatcher's
    // commands still see the name.
    if (call.name.starts_with("set"))
      if (std::optional<CommandResult> r = record_field_setter(game, call)) return std::move(*r);
    if (std::optional<CommandResult> r = record_field_getter(game, call)) return std::move(*r);
    if (std::optional<CommandResult> r = dispatcher_command(game, call)) return std::move(*r);
    return CommandResult{CommandResult::NotMine{}};
  }
  // Only names the index lacks get this far. A listed name ending in "_old" goes to its own claims
  // and never to entry 11's suffix pattern, even when all its claims decline.
  for (const CommandIndex::Pattern& p : index.patterns()) {
    if ((folding_only && !p.claim.folds_case) || !p.matches(call.name)) continue;
    CommandResult r = p.claim.run(game, call);
    if (!is_not_mine(r)) return r;
  }
  return CommandResult{CommandResult::NotMine{}};
}

// Looks for ASCII capitals only. It spares names already in lower case the folded copy and a
// second pass that would look up the same spelling.
bool has_capital(std::string_view name) {
  return std::ranges::any_of(name, [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

namespace {

// Both entries' one body, inlined into each: handing the arguments on
// through a call of its own costs the cached call a tenth of its time.
[[gnu::always_inline]] inline CommandResult dispatch(const CommandIndex& index, Game& game,
                                                     const CommandContext& context, std::string_view name,
                                                     bool explicit_receiver, FormId receiver,
                                                     std::span<const ScriptValue> args) {
  // The receiver is built in the call itself: built apart and copied in,
  // the optional is written in parts and read back whole, a stall each time.
  CommandResult r = run_claims(index, game,
                               {context, name, explicit_receiver, receiver,
                                explicit_receiver ? std::optional<FormId>(receiver) : context.self_ref, args},
                               false);
  // Scripts' names reach here folded already; a caller's own spelling with
  // capitals is still a name to the modules that match without case.
  if (is_not_mine(r) && has_capital(name)) {
    // The call below holds only a view of this string, so it must live until run_claims returns.
    const std::string folded = ascii_lowercase(name);
    // The second pass repeats the receiver rule of the first: an explicit receiver is used as
    // given, and otherwise the calling script's own reference stands in, which may be none.
    // Passing true limits it to modules that fold case.
    r = run_claims(index, game,
                   {context, folded, explicit_receiver, receiver,
                    explicit_receiver ? std::optional<FormId>(receiver) : context.self_ref, args},
                   true);
  }
  return r;
}

}  // namespace

// Takes the index from the caller, so a call can run against a table other than the shared one.
CommandResult call_function_by_name(const CommandIndex& index, Game& game, const CommandContext& context,
                                    std::string_view name, bool explicit_receiver, FormId receiver,
                                    std::span<const ScriptValue> args) {
  return dispatch(index, game, context, name, explicit_receiver, receiver, args);
}

// The usual way in, using the shared index, which the first call builds.
CommandResult call_function_by_name(Game& game, const CommandContext& context, std::string_view name,
                                    bool explicit_receiver, FormId receiver, std::span<const ScriptValue> args) {
  return dispatch(command_index(), game, context, name, explicit_receiver, receiver, args);
}

// Finds the names that go with an opcode. There can be several, since more than one module may
// give the same opcode, and they come in entry order. An unknown opcode gives a shared empty list,
// never a failure. The references stay valid for the whole run, as neither the table nor the empty
// list changes once built.
const std::vector<std::string>& global_table_lookup(std::uint16_t opcode) {
  static const std::vector<std::string> none;
  static const HashMap<std::uint32_t, std::vector<std::string>> table = [] {
    HashMap<std::uint32_t, std::vector<std::string>> t;
    // Only groups that carry opcodes add anything, so most modules pass through here without
    // effect.
    for (const ModuleNames& m : registered_module_names())
      for (const CommandOpcode& c : m.opcodes) t[c.opcode].emplace_back(c.name);
    return t;
  }();
  auto it = table.find(opcode);
  return it == table.end() ? none : it->second;
}

}  // namespace ziz::game
