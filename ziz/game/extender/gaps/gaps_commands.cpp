#include "ziz/game/extender/gaps/gaps_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "ziz/base/ascii.hpp"
#include "ziz/base/log.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/actors/form_lists.hpp"
#include "ziz/game/actors/limbs.hpp"
#include "ziz/game/actors/reference_creation.hpp"
#include "ziz/game/actors/theft.hpp"
#include "ziz/game/ai/combat.hpp"
#include "ziz/game/ai/detection.hpp"
#include "ziz/game/ai/moves.hpp"
#include "ziz/game/ai/ownership.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/data/activation.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/data/items.hpp"
#include "ziz/game/data/record_fields.hpp"
#include "ziz/game/data/record_values.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/data/temp_refs.hpp"
#include "ziz/game/data/templates.hpp"
#include "ziz/game/dialogue/weapon_sounds.hpp"
#include "ziz/game/extender/ammo_records.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/extender/arg_readers.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/extender/climate_records.hpp"
#include "ziz/game/data/form_flags.hpp"
#include "ziz/game/extender/game_state_ops.hpp"
#include "ziz/game/extender/gaps/form_tests.hpp"
#include "ziz/game/extender/gaps/gaps_state.hpp"
#include "ziz/game/extender/gaps/list_operations.hpp"
#include "ziz/game/extender/gaps/record_lookups.hpp"
#include "ziz/game/extender/gaps/weapon_damage.hpp"
#include "ziz/game/extender/gaps/world_values.hpp"
#include "ziz/game/extender/jip_module_state.hpp"
#include "ziz/game/extender/jip_quest_perk/jip_helpers.hpp"
#include "ziz/game/extender/nvse_lutana/recipes.hpp"
#include "ziz/game/extender/projectile_records.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/functions/common.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/rules/magic_item_flags.hpp"
#include "ziz/game/rules/needs.hpp"
#include "ziz/game/rules/sound.hpp"
#include "ziz/game/runs/blocks.hpp"
#include "ziz/game/runs/effect_lists.hpp"
#include "ziz/game/runs/equipped.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/runs/form_predicates.hpp"
#include "ziz/game/runs/handler_reports.hpp"
#include "ziz/game/runs/host_queries.hpp"
#include "ziz/game/runs/nested.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/handlers.hpp"
#include "ziz/game/state/perk_records.hpp"
#include "ziz/game/state/small_ops.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/game/state/work_budget.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/leveled.hpp"
#include "ziz/sim/stored_number.hpp"
#include "ziz/sim/world/clock.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/weight.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

GapsState& gaps_state(Game& game) { return game.modules.get<GapsState>(); }

using script::CommandResult;
using script::ScriptValue;

constexpr std::array<GapsName, GAPS_NAME_COUNT> NVSE_GAPS_NAMES{{
    {"getcellflag", 0x22EC, GapsFamily::RecordFlags},
    {"getworldspaceflag", 0x26E7, GapsFamily::RecordFlags},
    {"setworldspaceflag", 0x26E8, GapsFamily::RecordFlags},
    {"getprojectileflag", 0x2617, GapsFamily::RecordFlags},
    {"setprojectileflag", 0x2618, GapsFamily::RecordFlags},
    {"setexplosionflag", 0x2620, GapsFamily::RecordFlags},
    {"getweaponhasflag", 0, GapsFamily::RecordFlags},
    {"setweaponhasflag", 0, GapsFamily::RecordFlags},
    {"weaponhasflag", 0, GapsFamily::RecordFlags},
    {"setweaponflag", 0, GapsFamily::RecordFlags},
    {"getpackageflag", 0x2624, GapsFamily::RecordFlags},
    {"setpackageflag", 0x2625, GapsFamily::RecordFlags},
    {"setvaluealt", 0x26AB, GapsFamily::RecordFlags},
    {"setformdescription", 0x2747, GapsFamily::RecordFlags},
    {"setfullnamealt", 0x27A5, GapsFamily::RecordFlags},
    {"getcreaturetype", 0x224D, GapsFamily::RecordFlags},
    {"getbodypartdata", 0x2333, GapsFamily::RecordFlags},
    {"getskeletonmodel", 0x2845, GapsFamily::RecordFlags},
    {"getdestructiondatahealth", 0x26C1, GapsFamily::RecordFlags},
    {"setdestructiondatahealth", 0x26C2, GapsFamily::RecordFlags},
    {"getdestructiondatanumstages", 0x26C5, GapsFamily::RecordFlags},
    {"getobjectdimensions", 0x262C, GapsFamily::RecordFlags},
    {"getisitem", 0x262D, GapsFamily::RecordFlags},
    {"isarmoraddon", 0x2835, GapsFamily::RecordFlags},
    {"getloadedtypearray", 0x224E, GapsFamily::RecordFlags},
    {"getkeywordforms", 0x293C, GapsFamily::RecordFlags},
    {"getrecipeoutputforms", 0x2255, GapsFamily::RecordFlags},
    {"getformrefs", 0x2251, GapsFamily::RecordFlags},
    {"getimpactdatamodel", 0x2790, GapsFamily::RecordLinks},
    {"setimpactdatamodel", 0x2791, GapsFamily::RecordLinks},
    {"getweaponshellcasingmodel", 0x26F5, GapsFamily::RecordLinks},
    {"setweaponshellcasingmodel", 0x26F6, GapsFamily::RecordLinks},
    {"getclimatesuntexture", 0x266B, GapsFamily::RecordLinks},
    {"setclimatesuntexture", 0x266C, GapsFamily::RecordLinks},
    {"getclimatesunglaretexture", 0x266D, GapsFamily::RecordLinks},
    {"setclimatesunglaretexture", 0x266E, GapsFamily::RecordLinks},
    {"getclimatenightskymodel", 0x266F, GapsFamily::RecordLinks},
    {"setclimatenightskymodel", 0x2670, GapsFamily::RecordLinks},
    {"setbipedmodelpathalt", 0x2808, GapsFamily::RecordLinks},
    {"getarmoraudiotemplate", 0x281F, GapsFamily::RecordLinks},
    {"setarmoraudiotemplate", 0x2820, GapsFamily::RecordLinks},
    {"getprojectileexplosion", 0x2619, GapsFamily::RecordLinks},
    {"setprojectileexplosion", 0x261A, GapsFamily::RecordLinks},
    {"setexplosiontraitform", 0x261E, GapsFamily::RecordLinks},
    {"getimpactdatasetform", 0x2886, GapsFamily::RecordLinks},
    {"setimpactdatasetform", 0x2887, GapsFamily::RecordLinks},
    {"getworldspaceclimate", 0x26D3, GapsFamily::RecordLinks},
    {"setworldspaceclimate", 0x26D4, GapsFamily::RecordLinks},
    {"getworldspaceimagespace", 0x27DB, GapsFamily::RecordLinks},
    {"setworldspaceimagespace", 0x27DC, GapsFamily::RecordLinks},
    {"getpickupsound", 0x2301, GapsFamily::RecordLinks},
    {"getweaponsound", 0x264E, GapsFamily::RecordLinks},
    {"setweaponsound", 0x264F, GapsFamily::RecordLinks},
    {"getnumeffects", 0x267B, GapsFamily::MagicPerks},
    {"getntheffectbase", 0x267C, GapsFamily::MagicPerks},
    {"setntheffectbase", 0x268B, GapsFamily::MagicPerks},
    {"getnumammoeffects", 0x260F, GapsFamily::MagicPerks},
    {"getnthammoeffect", 0x2610, GapsFamily::MagicPerks},
    {"getammoeffecttraitnumeric", 0x2613, GapsFamily::MagicPerks},
    {"getbaseeffectav", 0x3103, GapsFamily::MagicPerks},
    {"getbaseeffectarchetype", 0x3104, GapsFamily::MagicPerks},
    {"getbaseeffectflag", 0x2778, GapsFamily::MagicPerks},
    {"geteffectflag", 0x2776, GapsFamily::MagicPerks},
    {"getispoison", 0x2720, GapsFamily::MagicPerks},
    {"setobjecteffect", 0x26F9, GapsFamily::MagicPerks},
    {"getperkflag", 0x27BE, GapsFamily::MagicPerks},
    {"setperkflag", 0x27BF, GapsFamily::MagicPerks},
    {"getperklevel", 0x230C, GapsFamily::MagicPerks},
    {"setperklevel", 0x28AE, GapsFamily::MagicPerks},
    {"getperkentrycount", 0x2267, GapsFamily::MagicPerks},
    {"getnthperkentrytype", 0x2268, GapsFamily::MagicPerks},
    {"getnthperkentryfunction", 0x2269, GapsFamily::MagicPerks},
    {"getnthperkentrystring", 0x2271, GapsFamily::MagicPerks},
    {"getplayerperks", 0x286B, GapsFamily::MagicPerks},
    {"setjohnnyonaddperkeventhandler", 0x318D, GapsFamily::MagicPerks},
    {"setjohnnyonremoveperkeventhandler", 0x318E, GapsFamily::MagicPerks},
    {"getcalculatedweapondps", 0x310A, GapsFamily::MagicPerks},
    {"getcalculatedweapondamage", 0x27ED, GapsFamily::MagicPerks},
    {"ismobile", 0x2876, GapsFamily::Actors},
    {"isattacking", 0x2769, GapsFamily::Actors},
    {"isincombatwith", 0x2761, GapsFamily::Actors},
    {"ispcincombat", 0x26FC, GapsFamily::Actors},
    {"getcombatdisabled", 0x2754, GapsFamily::Actors},
    {"setcombatdisabled", 0x2755, GapsFamily::Actors},
    {"getteammates", 0x26CE, GapsFamily::Actors},
    {"getfollowers", 0x2637, GapsFamily::Actors},
    {"getdetectingactors", 0x2745, GapsFamily::Actors},
    {"getleveledactorbase", 0x2602, GapsFamily::Actors},
    {"getactorprocessinglevel", 0x2734, GapsFamily::Actors},
    {"getactorsbyprocessinglevel", 0x2735, GapsFamily::Actors},
    {"cripplelimb", 0x2804, GapsFamily::Actors},
    {"getactorvaluemodifier", 0x27F5, GapsFamily::Actors},
    {"setactorgravitymult", 0x28E8, GapsFamily::Actors},
    {"getfalltimeelapsed", 0x276C, GapsFamily::Actors},
    {"toggleplayersneaking", 0x2907, GapsFamily::Actors},
    {"reloadmodels", 0x280D, GapsFamily::Actors},
    {"reloadequippedmodels", 0x280D, GapsFamily::Actors},
    {"togglebipedslotvisibility", 0x28C4, GapsFamily::Actors},
    {"getvatsleftareafree", 0, GapsFamily::Actors},
    {"getvatsrightareafree", 0, GapsFamily::Actors},
    {"sendstealingalarm", 0x3199, GapsFamily::Actors},
    {"getactortiltangle", 0x28DB, GapsFamily::Actors},
    {"setactortiltangle", 0x28DC, GapsFamily::Actors},
    {"setposex", 0x27F0, GapsFamily::References},
    {"pushobject", 0x2844, GapsFamily::References},
    {"getdistance2d", 0x22E0, GapsFamily::References},
    {"setpersistent", 0x2600, GapsFamily::References},
    {"setrefname", 0x27F4, GapsFamily::References},
    {"getminearmed", 0x2774, GapsFamily::References},
    {"getinteractiondisabled", 0x27C8, GapsFamily::References},
    {"setinteractiondisabled", 0x27C9, GapsFamily::References},
    {"getdroppedrefs", 0x2780, GapsFamily::References},
    {"dropalt", 0x2719, GapsFamily::References},
    {"baseadditem", 0x22F8, GapsFamily::References},
    {"baseremoveitem", 0x22F9, GapsFamily::References},
    {"getallitems", 0x2766, GapsFamily::References},
    {"getbaseitems", 0x28A7, GapsFamily::References},
    {"pickfromlist", 0x26D9, GapsFamily::References},
    {"getinventoryweight", 0x22C1, GapsFamily::References},
    {"getencumbrancerate", 0x2706, GapsFamily::References},
    {"getequippeditemref", 0x2839, GapsFamily::References},
    {"getcurrentammorounds", 0x27A2, GapsFamily::References},
    {"setcurrentammorounds", 0x283E, GapsFamily::References},
    {"setitemrefcurrenthealth", 0x2710, GapsFamily::References},
    {"setweaponrefmodflags", 0x270D, GapsFamily::References},
    {"getcontainerrespawns", 0x2721, GapsFamily::References},
    {"setcontainerrespawns", 0x2722, GapsFamily::References},
    {"isnight", 0, GapsFamily::World},
    {"getcurrentclimate", 0x26D0, GapsFamily::World},
    {"refreshcurrentclimate", 0x26D2, GapsFamily::World},
    {"getclimatenumweathertypes", 0x2673, GapsFamily::World},
    {"getclimatenthweathertype", 0x2674, GapsFamily::World},
    {"getclimatenthweatherglobal", 0x2676, GapsFamily::World},
    {"getclimatenthweatherchance", 0x2675, GapsFamily::World},
    {"getcellimagespace", 0x22EA, GapsFamily::World},
    {"getownerofcell", 0x28AB, GapsFamily::World},
    {"getglobalvalue", 0x104A, GapsFamily::World},
    {"getglobalvariable", 0x2626, GapsFamily::World},
    {"setglobalvalue", 0x221C, GapsFamily::World},
    {"setglobalvariable", 0x2627, GapsFamily::World},
    {"getglobaltimemultiplier", 0x22B0, GapsFamily::World},
    {"enablenavmeshalt", 0x26EE, GapsFamily::World},
    {"disablenavmeshalt", 0x26ED, GapsFamily::World},
    {"getterrainheight", 0x26EF, GapsFamily::World},
    {"getp2praycastrange", 0x2923, GapsFamily::World},
    {"getreticlerange", 0x27F2, GapsFamily::World},
    {"getcrosshairwater", 0x2813, GapsFamily::World},
    {"messageexalt", 0x2738, GapsFamily::Interface},
    {"togglepipboylight", 0x28AC, GapsFamily::Interface},
    {"togglefirstperson", 0x2740, GapsFamily::Interface},
    {"getactivemenumode", 0x2681, GapsFamily::Interface},
    {"gethardcoretracking", 0x28AD, GapsFamily::Interface},
    {"ismusicplaying", 0x2862, GapsFamily::Interface},
    {"stopsoundalt", 0x3132, GapsFamily::Interface},
    {"getavailableradios", 0x31FB, GapsFamily::Interface},
    {"getactivequest", 0x2279, GapsFamily::Interface},
    {"runscriptsnippet", 0x280F, GapsFamily::Interface},
    {"hasscriptblock", 0x2828, GapsFamily::Interface},
    {"getcustommapmarker", 0x3136, GapsFamily::Interface},
    {"getislaa", 0x2892, GapsFamily::Interface},
    {"getoptionalpatch", 0x27EE, GapsFamily::Interface},
    {"setoptionalpatch", 0x27EF, GapsFamily::Interface},}};

