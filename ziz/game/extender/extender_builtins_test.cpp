#include "ziz/game/extender/extender_builtins.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "testing/game_snapshot_fixtures.hpp"
#include "testing/host_fixture.hpp"
#include "ziz/game/json/game_json.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ArrayKey;
using script::ArrayKind;
using script::CallReceiver;
using script::CommandResult;
using script::ScriptValue;
using testing::HostRun;
namespace sample = testing::sample;

// Forms of the fixture beside the sample game's.
constexpr FormId PLAIN_GUN = 0x7001;     // flags2 0: the game setting is the base
constexpr FormId OVERRIDE_GUN = 0x7002;  // flags2 0x80: its own multiplier 2.5
constexpr FormId AMMO = 0x7010;          // x3 and +0.5 on condition, +100 on DR
constexpr FormId ZERO_AMMO = 0x7011;     // x0 on condition
constexpr FormId HEAVY_AMMO = 0x7012;    // -10 on condition
constexpr FormId AMMO_LIST = 0x7040;     // ZERO_AMMO, AMMO: what the sample pistol takes
constexpr FormId MODEL = 0x7030;         // "MODL" a whole text
constexpr FormId MODEL_OBJECT = 0x7031;  // "MODL" with a "model" field
constexpr FormId SPELL = 0x7050, ENCHANTMENT = 0x7051, BASE_EFFECT = 0x7060, OTHER_EFFECT = 0x7061;
constexpr float DAMAGE_TO_WEAPON = 0.75f;

snap::Signature sig(const char* s) {
  return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
          static_cast<std::uint8_t>(s[3])};
}

testing::StoredRecord record(FormId id, const char (&type)[5],
                             std::vector<std::pair<std::string, std::string>> fields) {
  esm::RecordHeader h{esm::make_signature(type), 0, 0, id, 0, 15, 0};
  return testing::StoredRecord{id, h, {}, 0, std::move(fields)};
}

std::unique_ptr<testing::CookedGame> cooked() {
  snap::GameData data = testing::sample_game_data();
  for (auto [id, type] : {std::pair{PLAIN_GUN, "WEAP"}, {OVERRIDE_GUN, "WEAP"}, {AMMO, "AMMO"}, {ZERO_AMMO, "AMMO"},
                          {HEAVY_AMMO, "AMMO"}, {AMMO_LIST, "FLST"}, {MODEL, "STAT"}, {MODEL_OBJECT, "STAT"},
                          {SPELL, "SPEL"}, {ENCHANTMENT, "ENCH"}, {0x7020u, "AMEF"}, {0x7021u, "AMEF"},
                          {0x7022u, "AMEF"}, {0x7023u, "AMEF"}, {0x7024u, "AMEF"}})
    data.record_types.insert_or_assign(id, sig(type));
  data.form_lists.insert_or_assign(AMMO_LIST, snap::IdList{ZERO_AMMO, AMMO});
  snap::SimData sim = testing::sample_game_sim_data();
  sim.settings.insert_or_assign("fdamagetoweaponvalue", snap::Setting{DAMAGE_TO_WEAPON});
  std::vector<testing::StoredRecord> records = testing::sample_records(1);
  const std::vector<testing::StoredRecord> extra = {
      record(PLAIN_GUN, "WEAP", {{"DNAM", R"({"flags2":0})"}, {"NAM0", R"("0x7010")"}}),
      record(OVERRIDE_GUN, "WEAP", {{"DNAM", R"({"flags2":129,"override_damage_to_weapon_mult":2.5})"}}),
      record(sample::PISTOL, "WEAP", {{"DNAM", R"({"flags2":0})"}, {"NAM0", R"("0x7040")"}}),
      // An entry that names no form and one that is no ammo effect are passed over.
      record(AMMO, "AMMO",
             {{"RCIL", R"("0x7020")"}, {"RCIL", R"("oops")"}, {"RCIL", R"("0x0x7021")"}, {"RCIL", R"("0x7030")"},
              {"RCIL", R"("0x7022")"}}),
      record(ZERO_AMMO, "AMMO", {{"RCIL", R"("0x7023")"}}),
      record(HEAVY_AMMO, "AMMO", {{"RCIL", R"("0x7024")"}}),
      record(0x7020, "AMEF", {{"DATA", R"({"type":"Weapon Condition Mod","operation":"Multiply","value":3})"}}),
      record(0x7021, "AMEF", {{"DATA", R"({"type":4,"operation":0,"value":0.5})"}}),
      record(0x7022, "AMEF", {{"DATA", R"({"type":"DR Mod","operation":"add","value":100})"}}),
      record(0x7023, "AMEF", {{"DATA", R"({"type":4,"operation":1,"value":0})"}}),
      record(0x7024, "AMEF", {{"DATA", R"({"type":4,"operation":2,"value":10})"}}),
      record(MODEL, "STAT", {{"MODL", R"("meshes\\lamp.nif")"}}),
      record(MODEL_OBJECT, "STAT", {{"MODL", R"({"model":"meshes\\hat.nif"})"}}),
  };
  records.insert(records.end(), extra.begin(), extra.end());
  return testing::written_cooked_game(sim, testing::sample_game_world_data(), data, records);
}

