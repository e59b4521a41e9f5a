/*
 * Checks the record-field setters and getters by calling them through the dispatcher on a small
 * set of hand-made records. Three views are compared: the getter's answer, the stored field edit,
 * and the world's live base stats, which follow only some fields. Some tests plant an edit
 * directly, to give a getter values that a setter would have changed. The last test goes through
 * the weapon-field table itself, without a game.
 */
#include "ziz/game/extender/record_fields.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// The two clone ids get no record in parts(); the clone test links them to their sources.
constexpr FormId WEAPON = 0x7100, ARMOR = 0x7101, DRINK = 0x7102, AMMO = 0x7103, PROJECTILE = 0x7104;
constexpr FormId WEAPON_CLONE = 0xFE000001, PROJECTILE_CLONE = 0xFE000002, NPC = 0x7105, CREATURE = 0x7106;
constexpr FormId SUIT = 0x7107, HAIRY = 0x7108;

// The answer when a name is declined. It differs from num(0), which a setter gives even when it
// stores nothing.
const CommandResult NOT_MINE{CommandResult::NotMine{}};
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }

DataParts parts() {
  DataParts p;
  // flags1 is 6, so bits 1 and 2 are set and the weapon starts out automatic and with a scope;
  // flags2 is absent and reads as 0. It matters that clip_size and animation_type are written as
  // whole numbers and fire_rate is not, because the setter rounds by the kind that the record
  // holds.
  p.add_record(WEAPON, "WEAP",
               {{"DNAM", R"({"fire_rate":1.5,"flags1":6,"grip_animation":232,"projectile":"0x00007104",)"
                         R"("animation_type":3})"},
                {"DATA", R"({"clip_size":12})"},
                {"NAM0", R"("0x00007103")"},
                {"CRDT", R"({"critical_damage":20})"}});
  p.add_record(ARMOR, "ARMO", {{"DNAM", R"({"dr":10,"dt":2})"}});
  // An ingestible's DATA is a bare number, its weight, and not a group of named fields.
  p.add_record(DRINK, "ALCH", {{"DATA", "0.5"}});
  // The speed and value texts start like hex ids but are not valid ones; the plugin text test
  // reads them.
  p.add_record(AMMO, "AMMO", {{"DAT2", R"({"weight":0.1})"}, {"DATA", R"({"speed":"0x","value":"0x-1"})"}});
  p.add_record(PROJECTILE, "PROJ", {{"DATA", R"({"speed":100})"}});
  p.add_record(NPC, "NPC_", {{"NAM7", "40"}});
  p.add_record(CREATURE, "CREA", {{"DATA", R"({"base_damage":9})"}});
  // The two models keep their path in a "model" field, while ICON is the path text itself, so both
  // ways of finding a path are covered.
  p.add_record(SUIT, "ARMO",
               {{"MODL", R"({"model":"suit.nif"})"}, {"MOD2", R"({"model":"suit_m.nif"})"}, {"ICON", R"("suit.dds")"}});
  p.add_record(HAIRY, "NPC_", {{"HCLR", R"({"red":1,"green":2,"blue":3})"}});
  return p;
}

class FieldCommands : public ::testing::Test {
 protected:
  FieldCommands() : g(parts()) {}
  // Leaving out the receiver passes "no receiver" and id 0, which is how the tests make a call
  // without a target.
  CommandResult call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = {}) {
    return call_function_by_name(g.game, CommandContext{}, name, receiver.has_value(), receiver.value_or(0), args);
  }
  // Looks at the edits alone. Null means that nothing was stored, even where a getter would still
  // answer from the record.
  const ScriptValue* edit(FormId form, std::string_view key) const { return g.game.field_edits.find(form, key); }
  // Null when the form has no live override at all, which is what a setter without a target must
  // leave behind.
  const sim::BaseOverride* live(FormId form) const {
    auto it = g.game.sim.base_overrides.find(form);
    return it == g.game.sim.base_overrides.end() ? nullptr : &it->second;
  }
  DataGame g;
};