namespace {

using Args = std::span<const ScriptValue>;

constexpr std::string_view TARGET = "ziz_game::extender::gaps";
constexpr std::string_view SNIPPET_TARGET = "ziz_game::nvse_gaps";
constexpr FormId GAME_HOUR = 0x38;
constexpr float TERRAIN_RAY_TOP = 100000.0f;
constexpr float NO_TERRAIN = -2048.0f;

// No name of these lengths is in the table.
constexpr bool length_can_match(std::size_t n) { return n >= 7 && n <= 33 && n != 28 && n != 29 && n != 31 && n != 32; }

constexpr bool names_distinct_and_in_range() {
  for (std::size_t i = 0; i < NVSE_GAPS_NAMES.size(); ++i) {
    if (!length_can_match(NVSE_GAPS_NAMES[i].name.size())) return false;
    for (std::size_t j = i + 1; j < NVSE_GAPS_NAMES.size(); ++j)
      if (NVSE_GAPS_NAMES[i].name == NVSE_GAPS_NAMES[j].name) return false;
  }
  return true;
}
static_assert(names_distinct_and_in_range());

// The catalogue's spelling of each name is the compared name in its own
// letters, with the same opcode.
constexpr bool spelled_as_compared(std::string_view spelled, std::string_view compared) {
  if (spelled.size() != compared.size()) return false;
  for (std::size_t k = 0; k < spelled.size(); ++k) {
    const char c = spelled[k] >= 'A' && spelled[k] <= 'Z' ? static_cast<char>(spelled[k] - 'A' + 'a') : spelled[k];
    if (c != compared[k]) return false;
  }
  return true;
}
constexpr bool catalogue_names_match() {
  for (const CommandOpcode& c : NVSE_GAPS_OPCODES) {
    bool found = false;
    for (const GapsName& g : NVSE_GAPS_NAMES)
      if (spelled_as_compared(c.name, g.name)) found = g.opcode == c.opcode;
    if (!found) return false;
  }
  return true;
}
static_assert(catalogue_names_match());

CommandResult answer(ScriptValue v) { return CommandResult{std::move(v)}; }
using answers::number, answers::reference;
CommandResult not_mine() { return CommandResult{CommandResult::NotMine{}}; }

// Only a number value counts; anything else is the default.
double num_arg(Args args, std::size_t i, double fallback) {
  if (i < args.size())
    if (const auto* n = args[i].as_num()) return n->value;
  return fallback;
}
float float_arg(Args args, std::size_t i) { return sim::narrow_to_f32(num_arg(args, i, 0)); }

std::string_view text_arg(Args args, std::size_t i) {
  if (i < args.size())
    if (const auto* s = args[i].as_str()) return s->text;
  return {};
}

// A global named by a form argument, else by its editor id in any case.
std::optional<FormId> global_arg(const Game& game, Args args) {
  if (const std::optional<FormId> id = arg_form_id(args, 0)) return id;
  return form_by_editor_id(game.data, text_arg(args, 0));
}

std::optional<float> ray_distance(const std::array<float, 3>& from, const std::array<float, 3>& to,
                                  std::uint8_t mode) {
  const HostRayHit hit = host_ray_cast(from, to, mode);
  return hit.hit ? std::optional(hit.distance) : std::nullopt;
}

// The world, weather, cells and globals.

CommandResult is_night(Game& game, Args args) {
  const FormId climate = arg_form_id(args, 0).or_else([&] { return current_climate(game); }).value_or(0);
  const double hour = hour_or_noon(sim::global_value(game.sim, GAME_HOUR));
  const double rise = climate_hours(game, climate, "sunrise_begin");
  const double set = climate_hours(game, climate, "sunset_end");
  if (rise == set) return number(0);
  return number(hour < rise || hour >= set ? 1 : 0);
}

CommandResult climate_nth_weather(Game& game, std::string_view name, Args args) {
  std::optional<ClimateWeather> entry;
  if (const std::optional<FormId> climate = arg_form_id(args, 0)) {
    const double index = num_arg(args, 1, -1);
    if (!std::isnan(index) && index >= 0) {
      const std::vector<ClimateWeather> list = climate_weather_list(game, *climate);
      if (std::trunc(index) < static_cast<double>(list.size())) entry = list[saturate_cast<std::size_t>(index)];
    }
  }
  if (name == "getclimatenthweathertype") return reference(entry ? std::optional(entry->weather) : std::nullopt);
  if (name == "getclimatenthweatherglobal") return reference(entry ? entry->global : std::nullopt);
  return number(entry ? entry->chance : 0);
}

CommandResult terrain_height(Args args) {
  const float x = float_arg(args, 0), y = float_arg(args, 1);
  const std::optional<float> t = ray_distance({x, y, TERRAIN_RAY_TOP}, {x, y, -TERRAIN_RAY_TOP}, 1);
  return number(t ? TERRAIN_RAY_TOP - *t : NO_TERRAIN);
}

CommandResult p2p_ray_cast_range(Args args) {
  const std::vector<float> v = args_as_floats(args, 0, 6);
  const std::array<float, 3> from{v[0], v[1], v[2]};
  const std::array<float, 3> to{v[3], v[4], v[5]};
  if (from == to) return number(0);
  const float range = ray_distance(from, to, 0).value_or(0);
  log::debug(TARGET, "GetP2PRayCastRange ",
             {{"from", fmt::format("{} {} {}", from[0], from[1], from[2])},
              {"to", fmt::format("{} {} {}", to[0], to[1], to[2])},
              {"range", fmt::format("{}", range)}});
  return number(range);
}

CommandResult reticle_range(const Game& game, Args args) {
  // Kinds 0 and 2 are the crosshair meeting nothing.
  if (game.crosshair.kind == 0 || game.crosshair.kind == 2) return number(-1);
  const double given = num_arg(args, 0, 0);
  const double limit = given > 0 ? given : std::numeric_limits<double>::max();
  return number(std::min(static_cast<double>(game.crosshair.hit_distance), limit));
}

CommandResult crosshair_water(const Game& game) {
  if (!game.crosshair_ref) return reference(std::nullopt);
  const std::optional<FormId> base = resolve_form_id(game, *game.crosshair_ref);
  if (!base || !is_activator_form(base, game.data).is) return reference(std::nullopt);
  const std::optional<ScriptValue> water = get_form_field(game, *base, "WNAM", "");
  if (water && water->as_ref()) return answer(*water);
  return reference(std::nullopt);
}

CommandResult world_command(Game& game, std::string_view name, Args args) {
  if (name == "isnight") return is_night(game, args);
  if (name == "getcurrentclimate") return reference(current_climate(game));
  if (name == "refreshcurrentclimate") return number(0);
  if (name == "getclimatenumweathertypes") {
    const std::optional<FormId> climate = arg_form_id(args, 0);
    return number(climate ? static_cast<double>(climate_weather_count(ScriptValue::ref(*climate), game)) : 0);
  }
  if (name.starts_with("getclimatenthweather")) return climate_nth_weather(game, name, args);
  if (name == "getcellimagespace") {
    const std::optional<FormId> cell = arg_form_id(args, 0);
    return reference(cell ? cell_image_space(game, *cell) : std::nullopt);
  }
  if (name == "getownerofcell") {
    const std::optional<FormId> cell = arg_form_id(args, 0);
    const std::optional<Ownership> owner = cell ? cell_owner(game, *cell) : std::nullopt;
    return reference(owner && owner->owner != 0 ? std::optional(owner->owner) : std::nullopt);
  }
  if (name == "getglobalvalue" || name == "getglobalvariable") {
    const std::optional<FormId> global = global_arg(game, args);
    const std::optional<float> value = global ? global_number(game.sim, *global) : std::nullopt;
    return number(value.value_or(0));
  }
  if (name == "setglobalvariable" || name == "setglobalvalue") {
    const std::optional<FormId> global = name == "setglobalvariable" ? arg_form_id(args, 0) : global_arg(game, args);
    // A global no plugin defines keeps no value, nor does one a value the
    // save cannot write; the command answers the same.
    const std::optional<float> value = sim::storable_f32(num_arg(args, 1, 0));
    if (global && value) ziz::ignore(sim::set_global(game.sim, *global, *value),
                                     "a global no plugin defines keeps no value; the command answers the same");
    return number(0);
  }
  if (name == "getglobaltimemultiplier") return number(game.time_multiplier.value_or(1));
  if (name == "enablenavmeshalt" || name == "disablenavmeshalt") {
    if (const std::optional<FormId> navmesh = arg_form_id(args, 0))
      game.nav_switches.navmeshes.insert_or_assign(*navmesh, name == "enablenavmeshalt");
    return number(0);
  }
  if (name == "getterrainheight") return terrain_height(args);
  if (name == "getp2praycastrange") return p2p_ray_cast_range(args);
  if (name == "getreticlerange") return reticle_range(game, args);
  if (name == "getcrosshairwater") return crosshair_water(game);
  return not_mine();
}

// Model paths, textures, sounds and form links.

struct TextField {
  std::string_view getter;
  std::string_view setter;
  std::string_view tag;
};
constexpr std::array<TextField, 5> TEXT_FIELDS{{
    {"getimpactdatamodel", "setimpactdatamodel", "MODL"},
    {"getweaponshellcasingmodel", "setweaponshellcasingmodel", "MOD2"},
    {"getclimatesuntexture", "setclimatesuntexture", "FNAM"},
    {"getclimatesunglaretexture", "setclimatesunglaretexture", "GNAM"},
    {"getclimatenightskymodel", "setclimatenightskymodel", "MODL"},
}};

// The biped model paths by index: male, female, male world, female world.
constexpr std::array<std::string_view, 4> BIPED_MODEL_TAGS{"MODL", "MOD3", "MOD2", "MOD4"};

// The paths of an impact data set's DATA, by material index.
constexpr std::array<std::string_view, 12> IMPACT_MATERIALS{
    "stone", "dirt", "grass", "glass", "metal", "wood", "organic", "cloth", "water", "hollow_metal",
    "organic_bug", "organic_glow"};

struct ExplosionTrait {
  std::string_view key;
  std::string_view type;  // empty: any form
};
constexpr std::array<ExplosionTrait, 7> EXPLOSION_TRAITS{{
    {"DATA/light", "LIGH"},
    {"DATA/sound_1", "SOUN"},
    {"DATA/sound_2", "SOUN"},
    {"DATA/impact_dataset", "IPDS"},
    {"INAM/", ""},
    {"EITM/", "ENCH"},
    {"MNAM/", "IMAD"},
}};

bool source_is(const Game& game, FormId form, std::string_view type) {
  return has_record_type(game.data, clone_source(game, form), type);
}

void write_field(Game& game, FormId form, std::string key, ScriptValue value) {
  (void)set_form_field(game.field_edits, form, key, std::move(value));
}

CommandResult field_text(const Game& game, std::optional<FormId> form, std::string_view tag) {
  if (!form) return answer(ScriptValue::str(""));
  std::optional<ScriptValue> v = get_form_field(game, *form, tag, "");
  if (v && v->as_str()) return answer(std::move(*v));
  return answer(ScriptValue::str(""));
}

CommandResult field_ref(const Game& game, std::optional<FormId> form, std::string_view tag, std::string_view path) {
  if (!form) return reference(std::nullopt);
  const std::optional<ScriptValue> v = get_form_field(game, *form, tag, path);
  if (v && v->as_ref()) return answer(*v);
  return reference(std::nullopt);
}

// A number's integer part within [0, count); NaN counts as 0 where `nan_is_zero`.
std::optional<std::size_t> index_arg(Args args, std::size_t i, std::size_t count, bool nan_is_zero) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  if (n == nullptr) return std::nullopt;
  double x = n->value;
  if (std::isnan(x)) {
    if (!nan_is_zero) return std::nullopt;
    x = 0;
  }
  x = std::trunc(x);
  if (x < 0 || x >= static_cast<double>(count)) return std::nullopt;
  return saturate_cast<std::size_t>(x);
}