class ExtenderBuiltins : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_data = cooked().release(); }
  static void TearDownTestSuite() {
    delete game_data;
    game_data = nullptr;
  }
  static testing::CookedGame* game_data;
  Game game = game_data->new_game();

  CommandResult call(std::string_view name, std::vector<ScriptValue> args, std::optional<FormId> on = std::nullopt,
                     const char* unit = "HostUnit.esp") {
    HostRun run(game, testing::host_unit(unit));
    const CallReceiver receiver = on ? CallReceiver{CallReceiver::Ref{*on}} : CallReceiver{CallReceiver::None{}};
    return run.host.call_command(name, receiver, std::move(args));
  }
  std::vector<RuntimeNode>& nodes(FormId form) { return game.runtime_nodes[form]; }
};
testing::CookedGame* ExtenderBuiltins::game_data = nullptr;

CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }

TEST_F(ExtenderBuiltins, OtherNamesGoToTheNextModule) {
  EXPECT_EQ(call("getcontrolx", {n(1)}), CommandResult{CommandResult::NotMine{}});
  EXPECT_EQ(call("hasruntimenodes", {r(sample::ROCK_REF)}), CommandResult{CommandResult::NotMine{}});
}

TEST_F(ExtenderBuiltins, ClampToGroundNeedsAPlacedReference) {
  const CommandResult refused{CommandResult::Failed{"clamptoground called on no reference"}};
  EXPECT_EQ(call("ClampToGround", {}, sample::ROCK_REF), num(0));
  EXPECT_EQ(call("clamptoground", {}, sample::ROCK), refused);  // a base form
  EXPECT_EQ(call("clamptoground", {}), refused);
}

TEST_F(ExtenderBuiltins, HasRuntimeNodeByKindOrByBlockName) {
  nodes(sample::ROCK_REF) = {{"Head|meshes\\hat.nif", "a.esp", 1}, {"Bip01|^^Inserted", "a.esp", 0}};
  struct Case {
    std::vector<ScriptValue> args;
    double answer;
  };
  const Case cases[] = {
      {{n(sample::ROCK_REF), s("Head|meshes\\hat.nif"), n(2)}, 1},
      {{r(sample::ROCK_REF), s("Head|meshes\\hat.nif"), n(1)}, 0},  // not an inserted node
      {{n(sample::ROCK_REF), s("Bip01|^^Inserted"), n(1)}, 1},
      {{n(sample::ROCK_REF), s("ea")}, 1},        // a piece of the block name
      {{n(sample::ROCK_REF), s("hat")}, 0},       // the model path does not count
      {{n(sample::ROCK_REF), s("head")}, 0},      // with case
      {{n(sample::ROCK_REF), s("Bip"), n(7)}, 1},  // any other mode is by block name
      {{n(sample::ROCK_REF), s("")}, 0},
      {{n(sample::ROCK_REF), s("Bip"), s("1")}, 1},  // a text mode counts as absent
      {{n(sample::ROCK_REF + 0.5), s("Bip")}, 0},
      {{n(sample::CHEST_REF), s("Bip")}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args.size()) + " arguments, answer " + std::to_string(c.answer));
    EXPECT_EQ(call("hasruntimenode", c.args), num(c.answer));
  }
}