TEST_F(FieldCommands, SettersWriteTheFieldTheirGetterReads) {
  EXPECT_EQ(call("getweaponfirerate", {ScriptValue::ref(WEAPON)}), num(1.5));
  // The value comes first and the form second. Reading 2.5 afterwards also shows that the edit
  // wins over the 1.5 in the record.
  EXPECT_EQ(call("setweaponfirerate", {ScriptValue::num(2.5), ScriptValue::ref(WEAPON)}), num(0));
  ASSERT_NE(edit(WEAPON, "DNAM/fire_rate"), nullptr);
  EXPECT_EQ(call("getweaponfirerate", {ScriptValue::ref(WEAPON)}), num(2.5));
  // The receiver stands in for a missing target.
  EXPECT_EQ(call("setweaponreach", {ScriptValue::num(0.75)}, WEAPON), num(0));
  EXPECT_EQ(call("getweaponreach", {}, WEAPON), num(0.75));
  // SetBaseItemValue takes its target first.
  EXPECT_EQ(call("setbaseitemvalue", {ScriptValue::ref(WEAPON), ScriptValue::num(99)}), num(0));
  EXPECT_EQ(*edit(WEAPON, "DATA/value"), ScriptValue::num(99));
}

// A field the record holds as a whole number reads back as one, whatever
// number a script sets; a float field keeps the number as given.
TEST_F(FieldCommands, WholeNumberFieldsKeepWholeNumbers) {
  struct Case {
    const char* setter;
    const char* getter;
    double given;
    double read;
  };
  // The clip and type fields are whole numbers in the record, so 7.9 is cut to 7 and -2.5 to -2,
  // and numbers too large end at the 64-bit limits. Each row overwrites the last edit on the same
  // weapon, and the rule still holds because it looks at the record. The fire rate is a fraction
  // there and keeps 2.25.
  const Case cases[] = {
      {"setweaponcliprounds", "getweaponcliprounds", NAN, 0},
      {"setweaponcliprounds", "getweaponcliprounds", 7.9, 7},
      {"setweaponcliprounds", "getweaponcliprounds", -2.5, -2},
      {"setweaponcliprounds", "getweaponcliprounds", INFINITY, 9223372036854775807.0},
      {"setweapontype", "getweapontype", 1e39, 9223372036854775807.0},
      {"setweapontype", "getweapontype", -1e39, -9223372036854775808.0},
      {"setweaponfirerate", "getweaponfirerate", 2.25, 2.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.setter, c.given));
    EXPECT_EQ(call(c.setter, {ScriptValue::num(c.given), ScriptValue::ref(WEAPON)}), num(0));
    EXPECT_EQ(call(c.getter, {ScriptValue::ref(WEAPON)}), num(c.read));
  }
}