// A sound slot: a whole number from 0 to 13.
std::optional<std::uint8_t> slot_arg(Args args) {
  if (args.size() < 2) return std::nullopt;
  const auto* n = args[1].as_num();
  if (n == nullptr || !std::isfinite(n->value) || std::trunc(n->value) != n->value || n->value < 0 ||
      n->value >= static_cast<double>(WEAPON_SOUND_SLOTS.size()))
    return std::nullopt;
  return saturate_cast<std::uint8_t>(n->value);
}

CommandResult set_explosion_trait(Game& game, Args args) {
  const std::optional<FormId> explosion = arg_form_id(args, 0);
  const std::optional<std::size_t> index = index_arg(args, 1, EXPLOSION_TRAITS.size(), true);
  if (!explosion || !index) return number(0);
  const ExplosionTrait& trait = EXPLOSION_TRAITS[*index];
  FormId value = 0;
  if (args.size() > 2) {
    const std::optional<FormId> form = arg_form_id(args, 2);
    if (!form) return number(0);
    if (trait.type.empty() || source_is(game, *form, trait.type)) value = *form;
  }
  write_field(game, *explosion, std::string(trait.key), ScriptValue::ref(value));
  return number(0);
}

CommandResult impact_data_set_form(Game& game, std::string_view name, Args args) {
  const FormId set = arg_form_id(args, 0).value_or(0);
  const std::optional<std::size_t> material = index_arg(args, 1, IMPACT_MATERIALS.size(), false);
  if (!material) return reference(std::nullopt);
  if (name == "getimpactdatasetform") return field_ref(game, set, "DATA", IMPACT_MATERIALS[*material]);
  if (!source_is(game, set, "IPDS")) return number(0);
  FormId value = 0;
  if (args.size() > 2) {
    const std::optional<FormId> impact = arg_form_id(args, 2);
    if (!impact || !source_is(game, *impact, "IPCT")) return number(0);
    value = *impact;
  }
  write_field(game, set, field_key("DATA", IMPACT_MATERIALS[*material]), ScriptValue::ref(value));
  return number(0);
}

CommandResult set_worldspace_link(Game& game, Args args, std::string_view key, std::string_view type) {
  const std::optional<FormId> space = arg_form_id(args, 0);
  const std::optional<FormId> value = arg_form_id(args, 1);
  if (!space || !value || !source_is(game, *space, "WRLD") || !source_is(game, *value, type)) return number(0);
  const std::optional<ScriptValue> previous = set_form_field(game.field_edits, *space, key, ScriptValue::ref(*value));
  if (key == "INAM/" && previous != ScriptValue::ref(*value)) ++gaps_state(game).world_edit_counter;
  return number(0);
}

CommandResult set_weapon_sound_command(Game& game, Args args) {
  const std::optional<FormId> weapon = arg_form_id(args, 0);
  const std::optional<std::uint8_t> slot = slot_arg(args);
  if (!weapon || !slot) return number(0);
  std::optional<FormId> sound;
  if (args.size() >= 3) {
    sound = arg_form_id(args, 2);
    if (!sound) return number(0);
  }
  (void)set_weapon_sound(game, *weapon, *slot, sound);
  return number(0);
}

CommandResult record_link_command(Game& game, std::string_view name, Args args) {
  for (const TextField& f : TEXT_FIELDS) {
    if (name == f.getter) return field_text(game, arg_form_id(args, 0), f.tag);
    if (name == f.setter) {
      if (const std::optional<FormId> form = arg_form_id(args, 0))
        write_field(game, *form, field_key(f.tag, ""), ScriptValue::str(std::string(text_arg(args, 1))));
      return number(0);
    }
  }
  if (name == "setbipedmodelpathalt") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    const std::optional<std::size_t> index = index_arg(args, 1, BIPED_MODEL_TAGS.size(), true);
    if (form && index)
      write_field(game, *form, field_key(BIPED_MODEL_TAGS[*index], ""),
                  ScriptValue::str(std::string(text_arg(args, 2))));
    return number(0);
  }
  if (name == "getarmoraudiotemplate") return field_ref(game, arg_form_id(args, 0), "TNAM", "");
  if (name == "setarmoraudiotemplate") {
    const std::optional<FormId> armor = arg_form_id(args, 0), sound = arg_form_id(args, 1);
    if (armor && sound) write_field(game, *armor, "TNAM/", ScriptValue::ref(*sound));
    return number(0);
  }
  if (name == "getprojectileexplosion") {
    const std::optional<FormId> projectile = arg_form_id(args, 0);
    return reference(projectile ? projectile_explosion(game, *projectile) : std::nullopt);
  }
  if (name == "setprojectileexplosion") {
    const std::optional<FormId> projectile = arg_form_id(args, 0);
    if (!projectile) return number(0);
    FormId value = 0;
    if (args.size() >= 2) {
      const std::optional<FormId> explosion = arg_form_id(args, 1);
      if (!explosion) return number(0);
      if (source_is(game, *explosion, "EXPL")) value = *explosion;
    }
    write_field(game, *projectile, "DATA/explosion", ScriptValue::ref(value));
    return number(0);
  }
  if (name == "setexplosiontraitform") return set_explosion_trait(game, args);
  if (name == "getimpactdatasetform" || name == "setimpactdatasetform") return impact_data_set_form(game, name, args);
  if (name == "getworldspaceclimate" || name == "getworldspaceimagespace") {
    const std::optional<FormId> space = arg_form_id(args, 0);
    if (!space) return reference(std::nullopt);
    const bool climate = name == "getworldspaceclimate";
    return reference(worldspace_form_field(game, *space, climate ? "CNAM/" : "INAM/", climate ? "CNAM" : "INAM",
                                           climate ? "CLMT" : "IMGS",
                                           climate ? WORLDSPACE_USES_PARENT_CLIMATE
                                                   : WORLDSPACE_USES_PARENT_IMAGE_SPACE,
                                           false));
  }
  if (name == "setworldspaceclimate") return set_worldspace_link(game, args, "CNAM/", "CLMT");
  if (name == "setworldspaceimagespace") return set_worldspace_link(game, args, "INAM/", "IMGS");
  if (name == "getpickupsound") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    if (!form) return reference(std::nullopt);
    if (has_sound_slots(game, *form)) return reference(weapon_sound(game, *form, PICKUP_SOUND_SLOT));
    return field_ref(game, form, "YNAM", "");
  }
  if (name == "getweaponsound") {
    const std::optional<FormId> weapon = arg_form_id(args, 0);
    const std::optional<std::uint8_t> slot = slot_arg(args);
    return reference(weapon && slot ? weapon_sound(game, *weapon, *slot) : std::nullopt);
  }
  if (name == "setweaponsound") return set_weapon_sound_command(game, args);
  return not_mine();
}

// Record flags, values and form queries.

// The flags a field holds: its number as an unsigned 64-bit word; none or
// no number is 0.
std::uint64_t field_flags(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  std::optional<ScriptValue> v = get_form_field(game, form, tag, path);
  if (!v) return 0;
  const std::optional<double> x = value_into_number(std::move(*v));
  return x ? flags_u64(*x) : 0;
}

// A bit index: a number in [low, high); `whole` also demands no fraction.
std::optional<std::uint32_t> bit_arg(Args args, std::size_t i, std::uint32_t low, std::uint32_t high, bool whole) {
  if (i >= args.size()) return std::nullopt;
  const auto* n = args[i].as_num();
  if (n == nullptr || std::isnan(n->value) || n->value < low || n->value >= high) return std::nullopt;
  if (whole && std::trunc(n->value) != n->value) return std::nullopt;
  return saturate_cast<std::uint32_t>(n->value);
}

// The setter's bit goes on only for a number other than 0 (NaN too).
using readers::nonzero;

std::uint64_t with_bit(std::uint64_t flags, std::uint32_t bit, bool on) {
  const std::uint64_t mask = std::uint64_t{1} << bit;
  return on ? flags | mask : flags & ~mask;
}