TEST_F(ExtenderBuiltins, AttachFormModelReplacesTheEarlierAttachment) {
  const RuntimeNode lamp{"Head|meshes\\lamp.nif", "hostunit.esp", 1};
  EXPECT_EQ(call("attachformmodel", {r(sample::ROCK_REF), n(MODEL), n(1), s("Head")}), num(1));
  EXPECT_EQ(call("attachformmodel", {r(sample::ROCK_REF), n(MODEL), n(1), s("Head")}), num(1));
  EXPECT_EQ(nodes(sample::ROCK_REF), std::vector<RuntimeNode>{lamp});
  // Flags 0 detach it; a record of another kind with the same text stays.
  nodes(sample::ROCK_REF).push_back({lamp.text, "hostunit.esp", 0});
  EXPECT_EQ(call("attachformmodel", {r(sample::ROCK_REF), n(MODEL), n(0), s("Head")}), num(1));
  EXPECT_EQ(nodes(sample::ROCK_REF), (std::vector<RuntimeNode>{{lamp.text, "hostunit.esp", 0}}));

  // The "model" field of "MODL" serves too; no model or a missing form answers 0.
  EXPECT_EQ(call("attachformmodel", {r(sample::CHEST_REF), n(MODEL_OBJECT), n(1)}), num(1));
  EXPECT_EQ(nodes(sample::CHEST_REF), (std::vector<RuntimeNode>{{"|meshes\\hat.nif", "hostunit.esp", 1}}));
  EXPECT_EQ(call("attachformmodel", {r(sample::DOOR_REF), n(sample::ROCK), n(1), s("Head")}), num(0));
  EXPECT_EQ(call("attachformmodel", {r(sample::DOOR_REF), s("lamp"), n(1)}), num(0));
  EXPECT_TRUE(nodes(sample::DOOR_REF).empty());
}

TEST_F(ExtenderBuiltins, AttachFormModelCopiesTheModelsOwnNodesWithTheSuffix) {
  nodes(MODEL) = {{"Light|meshes\\bulb.nif", "Other.esp", 1}, {"Light|^Glow", "Other.esp", 0}};
  // Every "*" around the suffix goes; it is cut to 15 characters.
  EXPECT_EQ(call("attachformmodel", {r(sample::ROCK_REF), n(MODEL), n(1), s("Head|***abcdefghijklmnopqrst**")}), num(1));
  EXPECT_EQ(nodes(sample::ROCK_REF), (std::vector<RuntimeNode>{
                                         {"Head|meshes\\lamp.nif", "hostunit.esp", 1},
                                         {"Light|meshes\\bulb.nif*abcdefghijklmno*", "hostunit.esp", 1},
                                         {"Light|^Glow*abcdefghijklmno*", "hostunit.esp", 0},
                                     }));
  // Without a suffix the copies keep their texts, and those already there are not added again.
  EXPECT_EQ(call("attachformmodel", {r(sample::CHEST_REF), n(MODEL), n(1), s("Head")}), num(1));
  EXPECT_EQ(call("attachformmodel", {r(sample::CHEST_REF), n(MODEL), n(1), s("Head")}), num(1));
  EXPECT_EQ(nodes(sample::CHEST_REF), (std::vector<RuntimeNode>{
                                          {"Light|meshes\\bulb.nif", "hostunit.esp", 1},
                                          {"Light|^Glow", "hostunit.esp", 0},
                                          {"Head|meshes\\lamp.nif", "hostunit.esp", 1},
                                      }));
  // Attached to itself, the model's copy already holds the new record.
  nodes(MODEL).clear();
  EXPECT_EQ(call("attachformmodel", {r(MODEL), n(MODEL), n(1), s("Top|*x*")}), num(1));
  EXPECT_EQ(nodes(MODEL), (std::vector<RuntimeNode>{{"Top|meshes\\lamp.nif", "hostunit.esp", 1},
                                                    {"Top|meshes\\lamp.nif*x*", "hostunit.esp", 1}}));
}

