/*
 * Runs the message, creature and destruction-stage commands against a small made-up data set and
 * checks both what they answer and what they leave in the game state. jip6_parts builds the
 * records, the Jip6 fixture loads them afresh for each test, and its helpers turn a command's
 * result into a plain number, id or list to compare. Most checks call nvse_jip6_commands directly;
 * ModelCommandsTakeOnlyCreatures goes through call_function_by_name instead. Within a test the
 * calls build on one another, so a line often relies on the edit made by an earlier one and can't
 * be moved freely.
 */
#include "ziz/game/extender/nvse_jip6/nvse_jip6.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// CLONE gets no record in jip6_parts; the fixture's constructor ties it to EXPLOSION through
// instance_parents.
constexpr FormId MESSAGE = 0x8600, OTHER_MESSAGE = 0x8601, LIST = 0x8602, BEAST = 0x8603, TEMPLATE = 0x8604,
                 CRATE = 0x8605, EXPLOSION = 0x8606, DEBRIS = 0x8607, PLAIN = 0x8608, GUN = 0x8609,
                 BEAST_REF = 0x860A, GUN_REF = 0x860B, CLONE = 0xFF000600;
const double NaN = std::numeric_limits<double>::quiet_NaN();

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

DataParts jip6_parts() {
  DataParts p;
  p.add_record(MESSAGE, "MESG", {{"DNAM", "1"}});
  p.add_record(OTHER_MESSAGE, "MESG", {});
  // BEAST sits between the two messages so that a command applied to the whole list has to step
  // over a member that is no message. The record's LNAM entries and the form_lists entry below
  // must name the same members in the same order.
  p.add_record(LIST, "FLST", {{"LNAM", R"("0x00008600")"}, {"LNAM", R"("0x00008603")"}, {"LNAM", R"("0x00008601")"}});
  p.data.form_lists[LIST] = {MESSAGE, BEAST, OTHER_MESSAGE};
  p.add_record(BEAST, "CREA",
               {{"DATA", R"({"damage":12})"}, {"RNAM", "64"}, {"NIFZ", R"(["a.nif","B.nif"])"}});
  p.add_record(TEMPLATE, "CREA", {});
  p.add_record(CRATE, "CONT", {});
  // The two stages carry different marks, 80 percent health on the first and a replacement model
  // on the second, so a test can tell which one it reads after stages have moved.
  snap::DestructionData crate;
  crate.health = 50;
  crate.stages.resize(2);
  crate.stages[0].health_percent = 80;
  crate.stages[1].index = 1;
  crate.stages[1].replacement_model = "broken.nif";
  p.data.destructibles[CRATE] = crate;
  p.add_record(EXPLOSION, "EXPL", {});
  p.add_record(DEBRIS, "DEBR", {});
  p.add_record(PLAIN, "STAT", {});
  p.add_record(GUN, "WEAP", {});
  p.place(BEAST_REF, BEAST, "ACRE", testing::sample::INTERIOR);
  p.place(GUN_REF, GUN, "REFR", testing::sample::INTERIOR);
  return p;
}

