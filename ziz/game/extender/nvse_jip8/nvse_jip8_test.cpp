/*
 * Runs the commands against a handful of made-up records and checks what they leave behind: edited
 * record fields, overrides held by the running game, and the answers of the matching getters.
 * Fixture tests go through helpers that call the module directly, while a few tests go by name
 * through the general dispatcher or cast a real spell to see an edit take effect elsewhere. Each
 * test starts from a newly built game, but the steps inside one test share that game. Many
 * expectations therefore depend on values left by earlier lines, and reordering the calls changes
 * the results.
 */
#include "ziz/game/extender/nvse_jip8/nvse_jip8.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/jip_record_edits.hpp"
#include "ziz/game/extender/jip_shared/field_readers.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/rules/magic_items.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;
namespace sample = testing::sample;

// One form per record type the commands tell apart. Most are also used as the wrong type for some
// command, to show that it leaves them alone.
constexpr FormId CELL = 0x8300, WATER = 0x8301, SPELL = 0x8302, POTION = 0x8303, EFFECT = 0x8304,
                 WEAPON = 0x8305, MOD = 0x8306, NPC = 0x8307, IDLE = 0x8308, TEMPLATE = 0x8309, ITEM = 0x830A,
                 SCRIPT = 0x830B, CREATURE = 0x830C, BODY = 0x830D;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

// Authored records that the edits start from. The numbers are picked so that an edit, a refusal
// and a default give different readings, so changing one here means reworking the expectations in
// the tests below.
DataParts jip8_parts() {
  DataParts p;
  // DATA 3 has bits 0 and 1 on, so the cell test can both add a bit and clear one; LNAM starts
  // with none.
  p.add_record(CELL, "CELL", {{"DATA", "3"}, {"LNAM", "0"}});
  p.add_record(WATER, "WATR",
               {{"ANAM", "50"}, {"FNAM", "1"},
                {"DNAM", R"({"sun_power":50.5,"shallow_color":{"red":10,"green":20,"blue":30}})"}});
  p.add_record(SPELL, "SPEL", {});
  p.add_record(POTION, "ALCH", {{"ENIT", R"({"flags":2,"addiction_chance":0.67})"}});
  // The potion's values are given twice, as record text and as typed ingestible data, and the two
  // must agree.
  snap::IngestibleData potion;
  potion.flags = 2;
  potion.addiction_chance = 0.67f;
  p.data.ingestibles[POTION] = potion;
  p.add_record(EFFECT, "MGEF", {});
  // Flags 0x30005 have bit 0 on and bit 31 off, which lets the flag test clear one end of the word
  // and set the other.
  p.data.item_records[EFFECT] = snap::ItemData{0x30005, 1, SCRIPT};
  p.add_record(SCRIPT, "SCPT", {});
  // Slot 2 is the only one authored with a mod and its effect, here type 7; slots 1 and 3 start
  // empty.
  p.add_record(WEAPON, "WEAP", {{"DNAM", R"({"reload_animation_mod":4,"effect_mod2":7})"}, {"WMI2", R"("0x00008306")"}});
  p.add_record(MOD, "IMOD", {});
  // The raw level 1500 reads as a multiplier of 1.5.
  p.add_record(NPC, "NPC_",
               {{"ACBS", R"({"flags":128,"level_or_level_mult_raw":1500,"calc_min":5,"calc_max":10})"},
                {"INAM", R"("0x0000830A")"}, {"TPLT", R"("0x00008309")"}});
  p.add_record(TEMPLATE, "NPC_", {});
  p.add_record(CREATURE, "CREA", {});
  p.add_record(BODY, "BPTD", {});
  p.add_record(ITEM, "MISC", {});
  p.add_record(IDLE, "IDLE", {{"DATA", R"({"loop_min":2,"loop_max":5})"}});
  return p;
}