// A form that takes its own nodes again, under a new suffix each time or
// appended to themselves, doubles them each call: a loop of such calls
// holds 2^n records after n. Past the budget the call fails and the list
// stays as it was.
TEST_F(ExtenderBuiltins, NodesTakenAgainAndAgainStopAtTheBudget) {
  const CommandResult refused{CommandResult::Failed{"0x00007030 would hold more than 4096 runtime nodes"}};
  std::size_t held = 0;
  int failures = 0;
  for (int i = 0; i < 14; ++i) {
    const CommandResult answer = call("attachformmodel", {r(MODEL), n(MODEL), n(1), s(fmt::format("Top|s{}", i))});
    if (answer == refused) {
      ++failures;
      EXPECT_EQ(nodes(MODEL).size(), held);
    } else {
      EXPECT_EQ(answer, num(1));
      held = nodes(MODEL).size();
    }
  }
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(held, 4096u);  // 2^k records after k calls

  nodes(MODEL) = {{"A|a.nif", "Other.esp", 1}};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(call("copyruntimenodes", {r(MODEL), r(MODEL), n(1)}), num(1));
  EXPECT_EQ(nodes(MODEL).size(), 4096u);
  EXPECT_EQ(call("copyruntimenodes", {r(MODEL), r(MODEL), n(1)}), refused);
  EXPECT_EQ(nodes(MODEL).size(), 4096u);
}

TEST_F(ExtenderBuiltins, CopyRuntimeNodesAppendsOrReplaces) {
  const std::vector<RuntimeNode> from = {{"A|a.nif", "Other.esp", 1}, {"B|^b", "Other.esp", 0}};
  const RuntimeNode own{"C|c.nif", "hostunit.esp", 1};
  nodes(MODEL) = from;
  nodes(sample::ROCK_REF) = {own};
  EXPECT_EQ(call("copyruntimenodes", {r(sample::ROCK_REF), r(MODEL)}, std::nullopt, "console"), num(0));
  EXPECT_EQ(nodes(sample::ROCK_REF), std::vector<RuntimeNode>{own});

  EXPECT_EQ(call("copyruntimenodes", {r(sample::ROCK_REF), r(MODEL), n(1)}), num(1));
  EXPECT_EQ(nodes(sample::ROCK_REF), (std::vector<RuntimeNode>{own, from[0], from[1]}));
  EXPECT_EQ(call("copyruntimenodes", {r(sample::ROCK_REF), r(MODEL), n(1.9)}), num(1));  // 1 after truncation
  EXPECT_EQ(nodes(sample::ROCK_REF).size(), 5u);
  EXPECT_EQ(call("copyruntimenodes", {r(sample::ROCK_REF), r(MODEL), n(2)}), num(1));
  EXPECT_EQ(nodes(sample::ROCK_REF), from);
  // A source without nodes empties the target; an unknown target is refused.
  EXPECT_EQ(call("copyruntimenodes", {r(sample::ROCK_REF), r(sample::CHEST_REF)}), num(1));
  EXPECT_TRUE(nodes(sample::ROCK_REF).empty());
  EXPECT_EQ(call("copyruntimenodes", {n(0x0BADF00D), r(MODEL)}), num(0));
  EXPECT_FALSE(game.runtime_nodes.contains(0x0BADF00D));
}

TEST_F(ExtenderBuiltins, ClearRuntimeNodesRemovesOnlyTheCallersOwn) {
  nodes(sample::ROCK_REF) = {{"A|a.nif", "Other.esp", 1},
                             {"B|^^b", "hostunit.esp", 0},
                             {"C|c.nif", "Other.esp", 1},
                             {"D|d.nif", "hostunit.esp", 1}};
  EXPECT_EQ(call("clearruntimenodes", {r(sample::ROCK_REF)}, std::nullopt, "console"), num(0));
  EXPECT_EQ(nodes(sample::ROCK_REF).size(), 4u);
  EXPECT_EQ(call("clearruntimenodes", {r(sample::ROCK_REF)}), num(2));
  EXPECT_EQ(nodes(sample::ROCK_REF),
            (std::vector<RuntimeNode>{{"A|a.nif", "Other.esp", 1}, {"C|c.nif", "Other.esp", 1}}));
  EXPECT_EQ(call("clearruntimenodes", {r(sample::ROCK_REF)}), num(0));
  EXPECT_EQ(call("clearruntimenodes", {s("rock")}), num(0));
}

TEST_F(ExtenderBuiltins, ControlCodesOfTypesOtherThanZeroAndOneAreRefused) {
  EXPECT_EQ(call("getcontrolcodebyid", {n(3), n(5)}), num(-1));
  EXPECT_EQ(call("getcontrolcodebyid", {n(3), n(-1)}), num(-1));
  // The answer of "getcontrol" passes on unchanged: control 3's key by default.
  EXPECT_EQ(call("getcontrolcodebyid", {n(3)}), num(0x20));
  EXPECT_EQ(call("getcontrolcodebyid", {n(3), n(1)}), num(-1));
  EXPECT_EQ(call("getcontrolcodebyid", {n(4)}), num(255));  // no key: the game's 255
}