struct FlagField {
  std::string_view getter;
  std::string_view setter;  // empty: no setter
  std::string_view kind;    // the record type of the form's source; empty: any
  std::string_view tag;
  std::string_view path;
  std::uint32_t low = 0;
  std::uint32_t high = 32;
};
constexpr std::array<FlagField, 3> FLAG_FIELDS{{
    {"getworldspaceflag", "setworldspaceflag", "", "DATA", "", 0, 16},
    {"getprojectileflag", "setprojectileflag", "PROJ", "DATA", "flags", 0, 32},
    {"", "setexplosionflag", "EXPL", "DATA", "flags", 1, 32},
}};

CommandResult flag_command(Game& game, const FlagField& f, bool setter, Args args) {
  const std::optional<FormId> form = arg_form_id(args, 0);
  if (!form) return number(0);
  if (f.kind == "PROJ" && !is_projectile_form(form, game).is) return number(0);
  if (f.kind == "EXPL" && !is_explosion_form(form, game).is) return number(0);
  const std::uint64_t flags = field_flags(game, *form, f.tag, f.path);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, f.low, f.high, false);
  if (!bit) return number(0);
  if (!setter) return number(static_cast<double>((flags >> *bit) & 1));
  write_field(game, *form, field_key(f.tag, f.path),
              ScriptValue::num(static_cast<double>(with_bit(flags, *bit, nonzero(args, 2)))));
  return number(0);
}

CommandResult cell_flag(const Game& game, Args args) {
  const std::optional<FormId> cell = arg_form_id(args, 0);
  if (!cell || !source_is(game, *cell, "CELL")) return number(0);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 0, 17, true);
  if (!bit) return number(0);
  const bool lighting = *bit >= 8;
  const std::uint64_t flags = field_flags(game, *cell, lighting ? "LNAM" : "DATA", "");
  return number(static_cast<double>((flags >> (lighting ? *bit - 8 : *bit)) & 1));
}

CommandResult package_flag(Game& game, bool setter, Args args) {
  const FormId package = arg_form_id(args, 0).value_or(0);
  const snap::PackageData* record = package_record(game, package);
  if (record == nullptr) return number(0);
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 0, 32, false);
  if (!bit) return number(0);
  if (!setter) return number(static_cast<double>((record->flags >> *bit) & 1));
  set_package_flags(game, package, static_cast<std::uint32_t>(with_bit(record->flags, *bit, nonzero(args, 2))));
  return number(0);
}

// The form argument, else the receiver.
std::optional<FormId> form_or_receiver(Args args, std::size_t i, std::optional<FormId> receiver) {
  if (const std::optional<FormId> form = arg_form_id(args, i)) return form;
  return receiver;
}

FormId base_of(const Game& game, FormId form) { return resolve_form_id(game, form).value_or(form); }

// A reference's scale: the world's changed copy, else the placed record's, else 1.
float reference_scale(const Game& game, FormId reference) {
  if (const sim::RefState* live = game.sim.live_ref(reference); live != nullptr && live->scale) return *live->scale;
  if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(reference); placed != nullptr && placed->scale)
    return *placed->scale;
  return 1.0f;
}

CommandResult object_dimensions(const Game& game, Args args, std::optional<FormId> receiver) {
  const FormId id = form_or_receiver(args, 1, receiver).value_or(0);
  const FormId base = base_of(game, id);
  // The base's own bounds: a TempCloneForm copy has no record, so no bounds.
  auto bounds = game.data.object_bounds.find(base);
  if (bounds == game.data.object_bounds.end()) return number(0);
  std::size_t axis = 2;
  if (!args.empty()) {
    if (const auto* n = args[0].as_num()) {
      const double whole = std::trunc(n->value);
      axis = whole == 88 ? 0 : whole == 89 ? 1 : 2;
    } else if (const auto* t = args[0].as_str(); t != nullptr && t->text.size() == 1) {
      const char c = t->text[0];
      axis = (c == 'x' || c == 'X') ? 0 : (c == 'y' || c == 'Y') ? 1 : 2;
    }
  }
  const auto extent = static_cast<std::int16_t>(static_cast<std::uint16_t>(bounds->second[axis + 3]) -
                                                static_cast<std::uint16_t>(bounds->second[axis]));
  const float scale = base == id ? 1.0f : reference_scale(game, id);
  return number(static_cast<double>(extent) * static_cast<double>(scale));
}

CommandResult keyword_forms(Game& game, Args args) {
  const std::string keyword = ascii_lowercase(text_arg(args, 0));
  std::vector<FormId> forms = forms_with_keyword(game, keyword);
  std::ranges::sort(forms);
  std::vector<ScriptValue> values;
  for (FormId f : forms) values.push_back(ScriptValue::ref(f));
  return answer(new_array_from_values(game, std::move(values)));
}

CommandResult loaded_type_array(Game& game, Args args) {
  const std::int32_t type = saturate_cast<std::int32_t>(num_arg(args, 0, -1));
  std::vector<FormId> ids = sorted_form_ids(game.data, type);
  if (args.size() >= 2) {
    const std::uint32_t index = saturate_cast<std::uint32_t>(num_arg(args, 1, 0));
    std::erase_if(ids, [&](FormId id) { return (id >> 24) != index; });
  }
  std::vector<ScriptValue> values;
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return answer(new_array_from_values(game, std::move(values)));
}

// The weapon record an id stands for: the item of a temporary inventory
// reference, a weapon form itself, else a placed weapon's base.
std::optional<FormId> weapon_of(const Game& game, FormId id) {
  const auto weapon = [&](FormId form) { return has_record_type(game.data, clone_source(game, form), "WEAP"); };
  if (const std::optional<std::pair<FormId, FormId>> pair = temp_inventory_pair(game, id))
    return weapon(pair->second) ? std::optional(pair->second) : std::nullopt;
  if (weapon(id)) return id;
  const std::optional<FormId> base = resolve_form_id(game, id);
  return base && weapon(*base) ? base : std::nullopt;
}

// The weapon argument when it is a form, else the receiver when it is a
// weapon, else the weapon the receiver holds.
std::optional<FormId> weapon_arg(Game& game, Args args, std::size_t i, std::optional<FormId> receiver) {
  if (const std::optional<FormId> form = arg_form_id(args, i)) return weapon_of(game, *form);
  if (!receiver) return std::nullopt;
  if (const std::optional<FormId> weapon = weapon_of(game, *receiver)) return weapon;
  return has_equipped_weapon(game, *receiver);
}

CommandResult weapon_flag(Game& game, bool setter, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> weapon = weapon_arg(game, args, setter ? 2 : 1, receiver);
  if (!weapon) return number(0);
  const std::uint64_t flags = field_flags(game, *weapon, "DNAM", "flags1");
  const std::optional<std::uint32_t> bit = bit_arg(args, 0, 0, 32, false);
  if (!bit) return number(0);
  if (!setter) return number(static_cast<double>((flags >> *bit) & 1));
  write_field(game, *weapon, "DNAM/flags1", ScriptValue::num(static_cast<double>(with_bit(flags, *bit, nonzero(args, 1)))));
  gaps_state(game).weapons_with_edited_flags.insert(*weapon);
  return number(0);
}

// The persistent references of a base: the placed ones in id order, then
// those made during play that a persistence override names.
std::vector<FormId> persistent_refs_of_base(const Game& game, FormId base) {
  std::vector<FormId> refs;
  for (const auto& [id, placed] : game.sim.world_data->refs)
    if (placed.base == base && is_persistent_ref(game, id)) refs.push_back(id);
  for (const auto& [id, persistent] : game.persistence_overrides) {
    if (game.sim.world_data->placed_ref(id) != nullptr) continue;
    const sim::RefState* live = game.sim.live_ref(id);
    if (live != nullptr && live->base == base && !live->deleted && is_persistent_ref(game, id)) refs.push_back(id);
  }
  return refs;
}

CommandResult form_refs(Game& game, Args args) {
  const std::optional<FormId> base = arg_form_id(args, 0);
  if (!base) return number(0);
  const std::vector<FormId> cells(game.loaded_cells.begin(), game.loaded_cells.end());
  std::vector<FormId> refs = form_refs_in_cells(game, cells, *base);
  std::ranges::copy(persistent_refs_of_base(game, *base), std::back_inserter(refs));
  std::ranges::sort(refs);
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  std::vector<ScriptValue> values;
  for (FormId ref : refs) values.push_back(ScriptValue::ref(ref));
  return answer(new_array_from_values(game, std::move(values)));
}

CommandResult record_flag_command(Game& game, std::string_view name, Args args, std::optional<FormId> receiver) {
  if (name == "getformrefs") return form_refs(game, args);
  if (name == "getskeletonmodel") {
    // The skeleton is the actor base's model, or that of the template it takes its model from.
    const std::optional<FormId> form = form_or_receiver(args, 0, receiver);
    if (!form) return answer(ScriptValue::str(""));
    FormId base = base_of(game, *form);
    if (const TemplateAnswer source = template_source(game, base, *form, TemplateAspect::Model); source.base != 0)
      base = source.base;
    return field_text(game, base, "MODL");
  }
  if (name == "getweaponhasflag" || name == "weaponhasflag") return weapon_flag(game, false, args, receiver);
  if (name == "setweaponhasflag" || name == "setweaponflag") return weapon_flag(game, true, args, receiver);
  if (name == "getrecipeoutputforms") {
    const std::optional<FormId> recipe = arg_form_id(args, 0);
    const snap::RecipeData* record = recipe ? form_info_entry(game, *recipe) : nullptr;
    // No outputs: the array id 0 itself, as the game gives it.
    if (record == nullptr || record->pairs_b.empty()) return answer(ScriptValue::array(0));
    std::vector<ScriptValue> outputs;
    for (const snap::U32I32Pair& output : record->pairs_b) outputs.push_back(ScriptValue::ref(output.id));
    return answer(new_array_from_values(game, std::move(outputs)));
  }
  for (const FlagField& f : FLAG_FIELDS) {
    if (name == f.getter) return flag_command(game, f, false, args);
    if (name == f.setter) return flag_command(game, f, true, args);
  }
  if (name == "getcellflag") return cell_flag(game, args);
  if (name == "getpackageflag" || name == "setpackageflag") return package_flag(game, name[0] == 's', args);
  if (name == "setvaluealt") {
    if (const std::optional<FormId> form = arg_form_id(args, 0))
      write_field(game, *form, source_is(game, *form, "ALCH") ? "ENIT/value" : "DATA/value",
                  ScriptValue::num(num_arg(args, 1, 0)));
    return number(0);
  }
  if (name == "setformdescription") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    if (!form) return number(0);
    write_field(game, *form, "DESC/", ScriptValue::str(std::string(text_arg(args, 1))));
    return number(1);
  }
  if (name == "setfullnamealt") {
    if (const std::optional<FormId> form = form_or_receiver(args, 1, receiver))
      game.name_edits.insert_or_assign(base_of(game, *form), std::string(text_arg(args, 0)));
    return number(0);
  }
  if (name == "getcreaturetype") {
    const std::optional<FormId> form = form_or_receiver(args, 0, receiver);
    if (!form) return number(-1);
    const FormId base = base_of(game, *form);
    if (!has_record_type(game.data, base, "CREA")) return number(-1);
    return number(decoded_number(record_value(game.data, base, "DATA", "type")));
  }
  if (name == "getbodypartdata") {
    const std::optional<FormId> form = form_or_receiver(args, 0, receiver);
    if (!form) return reference(std::nullopt);
    const FormId base = base_of(game, *form);
    if (!has_record_type(game.data, base, "CREA")) return reference(std::nullopt);
    return field_ref(game, base, "PNAM", "");
  }
  if (name == "getdestructiondatahealth" || name == "getdestructiondatanumstages") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    const snap::DestructionData* d = form ? destruction_data(game, base_of(game, *form)) : nullptr;
    if (d == nullptr) return number(0);
    return number(name == "getdestructiondatahealth" ? static_cast<double>(d->health)
                                                     : static_cast<double>(d->stages.size()));
  }
  if (name == "setdestructiondatahealth") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    const double health = num_arg(args, 1, NAN);
    if (form && std::isfinite(health))
      if (snap::DestructionData* d = destruction_data_mut(game, base_of(game, *form)))
        d->health = saturate_cast<std::int32_t>(health);
    return number(0);
  }
  if (name == "getobjectdimensions") return object_dimensions(game, args, receiver);
  if (name == "isarmoraddon") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    // The id's own type, as given: a clone of an addon is no addon here.
    return number(form && has_record_type(game.data, *form, "ARMA") ? 1 : 0);
  }
  if (name == "getkeywordforms") return keyword_forms(game, args);
  if (name == "getisitem") {
    const std::optional<FormId> form = form_or_receiver(args, 0, receiver);
    if (!form) return number(0);
    return number(is_item_form(game, base_of(game, *form)) ? 1 : 0);
  }
  if (name == "getloadedtypearray") return loaded_type_array(game, args);
  return not_mine();
}

