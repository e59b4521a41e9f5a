/*
 * Checks the commands by name through the general function dispatcher, as a script call would
 * reach them. Each test gets a fresh game built from a few typed forms and one float setting,
 * changes it through commands or direct edits, and compares whole CommandResult values. Comparing
 * the whole result also checks its kind, so a null reference does not pass for the number 0.
 * Within a test the steps share one game, and later expectations often rest on earlier edits, so
 * their order matters.
 */
#include "ziz/game/extender/showoff_actor/showoff_actor_commands.hpp"

#include <gtest/gtest.h>

#include "testing/actors_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/sim/world/equip.hpp"
#include "ziz/sim/world/items.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;
using testing::actors_sample::DOG;
using testing::actors_sample::SETTLER_REF;

// Builds an expected numeric answer, while n below builds a numeric argument.
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }

// These two ids are given nothing but a record type in the fixture, so the ammunition starts
// without a name.
constexpr FormId AMMO = 0x9201, SOUND = 0x9202;

testing::ActorParts actor_parts() {
  testing::ActorParts p;
  p.set_setting("fShowOffTestValue", 2.5f);
  p.set_type(AMMO, "AMMO");
  p.set_type(SOUND, "SOUN");
  p.set_type(sample::STIMPAK, "ALCH");
  return p;
}

struct ShowOffActorTest : ::testing::Test {
  // Must stay above the reference below: members are initialised in declaration order, and game is
  // bound to a part of g.
  testing::DataGame g{actor_parts()};
  Game& game = g.game;