class Jip8 : public ::testing::Test {
 protected:
  Jip8() : g(jip8_parts()) {}
  // Calls the module without the general dispatcher. The optional receiver fills three fields of
  // the call: whether there is one, its id or 0, and the optional itself. A result that holds no
  // script value fails the test but returns -999, so the remaining steps still run.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = std::nullopt) {
    CommandResult r = nvse_jip8_commands(g.game, DispatchCall{{}, name, on.has_value(), on.value_or(0), on, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : num(-999);
  }
  // Flattens an answer to a double so that numbers and references compare alike: a reference gives
  // its form id, which a double holds exactly. An answer that is neither fails the test and gives
  // -999.
  double n(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = std::nullopt) {
    const ScriptValue v = call(name, std::move(args), on);
    if (const auto* r = v.as_ref()) return r->id;
    EXPECT_NE(v.as_num(), nullptr) << name;
    return v.as_num() != nullptr ? v.as_num()->value : -999;
  }
  // Splits a key such as "DNAM/on_hit" into the four-letter field and the part after the slash. A
  // whole field still needs its slash, as in "DATA/": without it substr(5) would start past the
  // end and throw.
  std::optional<ScriptValue> edit(FormId form, std::string_view key) {
    return get_form_field(g.game, form, key.substr(0, 4), key.substr(5));
  }
  DataGame g;
};

// Cell flags and water forms first, then water traits by code, then the effect a water form gives.
TEST_F(Jip8, CellsAndWater) {
  EXPECT_EQ(NVSE_JIP8_NAMES.size(), 48u);
  // DATA goes from 3 to 7 when bit 2 is set, then to 6 when bit 0 is cleared. Flag 8 lands in LNAM
  // as its bit 0, flag 17 changes neither field, and a form that is not a cell gets no DATA at
  // all.
  n("setcellflag", {ref(CELL), num(2), num(1)});
  n("setcellflag", {ref(CELL), num(0), num(0)});
  n("setcellflag", {ref(CELL), num(8), num(NaN)});  // NaN counts as on
  n("setcellflag", {ref(CELL), num(17), num(1)});
  n("setcellflag", {ref(WATER), num(1), num(1)});
  EXPECT_EQ(edit(CELL, "DATA/"), num(6));
  EXPECT_EQ(edit(CELL, "LNAM/"), num(1));
  EXPECT_EQ(edit(WATER, "DATA/"), std::nullopt);
  n("setcellwaterform", {ref(CELL), ref(WATER)});
  EXPECT_EQ(edit(CELL, "XCWT/"), ref(WATER));
  // A form that is not water leaves the earlier choice in place, whereas leaving the argument out
  // stores the null reference.
  n("setcellwaterform", {ref(CELL), ref(CELL)});
  EXPECT_EQ(edit(CELL, "XCWT/"), ref(WATER));
  n("setcellwaterform", {ref(CELL)});
  EXPECT_EQ(edit(CELL, "XCWT/"), ref(0));

  struct Trait {
    double code;
    double value;
    double read;  // GetWaterTrait afterwards
  };
  EXPECT_EQ(n("getwatertrait", {ref(WATER), num(0)}), 50);
  // A colour is read as one decimal number, red * 1000000 + green * 1000 + blue, so 10, 20, 30
  // gives 10020030.
  EXPECT_EQ(n("getwatertrait", {ref(WATER), num(12)}), 10020030);
  EXPECT_EQ(n("getwatertrait", {ref(WATER), num(6)}), 50.5);
  // Rows run in order on the same water. For code 0, 300 is refused and the authored 50 stays,
  // then 12.7 loses its fraction. Values too big for a float stop at the largest float. As a
  // colour, 300 has red and green 0 and a blue that wraps to 300 - 256 = 44, but 255255256 is past
  // the highest colour, 255255255, and is refused, leaving 0.
  for (const Trait t : {Trait{0, 300, 50}, Trait{0, 12.7, 12}, Trait{1, -1, 1}, Trait{6, 1e39, 3.4028234663852886e38},
                        Trait{6, INF, 3.4028234663852886e38}, Trait{12, 255000128, 255000128},
                        Trait{13, 300, 44}, Trait{14, 255255256, 0}, Trait{50, 0.5, 0.5}})
    {
      n("setwatertrait", {ref(WATER), num(t.code), num(t.value)});
      EXPECT_EQ(n("getwatertrait", {ref(WATER), num(t.code)}), t.read) << t.code << " " << t.value;
    }
  // 9 and 15 lie inside the table's range but are refused, 51 is one past its last code, and -1 is
  // below it. The getter answers 0 for them even after a set.
  for (const double refused : {9.0, 15.0, 51.0, -1.0}) {
    n("setwatertrait", {ref(WATER), num(refused), num(5)});
    EXPECT_EQ(n("getwatertrait", {ref(WATER), num(refused)}), 0);
  }
  n("setwaterformeffect", {ref(WATER), ref(SPELL)});
  EXPECT_EQ(g.game.water_effect_overrides.at(WATER), SPELL);
  // An argument that is not a form erases the override entry instead of storing a null in it.
  n("setwaterformeffect", {ref(WATER), str("x")});
  EXPECT_FALSE(g.game.water_effect_overrides.contains(WATER));
}

// A cast reads the base effect as the running game left it: the flags
// SetBaseEffectFlag set decide whether the effect harms, and the script
// SetBaseEffectScript gave a script effect is the one the effect runs.
TEST(Jip8Cast, ACastTakesTheBaseEffectTheGameEdited) {
  constexpr FormId HEAL = 0x8320, HEAL_SPELL = 0x8321, RITE = 0x8322, RITE_SPELL = 0x8323, NEW_SCRIPT = 0x8324;
  constexpr std::uint16_t HEALTH = 16;
  DataParts p = jip8_parts();
  p.add_record(HEAL, "MGEF", {});
  p.add_record(HEAL_SPELL, "SPEL", {});
  p.add_record(RITE, "MGEF", {});
  p.add_record(RITE_SPELL, "SPEL", {});
  // No flags are set, so the effect starts out as a healing one; the flag edit further down is
  // what turns it harmful.
  p.data.item_records[HEAL] = snap::ItemData{0, 0, std::nullopt, HEALTH};
  p.data.item_records[RITE] = snap::ItemData{0, 1, SCRIPT};
  p.add_script(SCRIPT, testing::compiled_script("OldRite"));
  p.add_script(NEW_SCRIPT, testing::compiled_script("NewRite"));
  p.data.effect_lists[HEAL_SPELL] = {snap::EffectItem{.effect = HEAL, .magnitude = 5}};
  p.data.effect_lists[RITE_SPELL] = {snap::EffectItem{.effect = RITE, .duration = 10}};
  DataGame g(p);
  auto cast = [&](FormId spell) {
    const std::vector<AppliedEffect> applied =
        apply_magic_item(g.game, {.item = spell, .target = PLAYER_REF}, false, {});
    EXPECT_EQ(applied.size(), 1u);
    return applied.empty() ? AppliedEffect{} : applied[0];
  };
  // NaN equals nothing, itself included, so an effect without a change fails any equality check on
  // its amount.
  auto amount = [](const AppliedEffect& a) { return a.change ? a.change->amount : NaN; };
  // The applied effect is matched by id to the game's active effects, since the script is read
  // from there.
  auto script_of = [&](const AppliedEffect& a) {
    for (const ActiveEffect& e : g.game.effects)
      if (e.id == a.id) return e.script;
    return std::optional<FormId>();
  };
  // Casting before the edits gives the baseline, so the later differences can come only from the
  // two commands.
  EXPECT_EQ(amount(cast(HEAL_SPELL)), 5);
  EXPECT_EQ(script_of(cast(RITE_SPELL)), SCRIPT);
  auto command = [&](std::string_view name, std::vector<ScriptValue> args) {
    nvse_jip8_commands(g.game, DispatchCall{{}, name, false, 0, std::nullopt, args});
  };
  command("setbaseeffectflag", {ref(HEAL), num(2), num(1)});  // detrimental
  command("setbaseeffectscript", {ref(RITE), ref(NEW_SCRIPT)});
  // Drops what the first casts left active, so the script found below belongs to a new cast.
  g.game.effects.clear();
  EXPECT_EQ(amount(cast(HEAL_SPELL)), -5);
  EXPECT_EQ(script_of(cast(RITE_SPELL)), NEW_SCRIPT);
}

// Flag bits on spells, potions and base effects, then base-effect scripts, an actor's effect list
// and addiction.
TEST_F(Jip8, EffectsAndAddiction) {
  // The spell has no authored flags, so bit 2 alone gives 4, kept under SPIT. The potion keeps its
  // flags under ENIT: clearing bit 1 takes 2 to 0, and neither code 8 nor the fractional code 0.5
  // turns anything on.
  n("seteffectflag", {ref(SPELL), num(2), num(1)});
  n("seteffectflag", {ref(POTION), num(1), num(0)});
  n("seteffectflag", {ref(POTION), num(8), num(1)});
  n("seteffectflag", {ref(POTION), num(0.5), num(1)});
  EXPECT_EQ(edit(SPELL, "SPIT/flags"), num(4));
  EXPECT_EQ(edit(POTION, "ENIT/flags"), num(0));
  EXPECT_FALSE(edit(SPELL, "ENIT/flags"));

  // The override holds the whole flag word, not just the changed bits: 0x30005 with bit 31 set and
  // bit 0 cleared is 0x80030004. A form that is not a base effect gets no entry.
  n("setbaseeffectflag", {ref(EFFECT), num(31), num(1)});
  n("setbaseeffectflag", {ref(EFFECT), num(0), num(0)});
  EXPECT_EQ(g.game.effect_flag_overrides.at(EFFECT), 0x80030004u);
  n("setbaseeffectflag", {ref(SPELL), num(0), num(1)});
  EXPECT_FALSE(g.game.effect_flag_overrides.contains(SPELL));

  EXPECT_EQ(n("getbaseeffectscript", {ref(EFFECT)}), SCRIPT);
  // The setter takes a form that is not a script, and the getter answers it as given.
  n("setbaseeffectscript", {ref(EFFECT), ref(ITEM)});
  EXPECT_EQ(n("getbaseeffectscript", {ref(EFFECT)}), ITEM);

  // The authored actor effects, then the game's list once edited.
  EXPECT_EQ(n("getnumactoreffects", {ref(NPC)}), 0);
  // Adding the same spell twice keeps one entry, and a potion is not accepted as an actor effect,
  // so three calls leave a count of 1. Asking for an index past the end answers 0.
  n("addbaseeffectlisteffect", {ref(SPELL), ref(NPC)});
  n("addbaseeffectlisteffect", {ref(SPELL), ref(NPC)});
  n("addbaseeffectlisteffect", {ref(POTION), ref(NPC)});
  EXPECT_EQ(n("getnumactoreffects", {ref(NPC)}), 1);
  EXPECT_EQ(n("getnthactoreffect", {ref(NPC), num(0)}), SPELL);
  EXPECT_EQ(n("getnthactoreffect", {ref(NPC), num(1)}), 0);
  n("removebaseeffectlisteffect", {ref(SPELL)}, NPC);  // the base as the explicit receiver
  EXPECT_EQ(n("getnumactoreffects", {ref(NPC)}), 0);

  // Widened to a double, 0.67f is about 0.67000002, so this exact match would fail if the getter
  // simply returned the stored float.
  EXPECT_EQ(n("getaddictionchance", {ref(POTION)}), 0.67);
  n("setaddictionchance", {ref(POTION), num(0.25)});
  n("setaddictionchance", {ref(SPELL), num(0.5)});
  EXPECT_EQ(n("getaddictionchance", {ref(POTION)}), 0.25);
  n("setaddictioneffect", {ref(POTION), ref(SPELL)});
  EXPECT_EQ(n("getaddictioneffect", {ref(POTION)}), SPELL);
}

TEST_F(Jip8, WeaponsAndMods) {
  // Model 0 is kept in MODL and model 3 in MWD3; index 8 has no field and stores nothing.
  n("setweaponmodel", {ref(WEAPON), num(0), str("a.nif")});
  n("setweaponmodel", {ref(WEAPON), num(3), str("c.nif")});
  n("setweaponmodel", {ref(WEAPON), num(8), str("x.nif")});
  EXPECT_EQ(edit(WEAPON, "MODL/"), str("a.nif"));
  EXPECT_EQ(edit(WEAPON, "MWD3/"), str("c.nif"));
  EXPECT_FALSE(edit(WEAPON, "MWD8/"));

  // The answer is the slot number, not a yes or no: 7.9 is cut to 7, which slot 2 carries.
  EXPECT_EQ(n("weaponhasmodtype", {ref(WEAPON), num(7.9)}), 2);
  EXPECT_EQ(n("weaponhasmodtype", {ref(WEAPON), num(3)}), 0);
  // Slot 1 gets both a mod and effect 3, so type 3 is now found there. Effect 17 is refused for
  // slot 3. Slot 2 loses its mod, and although nothing here changes its effect 7, type 7 is no
  // longer found: an effect counts only while its slot holds a mod.
  n("setweaponitemmod", {ref(WEAPON), num(1), ref(MOD)});
  n("setweaponitemmodeffect", {ref(WEAPON), num(1), num(3)});
  n("setweaponitemmodeffect", {ref(WEAPON), num(3), num(17)});
  n("setweaponitemmod", {ref(WEAPON), num(2), ref(ITEM)});  // no mod: the null reference
  EXPECT_EQ(n("weaponhasmodtype", {ref(WEAPON), num(3)}), 1);
  EXPECT_EQ(n("weaponhasmodtype", {ref(WEAPON), num(7)}), 0);
  EXPECT_FALSE(edit(WEAPON, "DNAM/effect_mod3"));
  n("setweaponitemmodvalue", {ref(WEAPON), num(2), num(1.5)});
  n("setweaponitemmodvalue", {ref(WEAPON), num(4), num(1.5)});
  EXPECT_EQ(edit(WEAPON, "DNAM/value_a_mod2"), num(1.5));

  struct Clamped {
    const char* setter;
    const char* key;
    ScriptValue value;
    std::optional<double> stored;
  };
  // Fractions are dropped and values are held to the field's range, so 30.5 stops at 22 and -4 at
  // 0. The NaN row must stay after the 2.9 row, because it expects the 2 stored there to survive.
  for (const Clamped& c : {Clamped{"setweaponmodreloadanim", "DNAM/reload_animation_mod", num(30.5), 22},
                           Clamped{"setweapononhitsetting", "DNAM/on_hit", num(2.9), 2},
                           Clamped{"setweapondetectionsoundlevel", "VNAM/", num(-4), 0},
                           Clamped{"setweapononhitsetting", "DNAM/on_hit", num(NaN), 2}}) {
    n(c.setter, {ref(WEAPON), c.value});
    EXPECT_EQ(edit(WEAPON, c.key), num(*c.stored)) << c.setter;
  }
  EXPECT_EQ(n("getweaponmodreloadanim", {ref(WEAPON)}), 22);
  // The argument 1 picks the maximum delay.
  n("setweaponsemiautofiredelay", {ref(WEAPON), num(1), num(0.5)});
  EXPECT_EQ(edit(WEAPON, "DNAM/semi_automatic_fire_delay_max"), num(0.5));
  n("setembeddedweaponnode", {ref(WEAPON), str("Bip01")});
  EXPECT_EQ(edit(WEAPON, "NNAM/"), str("Bip01"));
  n("setembeddedweaponav", {ref(WEAPON), num(12)});
  EXPECT_EQ(edit(WEAPON, "DNAM/embedded_weapon_actor_value"), num(12));
  EXPECT_EQ(n("equippedweaponhasmodtype", {num(3)}), 0);  // no receiver
}

// A script names the embedded weapon's actor value by name or by code: a
// code loses its fraction and stops at 65535; what names no actor value
// leaves the weapon's value as it was.
TEST_F(Jip8, EmbeddedWeaponActorValueTakesANameOrACode) {
  struct Case {
    ScriptValue value;
    double stored;
  };
  // Numeric text such as "80" is taken as a code, while "Luck" is looked up and gives 11. The rows
  // that store 3 are the refused ones: a negative code, NaN, an unknown name and a reference.
  const Case cases[] = {
      {num(12), 12},           {num(80), 80},          {num(12.7), 12},      {num(70000), 65535},
      {num(INF), 65535},       {str("Luck"), 11},      {str("80"), 80},      {num(-1), 3},
      {num(NaN), 3},           {str("NoSuchValue"), 3}, {ref(WEAPON), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.value));
    // Puts 3 back before each row, so a refused value shows as 3 and not as the previous row's
    // result.
    n("setembeddedweaponav", {ref(WEAPON), num(3)});
    const std::vector<ScriptValue> args{ref(WEAPON), c.value};
    // The command answers 0 whether or not it took the value, so only the stored field tells the
    // two apart.
    EXPECT_EQ(call_function_by_name(g.game, CommandContext{}, "setembeddedweaponav", false, 0, args),
              CommandResult{num(0)});
    EXPECT_EQ(edit(WEAPON, "DNAM/embedded_weapon_actor_value"), num(c.stored));
  }
}