// Magic effects and perks.

// A bit of a flag word: argument 1 a number with 0 <= bit < 64.
CommandResult flag_bit(std::uint64_t flags, Args args) {
  const std::optional<std::uint32_t> bit = bit_arg(args, 1, 0, 64, false);
  return number(bit ? static_cast<double>((flags >> *bit) & 1) : 0);
}

// The kind numbers scripts see for the snapshot's perk entry kinds 0 to 3.
constexpr std::array<double, 4> PERK_ENTRY_TYPES{5, 1, 6, 0};

CommandResult perk_entry_command(const Game& game, std::string_view name, Args args) {
  const std::optional<FormId> perk = arg_form_id(args, 0);
  const snap::PerkEntry* entry = perk ? nth_perk_entry(game, *perk, args) : nullptr;
  const snap::PerkEntryPoint* point = entry ? std::get_if<snap::PerkEntryPoint>(&entry->effect) : nullptr;
  if (name == "getnthperkentrytype") return number(entry ? PERK_ENTRY_TYPES[entry->effect.index()] : 0);
  if (name == "getnthperkentryfunction") return number(point ? point->entry_function : -1);
  return answer(ScriptValue::str(point && point->text ? *point->text : std::string()));
}

CommandResult perk_flag(Game& game, bool setter, Args args) {
  const FormId perk = arg_form_id(args, 0).value_or(0);
  const double index = num_arg(args, 1, -1);
  if (index != 0 && index != 1 && index != 2) return number(0);
  if (!setter) {
    const snap::PerkData* record = perk_record(game, perk);
    if (record == nullptr) return number(0);
    const bool flags[] = {record->is_trait, record->playable, record->hidden};
    return number(flags[saturate_cast<std::size_t>(index)] ? 1 : 0);
  }
  snap::PerkData* record = perk_record_mut(game, perk);
  if (record == nullptr) return number(0);
  bool* flags[] = {&record->is_trait, &record->playable, &record->hidden};
  *flags[saturate_cast<std::size_t>(index)] = nonzero(args, 2);
  return number(0);
}

// The effect at position n of a magic item's effects: the base effect of an
// added entry, or of an authored one with the game's replacement first.
struct LocatedEffect {
  std::optional<EffectPosition> at;
  FormId base = 0;
};
LocatedEffect locate_effect(const Game& game, FormId item, std::size_t n) {
  LocatedEffect out{nth_magic_item_effect(game, item, n), 0};
  if (!out.at) return out;
  if (out.at->source == EffectSource::base) {
    const std::vector<snap::EffectItem>* list = base_effect_list(game, item);
    const snap::EffectItem* entry = list != nullptr && out.at->index < list->size() ? &(*list)[out.at->index] : nullptr;
    out.base = effect_base_of(entry, game, item, static_cast<std::uint32_t>(out.at->index));
  } else if (const snap::EffectItem* added =
                 added_effect_record(game, item, out.at->source == EffectSource::end, out.at->index)) {
    out.base = added->effect;
  }
  return out;
}

// A non-negative effect index: NaN counts as 0, a negative or no number as none.
std::optional<std::size_t> effect_index_arg(Args args, std::size_t i) {
  if (i >= args.size() || args[i].as_num() == nullptr) return std::nullopt;
  const double x = args[i].as_num()->value;
  if (std::isnan(x)) return 0;
  const double whole = std::trunc(x);
  if (whole < 0) return std::nullopt;
  return saturate_cast<std::size_t>(whole);
}

CommandResult set_nth_effect_base(Game& game, Args args) {
  const std::optional<FormId> item = arg_form_id(args, 0), effect = arg_form_id(args, 2);
  if (!item || !effect) return number(0);
  if (!has_record_type(game.data, clone_source(game, *effect), "MGEF")) return reference(std::nullopt);
  const std::optional<std::size_t> n = effect_index_arg(args, 1);
  if (!n) return reference(std::nullopt);
  const std::optional<EffectPosition> at = nth_magic_item_effect(game, *item, *n);
  if (!at) return reference(std::nullopt);
  if (at->source == EffectSource::base) {
    gaps_state(game).effect_bases.insert_or_assign({*item, static_cast<std::uint32_t>(at->index)}, *effect);
  } else if (snap::EffectItem* added = added_effect_record_mut(game, *item, at->source == EffectSource::end, at->index)) {
    added->effect = *effect;
  }
  return reference(std::nullopt);
}

// JohnnyGuitar's perk handlers: event kind 1 when a perk is added, 0 when removed.
constexpr std::uint8_t PERK_ADDED = 1, PERK_REMOVED = 0;
constexpr FormId NO_PERK_FILTER = 0x3B;

std::optional<FormId> handler_filter(const JgHandler& h) {
  if (h.filters.empty() || !h.filters[0]) return std::nullopt;
  const auto* r = h.filters[0]->as_ref();
  return r != nullptr ? std::optional(r->id) : std::nullopt;
}

bool same_handler(const ScriptValue& a, const ScriptValue& b) {
  if (const auto* x = a.as_num(); x != nullptr && b.as_num() != nullptr) return x->value == b.as_num()->value;
  if (const auto* x = a.as_str(); x != nullptr && b.as_str() != nullptr) return x->text == b.as_str()->text;
  if (const auto* x = a.as_ref(); x != nullptr && b.as_ref() != nullptr) return x->id == b.as_ref()->id;
  if (const auto* x = a.as_array(); x != nullptr && b.as_array() != nullptr) return x->id == b.as_array()->id;
  return false;
}

CommandResult set_perk_event_handler(Game& game, std::uint8_t kind, Args args) {
  if (args.size() < 2) return number(0);
  const ScriptValue& handler = args[1];
  std::optional<FormId> filter = arg_form_id(args, 3);
  if (filter == NO_PERK_FILTER) filter.reset();
  JgHandler added{{}, handler, 0, kind};
  if (filter) added.filters.push_back(ScriptValue::ref(*filter));
  game.jg_perk_handlers.erase_twins(added, [&](const JgHandler& h) {
    return h.kind == kind && same_handler(h.callable, handler) && handler_filter(h) == filter;
  });
  if (const auto* n = args[0].as_num(); n != nullptr && n->value == 0) return number(0);
  add_handler(game, game.jg_perk_handlers, std::move(added), "JohnnyGuitar perk handlers");
  return number(0);
}

// A field read as a plain number: anything else, or nothing, is 0.
double plain_number(const Game& game, FormId form, std::string_view tag, std::string_view path) {
  return form_field_plain_number(game, form, tag, path).value_or(0);
}

constexpr std::uint16_t AV_CRIT_CHANCE = 14;
constexpr std::uint64_t WEAPON_AUTOMATIC = 0x2;

CommandResult weapon_dps(Game& game, const WeaponCalcTarget& t) {
  const double mod = weapon_mod_factors(game, t.weapon, t.mods).fire_rate;
  const bool automatic = (saturate_cast<std::uint64_t>(plain_number(game, t.weapon, "DNAM", "flags1")) &
                          WEAPON_AUTOMATIC) != 0;
  const double fire_rate = plain_number(game, t.weapon, "DNAM", "fire_rate");
  const double rate = automatic && fire_rate > 0 ? fire_rate : plain_number(game, t.weapon, "DNAM", "attack_shots_per_sec");
  const Result<double> chance_av = actor_value(game, t.actor, AV_CRIT_CHANCE);
  const double crit_chance = std::max(chance_av ? *chance_av : 0.0, 0.0) / 100;
  double crit_mult = plain_number(game, t.weapon, "CRDT", "crit_percent_mult");
  if (automatic && fire_rate > 0 && !game.tweaks.bCritChanceIgnoresFireRate) crit_mult /= fire_rate;
  const double crit_damage = plain_number(game, t.weapon, "CRDT", "critical_damage");
  const std::optional<float> crit_setting = sim::game_setting_f32(game.sim, "fCriticalDamageMult");
  const double crit_setting_mult = crit_setting ? *crit_setting : 1.0;
  const double scaled = weapon_damage(game, t).scaled;
  return number(rate * mod * (crit_chance * crit_damage * crit_mult * crit_setting_mult + scaled));
}

CommandResult magic_action_command(Game& game, std::string_view name, Args args, std::optional<FormId> receiver) {
  if (name == "getntheffectbase") {
    const std::optional<std::size_t> n = effect_index_arg(args, 1);
    const FormId item = arg_form_id(args, 0).value_or(0);
    if (!n || item == 0) return reference(std::nullopt);
    const FormId base = locate_effect(game, item, *n).base;
    return reference(base != 0 ? std::optional(base) : std::nullopt);
  }
  if (name == "setntheffectbase") return set_nth_effect_base(game, args);
  if (name == "getbaseeffectav" || name == "getbaseeffectarchetype") {
    const std::optional<FormId> effect = arg_form_id(args, 0);
    const std::optional<snap::ItemData> data = effect ? item_data(game, *effect) : std::nullopt;
    if (!data) return number(-1);
    if (name == "getbaseeffectarchetype") return number(static_cast<double>(data->kind));
    return number(data->short_a ? *data->short_a : -1);
  }
  if (name == "setobjecteffect") {
    const std::optional<FormId> form = arg_form_id(args, 0);
    if (!form) return number(0);
    if (args.size() < 2) {
      set_object_effect(game, *form, std::nullopt);
    } else if (const auto* r = args[1].as_ref(); r != nullptr || (args[1].as_num() && args[1].as_num()->value == 0)) {
      if (r == nullptr || r->id == 0) set_object_effect(game, *form, std::nullopt);
      else set_object_effect(game, *form, r->id);
    } else if (const std::optional<FormId> effect = arg_form_id(args, 1)) {
      set_object_effect(game, *form, *effect);
    }
    return number(0);
  }
  if (name == "setjohnnyonaddperkeventhandler") return set_perk_event_handler(game, PERK_ADDED, args);
  if (name == "setjohnnyonremoveperkeventhandler") return set_perk_event_handler(game, PERK_REMOVED, args);
  if (name == "getcalculatedweapondps" || name == "getcalculatedweapondamage") {
    const WeaponCalcTarget t = weapon_calc_target(game, receiver, args.empty() ? nullptr : &args[0]);
    if (name == "getcalculatedweapondps") return weapon_dps(game, t);
    return number(weapon_damage(game, t).per_shot);
  }
  return not_mine();
}

