/*
 * Extends the sample game with the records that conversion tests need, writes a matching save and
 * converts it. The simulation, world and game data are built separately but tied by form id: a
 * base made in the first is placed by the second and given its record type in the third, so a new
 * record usually needs an entry in more than one of them. The three parts are then cooked into one
 * game. A test either passes that game and a save through convert, or builds a StageRun, which
 * prepares the same inputs without converting anything.
 */
#include "testing/convert_fixture.hpp"

#include <memory>
#include <stdexcept>

#include "ziz/game/convert/fos_convert.hpp"
#include "ziz/save/fos/save.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::testing {

namespace {

script::VarDecl var(std::uint32_t index, std::string name, script::VarType kind) {
  return script::VarDecl{index, std::move(name), std::move(kind)};
}

}  // namespace

snap::SimData convert_sim_data() {
  using namespace convert_sample;
  snap::SimData d = sample_game_sim_data();
  // Writes the base and its form type together so that the two tables agree. The array parameter
  // of five characters admits only four-letter literals, as the terminator takes the fifth place.
  auto add = [&](std::uint32_t id, const char (&four)[5], snap::BaseData data) {
    snap::BaseRecord b;
    b.form_id = id;
    b.signature = sig(four);
    b.data = std::move(data);
    d.bases.insert_or_assign(id, std::move(b));
    d.form_types.insert_or_assign(id, sig(four));
  };
  snap::BaseItem rifle;
  rifle.kind = snap::ItemKind::Weapon;
  rifle.health = 100;
  // The weapon part has to exist before the next line writes through it.
  rifle.weapon = snap::WeaponData{};
  rifle.weapon->opt_u16 = 30;
  add(RIFLE, "WEAP", rifle);
  snap::BaseItem ammo;
  ammo.kind = snap::ItemKind::Ammo;
  add(AMMO, "AMMO", ammo);
  snap::BaseItem helmet;
  helmet.kind = snap::ItemKind::Armor;
  helmet.health = 200;
  helmet.biped_flags = 0x1;
  add(HELMET, "ARMO", helmet);
  add(DOOR, "DOOR", snap::BaseDoor{});
  add(TALKER, "TACT", snap::BaseActivator{});
  snap::BaseItem scrap;
  scrap.kind = snap::ItemKind::Kind12;
  add(SCRAP, "MISC", scrap);
  add(CRATE, "CONT", snap::BaseContainer{});
  add(MARKER_BASE, "STAT", snap::BasePlain{});
  add(CREATURE, "CREA", snap::BaseActor{});
  add(GRENADE, "PROJ", snap::BaseProjectile{});
  // The player's base with S.P.E.C.I.A.L. of 5 and its starting items.
  snap::BaseRecord& player = d.bases.at(0x7);
  // Relies on the sample game already having base 0x7 as an actor; at and std::get throw if it
  // does not.
  std::get<snap::BaseActor>(player.data).special = std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5};
  return d;
}

snap::WorldData convert_world_data() {
  using namespace convert_sample;
  snap::WorldData d = sample_game_world_data();
  // Records the cell on both sides, in the reference itself and in the cell's own list. A
  // reference added to one side only would leave the two disagreeing.
  auto place = [&](std::uint32_t id, const char (&four)[5], std::uint32_t base) -> snap::PlacedRef& {
    snap::PlacedRef p;
    p.signature = sig(four);
    p.base = base;
    p.set_cell(CELL);
    d.cell_refs.append(CELL, id);
    return d.refs[id] = p;
  };
  place(DOOR_PLACED, "REFR", DOOR);
  place(TERMINAL_REF, "REFR", TERMINAL);
  place(MARKER_REF, "REFR", MARKER_BASE);
  place(TALKER_REF, "REFR", TALKER);
  place(TALKER_REF_2, "REFR", TALKER);
  place(CRATE_REF, "REFR", CRATE);
  place(GUARD_REF, "ACHR", GUARD);
  place(CREATURE_REF, "ACRE", CREATURE);
  place(GRENADE_REF, "PGRE", GRENADE);
  return d;
}