// Template and death item of an actor base, its leveling data, idle loop times, creature-only
// fields, and the combat actions excluded for a placed actor.
TEST_F(Jip8, ActorBasesIdlesAndCombatActions) {
  EXPECT_EQ(n("getactortemplate", {ref(NPC)}), TEMPLATE);
  EXPECT_EQ(n("getdeathitem", {ref(NPC)}), ITEM);
  EXPECT_EQ(n("getdeathitem", {ref(WEAPON)}), 0);
  // The null reference is a valid death item here and clears the authored one.
  n("setdeathitem", {ref(0), ref(NPC)});
  EXPECT_EQ(n("getdeathitem", {ref(NPC)}), 0);

  // The level of a PC-level-multiplier base is kept in thousandths.
  EXPECT_EQ(n("getactorlevelingdata", {num(0), ref(NPC)}), 1.5);
  EXPECT_EQ(n("getactorlevelingdata", {num(2)}, NPC), 10);
  // 2.0625 is exact in binary, so the product is a true half; rounding halves to even would give
  // 2062.
  n("setactorlevelingdata", {num(0), num(2.0625), ref(NPC)});  // 2062.5 rounds away from zero
  EXPECT_EQ(edit(NPC, "ACBS/level_or_level_mult_raw"), num(2063));
  n("setactorlevelingdata", {num(2), num(3), ref(NPC)});  // raised to calc_min
  EXPECT_EQ(n("getactorlevelingdata", {num(2), ref(NPC)}), 5);
  // Code 1 is the lower level bound, which stops at 65535. Code 3 and an infinite value then leave
  // it reading the same.
  n("setactorlevelingdata", {num(1), num(70000.5), ref(NPC)});
  EXPECT_EQ(n("getactorlevelingdata", {num(1), ref(NPC)}), 65535);
  n("setactorlevelingdata", {num(3), num(1), ref(NPC)});
  n("setactorlevelingdata", {num(1), num(INF), ref(NPC)});
  EXPECT_EQ(n("getactorlevelingdata", {num(1), ref(NPC)}), 65535);

  // The minimum is answered when the second argument is left out, the maximum when it is 1.
  EXPECT_EQ(n("getidlelooptimes", {ref(IDLE)}), 2);
  EXPECT_EQ(n("getidlelooptimes", {ref(IDLE), num(1)}), 5);
  // A first value that is not a number skips the minimum, yet the maximum is still set.
  n("setidlelooptimes", {ref(IDLE), str("a"), num(9)});
  EXPECT_EQ(n("getidlelooptimes", {ref(IDLE)}), 2);
  EXPECT_EQ(n("getidlelooptimes", {ref(IDLE), num(1)}), 9);

  // Only a creature takes body-part data or a skeleton model; the same calls on an NPC base store
  // nothing.
  n("setbodypartdata", {ref(CREATURE), ref(BODY)});
  n("setbodypartdata", {ref(NPC), ref(BODY)});
  EXPECT_EQ(edit(CREATURE, "PNAM/"), ref(BODY));
  EXPECT_FALSE(edit(NPC, "PNAM/"));
  n("setcreskeletonmodel", {ref(CREATURE), str("skel.nif")});
  EXPECT_EQ(edit(CREATURE, "MODL/"), str("skel.nif"));
  n("setcreskeletonmodel", {ref(NPC), str("skel.nif")});
  EXPECT_FALSE(edit(NPC, "MODL/"));

  // The mask keeps its low 27 bits, so 0xFFFFFFFF is read back as 0x7FFFFFF. NaN leaves it alone,
  // while 0.5 is cut to 0, and a zero mask removes the entry instead of storing 0.
  n("setexcludedcombatactions", {num(0xFFFFFFFF)}, sample::RAIDER_REF);
  EXPECT_EQ(n("getexcludedcombatactions", {}, sample::RAIDER_REF), 0x7FFFFFF);
  n("setexcludedcombatactions", {num(NaN)}, sample::RAIDER_REF);
  EXPECT_EQ(n("getexcludedcombatactions", {}, sample::RAIDER_REF), 0x7FFFFFF);
  n("setexcludedcombatactions", {num(0.5)}, sample::RAIDER_REF);
  EXPECT_FALSE(jip_record_edits(g.game).excluded_combat_actions.contains(sample::RAIDER_REF));
  EXPECT_EQ(n("getexcludedcombatactions", {}), 0);
}