class ActiveEffects : public ExtenderBuiltins {
 protected:
  void SetUp() override {
    ActiveEffect spell;
    spell.id = 7;
    spell.target = PLAYER_REF;
    spell.source = SPELL;
    spell.effect = BASE_EFFECT;
    spell.magnitude = 5;
    spell.duration = 10;
    spell.elapsed = 4;
    spell.caster = sample::RAIDER_REF;
    spell.change = EffectChange{0, EffectChangeKind::PerSecond, 10};
    ActiveEffect worn;
    worn.id = 8;
    worn.target = PLAYER_REF;
    worn.source = ENCHANTMENT;
    worn.effect = OTHER_EFFECT;
    worn.magnitude = 2;
    worn.duration = 30;
    worn.worn = sample::HAT;
    ActiveEffect elsewhere = spell;
    elsewhere.id = 9;
    elsewhere.target = sample::RAIDER_REF;
    game.effects = {elsewhere, spell, worn};
  }

  // Each record's entries by key, as (key, value) in key order.
  std::vector<std::vector<script::ArrayElement>> records(const CommandResult& result) {
    std::vector<std::vector<script::ArrayElement>> out;
    const auto* v = std::get_if<ScriptValue>(&result.v);
    if (v == nullptr || !v->is_array()) {
      ADD_FAILURE() << "no array";
      return out;
    }
    const script::ArrayEntry* list = script::array_get(game.arrays, v->as_array()->id);
    if (list == nullptr) return out;
    EXPECT_EQ(list->kind, ArrayKind::List);
    for (const auto& [key, element] : list->entries) {
      const script::ArrayEntry* rec = script::array_get(game.arrays, element.as_array()->id);
      EXPECT_EQ(rec->kind, ArrayKind::StringMap);
      out.push_back(rec->entries);
    }
    return out;
  }
};

TEST_F(ActiveEffects, InfoRecordsOfTheActorsEffects) {
  const auto all = records(call("getactiveeffectsinfo", {}));
  ASSERT_EQ(all.size(), 2u);
  const auto at = [](const std::vector<script::ArrayElement>& rec, const char* key) {
    for (const auto& [k, v] : rec)
      if (k == ArrayKey(key)) return v;
    return ScriptValue::str("<missing>");
  };
  EXPECT_EQ(all[0].size(), 8u);
  EXPECT_EQ(at(all[0], "Form"), r(SPELL));
  EXPECT_EQ(at(all[0], "BaseEffect"), r(BASE_EFFECT));
  EXPECT_EQ(at(all[0], "Caster"), r(sample::RAIDER_REF));
  EXPECT_EQ(at(all[0], "MetaData"), n(7));
  EXPECT_EQ(at(all[0], "Magnitude"), n(5));
  EXPECT_EQ(at(all[0], "TimeLeft"), n(6));
  EXPECT_EQ(at(all[0], "Duration"), n(10));
  EXPECT_EQ(at(all[0], "Flags"), n(0));
  // A worn item's effect lasts: no duration, no time left, no caster.
  EXPECT_EQ(at(all[1], "Caster"), r(0));
  EXPECT_EQ(at(all[1], "Duration"), n(0));
  EXPECT_EQ(at(all[1], "TimeLeft"), n(0));

  struct Case {
    std::vector<ScriptValue> args;
    std::vector<double> ids;
  };
  const Case cases[] = {
      {{n(2)}, {7}},                     // spells
      {{n(1)}, {8}},                     // enchantments
      {{n(3)}, {}},                      // ingestibles
      {{r(OTHER_EFFECT)}, {8}},          // by base effect
      {{n(SPELL)}, {7}},                 // a number above 3 is a form
      {{n(4)}, {}},                      // the form 4
      {{s("x"), n(0)}, {8}},             // no filter; lasting effects only
      {{n(0), n(1)}, {7}},               // the others
      {{n(-1)}, {}},                     // a source type that no record has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.ids));
    const CommandResult result = call("getactiveeffectsinfo", c.args);
    if (c.ids.empty()) {
      EXPECT_EQ(result, CommandResult{ScriptValue::array(0)});
      continue;
    }
    std::vector<double> ids;
    for (const auto& rec : records(result))
      for (const auto& [k, v] : rec)
        if (k == ArrayKey("MetaData")) ids.push_back(v.as_num()->value);
    EXPECT_EQ(ids, c.ids);
  }
  // An actor without effects; the raider's own is found on it as receiver.
  EXPECT_EQ(call("getactiveeffectsinfo", {}, sample::CHEST_REF), CommandResult{ScriptValue::array(0)});
  EXPECT_EQ(records(call("getactiveeffectsinfo", {}, sample::RAIDER_REF)).size(), 1u);
}