CommandResult magic_perk_command(Game& game, std::string_view name, Args args, std::optional<FormId> receiver) {
  if (name == "getnumeffects") {
    const std::optional<FormId> item = arg_form_id(args, 0);
    return number(item ? static_cast<double>(effect_count(ScriptValue::ref(*item), game)) : 0);
  }
  if (name == "getnumammoeffects") {
    const std::optional<FormId> ammo = arg_form_id(args, 0);
    return number(ammo ? static_cast<double>(ammo_effect_count(ScriptValue::ref(*ammo), game)) : 0);
  }
  if (name == "getnthammoeffect") {
    const std::optional<FormId> ammo = arg_form_id(args, 0);
    const double index = num_arg(args, 1, 0);
    if (!ammo || std::isnan(index) || index < 0) return reference(std::nullopt);
    const std::vector<FormId> effects = ammo_effect_list(game, *ammo);
    if (std::trunc(index) >= static_cast<double>(effects.size())) return reference(std::nullopt);
    return reference(effects[saturate_cast<std::size_t>(index)]);
  }
  if (name == "getbaseeffectflag") {
    const std::optional<FormId> effect = arg_form_id(args, 0);
    return flag_bit(effect ? base_effect_flags(game, *effect) : 0, args);
  }
  if (name == "geteffectflag") {
    const std::optional<FormId> item = arg_form_id(args, 0);
    return flag_bit(item ? magic_item_flags(game, *item) : 0, args);
  }
  if (name == "getispoison") {
    const std::optional<FormId> item = arg_form_id(args, 0);
    return number(item && ingestible_is_poison(game, *item) ? 1 : 0);
  }
  if (name == "getammoeffecttraitnumeric") {
    const std::optional<FormId> effect = arg_form_id(args, 0);
    const std::optional<AmmoEffect> e = effect ? ammo_effect_info(game, *effect) : std::nullopt;
    const double trait = num_arg(args, 1, -1);
    if (!e) return number(0);
    if (trait == 0) return number(e->type);
    if (trait == 1) return number(e->operation);
    if (trait == 2) return number(canonical_float(e->value));
    return number(0);
  }
  if (name == "getperkflag" || name == "setperkflag") return perk_flag(game, name[0] == 's', args);
  if (name == "getperklevel") {
    const snap::PerkData* record = perk_record(game, arg_form_id(args, 0).value_or(0));
    return number(record ? record->min_level : 0);
  }
  if (name == "setperklevel") {
    if (const std::optional<FormId> perk = arg_form_id(args, 0))
      if (snap::PerkData* record = perk_record_mut(game, *perk)) {
        const double level = num_arg(args, 1, 0);
        record->min_level = saturate_cast<std::uint8_t>(level);
      }
    return number(0);
  }
  if (name == "getperkentrycount") {
    const std::optional<FormId> perk = arg_form_id(args, 0);
    const snap::PerkData* record = perk ? perk_record(game, *perk) : nullptr;
    return number(record ? static_cast<double>(record->entries.size()) : 0);
  }
  if (name.starts_with("getnthperkentry")) return perk_entry_command(game, name, args);
  if (name == "getplayerperks") {
    if (game.player.perks.empty()) return number(0);
    std::vector<ScriptValue> perks;
    for (const auto& [perk, rank] : game.player.perks) perks.push_back(ScriptValue::ref(perk));
    return answer(new_array_from_values(game, std::move(perks)));
  }
  return magic_action_command(game, name, args, receiver);
}

// References and inventories.

constexpr std::uint32_t PERSISTENT_FLAG = 0x400;
constexpr std::uint16_t CARRY_WEIGHT = 13;

CommandResult distance_2d(Game& game, std::optional<FormId> receiver, Args args) {
  const std::optional<FormId> other = arg_form_id(args, 0);
  if (!receiver || !other) return number(0);
  const std::optional<FormId> cell = reference_cell(game, *receiver), other_cell = reference_cell(game, *other);
  bool comparable = cell && other_cell && *cell == *other_cell;
  if (!comparable && cell && other_cell) {
    const std::optional<FormId> space = sim::cell_worldspace(*game.sim.world_data, *cell);
    comparable = space && space == sim::cell_worldspace(*game.sim.world_data, *other_cell);
  }
  const std::optional<Placement> a = comparable ? ref_placement(game, *receiver) : std::nullopt;
  const std::optional<Placement> b = comparable ? ref_placement(game, *other) : std::nullopt;
  if (!a || !b) return number(std::numeric_limits<float>::max());
  return number(std::hypot(a->pos[0] - b->pos[0], a->pos[1] - b->pos[1]));
}

std::vector<FormId> inventory_item_ids(Game& game, FormId ref) {
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, ref);
  if (!inventory) return ids_or_empty(std::unexpected(inventory.error()));
  std::vector<FormId> ids;
  for (const auto& [item, stacks] : (*inventory)->items) ids.push_back(item);
  return ids;
}

CommandResult all_items(Game& game, Args args, std::optional<FormId> receiver) {
  const std::int32_t code = saturate_cast<std::int32_t>(num_arg(args, 0, 0));
  const std::vector<FormId> items = inventory_item_ids(game, receiver.value_or(0));
  return answer(new_array_from_values(game, items_of_type(items, code, game)));
}

// A count argument: at least 1, held to the signed 32-bit range; 1 when no number.
std::int32_t count_arg(Args args, std::size_t i) {
  if (i >= args.size() || args[i].as_num() == nullptr) return 1;
  return std::max(saturate_cast<std::int32_t>(args[i].as_num()->value), std::int32_t{1});
}

// Adds an entry to a base's contents, or takes `count` units from its
// entries of the item in list order and drops the entries left empty. The
// world's own list is edited in place (made from the record on the first
// edit), so an addition costs the same however long the list has grown; a
// base without contents keeps none.
void edit_base_container(sim::World& world, FormId base, bool add, FormId item, std::int32_t count) {
  auto kept = world.content_overrides.find(base);
  if (kept == world.content_overrides.end()) {
    std::optional<std::vector<sim::ItemEntry>> authored = sim::base_contents(world, base);
    if (!authored) return;
    kept = world.content_overrides.emplace(base, std::move(*authored)).first;
  }
  std::vector<sim::ItemEntry>* entries = &kept->second;
  if (add) {
    entries->push_back(sim::ItemEntry{{}, item, count});
  } else {
    std::int32_t remaining = count;
    for (sim::ItemEntry& e : *entries)
      if (e.item == item && remaining > 0 && e.count > 0) {
        const std::int32_t taken = std::min(remaining, e.count);
        e.count -= taken;
        remaining -= taken;
      }
    std::erase_if(*entries, [](const sim::ItemEntry& e) { return e.count <= 0; });
  }
}

CommandResult set_pos_ex(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<Placement> placement = receiver ? ref_placement(game, *receiver) : std::nullopt;
  if (!placement) return number(0);
  const float x = float_arg(args, 0), y = float_arg(args, 1), z = float_arg(args, 2);
  std::array<float, 3> pos{x, y, z};
  if (nonzero(args, 3)) {
    // Offsets along the reference's own axes: turned by its heading.
    const float h = placement->rot[2];
    const auto& p = placement->pos;
    pos = {p[0] + x * std::cos(h) + y * std::sin(h), p[1] - x * std::sin(h) + y * std::cos(h), p[2] + z};
  }
  // A position the save cannot write (NaN, or past the largest float) leaves
  // the reference where it stood.
  if (!sim::all_storable(pos)) return number(0);
  if (const sim::SimResult<sim::RefState*> state = sim::ref_mut(game.sim, *receiver)) (*state)->pos = pos;
  for (std::set<FormId>& moved : gaps_state(game).moved_refs) moved.insert(*receiver);
  return number(0);
}

CommandResult push_object(Game& game, Args args, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const std::optional<Placement> source = ref_placement(game, arg_form_id(args, 4).value_or(*receiver));
  if (!source) return number(0);
  gaps_state(game).push_requests.push_back(
      ObjectPush{*receiver,
                  {source->pos[0] + float_arg(args, 0), source->pos[1] + float_arg(args, 1),
                   source->pos[2] + float_arg(args, 2)},
                  float_arg(args, 3)});
  return number(0);
}

CommandResult drop_alt(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> item = arg_form_id(args, 0);
  if (!receiver || !item) return number(0);
  const sim::SimResult<std::int32_t> held = sim::item_count(game.sim, *receiver, *item);
  const std::int32_t n = std::min(held ? *held : 0, count_arg(args, 1));
  if (n < 1) return number(0);
  const sim::SimResult<std::vector<FormId>> dropped = sim::drop_items(game.sim, *receiver, *item, n, {});
  if (!dropped) return number(0);
  record_event(game, event::ItemsRemoved{*receiver, *item, n, false});
  for (FormId ref : *dropped) on_reference_created(game, ref);
  return number(0);
}

// The weapons an actor dropped that still lie in the world, as references.
std::vector<ScriptValue> dropped_weapon_refs(const Game& game, FormId actor) {
  const auto dropped = sim::refs_dropped_by(game.sim, actor);
  const std::vector<FormId> ids(dropped.begin(), dropped.end());
  std::vector<ScriptValue> refs;
  std::size_t at = 0;
  while (std::optional<ScriptValue> next = next_weapon_ref(game, ids, at)) refs.push_back(std::move(*next));
  return refs;
}

// One unit of the item's first stack in the owner's inventory moves to a
// stack with the new mod flags or condition.
bool restack_inventory_ref(Game& game, FormId owner, FormId item, bool mods, Args args) {
  const sim::SimResult<sim::Inventory*> inventory = sim::inventory_mut(game.sim, owner);
  if (!inventory) return false;
  const auto stacks = (*inventory)->items.find(item);
  if (stacks == (*inventory)->items.end() || stacks->second.empty()) return false;
  const sim::ItemExtra key = stacks->second.front().extra;
  const double value = num_arg(args, 0, 0);
  if (mods) {
    if (!std::isfinite(value)) return false;
    const double whole = std::trunc(value);
    if (whole < 0 || whole >= 8) return false;
    return sim::set_unit_mods(**inventory, item, key, saturate_cast<std::uint8_t>(whole));
  }
  double condition = value;
  if (!nonzero(args, 1)) {
    std::optional<ScriptValue> health = get_form_field(game, item, "DATA", "health");
    const double full = health ? value_into_number(std::move(*health)).value_or(0) : 0;
    condition = full > 0 ? value / full : 1;
  }
  return sim::set_unit_condition(**inventory, item, key, sim::narrow_to_f32(condition));
}