class Jip6 : public ::testing::Test {
 protected:
  Jip6() : g(jip6_parts()) { g.game.instance_parents[CLONE] = EXPLOSION; }
  // Passes no explicitly written reference (the false and 0), just the optional receiver. A result
  // that holds no script value fails the expectation and becomes -999, so the test carries on
  // instead of dereferencing null.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = std::nullopt) {
    CommandResult r = nvse_jip6_commands(g.game, DispatchCall{{}, name, false, 0, receiver, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : num(-999);
  }
  // A reference is reduced to its form id, which lets one helper check numeric answers and answers
  // such as TEMPLATE or CLONE.
  double n(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> receiver = std::nullopt) {
    const ScriptValue v = call(name, std::move(args), receiver);
    if (const auto* r = v.as_ref()) return r->id;
    EXPECT_NE(v.as_num(), nullptr) << name;
    return v.as_num() != nullptr ? v.as_num()->value : -999;
  }
  // A result that is no array gives a single "?", and so does each entry that is no string, which
  // keeps both apart from a truly empty model list.
  std::vector<std::string> models(std::vector<ScriptValue> args) {
    const ScriptValue v = call("getcreaturemodels", std::move(args));
    std::vector<std::string> out;
    if (v.as_array() == nullptr) return {"?"};
    if (const script::ArrayEntry* a = script::array_get(g.game.arrays, v.as_array()->id))
      for (const auto& [key, value] : a->entries) out.push_back(value.as_str() ? value.as_str()->text : "?");
    return out;
  }
  DataGame g;
};

TEST_F(Jip6, Messages) {
  EXPECT_EQ(NVSE_JIP6_NAMES.size(), 27u);
  EXPECT_EQ(n("getmessageflags", {ref(MESSAGE)}), 1);
  // Out of range, not a number and text: each must leave the flags at the record's 1.
  for (const ScriptValue& bad : {num(4), num(NaN), str("2")}) n("setmessageflags", {ref(MESSAGE), bad});
  EXPECT_EQ(n("getmessageflags", {ref(MESSAGE)}), 1);
  n("setmessageflags", {ref(MESSAGE), num(2.7)});
  EXPECT_EQ(n("getmessageflags", {ref(MESSAGE)}), 2);
  // 5e9 doesn't fit in 32 bits, so no TNAM may be written at all; 7.5 further down is accepted and
  // loses its fraction.
  n("setmessagedisplaytime", {ref(MESSAGE), num(5e9)});
  EXPECT_FALSE(get_form_field(g.game, MESSAGE, "TNAM", ""));
  n("setmessagedisplaytime", {ref(MESSAGE), num(7.5)});
  EXPECT_EQ(get_form_field(g.game, MESSAGE, "TNAM", ""), num(7));

  n("setmessagedisabled", {ref(LIST), num(1)});
  EXPECT_EQ(g.game.disabled_messages, (FormSet{MESSAGE, OTHER_MESSAGE}));
  EXPECT_EQ(n("getmessagedisabled", {ref(OTHER_MESSAGE)}), 1);
  // Leaving out the second argument enables the message again, and the list's other message stays
  // disabled.
  n("setmessagedisabled", {ref(MESSAGE)});
  EXPECT_EQ(g.game.disabled_messages, FormSet{OTHER_MESSAGE});

  // The answer is the setting before the call. It starts on: the first call answers 1 and turns it
  // off, the second finds it off, the third has no argument and turns it on while answering 0, and
  // the last therefore answers 1.
  EXPECT_EQ(n("togglecraftingmessages", {num(0)}), 1);
  EXPECT_EQ(n("togglecraftingmessages", {num(0)}), 0);
  EXPECT_EQ(n("togglecraftingmessages", {}), 0);
  EXPECT_EQ(n("togglecraftingmessages", {num(0)}), 1);
}

TEST_F(Jip6, Creatures) {
  EXPECT_EQ(n("getcreaturedamage", {ref(BEAST)}), 12);
  EXPECT_EQ(n("getcreaturereach", {}, BEAST), 64);
  EXPECT_EQ(n("getcreaturedamage", {ref(PLAIN)}), 0);
  // Damage is held to 0..65535: 70000 is cut to the top and -5 below is raised to 0, neither is
  // refused.
  n("setcreaturedamage", {num(70000), ref(BEAST)});
  EXPECT_EQ(n("getcreaturedamage", {ref(BEAST)}), 65535);
  n("setcreaturedamage", {num(-5)}, BEAST);
  EXPECT_EQ(n("getcreaturedamage", {ref(BEAST)}), 0);
  n("setcreaturesoundstemplate", {ref(BEAST), ref(TEMPLATE)});
  EXPECT_EQ(n("getcreaturesoundstemplate", {ref(BEAST)}), TEMPLATE);
  // A template that is no creature clears the earlier one instead of leaving it in place.
  n("setcreaturesoundstemplate", {ref(BEAST), ref(PLAIN)});
  EXPECT_EQ(n("getcreaturesoundstemplate", {ref(BEAST)}), 0);

  EXPECT_EQ(models({ref(BEAST)}), (std::vector<std::string>{"a.nif", "B.nif"}));
  EXPECT_EQ(models({ref(PLAIN)}), std::vector<std::string>{});
  EXPECT_EQ(n("creaturehasmodel", {str("b.NIF"), ref(BEAST)}), 1);
  // Turning off a path the creature doesn't have changes nothing, and it must not leave an
  // override entry behind either.
  EXPECT_EQ(n("togglecreaturemodel", {str("c.nif"), num(0), ref(BEAST)}), 0);
  EXPECT_FALSE(g.game.creature_model_overrides.contains(BEAST));
  // Paths match without regard to case, so A.NIF removes a.nif; the repeat answers 0 because
  // nothing is left to remove.
  EXPECT_EQ(n("togglecreaturemodel", {str("A.NIF"), num(0), ref(BEAST)}), 1);
  EXPECT_EQ(n("togglecreaturemodel", {str("a.nif"), num(0), ref(BEAST)}), 0);
  EXPECT_EQ(n("togglecreaturemodel", {str("c.nif"), num(1)}, BEAST), 1);
  EXPECT_EQ(models({ref(BEAST)}), (std::vector<std::string>{"B.nif", "c.nif"}));
  EXPECT_EQ(n("creaturehasmodel", {str("a.nif"), ref(BEAST)}), 0);
}

// The model list is a creature's: a weapon, a static or a reference of one
// gives the failure value and keeps no list, as a script calls them.
TEST_F(Jip6, ModelCommandsTakeOnlyCreatures) {
  // The flag and id passed here mark the reference as written by the script, unlike the plain
  // receiver that call passes.
  auto run = [&](std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = std::nullopt) {
    return call_function_by_name(g.game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
  };
  const CommandResult zero{num(0)}, one{num(1)};
  struct Case {
    std::vector<ScriptValue> form;  // the creature argument, when given
    std::optional<FormId> on;
  };
  for (const Case& c : {Case{{ref(GUN)}, {}}, Case{{ref(GUN_REF)}, {}}, Case{{ref(PLAIN)}, {}}, Case{{}, GUN_REF},
                        Case{{}, GUN}}) {
    // Each case has either a receiver or one form argument, so form[0] is read just when there is
    // no receiver.
    SCOPED_TRACE(c.on ? *c.on : c.form[0].as_ref()->id);
    std::vector<ScriptValue> toggle{str("x.nif"), num(1)}, has{str("x.nif")};
    toggle.insert(toggle.end(), c.form.begin(), c.form.end());
    has.insert(has.end(), c.form.begin(), c.form.end());
    EXPECT_EQ(run("togglecreaturemodel", toggle, c.on), zero);
    EXPECT_EQ(run("creaturehasmodel", has, c.on), zero);
    EXPECT_TRUE(g.game.creature_model_overrides.empty());
  }
  // A reference of a creature stands for its base.
  EXPECT_EQ(run("togglecreaturemodel", {str("x.nif"), num(1)}, BEAST_REF), one);
  EXPECT_EQ(run("creaturehasmodel", {str("X.NIF"), ref(BEAST_REF)}), one);
  // Both take the reference's base as an argument too: toggling on a path
  // that is on changes nothing while the base has it; toggled off, it has not.
  EXPECT_EQ(run("togglecreaturemodel", {str("x.nif"), num(1), ref(BEAST_REF)}), zero);
  EXPECT_EQ(run("creaturehasmodel", {str("x.nif"), ref(BEAST_REF)}), one);
  EXPECT_EQ(run("togglecreaturemodel", {str("x.nif"), num(0), ref(BEAST_REF)}), one);
  EXPECT_EQ(run("creaturehasmodel", {str("x.nif")}, BEAST_REF), zero);
  // Switching the path on again appends it, so x.nif comes after the record's own two models.
  EXPECT_EQ(run("togglecreaturemodel", {str("x.nif"), num(1), ref(BEAST_REF)}), one);
  EXPECT_EQ(models({ref(BEAST)}), (std::vector<std::string>{"a.nif", "B.nif", "x.nif"}));
}

TEST_F(Jip6, DestructionStages) {
  EXPECT_EQ(n("getnthdestructionstagetrait", {ref(CRATE), num(0), num(0)}), 80);
  EXPECT_EQ(call("getnthdestructionstagereplacement", {ref(CRATE), num(1)}), str("broken.nif"));
  // With two stages, new ones may go at 0, 1 or 2; 3 would leave a gap. The next line shows that
  // -0.5 is refused too, not cut to 0.
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(3), num(50), num(1)}), -1);
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(-0.5), num(50), num(1)}), -1);
  // Position 2 equals the count, so the stage is appended. Health is held to 100 and the damage
  // stage to 255.
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(2), num(150), num(300.5)}), 2);
  const snap::DestructionData& edited = g.game.destruction_edits.at(CRATE);
  ASSERT_EQ(edited.stages.size(), 3u);
  EXPECT_EQ(edited.stages[2].index, 2);
  EXPECT_EQ(edited.stages[2].health_percent, 100);
  EXPECT_EQ(edited.stages[2].damage_stage, 255);
  // Inserting in front pushes the 80 percent stage from 0 to 1, and the last stage must be
  // renumbered from 2 to 3.
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(0), num(10)}), 0);
  EXPECT_EQ(n("getnthdestructionstagetrait", {ref(CRATE), num(1), num(0)}), 80);
  EXPECT_EQ(g.game.destruction_edits.at(CRATE).stages[3].index, 3);
  EXPECT_EQ(n("removedestructionstage", {ref(CRATE), num(0)}), 0);
  // The removal above left three stages, numbered 0 to 2, so 3 is past the end.
  EXPECT_EQ(n("removedestructionstage", {ref(CRATE), num(3)}), -1);
  EXPECT_EQ(n("getnthdestructionstagetrait", {ref(CRATE), num(0), num(0)}), 80);

  struct Trait {
    double code;
    double value;
    double read;
  };
  // Each row writes a value to stage 0 and lists what must be read back. Health isn't clamped as
  // it is when a stage is added: the rows fit a remainder by 101 of the unsigned 32-bit value, 150
  // giving 49 and -1, as 4294967295, giving 67. Trait 1 drops its fraction towards zero.
  for (const Trait t : {Trait{0, 150, 49}, Trait{2, 10, 1}, Trait{3, 300, 0}, Trait{3, 13, 5}, Trait{1, -7.5, -7},
                        Trait{4, 3e9, 0}, Trait{4, 6, 6}, Trait{0, -1, 67}}) {
    n("setnthdestructionstagetrait", {ref(CRATE), num(0), num(t.code), num(t.value)});
    EXPECT_EQ(n("getnthdestructionstagetrait", {ref(CRATE), num(0), num(t.code)}), t.read) << t.code << " " << t.value;
  }

  n("setnthdestructionstageexplosion", {ref(CRATE), num(0), ref(CLONE)});  // a clone of an explosion
  EXPECT_EQ(n("getnthdestructionstageexplosion", {ref(CRATE), num(0)}), CLONE);
  // An explosion is no debris, so the stage must still read back 0.
  n("setnthdestructionstagedebris", {ref(CRATE), num(0), ref(EXPLOSION)});
  EXPECT_EQ(n("getnthdestructionstagedebris", {ref(CRATE), num(0)}), 0);
  EXPECT_EQ(n("setnthdestructionstagereplacement", {ref(CRATE), num(0), str("")}), 1);
  EXPECT_EQ(call("getnthdestructionstagereplacement", {ref(CRATE), num(0)}), str(""));
  EXPECT_EQ(n("setnthdestructionstagereplacement", {ref(CRATE), num(9), str("x")}), 0);

  // A form without destructible data gets an empty one from AddDestructionStage only.
  n("setdestructiondatatargetable", {ref(PLAIN), num(1)});
  EXPECT_FALSE(g.game.destruction_edits.contains(PLAIN));
  EXPECT_EQ(n("adddestructionstage", {ref(PLAIN), num(0)}), 0);
  n("setdestructiondatatargetable", {ref(PLAIN), num(1)});
  EXPECT_EQ(n("getdestructiondatatargetable", {ref(PLAIN)}), 1);
  EXPECT_EQ(n("getdestructiondatatargetable", {ref(CRATE)}), 0);

  // A stage's index is a byte: a form holds at most 256 stages, and one
  // more is refused with the data as it was.
  while (g.game.destruction_edits.at(CRATE).stages.size() < 256)
    ASSERT_NE(n("adddestructionstage", {ref(CRATE), num(1), num(10)}), -1);
  // Position 256 equals the count and would be an append, while 0 on the next line is an ordinary
  // insert; the limit stops both.
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(256), num(10)}), -1);
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(0), num(10)}), -1);
  EXPECT_EQ(g.game.destruction_edits.at(CRATE).stages.size(), 256u);
  EXPECT_EQ(g.game.destruction_edits.at(CRATE).stages.back().index, 255);
  // Taking one stage away makes room again, so the same position can be filled by the next call.
  EXPECT_EQ(n("removedestructionstage", {ref(CRATE), num(255)}), 255);
  EXPECT_EQ(n("adddestructionstage", {ref(CRATE), num(255), num(10)}), 255);
}

}  // namespace
}  // namespace ziz::game