snap::GameData convert_game_data() {
  using namespace convert_sample;
  snap::GameData g = sample_game_data();

  snap::CompiledScript quest_script;
  quest_script.header.unit_name = "QuestScript";
  // The ratio and the reference share one type, so a test of either kind has to go by the
  // variable's index or name and not by its declared type.
  quest_script.header.vars = {var(1, "iCount", script::VarType::Int{}), var(2, "fRatio", script::VarType::FloatOrRef{}),
                              var(3, "rTarget", script::VarType::FloatOrRef{})};
  quest_script.display_name = std::make_shared<const std::string>("QuestScript");
  // Both indexes take the list's size before push_back, which is the position the script is about
  // to get: with two scripts present they store 2. Appending first would make them point one past
  // it.
  g.script_index.emplace(QUEST_SCRIPT, g.scripts.size());
  g.script_index_by_name.emplace("QuestScript", g.scripts.size());
  g.scripts.push_back(std::move(quest_script));

  snap::QuestData scripted;
  scripted.form_id = SCRIPTED_QUEST;
  scripted.editor_id = "ScriptedQuest";
  // Holds the script's form id, which script_index turns into a position in the script list.
  scripted.script = QUEST_SCRIPT;
  g.quests.emplace(SCRIPTED_QUEST, scripted);

  // Record types by form id, covering ids of the plain sample game as well as those added here.
  // Entries already present are overwritten with the type listed.
  const std::pair<std::uint32_t, const char*> records[] = {
      {WEATHER, "WTHR"},     {RAIN, "WTHR"},        {SCRIPTED_QUEST, "QUST"}, {SIDE_QUEST, "QUST"},
      {PERK, "PERK"},        {SPELL, "SPEL"},       {HAIR, "HAIR"},           {EYES, "EYES"},
      {HEAD_PART, "HDPT"},   {RACE, "RACE"},        {REPUTATION, "REPU"},     {CHALLENGE, "CHAL"},
      {EASY_CHALLENGE, "CHAL"}, {NOTE, "NOTE"},     {INFO, "INFO"},           {FORM_LIST, "FLST"},
      {PACKAGE, "PACK"},     {IDLE, "IDLE"},        {CREATURE, "CREA"},       {RAIDER, "NPC_"},
      {GUARD, "NPC_"},       {0x7, "NPC_"},         {CELL, "CELL"},           {CELL_WEST, "CELL"},
      {INTERIOR, "CELL"},    {CHEST, "CONT"},       {HAT, "ARMO"},            {PIP_BOY, "ARMO"},
      {STIMPAK, "ALCH"},     {HOLOTAPE, "NOTE"},    {ZONE_MIN10, "ECZN"},     {ZONE_MATCH, "ECZN"},
      {RIFLE, "WEAP"},       {AMMO, "AMMO"},        {HELMET, "ARMO"},         {DOOR, "DOOR"},
      {TALKER, "TACT"},      {SCRAP, "MISC"},       {CRATE, "CONT"},          {GRENADE, "PROJ"},
  };
  for (auto [id, four] : records) {
    snap::Signature s{};
    // Copies exactly four characters and leaves the terminator out, so each text in the table must
    // have four, as "NPC_" does with its underscore.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<std::uint8_t>(four[i]);
    g.record_types.insert_or_assign(id, s);
  }
  g.editor_ids.insert_or_assign(WEATHER, "SunnyWeather");
  g.editor_ids.insert_or_assign(CELL, "GoodspringsCell");
  g.script_library.script_var_names["anim_group"] = {{ANIM_OPEN, "Open"}, {ANIM_IDLE, "Idle"}};
  snap::DestructionData crate;
  crate.health = 100;
  snap::DestructionStage hurt;
  // With the crate's health of 100, this stage's 25 percent comes to 25 points.
  hurt.health_percent = 25;
  hurt.index = 0;
  snap::DestructionStage broken;
  broken.health_percent = 0;
  broken.index = 1;
  broken.flags = 0x04;
  // The order of the list follows the stages' index values, 0 and then 1.
  crate.stages = {hurt, broken};
  g.destructibles.insert_or_assign(CRATE, crate);
  g.reputation_max.insert_or_assign(REPUTATION, 100.0f);
  snap::ChallengeData challenge;
  challenge.threshold = 3;
  g.challenges.insert_or_assign(CHALLENGE, challenge);
  // Left at its defaults, to stand beside the challenge with a threshold of 3.
  g.challenges.insert_or_assign(EASY_CHALLENGE, snap::ChallengeData{});
  g.notes.insert_or_assign(NOTE, snap::NoteData{});
  g.perks.insert_or_assign(PERK, snap::PerkData{});
  // SPELL: a detrimental Health modifier that recovers (effect 0), and a
  // Strength drain under a condition that fails (effect 1).
  snap::EffectItem health;
  health.effect = HEALTH_EFFECT;
  health.magnitude = 7;
  snap::EffectItem drain;
  drain.effect = DRAIN_EFFECT;
  drain.magnitude = 30;
  drain.actor_value = 5;
  snap::Condition never;
  never.function = 0xFFFF;  // no such function: its value is 0, so "!= 0" never holds
  never.cmp = snap::Cmp::NotEqual;
  drain.conditions = {never};
  // The position in this vector is the effect's number, so swapping the two would change which one
  // tests know as effect 0.
  g.effect_lists.insert_or_assign(SPELL, std::vector<snap::EffectItem>{health, drain});
  snap::ItemData health_base;
  health_base.value_a = 0x2 | 0x4;
  health_base.kind = 0;
  // The number 16 for Health sits on the base record. The drain differs: it carries its 5 on the
  // effect item, and its base leaves short_a at the default.
  health_base.short_a = 16;
  g.item_records.insert_or_assign(HEALTH_EFFECT, health_base);
  snap::ItemData drain_base;
  drain_base.value_a = 0x2 | 0x4;
  drain_base.kind = 0;
  g.item_records.insert_or_assign(DRAIN_EFFECT, drain_base);
  snap::ActorBaseData player;
  player.race = RACE;
  // Replaces whatever the sample game held for the player, so the race is the one field set here.
  g.actor_bases.insert_or_assign(0x7, player);
  snap::ActorBaseData guard;
  guard.female = true;
  g.actor_bases.insert_or_assign(GUARD, guard);
  return g;
}