// SetBaseFactionRank keeps the rank on the base an NPC takes its factions
// from; GetBaseFactionRank of the templated NPC reads it there too.
TEST(Jip8FactionRanks, ARankSetThroughATemplateIsTheOneAnswered) {
  constexpr FormId TEMPLATED = 0x8380, SOURCE = 0x8381, FACTION = 0x8382;
  DataParts p;
  p.set_type(TEMPLATED, "NPC_");
  p.set_type(SOURCE, "NPC_");
  p.set_type(FACTION, "FACT");
  // This base has no factions of its own, so a rank answered for it must come from the base it
  // names as its template.
  snap::ActorBaseData templated;
  templated.signature = testing::sig("NPC_");
  templated.template_id = SOURCE;
  templated.template_factions = true;
  p.data.actor_bases[TEMPLATED] = templated;
  snap::ActorBaseData source;
  source.signature = testing::sig("NPC_");
  source.factions.push_back({FACTION, 2});
  p.data.actor_bases[SOURCE] = source;
  DataGame g(p);
  // The base is passed as an argument with no receiver. std::get throws if the call gave no value,
  // so a failed call cannot pass as a rank.
  const auto rank = [&](FormId base) {
    const std::vector<ScriptValue> args{ref(FACTION), ref(base)};
    const CommandResult r = call_function_by_name(g.game, {}, "getbasefactionrank", false, 0, args);
    return std::get<ScriptValue>(r.v).as_num()->value;
  };
  EXPECT_EQ(rank(TEMPLATED), 2);
  const std::vector<ScriptValue> set{ref(FACTION), num(5), ref(TEMPLATED)};
  (void)call_function_by_name(g.game, {}, "setbasefactionrank", false, 0, set);
  // Both bases answer 5 after a set that named only the templated one, which shows that the two
  // share a single stored rank.
  EXPECT_EQ(rank(TEMPLATED), 5);
  EXPECT_EQ(rank(SOURCE), 5);
}

}  // namespace
}  // namespace ziz::game