  CommandResult call(std::string_view name, std::vector<ScriptValue> args = {},
                     std::optional<FormId> receiver = std::nullopt) {
    // The receiver is passed as a flag and an id, so a call without one sends false and 0, and the
    // 0 is not meant as a form.
    return call_function_by_name(game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  void set_value(FormId actor, std::uint16_t code, double v) {
    // force_actor_value takes a change and not a target, so the current value is subtracted: going
    // from 100 to 0 passes -100. A failed ASSERT here leaves this helper only, and the calling
    // test runs on.
    ASSERT_TRUE(force_actor_value(game, actor, code, v - actor_value(game, actor, code).value()));
  }
};

TEST_F(ShowOffActorTest, ActorValueNamesLoseTheirSpaces) {
  struct Case {
    ScriptValue arg;
    const char* name;
  };
  // Covers the edges of the code range: 76 is the last code with a name and 77 gives empty text.
  // Both -3 and NaN saturate to 0 and so name the first value. An unknown name and a reference
  // give empty text.
  const Case cases[] = {{n(12), "ActionPoints"},  {n(14), "CritChance"},     {n(76), "DamageThreshold"},
                        {n(51), "DetectLifeRange"}, {n(0), "Aggression"},    {n(77), ""},
                        {n(-3), "Aggression"},     {n(NAN), "Aggression"},   {ScriptValue::str("NoSuchValue"), ""},
                        {ScriptValue::ref(5), ""}};
  for (const Case& c : cases) EXPECT_EQ(call("getavname", {c.arg}), CommandResult{ScriptValue::str(c.name)}) << c.name;
  EXPECT_EQ(call("getactorvaluename"), CommandResult{ScriptValue::str("")});
  // Checks each named code, aliases included, since an alias is returned without having its spaces
  // removed.
  for (std::uint16_t code = 0; code < 77; ++code) EXPECT_EQ(av_script_name(code).find(' '), std::string::npos);
}

TEST_F(ShowOffActorTest, LimbsAndDamage) {
  set_value(SETTLER_REF, 29, 0);  // left leg
  // The left leg is limb 4, so the mask is 1 << 4 = 16.
  EXPECT_EQ(call("getcrippledlimbsasbitmask", {}, SETTLER_REF), num(16));
  EXPECT_EQ(call("getnumcrippledlimbs", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("islimbcrippled", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("islimbcrippled", {n(-1.7)}, SETTLER_REF), num(1));  // -1: any limb
  EXPECT_EQ(call("islimbcrippled", {n(4)}, SETTLER_REF), num(1));
  EXPECT_EQ(call("islimbcrippled", {n(5)}, SETTLER_REF), num(0));
  // 7 is one past the last limb and must be refused before the array is indexed.
  EXPECT_EQ(call("islimbcrippled", {n(7)}, SETTLER_REF), num(0));
  // For this command the first argument is the threshold. A limb at 0 counts as crippled against 0
  // but not against -1.
  EXPECT_EQ(call("getnumcrippledlimbs", {n(-1)}, SETTLER_REF), num(0));  // a lower threshold
  EXPECT_EQ(call("getnumcrippledlimbs"), num(0));

  const std::uint16_t health = 16;
  const double most = permanent_value(game, SETTLER_REF, health).value();
  // Damage 30 above the full value must be reported as the full value and no more.
  damage_actor_value(game, SETTLER_REF, health, most + 30);
  EXPECT_EQ(call("getavdamage", {n(health)}, SETTLER_REF), num(most));
  // The next answer is 4 and not the capped total, so this amount takes the place of the earlier
  // damage. It is below the cap and comes back unchanged.
  damage_actor_value(game, SETTLER_REF, health, 4);
  EXPECT_EQ(call("getactorvaluedamage", {ScriptValue::str("Health")}, SETTLER_REF), num(4));
  EXPECT_EQ(call("getavdamage", {n(health)}), num(0));
}

TEST_F(ShowOffActorTest, WeaponsAndFormKinds) {
  // With no receiver the command still names the unarmed weapon and not a null reference.
  EXPECT_EQ(call("getequippedweapon"), CommandResult{ScriptValue::ref(0x1F4)});
  EXPECT_EQ(call("isweaponmelee", {ScriptValue::ref(sample::PISTOL)}), num(0));  // no DNAM: not melee
  // The pistol goes into the inventory first so that the equip call has an item to work on.
  ASSERT_TRUE(sim::add_item_plain(game.sim, SETTLER_REF, sample::PISTOL, 1, {}));
  ASSERT_TRUE(sim::equip_item(game.sim, SETTLER_REF, sample::PISTOL, {}, false));
  EXPECT_EQ(call("getequippedweapon", {}, SETTLER_REF), CommandResult{ScriptValue::ref(sample::PISTOL)});
  EXPECT_EQ(call("isequippedweaponmelee", {}, SETTLER_REF), num(1));  // ... but held it counts as melee
  // 3 is the first type that counts as ranged and 2, set further down, is the last that counts as
  // melee, so the pair pins the limit.
  set_form_field(game.field_edits, sample::PISTOL, "DNAM/animation_type", n(3));
  EXPECT_EQ(call("isequippedweaponranged", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("isweaponmelee", {}, sample::PISTOL), num(0));
  set_form_field(game.field_edits, sample::PISTOL, "DNAM/animation_type", n(2));
  // The form may also come as a plain number, not just as a reference.
  EXPECT_EQ(call("isweaponmelee", {n(sample::PISTOL)}), num(1));
  EXPECT_EQ(call("isweaponmelee", {n(sample::STIMPAK)}), num(0));

  EXPECT_EQ(call("isactoralt", {}, SETTLER_REF), num(1));
  EXPECT_EQ(call("isactoralt", {ScriptValue::ref(sample::ROCK_REF)}), num(0));
  // No clone is made here: the id range alone decides the answer.
  EXPECT_EQ(call("isreferencecloned", {}, 0xFF000001), num(1));
  EXPECT_EQ(call("isreferencecloned", {}, SETTLER_REF), num(0));
}

TEST_F(ShowOffActorTest, CreatureFieldsGoToTheEditOverlay) {
  EXPECT_EQ(call("getcreaturefootweight", {ScriptValue::ref(DOG)}), num(0));  // no WNAM
  // The fraction is dropped on writing, so 12 is stored. The refused -1 on the next line must
  // leave that 12 in place for the field check further down.
  EXPECT_EQ(call("setcreaturereach", {n(12.9), ScriptValue::ref(DOG)}), num(1));
  EXPECT_EQ(call("setcreaturereach", {n(-1), ScriptValue::ref(DOG)}), num(0));
  EXPECT_EQ(call("setcreaturefootweight", {n(3.5), ScriptValue::ref(DOG)}), num(1));
  EXPECT_EQ(call("setcreatureturningspeed", {n(2), ScriptValue::ref(sample::PISTOL)}), num(0));  // no creature
  EXPECT_EQ(get_form_field(game, DOG, "RNAM", ""), n(12));
  // Reads back the edit written above, this time with the creature as the receiver, and the
  // fraction is kept.
  EXPECT_EQ(call("getcreaturefootweight", {}, DOG), num(3.5));
  EXPECT_EQ(call("getcreatureturningspeed", {ScriptValue::ref(sample::PISTOL)}), num(-1));
}

TEST_F(ShowOffActorTest, BaseFormsAreNeitherPlacedNorInventoryReferences) {
  // Gives the first temporary inventory id a pistol to stand for, so the case below is refused as
  // an inventory reference.
  game.temp_inventory_refs.push_back({PLAYER_REF, sample::PISTOL});
  struct Case {
    ScriptValue arg;
    double answer;
  };
  // Besides the two kinds of reference, the refused inputs are a run-time id that is no clone, an
  // id without a record, a fractional number that names no form, and the null form.
  const Case cases[] = {{ScriptValue::ref(sample::ROCK_REF), 0}, {n(sample::PISTOL), 1},
                        {ScriptValue::ref(TEMP_INVENTORY_REF_FIRST), 0}, {ScriptValue::ref(0xFF000001), 0},
                        {n(0xABCDEF), 0}, {n(sample::PISTOL + 0.5), 0}, {ScriptValue::ref(0), 0}};
  for (const Case& c : cases) EXPECT_EQ(call("isbaseform", {c.arg}), num(c.answer));
  EXPECT_EQ(call("isbaseform", {}, sample::PISTOL), num(0));  // the form must be an argument
}

TEST_F(ShowOffActorTest, AmmunitionNamesAndConsumeSoundsAreEdits) {
  auto text = [](std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; };
  // Kind 2 has no stored text and no display-name fallback, so the placeholder is expected.
  EXPECT_EQ(call("getammoname", {n(2), ScriptValue::ref(AMMO)}), text("<no name>"));
  EXPECT_EQ(call("getammoname", {n(0), ScriptValue::ref(sample::PISTOL)}), text(""));  // no ammunition
  EXPECT_EQ(call("setammoname", {ScriptValue::str("Big Bullets"), n(1)}, AMMO), num(0));
  EXPECT_EQ(call("getammoname", {n(1)}, AMMO), text("Big Bullets"));
  // Kind 5 is unknown and falls back to the full name, and the number is also taken as the missing
  // text, so an empty name is stored.
  EXPECT_EQ(call("setammoname", {n(5)}, AMMO), num(0));  // no text: the FULL name becomes empty
  EXPECT_EQ(get_form_field(game, AMMO, "FULL", ""), ScriptValue::str(""));
  // A stored empty name comes back as empty text and not as the placeholder.
  EXPECT_EQ(call("getammoname", {}, AMMO), text(""));
  // A clone reads its source's name until it is renamed, and its new name
  // is its own; so is a clone's of a clone.
  EXPECT_EQ(call("setammoname", {ScriptValue::str("Base")}, AMMO), num(0));
  const CommandResult made = call("tempcloneform", {ScriptValue::ref(AMMO)});
  ASSERT_TRUE(std::holds_alternative<ScriptValue>(made.v) && std::get<ScriptValue>(made.v).as_ref() != nullptr);
  const FormId clone = std::get<ScriptValue>(made.v).as_ref()->id;
  // The clone has no edit yet, so the name set on its source shows through.
  EXPECT_EQ(call("getammoname", {n(0), ScriptValue::ref(clone)}), text("Base"));
  EXPECT_EQ(call("setammoname", {ScriptValue::str("Clone"), n(0), ScriptValue::ref(clone)}), num(0));
  EXPECT_EQ(call("getammoname", {n(0), ScriptValue::ref(clone)}), text("Clone"));
  // Renaming the clone must not reach back to the source.
  EXPECT_EQ(call("getammoname", {n(0), ScriptValue::ref(AMMO)}), text("Base"));

  EXPECT_EQ(call("setingestibleconsumesound", {ScriptValue::ref(SOUND), ScriptValue::ref(sample::STIMPAK)}), num(1));
  EXPECT_EQ(get_form_field(game, sample::STIMPAK, "ENIT", "sound_consume"), ScriptValue::ref(SOUND));
  // Ammunition in the sound's place is refused; in the next call the sound is right but the
  // receiver is a weapon.
  EXPECT_EQ(call("setingestibleconsumesound", {ScriptValue::ref(AMMO), ScriptValue::ref(sample::STIMPAK)}), num(0));
  EXPECT_EQ(call("setingestibleconsumesound", {ScriptValue::ref(SOUND)}, sample::PISTOL), num(0));
  EXPECT_EQ(call("getingestibleconsumesound"), CommandResult{ScriptValue::ref(0)});
}

// The form-kind and creature commands take the record type of the form as
// given, and a TempCloneForm copy is in no form-type map: it is no actor, no
// item and no creature. The consume sound asks the copies' sources.
TEST_F(ShowOffActorTest, AClonePassesOnlyTheTestsOfItsSource) {
  // Makes a clone and returns its id. On failure it records the error and returns 0, so the
  // remaining cases still run without reading a missing value.
  const auto clone_of = [&](FormId source) {
    const CommandResult made = call("tempcloneform", {ScriptValue::ref(source)});
    const ScriptValue* v = std::get_if<ScriptValue>(&made.v);
    EXPECT_TRUE(v != nullptr && v->as_ref() != nullptr && v->as_ref()->id != source) << source;
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : FormId{0};
  };
  // Without these two edits the pistol would already answer 0 and the dog's turning speed 0, so
  // the source and clone columns would show less of a contrast.
  set_form_field(game.field_edits, sample::PISTOL, "DNAM/animation_type", n(2));
  set_form_field(game.field_edits, DOG, "TNAM/", n(4));
  struct Case {
    std::string_view name;
    std::vector<ScriptValue> before;  // the arguments before the form
    FormId source;
    double of_source, of_clone;
  };
  // For the getters a clone gives -1, meaning no creature, while a real creature without the field
  // gives 0. The dog's foot weight shows that difference.
  const std::vector<Case> cases = {
      {"isactoralt", {}, testing::actors_sample::SETTLER, 1, 0},
      {"isactoralt", {}, DOG, 1, 0},
      {"getitemcanhavehealth", {}, sample::PISTOL, 1, 0},
      {"isweaponmelee", {}, sample::PISTOL, 1, 0},
      {"getcreatureturningspeed", {}, DOG, 4, -1},
      {"getcreaturefootweight", {}, DOG, 0, -1},
      {"setcreaturereach", {n(5)}, DOG, 1, 0},
      {"setcreaturebasescale", {n(5)}, DOG, 1, 0},
  };
  for (const Case& c : cases) {
    const FormId clone = clone_of(c.source);
    std::vector<ScriptValue> of_source = c.before, of_clone = c.before;
    of_source.push_back(ScriptValue::ref(c.source));
    of_clone.push_back(ScriptValue::ref(clone));
    // The source is asked first, which proves that the command accepts such a form and that the
    // clone's refusal comes from its being a clone.
    EXPECT_EQ(call(c.name, of_source), num(c.of_source)) << c.name;
    EXPECT_EQ(call(c.name, of_clone), num(c.of_clone)) << c.name << " of a clone";
    // The same clone is passed as the receiver, so the fallback path must refuse it just as the
    // argument path does.
    EXPECT_EQ(call(c.name, c.before, clone), num(c.of_clone)) << c.name << " on a clone as the receiver";
  }
  // A clone of a creature takes no creature edit of its own.
  const FormId dog_clone = clone_of(DOG);
  EXPECT_EQ(call("setcreaturefootweight", {n(3), ScriptValue::ref(dog_clone)}), num(0));
  // Looks in the overlay itself, since an answer of 0 alone would not prove that nothing was
  // written.
  EXPECT_EQ(game.field_edits.find(dog_clone, "WNAM/"), nullptr);

  const FormId sound_clone = clone_of(SOUND), stimpak_clone = clone_of(sample::STIMPAK);
  // Here clones are accepted on both sides, and the stored link names the sound's clone and not
  // its source.
  EXPECT_EQ(call("setingestibleconsumesound", {ScriptValue::ref(sound_clone), ScriptValue::ref(stimpak_clone)}), num(1));
  EXPECT_EQ(get_form_field(game, stimpak_clone, "ENIT", "sound_consume"), ScriptValue::ref(sound_clone));
}

TEST_F(ShowOffActorTest, NumericSettingsAreRaisedByTheAmount) {
  // 2.5 plus 0.5 is 3.0, and all three are exact as floats, so the comparison below needs no
  // tolerance.
  EXPECT_EQ(call("modnumericgamesetting", {ScriptValue::str("fShowOffTestValue"), n(0.5)}), num(1));
  EXPECT_EQ(sim::game_setting_f32(game.sim, "fShowOffTestValue"), 3.0f);
  // Without an amount the call adds 0: it reports success and the setting stays at 3.
  EXPECT_EQ(call("modnumericgamesetting", {ScriptValue::str("fShowOffTestValue")}), num(1));
  EXPECT_EQ(sim::game_setting_f32(game.sim, "fShowOffTestValue"), 3.0f);
  EXPECT_EQ(call("modnumericgamesetting", {ScriptValue::str("fNoSuchSetting"), n(1)}), num(0));
  // A number in place of the setting's name finds no setting.
  EXPECT_EQ(call("modnumericgamesetting", {n(1), n(1)}), num(0));
}

TEST_F(ShowOffActorTest, ZoneRespawnsAndTheDebugSwitch) {
  const std::vector<std::pair<std::vector<ScriptValue>, double>> zones{
      {{n(sample::ZONE_MIN10)}, 1},
      {{ScriptValue::ref(sample::ZONE_MIN10)}, 1},
      {{n(sample::ZONE_MATCH)}, 0},  // never resets
      {{n(sample::ROCK)}, 0},        // no zone
      {{n(sample::ZONE_MIN10 + 0.5)}, 0},
      {{}, 0},
  };
  for (const auto& [args, answer] : zones) EXPECT_EQ(call("getzonerespawns", args), num(answer));
  // Overrides the flag of the zone that answered 0 above, and the command must follow the override
  // and not the record.
  game.zone_overrides[sample::ZONE_MATCH].never_resets = 0;
  EXPECT_EQ(call("getzonerespawns", {n(sample::ZONE_MATCH)}), num(1));

  EXPECT_EQ(call("getshowoffdebugmode"), num(0));
  // The 0 is this setter's fixed answer and not the new state; the next line shows that NaN
  // switched the flag on.
  EXPECT_EQ(call("setshowoffdebugmode", {n(NAN)}), num(0));
  EXPECT_EQ(call("getshowoffdebugmode"), num(1));
  // Text is not converted to a number, so even "1" switches the flag off.
  EXPECT_EQ(call("setshowoffdebugmode", {ScriptValue::str("1")}), num(0));
  EXPECT_EQ(call("getshowoffdebugmode"), num(0));
}

}  // namespace
}  // namespace ziz::game