TEST_F(FieldCommands, CritDamageKeepsTheLow16BitsOfTheWholeNumber) {
  struct Case {
    double given;
    double stored;
  };
  // 70000 - 65536 leaves 4464, and -1 wraps to 65535. Infinity must store 0, not the 65535 that
  // the low bits of the largest 64-bit number would give.
  const Case cases[] = {{70000, 4464}, {-1, 65535}, {12.9, 12}, {NAN, 0}, {INFINITY, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(call("setweaponcritdamage", {ScriptValue::num(c.given), ScriptValue::ref(WEAPON)}), num(0));
    EXPECT_EQ(*edit(WEAPON, "CRDT/critical_damage"), ScriptValue::num(c.stored)) << c.given;
  }
}

TEST_F(FieldCommands, LiveStatsFollowTheFieldsOfTheirRecordTypes) {
  call("setarmorarmorrating", {ScriptValue::num(30), ScriptValue::ref(ARMOR)});
  call("setarmordt", {ScriptValue::num(4), ScriptValue::ref(ARMOR)});
  ASSERT_NE(live(ARMOR), nullptr);
  // The live rating is a fraction, 30 becoming 0.3, while the threshold is taken over as it is.
  EXPECT_FLOAT_EQ(*live(ARMOR)->armour_rating, 0.3f);
  EXPECT_EQ(live(ARMOR)->damage_threshold, 4.0f);
  call("setobjecthealth", {ScriptValue::num(-5), ScriptValue::ref(WEAPON)});
  // The edit keeps -5 as the script gave it, but the live health stops at 0.
  EXPECT_EQ(*edit(WEAPON, "DATA/health"), ScriptValue::num(-5));
  EXPECT_EQ(live(WEAPON)->health, 0);
  // An ingestible's weight is its whole DATA, ammunition's sits in DAT2.
  call("setweight", {ScriptValue::num(2), ScriptValue::ref(DRINK)});
  EXPECT_EQ(*edit(DRINK, "DATA/"), ScriptValue::num(2));
  EXPECT_EQ(live(DRINK)->weight, 2.0f);
  call("setweight", {ScriptValue::num(-3), ScriptValue::ref(AMMO)});
  // As with health, the negative weight stays in the edit and the live weight is 0. The getter
  // then answers from the edit, so it reads -3.
  EXPECT_EQ(*edit(AMMO, "DAT2/weight"), ScriptValue::num(-3));
  EXPECT_EQ(live(AMMO)->weight, 0.0f);
  EXPECT_EQ(call("getweight", {ScriptValue::ref(AMMO)}), num(-3));
  // A text is stored but moves no live stat.
  call("setarmordt", {ScriptValue::str("x"), ScriptValue::ref(ARMOR)});
  EXPECT_EQ(*edit(ARMOR, "DNAM/dt"), ScriptValue::str("x"));
  EXPECT_EQ(live(ARMOR)->damage_threshold, 4.0f);
}

// Without a target the edit lands on form 0, but form 0 gets no live stats.
TEST_F(FieldCommands, ASetterWithoutTargetTouchesNoLiveStats) {
  EXPECT_EQ(call("setweight", {ScriptValue::num(7)}), num(0));
  // Form 0 has no record type here, so its weight goes to the general place, DATA/weight.
  EXPECT_EQ(*edit(0, "DATA/weight"), ScriptValue::num(7));
  EXPECT_EQ(live(0), nullptr);
}

TEST_F(FieldCommands, SettersWithoutAValue) {
  // Most setters decline a call without a value, leaving the name untaken. setname below takes
  // such a call and empties the name.
  EXPECT_EQ(call("setweight", {}), NOT_MINE);
  // Plants a name first, so that the clearing can be seen.
  g.game.name_edits.insert_or_assign(WEAPON, "Old");
  EXPECT_EQ(call("setname", {}, WEAPON), num(0));
  EXPECT_EQ(g.game.name_edits.at(WEAPON), "");
  EXPECT_EQ(call("setname", {ScriptValue::str("Lucky")}, WEAPON), num(0));
  EXPECT_EQ(g.game.name_edits.at(WEAPON), "Lucky");
  // Always taken, even for what is no ammunition.
  EXPECT_EQ(call("setammoconsumedpercent", {ScriptValue::num(5), ScriptValue::ref(WEAPON)}), num(0));
  EXPECT_EQ(edit(WEAPON, "DAT2/consumed_percentage"), nullptr);
  EXPECT_EQ(call("setammoconsumedpercent", {ScriptValue::num(1e300), ScriptValue::ref(AMMO)}), num(0));
  EXPECT_EQ(*edit(AMMO, "DAT2/consumed_percentage"), ScriptValue::num(3.4028234663852886e38));
  // The call on a creature is answered but must leave no edit behind.
  EXPECT_EQ(call("setattackdamage", {ScriptValue::num(5), ScriptValue::ref(CREATURE)}), num(0));
  EXPECT_EQ(edit(CREATURE, "DATA/base_damage"), nullptr);
  // This name is not listed, and its "get" twin is no weapon field, so it is declined even with a
  // value.
  EXPECT_EQ(call("setnothingknown", {ScriptValue::num(1)}), NOT_MINE);
}

TEST_F(FieldCommands, FlagSettersChangeOneBitOfTheCurrentFlags) {
  EXPECT_EQ(call("getweaponisautomatic", {ScriptValue::ref(WEAPON)}), num(1));
  EXPECT_EQ(call("setweaponisautomatic", {ScriptValue::num(0), ScriptValue::ref(WEAPON)}), num(0));
  // 6 without bit 1 is 4. Bit 2 survives, so the weapon still has its scope in the next check.
  EXPECT_EQ(*edit(WEAPON, "DNAM/flags1"), ScriptValue::num(4));
  EXPECT_EQ(call("getweaponhasscope", {ScriptValue::ref(WEAPON)}), num(1));
  EXPECT_EQ(call("setweaponlongbursts", {ScriptValue::str("yes"), ScriptValue::ref(WEAPON)}), num(0));
  // The record has no flags2, so the bit is set on 0, and 1 shifted by 11 is 2048. The text "yes"
  // counts as true.
  EXPECT_EQ(*edit(WEAPON, "DNAM/flags2"), ScriptValue::num(2048));
  EXPECT_EQ(call("getweaponlongbursts", {ScriptValue::ref(WEAPON)}), num(1));
}

TEST_F(FieldCommands, GettersShapeWhatTheyRead) {
  struct Case {
    const char* getter;
    ScriptValue stored;
    CommandResult answer;
  };
  // The rows sit on the edges of each rule: 229 and 236 lie just outside the grip range of 230 to
  // 235, and 92 falls in the gap between the two runs of animation bytes. A value of the wrong
  // kind answers the null reference or 0, depending on what the getter returns.
  const Case cases[] = {
      {"getweaponhandgrip", ScriptValue::num(232), num(3)},
      {"getweaponhandgrip", ScriptValue::num(229), num(0)},
      {"getweaponhandgrip", ScriptValue::num(236), num(0)},
      {"getweaponresisttype", ScriptValue::num(-1), num(4294967295.0)},
      {"getweaponresisttype", ScriptValue::num(NAN), num(0)},
      {"getweaponattackanimation", ScriptValue::num(26), num(7)},
      {"getweaponattackanimation", ScriptValue::num(92), num(0)},
      {"getweaponattackanimation", ScriptValue::num(162), num(22)},
      {"getweaponcriteffect", ScriptValue::num(5), ref(0)},
      {"getweaponcriteffect", ScriptValue::ref(5), ref(5)},
      {"getweaponspread", ScriptValue::str("wide"), num(0)},
  };
  for (const Case& c : cases) {
    const WeaponField* f = weapon_field(c.getter);
    ASSERT_NE(f, nullptr) << c.getter;
    // Stores the value past the setter, so that NaN, texts and numbers of the wrong kind reach the
    // getter unchanged.
    set_form_field(g.game.field_edits, WEAPON, field_key(f->tag, f->path), c.stored);
    EXPECT_EQ(call(c.getter, {ScriptValue::ref(WEAPON)}), c.answer) << c.getter;
  }
  // This one is read from the record, where the hex text in NAM0 becomes a reference to the
  // ammunition.
  EXPECT_EQ(call("getweaponammo", {ScriptValue::ref(WEAPON)}), ref(AMMO));
  EXPECT_EQ(call("getattackdamage", {ScriptValue::ref(CREATURE)}), num(0));
  // The record has no height, and the getter then answers 1 instead of 0.
  EXPECT_EQ(call("getnpcheight", {ScriptValue::ref(NPC)}), num(1.0));
  EXPECT_EQ(call("getnpcweight", {ScriptValue::ref(NPC)}), num(40));
  EXPECT_EQ(call("getweaponfirerate", {}), num(0));  // no target: form 0
}

// A selector in argument 0 is truncated toward zero before it is compared.
TEST_F(FieldCommands, SelectorsAreTruncated) {
  const CommandResult suit{ScriptValue::str("suit.nif")}, male{ScriptValue::str("suit_m.nif")},
      icon{ScriptValue::str("suit.dds")}, none{ScriptValue::str("")};
  struct Case {
    const char* name;
    double selector;
    FormId target;
    CommandResult answer;
  };
  // 4.9 is cut to 4 and picks the icon, and -0.5 becomes 0 and picks the first model, but 5, -1
  // and NaN pick nothing. For the hair color, 0.5 becomes 0, which is no component, so the answer
  // is the packed color 1 + 512 + 196608 = 197121.
  const Case cases[] = {
      {"getbipedmodelpath", 0, SUIT, suit},     {"getbipedmodelpath", -0.5, SUIT, suit},
      {"getbipedmodelpath", 2, SUIT, male},     {"getbipedmodelpath", 2.5, SUIT, male},
      {"getbipedmodelpath", 4.9, SUIT, icon},   {"getbipedmodelpath", 5, SUIT, none},
      {"getbipedmodelpath", NAN, SUIT, none},   {"getbipedmodelpath", -1, SUIT, none},
      {"gethaircolor", 1, HAIRY, num(1)},       {"gethaircolor", 2.7, HAIRY, num(2)},
      {"gethaircolor", 3.99, HAIRY, num(3)},    {"gethaircolor", 0.5, HAIRY, num(1 + 2 * 256 + 3 * 65536)},
      {"gethaircolor", 4, HAIRY, num(1 + 2 * 256 + 3 * 65536)},
      {"gethaircolor", NAN, HAIRY, num(1 + 2 * 256 + 3 * 65536)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call(c.name, {ScriptValue::num(c.selector), ScriptValue::ref(c.target)}), c.answer)
        << c.name << " " << c.selector;
}

TEST_F(FieldCommands, PluginTextsOfAHexIdReadAsReferences) {
  // A text of "0x" and valid digits reads as a reference. Without valid digits the field counts as
  // absent, not as form 0.
  EXPECT_EQ(get_form_field(g.game, WEAPON, "DNAM", "projectile"), ScriptValue::ref(PROJECTILE));
  EXPECT_EQ(get_form_field(g.game, AMMO, "DATA", "speed"), std::nullopt);  // "0x" alone
  EXPECT_EQ(get_form_field(g.game, AMMO, "DATA", "value"), std::nullopt);  // "0x-1"
}

TEST_F(FieldCommands, ClonesReadTheirSourcesEditsExceptProjectiles) {
  // Links each clone to its source. Neither clone has an edit of its own, so what they read comes
  // from the source's edits or its record.
  g.game.instance_parents.insert_or_assign(WEAPON_CLONE, WEAPON);
  g.game.instance_parents.insert_or_assign(PROJECTILE_CLONE, PROJECTILE);
  set_form_field(g.game.field_edits, WEAPON, "DNAM/fire_rate", ScriptValue::num(9));
  set_form_field(g.game.field_edits, PROJECTILE, "DATA/speed", ScriptValue::num(5));
  EXPECT_EQ(get_form_field(g.game, WEAPON_CLONE, "DNAM", "fire_rate"), ScriptValue::num(9));
  // The projectile clone passes over its source's edit of 5 and reads the 100 of the record.
  EXPECT_EQ(get_form_field(g.game, PROJECTILE_CLONE, "DATA", "speed"), ScriptValue::num(100));
}

TEST(WeaponFieldNames, EveryGetterReadsItsOwnField) {
  std::set<std::string_view> names;
  for (const WeaponField& f : WEAPON_FIELD_NAMES) {
    names.insert(f.name);
    // Compares addresses, so the lookup must return this very entry. Two entries with the same
    // name would fail here, because only one of them can be found.
    EXPECT_EQ(weapon_field(f.name), &f);
    EXPECT_EQ(f.tag.size(), 4u);
  }
  EXPECT_EQ(names.size(), 43u);
  // A longer name that begins with a known one must not match.
  EXPECT_EQ(weapon_field("getweaponammox"), nullptr);
  int coded = 0;
  // The range covers the whole table of bytes. A count of 22 equals the table's size, so no byte
  // is entered twice and no entry has the code 0, which is kept for "none".
  for (std::int64_t b = -1; b < 300; ++b) coded += attack_animation_code(b) != 0 ? 1 : 0;
  EXPECT_EQ(coded, 22);
}

}  // namespace
}  // namespace ziz::game