CommandResult reference_command(Game& game, const CommandContext& context, std::string_view name, Args args,
                                bool explicit_receiver, FormId explicit_ref, std::optional<FormId> receiver) {
  if (name == "setposex") return set_pos_ex(game, args, receiver);
  if (name == "pushobject") return push_object(game, args, receiver);
  if (name == "dropalt") return drop_alt(game, args, receiver);
  if (name == "getdroppedrefs") {
    std::vector<ScriptValue> refs = receiver ? dropped_weapon_refs(game, *receiver) : std::vector<ScriptValue>{};
    if (refs.empty()) return number(0);
    return answer(new_array_from_values(game, std::move(refs)));
  }
  if (name == "baseadditem" || name == "baseremoveitem") {
    const std::optional<FormId> item = arg_form_id(args, 0), container = arg_form_id(args, 2);
    if (item && container)
      edit_base_container(game.sim, *container, name == "baseadditem", *item, count_arg(args, 1));
    return number(0);
  }
  if (name == "getbaseitems") {
    std::vector<ScriptValue> items;
    if (const std::optional<FormId> form = form_or_receiver(args, 0, receiver))
      if (const std::optional<std::vector<sim::ItemEntry>> entries = sim::base_contents(game.sim, base_of(game, *form)))
        items = container_item_refs(*entries);
    return answer(new_array_from_values(game, std::move(items)));
  }
  if (name == "getequippeditemref") {
    const CommandResult object = call_function_by_name(game, context, "getequippedobject", explicit_receiver,
                                                       explicit_ref, args);
    const auto* value = std::get_if<ScriptValue>(&object.v);
    const auto* item = value != nullptr ? value->as_ref() : nullptr;
    if (item == nullptr || item->id == 0) return reference(std::nullopt);
    const Result<FormId> temp = temp_inventory_ref(game, receiver.value_or(0), item->id);
    return reference(temp ? std::optional(*temp) : std::nullopt);
  }
  if (name == "getcurrentammorounds" || name == "setcurrentammorounds") {
    // Only the player's weapon keeps a count of rounds in its clip.
    if (receiver != PLAYER_REF) return number(0);
    return call_function_by_name(game, context,
                                 name[0] == 'g' ? "getplayercurrentammorounds" : "setplayercurrentammorounds", false,
                                 0, args);
  }
  if (name == "setitemrefcurrenthealth" || name == "setweaponrefmodflags") {
    const std::optional<std::pair<FormId, FormId>> pair =
        receiver ? temp_inventory_pair(game, *receiver) : std::nullopt;
    if (!pair) return number(0);
    return number(restack_inventory_ref(game, pair->first, pair->second, name == "setweaponrefmodflags", args) ? 1 : 0);
  }
  if (name == "getdistance2d") return distance_2d(game, receiver, args);
  if (name == "getallitems") return all_items(game, args, receiver);
  if (name == "setpersistent") {
    if (!receiver) return number(0);
    const bool on = nonzero(args, 0);
    const std::uint32_t flags = form_flags(game, *receiver);
    game.form_flag_overrides.insert_or_assign(*receiver, on ? flags | PERSISTENT_FLAG : flags & ~PERSISTENT_FLAG);
    game.persistence_overrides.insert_or_assign(*receiver, on);
    return number(0);
  }
  if (name == "getinventoryweight") {
    const sim::SimResult<double> weight = sim::inventory_weight(game.sim, receiver.value_or(PLAYER_REF));
    return number(weight ? *weight : 0);
  }
  if (name == "setrefname") {
    if (receiver) gaps_state(game).ref_names.insert_or_assign(*receiver, std::string(text_arg(args, 0)));
    return number(0);
  }
  if (name == "getminearmed" || name == "getinteractiondisabled") {
    const GapsState* m = game.modules.find<GapsState>();
    if (!receiver || m == nullptr) return number(0);
    const std::set<FormId>& set = name == "getminearmed" ? m->armed_mines : m->interaction_disabled;
    return number(set.contains(*receiver) ? 1 : 0);
  }
  if (name == "setinteractiondisabled") {
    if (!receiver) return number(0);
    std::set<FormId>& set = gaps_state(game).interaction_disabled;
    if (nonzero(args, 0)) set.insert(*receiver);
    else set.erase(*receiver);
    return number(0);
  }
  if (name == "getencumbrancerate") {
    const FormId actor = receiver.value_or(PLAYER_REF);
    const sim::SimResult<double> weight = sim::inventory_weight(game.sim, actor);
    const Result<double> carry = actor_value(game, actor, CARRY_WEIGHT);
    if (!carry || !(*carry > 0)) return number(0);
    return number((weight ? *weight : 0) / *carry * 100);
  }
  if (name == "pickfromlist") {
    const FormId holder = receiver.value_or(0);
    const FormId list = arg_form_id(args, 0).value_or(0);
    if (!charge_work(game, form_list_work(game, list))) return reference(0);
    for (FormId item : form_list_members(game, list)) {
      const sim::SimResult<std::int32_t> count = sim::item_count(game.sim, holder, item);
      if (count && *count > 0) return reference(item);
    }
    return reference(std::nullopt);
  }
  if (name == "getcontainerrespawns") {
    const std::optional<FormId> form = form_or_receiver(args, 0, receiver);
    return number(form && sim::container_respawns(game.sim, base_of(game, *form)) ? 1 : 0);
  }
  if (name == "setcontainerrespawns") {
    if (const std::optional<FormId> form = form_or_receiver(args, 1, receiver))
      sim::set_container_respawn(game.sim, base_of(game, *form), nonzero(args, 0));
    return number(0);
  }
  return not_mine();
}

// Actors.

constexpr std::size_t SNEAK_FLAG_BYTE = 2;  // bits 16 to 23 of the packed bytes
constexpr std::uint8_t BIPED_SLOT_COUNT = 20;

// Level 0: the loaded actors that are enabled; level 3: the enabled placed
// actors outside them. Any other level, or nobody, answers 0.
CommandResult actors_by_processing_level(Game& game, Args args) {
  if (args.empty() || args[0].as_num() == nullptr) return number(0);
  const double level = args[0].as_num()->value;
  const double whole = std::isnan(level) ? 0 : std::trunc(level);
  if (whole != 0 && whole != 3) return number(0);
  const std::set<FormId> loaded = loaded_actor_refs(game);
  std::vector<ScriptValue> refs = whole == 0 ? enabled_set_refs(loaded, game.sim) : unprocessed_actor_refs(game, loaded);
  if (refs.empty()) return number(0);
  return answer(new_array_from_values(game, std::move(refs)));
}

CommandResult id_list(Game& game, const std::vector<FormId>& ids) {
  if (ids.empty()) return number(0);
  std::vector<ScriptValue> values;
  values.reserve(ids.size());
  for (FormId id : ids) values.push_back(ScriptValue::ref(id));
  return answer(new_array_from_values(game, std::move(values)));
}

constexpr std::size_t LIMB_COUNT = 7;
constexpr std::uint32_t ALL_BIPED_SLOTS = 0xFFFFF;
constexpr float VATS_CLEARANCE = 1024, VATS_EYE_HEIGHT = 64;
constexpr std::uint8_t VATS_RAY_FILTER = 3;

CommandResult cripple_limb(Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<std::size_t> limb = index_arg(args, 0, LIMB_COUNT, false);
  if (!limb) return number(0);
  const FormId actor = receiver.value_or(0);
  const auto code = static_cast<std::uint16_t>(FIRST_LIMB_CONDITION + *limb);
  const Result<double> current = actor_value(game, actor, code);
  const double amount = current && *current > 0 ? *current : 0;
  if (amount > 0) (void)apply_limb_damage(game, actor, LimbHit{0, amount, code, true}, 0);
  return number(0);
}

CommandResult actor_value_modifier(Game& game, Args args, std::optional<FormId> receiver) {
  if (args.empty()) return number(0);
  std::uint16_t code = 0;
  if (const auto* n = args[0].as_num()) {
    code = saturate_cast<std::uint16_t>(n->value);
  } else if (const auto* s = args[0].as_str()) {
    const Result<std::uint16_t> parsed = parse_paid_actor_value(game, s->text);
    if (!parsed) return number(0);
    code = *parsed;
  } else {
    return number(0);
  }
  const FormId actor = receiver.value_or(PLAYER_REF);
  const Result<BaseParts> parts = base_actor_value_opt(game, actor, code);
  const double base = parts ? parts->base : 0;
  double stored = 0;
  if (auto entry = game.extra.find(actor); entry != game.extra.end())
    if (auto it = entry->second.av_temporary.find(code); it != entry->second.av_temporary.end()) stored = it->second;
  const ScriptValue::Num* kind = args.size() > 1 ? args[1].as_num() : nullptr;
  if (kind == nullptr) return number(stored + base);
  if (kind->value == 1) return number(stored);
  if (kind->value == 2) return number(base);
  if (kind->value == 3) return number(stored + base);
  return number(0);
}

CommandResult reload_models(Game& game, const CommandContext& context, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> ref = receiver ? receiver : context.self_ref;
  if (!ref) return number(0);
  std::uint32_t mask = ALL_BIPED_SLOTS;
  if (!args.empty()) {
    const ScriptValue::Num* n = args[0].as_num();
    const double slot = n != nullptr && std::isfinite(n->value) ? std::trunc(n->value) : -1;
    mask = slot >= 0 && slot < BIPED_SLOT_COUNT ? 1u << saturate_cast<unsigned>(slot) : 0;
  }
  if (mask != 0) mark_model_reload(game, *ref, mask);
  return number(0);
}

// The room free beside an actor: a ray at eye height, 1024 units to its
// left (side -1) or right (+1), against the host's collision world.
CommandResult vats_area_free(const Game& game, float side, std::optional<FormId> receiver) {
  if (!receiver) return number(0);
  const FormId base = base_of(game, *receiver);
  if (template_source(game, base, *receiver, TemplateAspect::None).base == 0) return number(0);
  if (thread_hooks().ray_cast == nullptr) return number(0);
  std::array<float, 3> pos{}, rot{};
  if (const sim::RefState* live = game.sim.live_ref(*receiver)) {
    pos = live->pos;
    rot = live->rot;
  } else if (const snap::PlacedRef* placed = game.sim.world_data->placed_ref(*receiver)) {
    pos = placed->pos;
    rot = placed->rot;
  } else {
    return number(0);
  }
  if (!std::ranges::all_of(pos, [](float v) { return std::isfinite(v); }) || !std::isfinite(rot[2])) return number(0);
  const float h = rot[2];
  const std::array<float, 3> from{pos[0], pos[1], pos[2] + VATS_EYE_HEIGHT};
  const std::array<float, 3> to{pos[0] + side * VATS_CLEARANCE * std::cos(h),
                                pos[1] - side * VATS_CLEARANCE * std::sin(h), pos[2] + VATS_EYE_HEIGHT};
  const HostRayHit hit = host_ray_cast(from, to, VATS_RAY_FILTER);
  const float d = hit.hit ? hit.distance : VATS_CLEARANCE;
  return number(std::isfinite(d) && d >= 0 && d <= VATS_CLEARANCE ? d : 0);
}

CommandResult send_stealing_alarm(Game& game, Args args, std::optional<FormId> receiver) {
  if (receiver && *receiver != PLAYER_REF) return number(0);
  const std::optional<FormId> stolen = arg_form_id(args, 0);
  if (!stolen) return number(0);
  if (args.size() > 1 && args[1].as_num() != nullptr && !(args[1].as_num()->value == 0)) return number(0);
  (void)crime_on_steal(game, *stolen, base_of(game, *stolen), 1);
  return number(0);
}

CommandResult actor_action_command(Game& game, const CommandContext& context, std::string_view name, Args args,
                                   std::optional<FormId> receiver) {
  if (name == "isattacking") {
    const GapsState* m = game.modules.find<GapsState>();
    if (m == nullptr) return number(0);
    const auto it = m->attack_stages.find(receiver.value_or(PLAYER_REF));
    return number(it != m->attack_stages.end() && it->second >= 2 && it->second <= 4 ? 1 : 0);
  }
  if (name == "isincombatwith") {
    const std::optional<FormId> target = arg_form_id(args, 0);
    return number(receiver && target && in_combat_with(game, *receiver, *target) ? 1 : 0);
  }
  // The player has no combat state of his own: he is in combat while an
  // actor in combat fights him, as IsInCombat tells.
  if (name == "ispcincombat") return number(is_in_combat(game, PLAYER_REF) ? 1 : 0);
  if (name == "getfollowers") return receiver ? id_list(game, followers_of(game, *receiver)) : number(0);
  if (name == "getdetectingactors") return receiver ? id_list(game, detecting_actors(game, *receiver)) : number(0);
  if (name == "cripplelimb") return cripple_limb(game, args, receiver);
  if (name == "getactorvaluemodifier") return actor_value_modifier(game, args, receiver);
  if (name == "reloadmodels" || name == "reloadequippedmodels") return reload_models(game, context, args, receiver);
  if (name == "getvatsleftareafree") return vats_area_free(game, -1, receiver);
  if (name == "getvatsrightareafree") return vats_area_free(game, 1, receiver);
  if (name == "sendstealingalarm") return send_stealing_alarm(game, args, receiver);
  return not_mine();
}