std::unique_ptr<CookedGame> convert_cooked_game() {
  // The parts are built anew on each call, and the caller owns the result. Both convert and
  // StageRun take the game by const reference, so one cooked game can serve several conversions.
  return written_cooked_game(convert_sim_data(), convert_world_data(), convert_game_data(),
                             sample_records(1));
}

game::ConvertOptions convert_options() {
  game::ConvertOptions o;
  // Names one plugin, while the save from convert_save names two; the second therefore has no
  // counterpart here.
  o.load_order = {{"FalloutNV.esm", 123456}};
  o.slot = 3;
  return o;
}

FosWriter convert_save() {
  FosWriter w;
  // The order matters: the top byte of MISSING_FORM, 0x01000800, is 1, which is the position of
  // "Missing.esp" counted from 0.
  w.plugins = {"FalloutNV.esm", "Missing.esp"};
  w.form_ids = {convert_sample::MISSING_FORM};
  return w;
}

game::FosConversion convert(const CookedGame& game, FosWriter& save, const game::ConvertOptions& options,
                            const save::NvseCosave* cosave) {
  // The conversion gets the save as read back from the writer's output, not the writer's own
  // fields, so changes to the writer must be made before this call.
  const save::FosSave fos = save.read_back();
  auto out = game::fos_convert(fos, cosave, game.data, game.sim, game.world, options);
  if (!out) throw std::runtime_error(out.error().message);
  // Moved out because the result is still held inside out, and returning it plainly would copy it.
  return std::move(*out);
}

// Keys with equal counts are left out, and a key missing from the baseline counts as 0 there:
// counts of a 5, b 1 and c 2 against a baseline of a 3 and c 2 give a 2 and b 1. A key found only
// in the baseline is not reported. The subtraction is unsigned, so counts are expected to be no
// lower than the baseline.
game::ReportCounts counts_added(const game::ReportCounts& counts, const game::ReportCounts& baseline) {
  game::ReportCounts out;
  for (const auto& [key, n] : counts) {
    const std::uint64_t before = report_count(baseline, key);
    if (n != before) out.emplace(key, n - before);
  }
  return out;
}

namespace {

// Keeps the load order's sequence and drops the value paired with each name.
std::vector<std::string> names_of(const game::ConvertOptions& o) {
  std::vector<std::string> names;
  for (const auto& [name, value] : o.load_order) names.push_back(name);
  return names;
}

}  // namespace

// Members are initialised in the order they are declared, so fos, options, game and report are
// complete before c is built from them; c must stay last. The plugin names are read from the
// options member because opts has been moved from by then.
StageRun::StageRun(const CookedGame& cooked, FosWriter& save, game::ConvertOptions opts)
    : fos(save.read_back()),
      options(std::move(opts)),
      game(cooked.new_game()),
      c{fos,
        cooked.data,
        cooked.sim,
        cooked.world,
        options,
        game,
        report,
        save::build_mod_index_map(fos.plugins, names_of(options)),
        {},
        {},
        {},
        {},
        {},
        {},
        {}} {}

}  // namespace ziz::testing