TEST_F(ActiveEffects, SetInfoChangesMagnitudeAndTime) {
  auto record_of = [&](std::vector<script::ArrayElement> entries) {
    return ScriptValue::array(script::new_array(game.arrays, ArrayKind::StringMap, std::move(entries)));
  };
  const ScriptValue change = record_of({{ArrayKey("metadata"), n(7)},  // keys without case
                                        {ArrayKey("Magnitude"), n(2.5)},
                                        {ArrayKey("Duration"), n(20)},
                                        {ArrayKey("TimeLeft"), n(50)}});
  const ScriptValue no_id = record_of({{ArrayKey("Magnitude"), n(99)}});
  const ScriptValue worn = record_of({{ArrayKey("MetaData"), n(8)}, {ArrayKey("Magnitude"), n(4.5)},
                                      {ArrayKey("Duration"), s("1")}, {ArrayKey("TimeLeft"), n(-3)}});
  const ScriptValue others = record_of({{ArrayKey("MetaData"), n(9)}, {ArrayKey("Magnitude"), n(1)}});
  const ScriptValue list = ScriptValue::array(script::new_array(
      game.arrays, ArrayKind::List, {{ArrayKey(0.0), change}, {ArrayKey(1.0), no_id}, {ArrayKey(2.0), n(5)},
                                     {ArrayKey(3.0), worn}, {ArrayKey(4.0), others}}));
  EXPECT_EQ(call("setactiveeffectsinfo", {list}), num(0));

  const ActiveEffect& spell = game.effects[1];
  EXPECT_EQ(spell.magnitude, 3u);  // 2.5 rounds away from zero
  EXPECT_DOUBLE_EQ(spell.change->amount, 10.0 * 3 / 5);
  EXPECT_EQ(spell.duration, 20);
  EXPECT_EQ(spell.elapsed, 0);  // the time left held within the duration
  const ActiveEffect& item = game.effects[2];
  EXPECT_EQ(item.magnitude, 5u);
  EXPECT_EQ(item.duration, 30);  // a text duration does not count
  EXPECT_EQ(item.elapsed, 30);   // nothing left
  EXPECT_EQ(game.effects[0].magnitude, 5u);  // another actor's effect with id 9 is not the player's

  // A permanent effect keeps its time; a NaN duration counts as 0.
  game.effects[2].permanent = true;
  game.effects[2].elapsed = 30;
  const ScriptValue nan_time = record_of(
      {{ArrayKey("MetaData"), n(8)}, {ArrayKey("Duration"), n(std::nan(""))}, {ArrayKey("TimeLeft"), n(1)}});
  auto list_of = [&](ScriptValue one) {
    return ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, {{ArrayKey(0.0), std::move(one)}}));
  };
  call("setactiveeffectsinfo", {list_of(nan_time)});
  EXPECT_EQ(game.effects[2].elapsed, 30);
  EXPECT_EQ(game.effects[2].duration, 30);
  const ScriptValue nan_spell = record_of(
      {{ArrayKey("MetaData"), n(7)}, {ArrayKey("Duration"), n(std::nan(""))}, {ArrayKey("TimeLeft"), n(1)}});
  call("setactiveeffectsinfo", {list_of(nan_spell)});
  EXPECT_EQ(game.effects[1].duration, 0);
  EXPECT_EQ(game.effects[1].elapsed, 0);
  EXPECT_EQ(call("setactiveeffectsinfo", {n(3)}), num(0));
}