CommandResult actor_command(Game& game, const CommandContext& context, std::string_view name, Args args,
                             std::optional<FormId> receiver) {
  if (name == "ismobile") {
    if (!receiver) return number(0);
    const FormId base = base_of(game, *receiver);
    for (std::string_view type : {"NPC_", "CREA", "LVLN", "LVLC"})
      if (has_record_type(game.data, base, type)) return number(1);
    return number(0);
  }
  if (name == "getteammates") {
    std::vector<ScriptValue> mates;
    for (const auto& [id, entry] : game.extra)
      if (is_living_teammate(game, id)) mates.push_back(ScriptValue::ref(id));
    if (mates.empty()) return number(0);
    return answer(new_array_from_values(game, std::move(mates)));
  }
  if (name == "getcombatdisabled") return number(receiver && game.combat_disabled.contains(*receiver) ? 1 : 0);
  if (name == "setcombatdisabled") {
    if (!receiver) return number(0);
    if (nonzero(args, 0)) game.combat_disabled.insert(*receiver);
    else game.combat_disabled.erase(*receiver);
    return number(0);
  }
  if (name == "setactorgravitymult") {
    if (receiver) gaps_state(game).gravity_mults.insert_or_assign(*receiver, num_arg(args, 0, 1));
    return number(0);
  }
  if (name == "getfalltimeelapsed") {
    const GapsState* m = game.modules.find<GapsState>();
    if (!receiver || m == nullptr) return number(0);
    auto it = m->fall_times.find(*receiver);
    return number(it == m->fall_times.end() ? 0 : it->second);
  }
  if (name == "toggleplayersneaking") {
    const bool given = !args.empty() && args[0].as_num() != nullptr;
    const bool on = !given || nonzero(args, 0);
    GapsState& gaps = gaps_state(game);
    gaps.player_sneak_toggle = on;
    ActorFlagBytes bytes = actor_flag_bytes(game, PLAYER_REF);
    bytes[SNEAK_FLAG_BYTE] = on ? 1 : 0;
    game.movement_states.insert_or_assign(PLAYER_REF, bytes);
    return number(0);
  }
  if (name == "togglebipedslotvisibility") {
    const std::optional<std::size_t> slot = index_arg(args, 0, BIPED_SLOT_COUNT, false);
    if (!slot) return number(0);
    const auto s = static_cast<std::uint8_t>(*slot);
    if (args.size() > 1 && args[1].as_num() != nullptr) {
      std::set<std::uint8_t>& hidden = gaps_state(game).hidden_biped_slots;
      if (nonzero(args, 1)) hidden.erase(s);
      else hidden.insert(s);
    }
    const GapsState* m = game.modules.find<GapsState>();
    return number(m != nullptr && m->hidden_biped_slots.contains(s) ? 0 : 1);
  }
  if (name == "getactorprocessinglevel") {
    const FormId actor = receiver.value_or(0);
    return number(actor == PLAYER_REF || loaded_actors(game).contains(actor) ? 0 : 3);
  }
  if (name == "getactorsbyprocessinglevel") return actors_by_processing_level(game, args);
  if (name == "getleveledactorbase") {
    const snap::PlacedRef* placed = receiver ? game.sim.world_data->placed_ref(*receiver) : nullptr;
    return reference(placed ? std::optional(placed->base) : std::nullopt);
  }
  return actor_action_command(game, context, name, args, receiver);
}

// The interface, audio, quests and scripts.

CommandResult has_script_block(const Game& game, Args args, std::optional<FormId> receiver) {
  const std::optional<FormId> form = form_or_receiver(args, 1, receiver);
  if (!form) return number(0);
  const std::optional<FormId> script = object_script(game, *form);
  if (!script) return number(0);
  const double type = num_arg(args, 0, -1);
  if (std::isnan(type) || type < 0) return number(0);
  const auto block_type = saturate_cast<std::uint16_t>(type);
  const snap::CompiledScript* compiled = script_by_id(game.data, *script);
  if (compiled == nullptr) return number(0);
  for (const script::ScriptBlock& block : compiled->body.blocks)
    if (block.event == block_type) return number(1);
  return number(0);
}

// The options a corner message may carry in front of its text, each
// ended by "|": "#" and an emotion number for the Vault Boy icon, "$" and a
// sound's editor id, or an icon path of its own.
struct MessageOptions {
  std::string_view text;
  std::optional<std::string> icon;
  std::optional<std::string_view> sound;
};

constexpr std::array<std::string_view, 7> MESSAGE_ICONS{"sad",        "neutral",   "angry",  "thinking",
                                                        "very_happy", "surprised", "in_pain"};

// "#" and a decimal number that fits 64 bits, a "+" allowed before it.
std::optional<std::uint64_t> icon_number(std::string_view segment) {
  if (!segment.starts_with('#')) return std::nullopt;
  return parse_unsigned<std::uint64_t>(segment.substr(1));
}

MessageOptions message_options(std::string_view text) {
  MessageOptions options;
  std::string_view rest = text;
  for (std::size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
    const std::string_view segment = trim_ascii_space(rest.substr(0, bar));
    if (segment.empty()) break;
    if (const std::optional<std::uint64_t> index = icon_number(segment)) {
      if (*index < MESSAGE_ICONS.size())
        options.icon = fmt::format("Interface\\Icons\\Message Icons\\glow_message_vaultboy_{}.dds", MESSAGE_ICONS[*index]);
      else
        options.icon.reset();
    } else if (segment.starts_with('$')) {
      options.sound = segment.substr(1);
    } else if (ascii_lowercase(segment).ends_with(".dds")) {
      options.icon = std::string(segment);
    } else {
      break;
    }
    rest.remove_prefix(bar + 1);
  }
  options.text = rest;
  return options;
}

constexpr double NOTIFICATION_GAP = 2;

CommandResult message_ex_alt(Game& game, Args args) {
  const float seconds = args.empty() || args[0].as_num() == nullptr ? 2.0f : float_arg(args, 0);
  const std::string_view text = args.size() >= 2 ? text_arg(args, 1) : std::string_view{};
  const MessageOptions options = message_options(text);
  if (options.sound)
    if (const std::optional<FormId> sound = form_by_editor_id_owned(game, std::string(*options.sound))) {
      SoundRequest request;
      request.sound = *sound;
      play_sound_event(game, request);
    }
  if (!trim_ascii_space(options.text).empty()) {
    NotificationQueue& queue = gaps_state(game).notifications;
    if (queue.count == 0 && !queue.paused) queue.due = game.time + NOTIFICATION_GAP;
    ++queue.count;
  }
  record_event(game, event::NotificationShown{std::string(options.text), options.icon, seconds});
  return number(0);
}

CommandResult toggle_pip_boy_light(Game& game, Args args) {
  PipBoyLight& light = gaps_state(game).pip_boy_light;
  bool may_switch_off = true;
  if (light.switch_off_at) {
    if (game.time > *light.switch_off_at) {
      light.on = false;
      light.switch_off_at.reset();
    } else {
      may_switch_off = false;
    }
  }
  const bool previous = light.on;
  if (!args.empty() && args[0].as_num() != nullptr) {
    if (nonzero(args, 0)) {
      light.on = true;
      light.switch_off_at.reset();
    } else if (may_switch_off && light.on) {
      // The light goes out once the clock has moved on.
      light.switch_off_at = game.time;
    }
  }
  return number(previous ? 1 : 0);
}

// Runs console statements on the reference at once; text that does not
// compile is logged and skipped.
void run_script_snippet(Game& game, std::string_view text, FormId reference) {
  const auto ran = run_console_text(game, text, RunContext{reference, std::nullopt, std::nullopt});
  if (!ran) log::warn(SNIPPET_TARGET, fmt::format("RunScriptSnippet: {}", ran.error()));
}

CommandResult run_script_snippet_command(Game& game, Args args, std::optional<FormId> receiver) {
  const double delay = num_arg(args, 0, 0);
  const std::uint32_t wait = delay > 0 ? saturate_cast<std::uint32_t>(delay) : 0;
  const std::string text(text_arg(args, 1));
  const FormId reference = receiver.value_or(PLAYER_REF);
  if (wait != 0) gaps_state(game).snippet_queue.push_back(ScriptSnippet{text, wait, reference});
  else run_script_snippet(game, text, reference);
  return number(0);
}

CommandResult interface_action_command(Game& game, std::string_view name, Args args, std::optional<FormId> receiver) {
  if (name == "getactivemenumode") return number(menu_mode_or_pause(std::nullopt, game).value_or(0));
  if (name == "gethardcoretracking") {
    const JipModuleState* m = game.modules.find<JipModuleState>();
    return number(hardcore_on(game) && (m == nullptr || !m->hardcore_tracking_off) ? 1 : 0);
  }
  if (name == "getavailableradios") {
    std::vector<FormId> stations = available_radio_ids(game);
    std::ranges::sort(stations);
    std::vector<ScriptValue> values;
    for (FormId id : stations) values.push_back(ScriptValue::ref(id));
    return answer(new_array_from_values(game, std::move(values)));
  }
  if (name == "runscriptsnippet") return run_script_snippet_command(game, args, receiver);
  return not_mine();
}

CommandResult interface_command(Game& game, std::string_view name, Args args, std::optional<FormId> receiver) {
  if (name == "messageexalt") return message_ex_alt(game, args);
  if (name == "togglepipboylight") return toggle_pip_boy_light(game, args);
  if (name == "togglefirstperson") {
    const bool given = !args.empty() && args[0].as_num() != nullptr;
    game.first_person = !given || nonzero(args, 0);
    return number(0);
  }
  if (name == "getactivequest") return reference(game.active_quest);
  if (name == "ismusicplaying") {
    // Music plays when the game holds a current music type.
    if (const std::optional<FormId> music = arg_form_id(args, 0)) return number(game.current_music == music ? 2 : 0);
    return number(game.current_music ? 2 : 0);
  }
  if (name == "hasscriptblock") return has_script_block(game, args, receiver);
  return interface_action_command(game, name, args, receiver);
}

// Commands that answer a fixed value and read nothing.
std::optional<CommandResult> fixed_answer(std::string_view name) {
  if (name == "stopsoundalt" || name == "getoptionalpatch" || name == "setoptionalpatch" ||
      name == "getactortiltangle" || name == "setactortiltangle" || name == "refreshcurrentclimate")
    return number(0);
  if (name == "getcustommapmarker") return reference(std::nullopt);
  if (name == "getislaa") return number(1);
  return std::nullopt;
}

}  // namespace

const GapsName* find_gaps_name(std::string_view name) {
  if (!length_can_match(name.size())) return nullptr;
  for (const GapsName& g : NVSE_GAPS_NAMES)
    if (g.name.size() == name.size() && g.name == name) return &g;
  return nullptr;
}

CommandResult nvse_gaps_commands(Game& game, const CommandContext& context, std::string_view name,
                                 bool explicit_receiver, FormId explicit_ref,
                                 std::optional<FormId> receiver, std::span<const ScriptValue> args) {
  const GapsName* entry = find_gaps_name(name);
  if (entry == nullptr) return not_mine();
  if (std::optional<CommandResult> fixed = fixed_answer(name)) return std::move(*fixed);
  switch (entry->family) {
    case GapsFamily::World:
      return world_command(game, name, args);
    case GapsFamily::RecordLinks:
      return record_link_command(game, name, args);
    case GapsFamily::RecordFlags:
      return record_flag_command(game, name, args, receiver);
    case GapsFamily::MagicPerks:
      return magic_perk_command(game, name, args, receiver);
    case GapsFamily::References:
      return reference_command(game, context, name, args, explicit_receiver, explicit_ref, receiver);
    case GapsFamily::Interface:
      return interface_command(game, name, args, receiver);
    case GapsFamily::Actors:
      return actor_command(game, context, name, args, receiver);
  }
  // The commands the family bodies do not answer yet are not mine: the
  // dispatcher asks on, as for a name no module takes.
  return not_mine();
}

}  // namespace ziz::game
