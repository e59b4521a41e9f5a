#pragma once
// A second bundled example, of a game played for a while: a cooked folder
// whose game data defines a town with its people, quests, dialogue and
// loot, and a PC save with its co-save that change nearly everything the
// importer carries over. A sheriff who was killed and got up again, a dead
// raider, a dog that follows the player, a ganger the game created and
// burned to ash; quests with stages, objectives and script variables; lines
// said; locks, a hacked terminal, a broken crate, doors and markers; and in
// the co-save the extender's arrays and the plugins' variables and maps.
// Written by the project's own writers; nothing of the real game.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "kzr/dizaviriz/testing/example.hpp"
#include "testing/fos_writer.hpp"
#include "testing/nvse_writer.hpp"
#include "testing/snap_game_data_writer.hpp"
#include "testing/snap_world_writer.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/save/nvse/cosave.hpp"
#include "ziz/snap/game_data.hpp"

namespace kzr::dizaviriz::testing {

namespace played {
// Items and their bases.
inline constexpr std::uint32_t PISTOL = 0x00200001;   // 12 rounds in a magazine
inline constexpr std::uint32_t KNIFE = 0x00200002;
inline constexpr std::uint32_t HELMET = 0x00200003;   // armour, 100 health
inline constexpr std::uint32_t SCRAP = 0x00200004;    // a misc item
inline constexpr std::uint32_t SAFE_KEY = 0x00200005;
inline constexpr std::uint32_t HOLOTAPE = 0x00200006;  // the NOTE the player carries
inline constexpr std::uint32_t AMMO = 0x00200010;
inline constexpr std::uint32_t BUFFOUT = 0x00200011;   // an aid item with two effects
inline constexpr std::uint32_t POISON = 0x00200012;    // the ganger's blade poison
inline constexpr std::uint32_t CAPS = 0x0000000F, PINS = 0x0000000A, STIMPAK = 0x00015169;
inline constexpr std::uint32_t LOOT = 0x00200020;      // a leveled item list
inline constexpr std::uint32_t SAFE = 0x00200030;      // containers
inline constexpr std::uint32_t CRATE = 0x00200031;     // destructible: 100 health, stages 50% and 0%
inline constexpr std::uint32_t FOOTLOCKER = 0x00200032;
inline constexpr std::uint32_t DOOR = 0x00200040;
inline constexpr std::uint32_t TERMINAL = 0x00200041;
inline constexpr std::uint32_t RADIO = 0x00200042;     // a talking activator
inline constexpr std::uint32_t WINDMILL = 0x00200043;  // an activator that turns
inline constexpr std::uint32_t ASH_PILE = 0x00200044;
inline constexpr std::uint32_t TIRE = 0x00200045;      // a static pushed about
inline constexpr std::uint32_t GRENADE = 0x00200046;   // a projectile
inline constexpr std::uint32_t TRANSMITTER = 0x00200047;
inline constexpr std::uint32_t MARKER_BASE = 0x00000010;
inline constexpr std::uint32_t PLAYER_BASE = 0x00000007;
// Actor bases.
inline constexpr std::uint32_t SHERIFF = 0x00200050, RAIDER = 0x00200051, GANGER = 0x00200052;
inline constexpr std::uint32_t DOG = 0x00200053, COYOTE = 0x00200054;  // creatures
// The world: the main worldspace, two of its cells and the saloon inside.
inline constexpr std::uint32_t WORLDSPACE = 0x000DA726;
inline constexpr std::uint32_t TOWN_CELL = 0x00200100;  // grid (0, 0)
inline constexpr std::uint32_t EAST_CELL = 0x00200101;  // grid (1, -1)
inline constexpr std::uint32_t SALOON = 0x00200102;     // an interior
// Placed references.
inline constexpr std::uint32_t SHERIFF_REF = 0x00200200, RAIDER_REF = 0x00200201, DOG_REF = 0x00200202;
inline constexpr std::uint32_t SAFE_REF = 0x00200203, CRATE_REF = 0x00200204, FOOTLOCKER_REF = 0x00200205;
inline constexpr std::uint32_t TOWN_DOOR = 0x00200206, SALOON_DOOR = 0x00200207;
inline constexpr std::uint32_t TERMINAL_REF = 0x00200208, RADIO_REF = 0x00200209, WINDMILL_REF = 0x0020020A;
inline constexpr std::uint32_t TIRE_REF = 0x0020020B, LAMP_REF = 0x0020020C, GRENADE_REF = 0x0020020D;
inline constexpr std::uint32_t TRANSMITTER_REF = 0x0020020E;
inline constexpr std::uint32_t MARKER_TOWN = 0x00200300, MARKER_RIDGE = 0x00200301, MARKER_UNSEEN = 0x00200302;
// Records of the game data.
inline constexpr std::uint32_t MAIN_QUEST = 0x00200400;  // script MAIN_SCRIPT, stages 10, 20, 30
inline constexpr std::uint32_t SIDE_QUEST = 0x00200401;  // no script, stage 5
inline constexpr std::uint32_t MAIN_SCRIPT = 0x00200500;     // vars 1 iStep, 2 fReward, 3 rTarget
inline constexpr std::uint32_t SHERIFF_SCRIPT = 0x00200501;  // vars 1 iMood, 2 rLastSeen
inline constexpr std::uint32_t SAFE_SCRIPT = 0x00200502;     // var 1 iOpened
inline constexpr std::uint32_t TOWN = 0x00200600, RAIDERS = 0x00200601;  // factions
inline constexpr std::uint32_t PERK = 0x00200610, TEAMMATE_PERK = 0x00200611;
inline constexpr std::uint32_t ABILITY = 0x00200620;  // a spell the player knows
inline constexpr std::uint32_t FORTIFY_STRENGTH = 0x00200630, FORTIFY_ENDURANCE = 0x00200631;  // base effects
inline constexpr std::uint32_t DAMAGE_HEALTH = 0x00200632;
inline constexpr std::uint32_t HAIR = 0x00200640, EYES = 0x00200641, HEAD_PART = 0x00200642, RACE = 0x00000019;
inline constexpr std::uint32_t REPUTATION = 0x00200650, CHALLENGE = 0x00200651;  // threshold 5
inline constexpr std::uint32_t NOTE = 0x00200652;                                 // read from a NOTE change form
inline constexpr std::uint32_t GREETING_INFO = 0x00200653, RUMOR_INFO = 0x00200654;
inline constexpr std::uint32_t FORM_LIST = 0x00200660, FOLLOW_PACKAGE = 0x00200670, PATROL_PACKAGE = 0x00200671;
inline constexpr std::uint32_t WEATHER = 0x00200680, ZONE = 0x00200690;
inline constexpr std::uint32_t ANIM_FORWARD = 0x13, ANIM_IDLE = 0x00;  // "anim_group" codes
// A note of Honest Hearts, the save's second plugin and the port's third:
// the save knows it as 0x01000800, the port as 0x02000800.
inline constexpr std::uint32_t DLC_NOTE_IN_SAVE = 0x01000800, DLC_NOTE = 0x02000800;
// The clock.
inline constexpr std::uint32_t GAME_YEAR = 0x00200700, GAME_MONTH = 0x00200701, GAME_DAY = 0x00200702;
inline constexpr std::uint32_t GAME_HOUR = 0x00200703, DAYS_PASSED = 0x00200704;
}  // namespace played

namespace played_detail {

using namespace ziz::snap;
using example_detail::add_base;
using example_detail::item;
using example_detail::placed;
using example_detail::signature;
using ziz::testing::extra_entry;
using ziz::testing::FosBody;
using ziz::testing::FosRef;

inline SimData sim_data() {
  using namespace played;
  SimData sim;
  BaseActor courier;
  courier.special = std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5};
  courier.inventory = {{STIMPAK, 2, {}}, {PINS, 2, {}}, {SCRAP, 1, {}}};
  add_base(sim, PLAYER_BASE, "NPC_", "Courier", courier);
  BaseItem pistol = item(ItemKind::Weapon, 150, 3.5f);
  pistol.health = 200;
  pistol.weapon = WeaponData{};
  pistol.weapon->opt_form = AMMO;
  pistol.weapon->opt_u16 = 12;
  add_base(sim, PISTOL, "WEAP", "Sheriff's Pistol", pistol);
  BaseItem knife = item(ItemKind::Weapon, 20, 1.0f);
  knife.weapon = WeaponData{};
  add_base(sim, KNIFE, "WEAP", "Switchblade", knife);
  BaseItem helmet = item(ItemKind::Armor, 40, 2.0f);
  helmet.health = 100;
  helmet.biped_flags = 0x1;
  add_base(sim, HELMET, "ARMO", "Ranger Hat", helmet);
  add_base(sim, SCRAP, "MISC", "Scrap Metal", item(ItemKind::Kind12, 2, 1.0f));
  add_base(sim, SAFE_KEY, "KEYM", "Saloon Safe Key", item(ItemKind::Kind12, 0, 0.0f));
  add_base(sim, HOLOTAPE, "NOTE", "Sheriff's Log", item(ItemKind::Kind12, 0, 0.0f));
  add_base(sim, AMMO, "AMMO", ".357 Rounds", item(ItemKind::Ammo, 1, 0.0f));
  add_base(sim, BUFFOUT, "ALCH", "Buffout", item(ItemKind::Kind4, 20, 0.0f));
  add_base(sim, POISON, "ALCH", "Bark Scorpion Poison", item(ItemKind::Kind4, 15, 0.0f));
  add_base(sim, CAPS, "MISC", "Bottle Cap", item(ItemKind::Kind5, 1, 0.0f));
  add_base(sim, PINS, "MISC", "Bobby Pin", item(ItemKind::Kind5, 1, 0.0f));
  add_base(sim, STIMPAK, "ALCH", "Stimpak", item(ItemKind::Kind4, 75, 0.0f));
  BaseLeveled loot;
  loot.entries = {{1, STIMPAK, 1, std::nullopt}, {3, AMMO, 12, std::nullopt}};
  add_base(sim, LOOT, "LVLI", "Saloon Loot", loot);
  add_base(sim, SAFE, "CONT", "Saloon Safe", BaseContainer{false, {{CAPS, 120, {}}}});
  add_base(sim, CRATE, "CONT", "Crate", BaseContainer{false, {{SCRAP, 2, {}}}});
  add_base(sim, FOOTLOCKER, "CONT", "Footlocker", BaseContainer{false, {{STIMPAK, 2, {}}, {LOOT, 1, {}}}});
  add_base(sim, DOOR, "DOOR", "Saloon Door", BaseDoor{});
  add_base(sim, TERMINAL, "TERM", "Sheriff's Terminal", BasePlain{});
  add_base(sim, RADIO, "TACT", "Sheriff's Radio", BaseActivator{});
  add_base(sim, WINDMILL, "ACTI", "Windmill", BaseActivator{});
  add_base(sim, ASH_PILE, "ACTI", "Ash Pile", BaseActivator{});
  add_base(sim, TIRE, "STAT", "Tire", BasePlain{});
  add_base(sim, GRENADE, "PROJ", "Frag Grenade", BaseProjectile{});
  add_base(sim, TRANSMITTER, "ACTI", "Radio Transmitter", BaseActivator{});
  add_base(sim, MARKER_BASE, "STAT", "Map Marker", BasePlain{});
  add_base(sim, SHERIFF, "NPC_", "Sheriff", BaseActor{{{PISTOL, 1, {}}}, std::nullopt});
  add_base(sim, RAIDER, "NPC_", "Raider", BaseActor{{{KNIFE, 1, {}}}, std::nullopt});
  add_base(sim, GANGER, "NPC_", "Powder Ganger", BaseActor{});
  add_base(sim, DOG, "CREA", "Rex", BaseActor{});
  add_base(sim, COYOTE, "CREA", "Coyote", BaseActor{});
  const std::pair<const char*, std::uint32_t> globals[] = {{"gameyear", GAME_YEAR}, {"gamemonth", GAME_MONTH},
                                                           {"gameday", GAME_DAY},   {"gamehour", GAME_HOUR},
                                                           {"gamedayspassed", DAYS_PASSED}};
  const float values[] = {2281, 10, 2, 8.0f, 1.0f};
  for (std::size_t i = 0; i < std::size(globals); ++i) {
    sim.global_ids.emplace(globals[i].first, globals[i].second);
    sim.global_values.emplace(globals[i].second, values[i]);
    sim.form_types.emplace(globals[i].second, signature("GLOB"));
  }
  sim.encounter_zones = {{ZONE, EncounterZone{std::nullopt, 0, 4, false, false}}};
  return sim;
}

inline WorldData world_data() {
  using namespace played;
  WorldData world;
  const auto add = [&](std::uint32_t id, PlacedRef p) -> PlacedRef& {
    world.cell_refs.append(*p.cell(), id);
    return world.refs[id] = std::move(p);
  };
  PlacedRef player = placed("ACHR", PLAYER_BASE, TOWN_CELL, {1500.0f, 1800.0f, 40.0f});
  player.set_persistent(true);
  add(0x14, player);
  add(SHERIFF_REF, placed("ACHR", SHERIFF, TOWN_CELL, {1300.0f, 1900.0f, 40.0f})).set_persistent(true);
  add(RAIDER_REF, placed("ACHR", RAIDER, TOWN_CELL, {3000.0f, 600.0f, 60.0f}));
  add(DOG_REF, placed("ACRE", DOG, TOWN_CELL, {1450.0f, 1750.0f, 40.0f})).set_persistent(true);
  add(SAFE_REF, placed("REFR", SAFE, SALOON, {120.0f, 300.0f, 0.0f})).set_lock(RefLock{50, SAFE_KEY, false});
  add(CRATE_REF, placed("REFR", CRATE, TOWN_CELL, {1700.0f, 2000.0f, 40.0f}));
  add(FOOTLOCKER_REF, placed("REFR", FOOTLOCKER, SALOON, {-80.0f, 260.0f, 0.0f}));
  PlacedRef outside = placed("REFR", DOOR, TOWN_CELL, {1600.0f, 2200.0f, 40.0f});
  outside.extras.edit().teleport = RefTeleport{SALOON_DOOR, {0.0f, -200.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false};
  add(TOWN_DOOR, outside);
  PlacedRef inside = placed("REFR", DOOR, SALOON, {0.0f, -256.0f, 0.0f});
  inside.extras.edit().teleport = RefTeleport{TOWN_DOOR, {1600.0f, 2150.0f, 40.0f}, {0.0f, 0.0f, 3.1415927f}, false};
  add(SALOON_DOOR, inside);
  add(TERMINAL_REF, placed("REFR", TERMINAL, SALOON, {200.0f, 320.0f, 40.0f}));
  add(RADIO_REF, placed("REFR", RADIO, SALOON, {180.0f, 320.0f, 40.0f}));
  add(WINDMILL_REF, placed("REFR", WINDMILL, TOWN_CELL, {2500.0f, 2500.0f, 40.0f}));
  add(TIRE_REF, placed("REFR", TIRE, TOWN_CELL, {1800.0f, 1700.0f, 40.0f}));
  add(LAMP_REF, placed("REFR", TIRE, TOWN_CELL, {1550.0f, 2150.0f, 40.0f}));
  add(GRENADE_REF, placed("PGRE", GRENADE, TOWN_CELL, {2900.0f, 700.0f, 60.0f}));
  add(TRANSMITTER_REF, placed("REFR", TRANSMITTER, EAST_CELL, {5000.0f, -3000.0f, 300.0f})).set_persistent(true);
  const std::tuple<std::uint32_t, std::uint32_t, std::array<float, 3>> markers[] = {
      {MARKER_TOWN, TOWN_CELL, {1024.4f, 2048.6f, 0.0f}},
      {MARKER_RIDGE, EAST_CELL, {4800.5f, -700.5f, 250.0f}},
      {MARKER_UNSEEN, EAST_CELL, {7000.0f, -3500.0f, 10.0f}}};
  for (const auto& [id, cell, pos] : markers) {
    PlacedRef marker = placed("REFR", MARKER_BASE, cell, pos);
    marker.extras.edit().map_marker = MapMarkerData{0, 1};
    marker.set_persistent(true);
    add(id, marker);
  }
  world.cell_worldspaces = {{TOWN_CELL, WORLDSPACE}, {EAST_CELL, WORLDSPACE}};
  world.cell_grid[WORLDSPACE] = {{{0, 0}, TOWN_CELL}, {{1, -1}, EAST_CELL}};
  world.cell_zones = {{TOWN_CELL, ZONE}};
  return world;
}

inline ziz::script::VarDecl var(std::uint32_t index, std::string name, ziz::script::VarType kind) {
  return ziz::script::VarDecl{index, std::move(name), std::move(kind)};
}

inline void add_script(GameData& g, std::uint32_t id, std::string name, std::vector<ziz::script::VarDecl> vars) {
  CompiledScript s;
  s.header.unit_name = name;
  s.header.vars = std::move(vars);
  s.display_name = std::make_shared<const std::string>(name);
  g.script_index.emplace(id, g.scripts.size());
  g.script_index_by_name.emplace(std::move(name), g.scripts.size());
  g.scripts.push_back(std::move(s));
}

inline GameData game_data() {
  using namespace played;
  GameData g;
  using Int = ziz::script::VarType::Int;
  using FloatOrRef = ziz::script::VarType::FloatOrRef;
  add_script(g, MAIN_SCRIPT, "DryWellsMainScript",
             {var(1, "iStep", Int{}), var(2, "fReward", FloatOrRef{}), var(3, "rTarget", FloatOrRef{})});
  add_script(g, SHERIFF_SCRIPT, "SheriffScript", {var(1, "iMood", Int{}), var(2, "rLastSeen", FloatOrRef{})});
  add_script(g, SAFE_SCRIPT, "SaloonSafeScript", {var(1, "iOpened", Int{})});

  QuestData main;
  main.form_id = MAIN_QUEST;
  main.editor_id = "DryWellsMain";
  main.name = "A Town Called Dry Wells";
  main.script = MAIN_SCRIPT;
  main.stages = {{10, {QuestStageEntry{}}}, {20, {QuestStageEntry{}}}, {30, {QuestStageEntry{}}}};
  main.objectives = {{10, IndexedEntry{10, "Talk to the sheriff", {}}},
                     {20, IndexedEntry{20, "Find the raiders' camp", {}}},
                     {30, IndexedEntry{30, "Report back", {}}}};
  QuestData side;
  side.form_id = SIDE_QUEST;
  side.editor_id = "DryWellsSafe";
  side.name = "The Saloon Safe";
  side.stages = {{5, {QuestStageEntry{}}}};
  g.quests = {{MAIN_QUEST, main}, {SIDE_QUEST, side}};

  const std::pair<std::uint32_t, const char*> records[] = {
      {PLAYER_BASE, "NPC_"}, {SHERIFF, "NPC_"},      {RAIDER, "NPC_"},       {GANGER, "NPC_"},
      {DOG, "CREA"},         {COYOTE, "CREA"},       {TOWN, "FACT"},         {RAIDERS, "FACT"},      {PERK, "PERK"},
      {TEAMMATE_PERK, "PERK"}, {ABILITY, "SPEL"},    {HAIR, "HAIR"},         {EYES, "EYES"},
      {HEAD_PART, "HDPT"},   {RACE, "RACE"},         {REPUTATION, "REPU"},   {CHALLENGE, "CHAL"},
      {NOTE, "NOTE"},        {HOLOTAPE, "NOTE"},     {DLC_NOTE, "NOTE"},     {GREETING_INFO, "INFO"},
      {RUMOR_INFO, "INFO"},  {FORM_LIST, "FLST"},    {FOLLOW_PACKAGE, "PACK"}, {PATROL_PACKAGE, "PACK"},
      {WEATHER, "WTHR"},     {ZONE, "ECZN"},         {TOWN_CELL, "CELL"},    {EAST_CELL, "CELL"},
      {SALOON, "CELL"},      {MAIN_QUEST, "QUST"},   {SIDE_QUEST, "QUST"},   {RADIO, "TACT"},
      {SCRAP, "MISC"},       {CAPS, "MISC"},         {PINS, "MISC"},         {PISTOL, "WEAP"},
      {KNIFE, "WEAP"},       {HELMET, "ARMO"},       {AMMO, "AMMO"},         {SAFE_KEY, "KEYM"},
      {BUFFOUT, "ALCH"},     {POISON, "ALCH"},       {STIMPAK, "ALCH"},      {LOOT, "LVLI"},         {SAFE, "CONT"},
      {CRATE, "CONT"},       {FOOTLOCKER, "CONT"},   {DOOR, "DOOR"},         {TERMINAL, "TERM"},
      {WINDMILL, "ACTI"},    {ASH_PILE, "ACTI"},     {TIRE, "STAT"},         {GRENADE, "PROJ"},
      {TRANSMITTER, "ACTI"}, {MAIN_SCRIPT, "SCPT"},  {SHERIFF_SCRIPT, "SCPT"}, {SAFE_SCRIPT, "SCPT"},
  };
  for (const auto& [id, four] : records) {
    Signature s{};
    for (int i = 0; i < 4; ++i) s[i] = static_cast<std::uint8_t>(four[i]);
    g.record_types.insert_or_assign(id, s);
  }
  g.editor_ids = {{WEATHER, "DryWellsClear"}, {TOWN_CELL, "DryWellsTown"}, {SALOON, "DryWellsSaloon"},
                  {MAIN_QUEST, "DryWellsMain"}, {SIDE_QUEST, "DryWellsSafe"}};

  // The animation groups objects are saved in.
  g.script_library.script_var_names["anim_group"] = {{ANIM_IDLE, "Idle"}, {ANIM_FORWARD, "Forward"}};
  DestructionData crate;
  crate.health = 100;
  DestructionStage dented;
  dented.health_percent = 50;
  dented.index = 0;
  DestructionStage broken;
  broken.health_percent = 0;
  broken.index = 1;
  broken.flags = 0x04;  // destroys the crate
  crate.stages = {dented, broken};
  g.destructibles.insert_or_assign(CRATE, crate);
  g.reputation_max.insert_or_assign(REPUTATION, 50.0f);
  ChallengeData challenge;
  challenge.threshold = 5;
  challenge.name = "Dry Wells Regular";
  g.challenges.insert_or_assign(CHALLENGE, challenge);
  g.notes.insert_or_assign(NOTE, NoteData{});
  g.notes.insert_or_assign(HOLOTAPE, NoteData{});
  g.perks.insert_or_assign(PERK, PerkData{});
  g.perks.insert_or_assign(TEAMMATE_PERK, PerkData{});
  // Buffout: Strength +2 and Endurance +3, both value modifiers that end
  // when the effect does.
  EffectItem strength;
  strength.effect = FORTIFY_STRENGTH;
  strength.magnitude = 2;
  strength.duration = 240;
  strength.actor_value = 5;
  EffectItem endurance;
  endurance.effect = FORTIFY_ENDURANCE;
  endurance.magnitude = 3;
  endurance.duration = 240;
  endurance.actor_value = 7;
  g.effect_lists.insert_or_assign(BUFFOUT, std::vector<EffectItem>{strength, endurance});
  // The poison: 2 health a second for 10 seconds.
  EffectItem poison;
  poison.effect = DAMAGE_HEALTH;
  poison.magnitude = 2;
  poison.duration = 10;
  poison.actor_value = 16;
  g.effect_lists.insert_or_assign(POISON, std::vector<EffectItem>{poison});
  // Value modifiers (kind 0): the two of Buffout recover when they end
  // (0x2), the poison's is detrimental (0x4).
  const std::tuple<std::uint32_t, std::uint16_t, std::uint32_t> bases[] = {
      {FORTIFY_STRENGTH, 5, 0x2}, {FORTIFY_ENDURANCE, 7, 0x2}, {DAMAGE_HEALTH, 16, 0x4}};
  for (const auto& [effect, code, flags] : bases) {
    ItemData base;
    base.value_a = flags;
    base.kind = 0;
    base.short_a = code;
    g.item_records.insert_or_assign(effect, base);
  }
  ActorBaseData courier;
  courier.race = RACE;
  g.actor_bases.insert_or_assign(PLAYER_BASE, courier);
  ActorBaseData sheriff;
  sheriff.race = RACE;
  g.actor_bases.insert_or_assign(SHERIFF, sheriff);
  g.actor_bases.insert_or_assign(RAIDER, ActorBaseData{});
  g.actor_bases.insert_or_assign(GANGER, ActorBaseData{});
  return g;
}

inline ziz::testing::Bytes game_snap() {
  ziz::testing::SnapWriter w;
  ziz::testing::write_snap_part1(w, sim_data());
  ziz::testing::write_snap_part2(w, world_data());
  ziz::testing::write_snap_part3(w, game_data());
  return w.take();
}

// Change flags of the bodies below.
inline constexpr std::uint32_t FORM_FLAGS = 0x1, MOVED = 0x2, SCALE = 0x10, INVENTORY = 0x20, REF_EXTRAS = 0x400,
                               ACTOR_EXTRAS = 0x800, ANIMATION = 0x00800000, AV_BASE = 0x400000,
                               AV_PERMANENT = 0x800000;

// A quest change form: flags, delay, stages, variables, objectives.
struct QuestChange {
  std::optional<std::uint8_t> flags;
  std::optional<float> delay;
  std::vector<std::pair<std::uint8_t, bool>> stages;
  std::vector<ziz::testing::FosScriptVar> vars;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> objectives;

  std::uint32_t change_flags() const {
    return (flags ? 0x2 : 0) | (delay ? 0x4 : 0) | (stages.empty() ? 0 : 0x80000000) |
           (vars.empty() ? 0 : 0x40000000) | (objectives.empty() ? 0 : 0x20000000);
  }
  ziz::testing::Bytes body() const {
    FosBody b;
    if (flags) b.u8s(*flags);
    if (delay) b.f32s(*delay);
    if (!stages.empty()) {
      b.vsvals(static_cast<std::uint32_t>(stages.size()));
      for (const auto& [stage, done] : stages) b.u8s(stage).u8s(done ? 1 : 0).vsvals(0);
    }
    if (!vars.empty()) {
      b.vsvals(static_cast<std::uint32_t>(vars.size()));
      for (const auto& v : vars) ziz::testing::fos_script_var(b, v);
      b.vsvals(0).vsvals(0);
    }
    if (!objectives.empty()) {
      b.vsvals(static_cast<std::uint32_t>(objectives.size()));
      for (const auto& [index, f] : objectives) b.u32s(index).u32s(f);
    }
    return b.take();
  }
};

inline ziz::testing::FosScriptVar number(std::uint32_t index, double v) { return {index, false, v, {}}; }
inline ziz::testing::FosScriptVar reference(std::uint32_t index, FosRef r) { return {index, true, 0, r}; }

// A reference the PC game made: cell or worldspace, place, its base.
inline ziz::testing::Bytes created_ref(FosRef base, FosRef cell, std::array<float, 6> pos_rot) {
  FosBody b;
  b.ref(cell);
  for (float v : pos_rot) b.f32(v);
  return b.u8(0).refs(base).take();
}

// The player's base form 7: female, one spell, S.P.E.C.I.A.L., the name,
// the face and the sex byte.
inline ziz::testing::Bytes player_base() {
  using namespace played;
  ziz::testing::FosAppearance look;
  look.fill = 0.25f;
  look.feature_form_1 = FosRef::form(HAIR);
  look.feature_form_2 = FosRef::form(EYES);
  look.feature_scalar = 0.5f;
  look.feature_color = 0x00204060;
  look.feature_forms = {FosRef::form(HEAD_PART)};
  FosBody b;
  b.u8(0x01).fill(23).sep();                                   // base data: female
  b.vsvals(1).refs(FosRef::form(ABILITY)).vsvals(0);           // spells
  for (std::uint8_t v : {6, 7, 5, 4, 6, 8, 4}) b.u8(v);        // S.P.E.C.I.A.L.
  b.sep().string("Ada Reyes").body(ziz::testing::fos_appearance(look)).u8s(1);
  return b.take();
}

// The player reference: place, actor values, scale, factions and the dog as
// teammate, the inventory and the tail.
inline ziz::testing::Bytes player_ref() {
  using namespace played;
  using ziz::testing::FosInventoryItem;
  const std::vector<FosInventoryItem> items = {
      // In hand, its magazine of 12 loaded, worn down to 150 of 200, on
      // hotkey 3, with a scope; a spare one with 6 rounds in it.
      {FosRef::form(PISTOL), 2,
       {{extra_entry(0x16), extra_entry(0x25, FosBody().f32s(150)),
         extra_entry(0x6E, FosBody().refs(FosRef::form(AMMO)).u32s(12)), extra_entry(0x4A, FosBody().u8s(3)),
         extra_entry(0x8D, FosBody().u8s(0x1))},
        {extra_entry(0x6E, FosBody().refs(FosRef::form(AMMO)).u32s(6))}}},
      {FosRef::form(KNIFE), 1, {{extra_entry(0x4A, FosBody().u8s(2))}}},
      // The hat worn, half worn; a second one given by the town.
      {FosRef::form(HELMET), 2,
       {{extra_entry(0x16), extra_entry(0x25, FosBody().f32s(50)), extra_entry(0x24, FosBody().u16s(1))},
        {extra_entry(0x21, FosBody().refs(FosRef::form(TOWN)))}}},
      {FosRef::form(AMMO), 42, {}},
      {FosRef::form(CAPS), 515, {}},
      // Counts are changes to what the new game gives: 2 Stimpaks and 2 pins
      // more, and the scrap she dropped.
      {FosRef::form(STIMPAK), 2, {{extra_entry(0x4A, FosBody().u8s(4))}}},
      {FosRef::form(PINS), 5, {}},
      {FosRef::form(SCRAP), -1, {}},
      {FosRef::form(BUFFOUT), 1, {}},
      {FosRef::form(SAFE_KEY), 1, {}},
      {FosRef::form(HOLOTAPE), 1, {}},
  };
  ziz::testing::FosPlayerTail tail;
  tail.magazine = 12;
  tail.base_av_overrides = {{38, 45.0f}, {41, 62.0f}, {16, 110.0f}};
  tail.power_armor_flag = 1;
  tail.notes = {FosRef::form(HOLOTAPE), FosRef::index(1)};
  tail.perks = {{FosRef::form(PERK), 1}};
  // Buffout taken a minute ago: both its effects run for three more. The
  // poison of the ganger's blade, three seconds in.
  tail.active_effects = {{FosRef::form(BUFFOUT), 0, 60, 0, 240, FosRef::null(), FosRef::null(), 46},
                         {FosRef::form(BUFFOUT), 1, 60, 0, 240, FosRef::null(), FosRef::null(), 46},
                         {FosRef::form(POISON), 0, 3, 0, 10, FosRef::created(0x103), FosRef::null(), 46}};
  tail.teammate_perks = {{FosRef::form(TEAMMATE_PERK), 1}};
  // The 232 floats: 77 effect modifiers (the hat's), 77 permanent ones, 77
  // damages and the health damage.
  const std::vector<std::pair<std::uint32_t, float>> values = {
      {16, 5.0f},          // the hat's health bonus: worn gear gives it again
      {77 + 23, 250.0f},   // karma
      {77 + 24, 1430.0f},  // experience
      {77 + 5, 1.0f},      // a Strength implant
      {77 + 54, 3.0f},     // radiation taken in for good
      {154 + 26, -25.0f},  // the left arm hurt
      {154 + 54, 40.0f},   // radiation
      {154 + 73, 120.0f},  // hunger
      {231, -30.0f},       // health lost
  };
  return FosBody()
      .body(ziz::testing::fos_player_place(FosRef::form(WORLDSPACE), {1500.0f, 1800.0f, 40.0f, 0.0f, 0.0f, 0.75f}))
      .body(ziz::testing::fos_actor_values(values))
      .u8s(0)
      .f32s(1.05f)
      .extra_list({
          extra_entry(0x1D, FosBody().vsvals(1).refs(FosRef::form(DOG_REF))),
          extra_entry(0x5E, ziz::testing::fos_ranked_list({{FosRef::form(TOWN), 1}})),
      })
      .body(ziz::testing::fos_inventory(items))
      .body(ziz::testing::fos_player_tail(tail))
      .take();
}

// The sheriff: talked to, moved to the saloon door, a little taller, in the
// town's faction, her script's variables, Stimpaks given and her pistol
// drawn, on patrol, hurt in her left arm and with a permanent bonus. She
// died once (the dead counts say so) and got up again: the save holds her
// alive.
inline ziz::testing::Bytes sheriff() {
  using namespace played;
  ziz::testing::FosPackageState state;
  state.tag = 0;
  state.damage = std::vector<ziz::testing::FosAv>{{16, -35.0f}, {27, -50.0f}};
  state.active = std::vector<ziz::testing::FosAv>{};
  return FosBody()
      .body(ziz::testing::fos_move_block(MOVED, FosRef::form(WORLDSPACE), {1580.0f, 2120.0f, 40.0f, 0, 0, 1.5f}))
      .u8s(0)
      .u32s(0x40)
      .f32s(1.1f)
      .extra_list({
          extra_entry(0x5E, ziz::testing::fos_ranked_list({{FosRef::form(TOWN), 3}})),
          extra_entry(0x0D, ziz::testing::fos_script_extra(FosRef::form(SHERIFF_SCRIPT),
                                                          {number(1, 2.0), reference(2, FosRef::form(0x14))})),
      })
      .body(ziz::testing::fos_inventory({{FosRef::form(STIMPAK), 2, {}}, {FosRef::form(PISTOL), 0, {{extra_entry(0x16)}}}}))
      .body(ziz::testing::fos_actor_tail(FosRef::form(PATROL_PACKAGE)))
      .body(ziz::testing::fos_package_state(state))
      .body(ziz::testing::fos_av_list({{9, 1.0f}}))
      .body(ziz::testing::fos_av_list({{16, 160.0f}}))
      .bytes(ziz::testing::fos_av_marker())
      .take();
}

inline ziz::testing::Bytes extras(std::vector<FosBody> entries) { return FosBody().extra_list(std::move(entries)).take(); }

inline ziz::testing::Bytes radio_state() {
  using namespace played;
  // On, one speaker, the transmitter's station playing with nobody to hear it.
  return FosBody()
      .fill(4)
      .sep()
      .u8s(1)
      .string("Radio Dry Wells")
      .vsvals(1)
      .refs(FosRef::form(TRANSMITTER_REF))
      .u8s(0).u8s(0).u8s(0).u8s(0)
      .vsvals(1)
      .refs(FosRef::form(TRANSMITTER_REF)).u32s(1).u32s(0).u8s(0).u8s(0).u32s(0).vsvals(0).u8s(0)
      .take();
}

inline ziz::testing::FosWriter pc_save_writer() {
  using namespace played;
  ziz::testing::FosWriter w;
  w.player_name = "Ada Reyes";
  w.location = "Dry Wells";
  w.play_time = "14.12.40";
  w.level = 9;
  // The port loads Dead Money before Honest Hearts; this save had them the
  // other way round.
  w.plugins = {"FalloutNV.esm", "HonestHearts.esm", "DeadMoney.esm"};
  w.form_ids = {DLC_NOTE_IN_SAVE};

  // Global data: misc statistics, the player's place with the active quest,
  // the dead counts, the clock, the weather and the radio.
  w.global(0, FosBody().u32s(4).u32s(3).u32s(0).u32s(27).u32s(1).take());
  w.global(1, FosBody()
                  .u32s(0)
                  .refs(FosRef::null())
                  .u32s(0)
                  .u32s(0)
                  .refs(FosRef::form(WORLDSPACE))
                  .f32(1500.0f).f32(1800.0f).f32(40.0f)
                  .sep()
                  .ref(FosRef::form(MAIN_QUEST))
                  .take());
  w.global(2, FosBody()
                  .vsvals(3)
                  .refs(FosRef::form(RAIDER)).u16s(4)
                  .refs(FosRef::form(SHERIFF)).u16s(1)
                  .refs(FosRef::form(GANGER)).u16s(2)
                  .take());
  w.global(3, FosBody()
                  .vsvals(3)
                  .refs(FosRef::form(GAME_HOUR)).f32s(20.25f)
                  .refs(FosRef::form(GAME_DAY)).f32s(4.0f)
                  .refs(FosRef::form(DAYS_PASSED)).f32s(3.85f)
                  .take());
  w.global(8, FosBody().refs(FosRef::form(WEATHER)).refs(FosRef::null()).take());
  w.global(10, radio_state());

  // What the PC game made: a dropped piece of scrap, a ganger it created
  // and the player killed with a laser, and his ash pile.
  w.change_form(0, FosRef::created(0x101), 0,
                created_ref(FosRef::form(SCRAP), FosRef::form(WORLDSPACE), {1520.0f, 1790.0f, 40.0f, 0, 0, 0.3f}));
  w.change_form(0, FosRef::created(0x102), 0,
                created_ref(FosRef::form(ASH_PILE), FosRef::form(WORLDSPACE), {2800.0f, 900.0f, 55.0f, 0, 0, 0}));
  w.change_form(1, FosRef::created(0x103), FORM_FLAGS | ACTOR_EXTRAS,
                FosBody()
                    .body(ziz::testing::fos_created_actor_header(FosRef::form(GANGER), {2800.0f, 900.0f, 55.0f, 0, 0, 2.0f},
                                                                 0, FosRef::form(WORLDSPACE)))
                    .u8s(0)
                    .u32s(0x10000)
                    .extra_list({extra_entry(0x5E, ziz::testing::fos_ranked_list({{FosRef::form(RAIDERS), 0xFF}})),
                                 extra_entry(0x89, FosBody().refs(FosRef::created(0x102)))})
                    .take());
  // A coyote the game made, killed, and whose body it has since cleared.
  w.change_form(2, FosRef::created(0x104), FORM_FLAGS,
                FosBody()
                    .body(ziz::testing::fos_created_actor_header(FosRef::form(COYOTE), {3500.0f, 400.0f, 70.0f, 0, 0, 0},
                                                                 0, FosRef::form(WORLDSPACE)))
                    .u8s(0)
                    .u32s(0x10000 | 0x20)
                    .take());

  // Quests: the main one under way, stage 10 done and 20 not, its first
  // objective done and the second shown; the safe's quest done long ago.
  QuestChange main;
  main.flags = 0x1;
  main.delay = 5.0f;
  main.stages = {{10, true}, {20, false}};
  main.vars = {number(1, 2.0), number(2, 150.5), reference(3, FosRef::created(0x103))};
  main.objectives = {{10, 3}, {20, 1}};
  w.change_form(9, MAIN_QUEST, main.change_flags(), main.body());
  QuestChange side;
  side.flags = 0x2;
  side.stages = {{5, true}};
  side.objectives = {{5, 3}};
  w.change_form(9, SIDE_QUEST, side.change_flags(), side.body());

  // The player.
  w.change_form(10, PLAYER_BASE, 0x2 | 0x10 | 0x4 | 0x20 | 0x800 | 0x1000000, player_base());
  w.change_form(33, 0x57E6A, 0x2, FosBody().u32s(33).u32s(38).u32s(41).u32s(0xFFFFFFFF).take());
  w.change_form(1, 0x14, SCALE | INVENTORY | ACTOR_EXTRAS | AV_BASE, player_ref());

  // Actors of the town.
  w.change_form(1, SHERIFF_REF, FORM_FLAGS | MOVED | SCALE | INVENTORY | ACTOR_EXTRAS | AV_BASE | AV_PERMANENT,
                sheriff());
  w.change_form(1, RAIDER_REF, FORM_FLAGS | ACTOR_EXTRAS,
                FosBody()
                    .u8s(0)
                    .u32s(0x10000)
                    .extra_list({extra_entry(0x5E, ziz::testing::fos_ranked_list({{FosRef::form(RAIDERS), 1}})),
                                 extra_entry(0x5F, ziz::testing::fos_limbs_extra({{1, 1}, {3, 1}}))})
                    .take());
  w.change_form(2, DOG_REF, MOVED,
                FosBody()
                    .body(ziz::testing::fos_move_block(MOVED, FosRef::form(WORLDSPACE), {1460.0f, 1760.0f, 40.0f, 0, 0, 0.5f}))
                    .u8s(1)
                    .body(ziz::testing::fos_actor_tail(FosRef::form(FOLLOW_PACKAGE)))
                    .take());

  // References: the tire pushed into the next cell, a lamp switched off, the
  // grenade gone off, the footlocker searched, the safe opened with its key,
  // the crate broken, the saloon door left open, the terminal hacked, the
  // windmill turning.
  w.change_form(0, TIRE_REF, MOVED,
                ziz::testing::fos_move_block(MOVED, FosRef::form(WORLDSPACE), {4300.0f, -200.0f, 30.0f, 0, 1.5f, 0})
                    .take());
  w.change_form(0, LAMP_REF, FORM_FLAGS, FosBody().u32s(0x800).take());
  w.change_form(4, GRENADE_REF, FORM_FLAGS, FosBody().u8s(0).u32s(0x20).take());
  w.change_form(0, FOOTLOCKER_REF, INVENTORY,
                ziz::testing::fos_inventory({{FosRef::form(STIMPAK), -2, {}}, {FosRef::form(SCRAP), 1, {}}}).take());
  w.change_form(0, SAFE_REF, REF_EXTRAS | INVENTORY,
                FosBody()
                    .extra_list({extra_entry(0x2A, FosBody().u8s(50).u8s(0).refs(FosRef::form(SAFE_KEY)).u32s(0).u32s(0)),
                                 extra_entry(0x21, FosBody().refs(FosRef::form(TOWN))),
                                 extra_entry(0x0D, ziz::testing::fos_script_extra(FosRef::form(SAFE_SCRIPT),
                                                                                 {number(1, 1.0)}))})
                    .body(ziz::testing::fos_inventory({{FosRef::form(CAPS), -120, {}}}))
                    .take());
  w.change_form(0, CRATE_REF, REF_EXTRAS,
                extras({extra_entry(0x5B, FosBody().refs(FosRef::null()).u32s(1))}));
  w.change_form(0, SALOON_DOOR, REF_EXTRAS | ANIMATION,
                FosBody()
                    .extra_list({extra_entry(0x2A, FosBody().u8s(25).u8s(0).refs(FosRef::null()).u32s(0).u32s(0))})
                    .vsvals(1)
                    .string("Open")
                    .take());
  w.change_form(0, TERMINAL_REF, REF_EXTRAS, extras({extra_entry(0x50, FosBody().u8s(0x80).u8s(0x32))}));
  w.change_form(0, WINDMILL_REF, SCALE | ANIMATION, FosBody().f32s(1.5f).vsvals(1).string("Forward").take());
  // Two markers found, one only heard of.
  w.change_form(0, MARKER_TOWN, 0x80000000, extras({extra_entry(0x2C, FosBody().u8s(3))}));
  w.change_form(0, MARKER_RIDGE, 0x80000000, extras({extra_entry(0x2C, FosBody().u8s(1))}));
  w.change_form(0, MARKER_UNSEEN, 0x80000000, extras({extra_entry(0x2C, FosBody().u8s(0))}));

  // Base forms: the town's stance towards the raiders, the sheriff named and
  // made essential, the dog essential, the radio talking with the sheriff,
  // the scrap a quest item of its own value, a form list and a leveled list
  // grown, the reputation, a challenge, a note, the lines said, the zone's
  // level and the saloon's state.
  w.change_form(34, TOWN, 0x6,
                FosBody().vsvals(1).refs(FosRef::form(RAIDERS)).u32s(0xFFFFFFEC).u32s(1).u32s(0x0101).take());
  const auto acbs = [](std::uint8_t first) { return FosBody().u8(first).fill(23).sep(); };
  w.change_form(10, SHERIFF, 0x2 | 0x20 | 0x1000000,
                FosBody().body(acbs(0x2)).string("Sheriff Mu\xF1oz").u8s(1).take());  // windows-1252
  w.change_form(11, DOG, 0x2, acbs(0x2).take());
  w.change_form(13, RADIO, 0x800004, FosBody().string("Sheriff's Radio").refs(FosRef::form(SHERIFF_REF)).take());
  w.change_form(22, SCRAP, 0x3, FosBody().u32s(0x400).u32s(6).take());
  w.change_form(37, FORM_LIST, 0x80000000,
                FosBody().u32s(2).refs(FosRef::form(PISTOL)).refs(FosRef::form(KNIFE)).take());
  w.change_form(40, LOOT, 0x80000000,
                FosBody().vsvals(1).refs(FosRef::form(BUFFOUT)).u16s(2).u16s(1).f32s(0.75f).take());
  w.change_form(43, REPUTATION, 0x2, FosBody().f32s(18.0f).f32s(2.5f).take());
  w.change_form(50, CHALLENGE, 0x2, FosBody().u32s(3).u32s(0).take());
  w.change_form(31, NOTE, 0x80000000, {});
  w.change_form(8, GREETING_INFO, 0x80000000, {});
  w.change_form(8, RUMOR_INFO, 0x80000000, {});
  w.change_form(32, ZONE, 0x80000002, FosBody().u8s(0).u32(0).u32(0).u32(0).u32(9).sep().take());
  w.change_form(7, SALOON, 0x40000000 | 0x2 | 0x8,
                FosBody().u32s(60).u8s(0x20).refs(FosRef::form(TOWN)).take());
  return w;
}

inline ziz::testing::Bytes pc_save() { return pc_save_writer().build(); }

inline ziz::testing::Bytes cosave() {
  using namespace played;
  using ziz::save::CosaveArray;
  using ziz::save::CosaveArrayKind;
  using ziz::save::CosaveArrayRef;
  using ziz::save::CosaveForm;
  using ziz::save::CosaveValue;
  CosaveArray bounties{.head_byte = 0, .id = 1, .kind = CosaveArrayKind::Array, .byte_list = {0}};
  // The scrap the player dropped, as the PC game numbered it.
  bounties.elements = {{0.0, CosaveValue{250.0}},
                       {1.0, CosaveValue{std::string("Dry Wells")}},
                       {2.0, CosaveValue{CosaveForm{RAIDER_REF}}},
                       {3.0, CosaveValue{CosaveArrayRef{3}}},
                       {4.0, CosaveValue{CosaveForm{0xFF000101}}}};
  CosaveArray by_day{.head_byte = 0, .id = 2, .kind = CosaveArrayKind::Map};
  by_day.elements = {{1.5, CosaveValue{std::string("first visit")}}, {3.0, CosaveValue{CosaveForm{SHERIFF_REF}}}};
  CosaveArray names{.head_byte = 0, .id = 3, .kind = CosaveArrayKind::StringMap};
  // Texts as scripts wrote them: UTF-8, or windows-1252 where that is no UTF-8.
  names.elements = {{std::string("caf\xE9"), CosaveValue{std::string("Caf\xE9 Dry Wells")}},
                    {std::string("dog"), CosaveValue{std::string("Rex")}},
                    {std::string("kills"), CosaveValue{4.0}},
                    {std::string("se\xC3\xB1or"), CosaveValue{std::string("Se\xC3\xB1or Mu\xC3\xB1oz")}}};

  const std::uint32_t extender = ziz::save::NVSE_OPCODE_BASE, jip = 0x2200, jg = 0x3100, showoff = 0x3C93;
  ziz::testing::CosaveLayout layout;
  layout.plugins.push_back(
      {.opcode_base = extender,
       .chunks = {{"SDOM", 0, ziz::testing::write_sdom({"FalloutNV.esm", "HonestHearts.esm", "DeadMoney.esm"})},
                  {"RVRA", 2, ziz::testing::write_rvra(bounties)},
                  {"RVRA", 2, ziz::testing::write_rvra(by_day)},
                  {"RVRA", 2, ziz::testing::write_rvra(names)}}});
  layout.plugins.push_back(
      {.opcode_base = jip,
       .chunks = {{"JPAV", 10,
                   ziz::testing::write_jpav({{.name = "iVisits", .values = {CosaveValue{3.0}}, .owner = SHERIFF_REF},
                                             {.name = "_LastTown",
                                              .values = {CosaveValue{std::string("Dry Wells")},
                                                         CosaveValue{CosaveForm{TOWN_CELL}}},
                                              .owner = 0x14},
                                             // A variable of Honest Hearts' scripts on its note.
                                             {.name = "bRead",
                                              .values = {CosaveValue{1.0}},
                                              .owner = DLC_NOTE_IN_SAVE,
                                              .group_byte = 1}})},
                  {"JPRM", 10,
                   ziz::testing::write_jprm({{.name = "SeenAt",
                                              .entries = {{SHERIFF_REF, CosaveValue{20.25}},
                                                          {DOG_REF, CosaveValue{std::string("porch")}},
                                                          {0xFF000103, CosaveValue{std::string("raiders' camp")}}}}})},
                  {"JPSV", 9,
                   ziz::testing::write_jpsv({{.name = "iBonus", .value = 5.0, .owner = MAIN_QUEST, .lead_byte = 0}})},
                  {"JPLR", 9, ziz::testing::write_jplr({{DOG_REF, 0x14, 0}})}}});
  layout.plugins.push_back(
      {.opcode_base = jg, .chunks = {{"SMGJ", 1, ziz::testing::write_smgj({{"Caps Found", 640}})}}});
  layout.plugins.push_back(
      {.opcode_base = showoff,
       .chunks = {{"OSMS", 10,
                   ziz::testing::write_osms({{.name = "_Greetings",
                                              .entries = {{"Sheriff", CosaveValue{std::string("Howdy, \"partner\"")}}}}})},
                  {"SOAT", 1,
                   ziz::testing::write_soat({{.name = "tBuffout", .first_value = 0, .second_value = 0, .owner = 0x14}})}}});
  return ziz::testing::write_cosave(layout);
}

}  // namespace played_detail

inline ExampleFiles played_example_files() {
  ExampleFiles f;
  f.game_snap = played_detail::game_snap();
  f.weapon_files = {
      {fmt::format("{:08X}.txt", played::PISTOL),
       fmt::format("name Sheriff's Pistol\nammo .357 Rounds\nammo_ids {:08X}\nprefix 1hp\nclip 12\ndamage 28\n"
                   "delay 0.4\nreload 2.1\n",
                   played::AMMO)},
      {fmt::format("{:08X}.txt", played::KNIFE), "name Switchblade\nprefix 1hm\nmelee 0.7\ndamage 11\n"},
  };
  f.save = played_detail::pc_save();
  f.cosave = played_detail::cosave();
  return f;
}

// The played example as "<folder>/Played.fos", its co-save and cooked
// folder. Gives the save's path.
inline std::filesystem::path write_played_example(const std::filesystem::path& folder) {
  return write_example_files(folder, played_example_files(), "Played");
}

}  // namespace kzr::dizaviriz::testing