// An endless duration and time left become the longest duration a saved
// game holds, with nothing elapsed: a float that is not finite is written as
// null, which no saved game's reader takes for a float.
TEST_F(ActiveEffects, AnEndlessDurationIsSavedAsANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const ScriptValue endless = ScriptValue::array(script::new_array(
      game.arrays, ArrayKind::StringMap,
      {{ArrayKey("MetaData"), n(7)}, {ArrayKey("Duration"), n(inf)}, {ArrayKey("TimeLeft"), n(inf)}}));
  const ScriptValue list =
      ScriptValue::array(script::new_array(game.arrays, ArrayKind::List, {{ArrayKey(0.0), endless}}));
  EXPECT_EQ(call("setactiveeffectsinfo", {list}), num(0));
  EXPECT_EQ(game.effects[1].duration, std::numeric_limits<double>::max());
  EXPECT_EQ(game.effects[1].elapsed, 0);
  Result<GameSnapshot> saved = save_game_taking_refs(game);
  ASSERT_TRUE(saved) << saved.error().message;
  const Result<std::string> text = testing::game_json_text(*saved);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("\"duration\":null"), std::string::npos);
  EXPECT_EQ(text->find("\"elapsed\":null"), std::string::npos);
}

TEST_F(ExtenderBuiltins, WeaponDegradationFromTheWeaponAndItsAmmunition) {
  struct Case {
    const char* what;
    std::vector<ScriptValue> args;
    double answer;
  };
  const Case cases[] = {
      {"the setting, the weapon's own ammunition", {r(PLAIN_GUN)}, 0.75 * 3 + 0.5},
      {"the weapon's multiplier", {n(OVERRIDE_GUN), r(AMMO)}, 2.5 * 3 + 0.5},
      {"no ammunition", {n(OVERRIDE_GUN)}, 2.5},
      {"multiplied by 0", {n(OVERRIDE_GUN), r(ZERO_AMMO)}, 0},
      {"below 0", {n(PLAIN_GUN), r(HEAVY_AMMO)}, 0},
      {"no weapon equipped", {}, 0},
      {"a form that is no weapon", {r(AMMO)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(call("getcalculatedweapondegradation", c.args), num(c.answer));
  }
}

TEST_F(ExtenderBuiltins, WeaponDegradationWithTheEquippedWeapon) {
  auto player = sim::ref_mut(game.sim, PLAYER_REF);
  ASSERT_TRUE(player);
  (*player)->inventory = sim::Inventory{};
  (*player)->inventory->equipped_index = {sample::PISTOL};
  (*player)->inventory->items[sample::PISTOL] = {snap::ItemStack{1, {}}};
  // The pistol takes either ammunition of its list: the first carried, else the first.
  EXPECT_EQ(call("getcalculatedweapondegradation", {}), num(0));
  (*player)->inventory->items[AMMO] = {snap::ItemStack{20, {}}};
  EXPECT_EQ(call("getcalculatedweapondegradation", {}), num(0.75 * 3 + 0.5));
  // The ammunition given wins; a weapon given leaves the carried one aside.
  EXPECT_EQ(call("getcalculatedweapondegradation", {n(0), r(HEAVY_AMMO)}), num(0));
  EXPECT_EQ(call("getcalculatedweapondegradation", {r(sample::PISTOL)}), num(0.75));
}

// A clone TempCloneForm made is of its source's kind: an effect of a cloned
// spell passes the spell filter, and a cloned weapon given is the weapon.
TEST_F(ActiveEffects, AClonedSourceHasItsSourcesType) {
  const auto clone_of = [&](FormId form) {
    const CommandResult made = call("tempcloneform", {r(form)});
    const auto* v = std::get_if<ScriptValue>(&made.v);
    return v != nullptr && v->as_ref() != nullptr ? v->as_ref()->id : 0;
  };
  const FormId spell = clone_of(SPELL);
  ASSERT_NE(spell, 0u);
  ActiveEffect cloned = game.effects[1];
  cloned.id = 10;
  cloned.source = spell;
  game.effects.push_back(cloned);
  std::vector<double> ids;
  for (const auto& rec : records(call("getactiveeffectsinfo", {n(2)})))
    for (const auto& [k, v] : rec)
      if (k == ArrayKey("MetaData")) ids.push_back(v.as_num()->value);
  EXPECT_EQ(ids, (std::vector<double>{7, 10}));

  const FormId gun = clone_of(PLAIN_GUN);
  ASSERT_NE(gun, 0u);
  EXPECT_EQ(call("getcalculatedweapondegradation", {r(gun)}), num(0.75 * 3 + 0.5));
}

}  // namespace
}  // namespace ziz::game
