/*
 * Drives the module's commands through their entry point and checks both the answers and the game
 * state they leave behind. One fixture builds a small data set of records, actor bases, dialogue
 * entries and animation group names, and gives each test a game of its own made from it. Most
 * calls go straight to the module, while some go through call_function_by_name where the routing
 * between modules matters. Answers are compared as whole results, so a number, a string, a
 * reference and a failure never pass for one another. Calls within a test share state, so their
 * order counts: many lines read what an earlier line stored. A second fixture adds a temporary
 * Data folder and points the file settings at it for the length of a test.
 */
#include "ziz/game/extender/anim_ui_misc/anim_ui_misc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "testing/data_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/data/face_gen_sources.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/data/identity.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/runs/nest_thread.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
using script::ArrayKind;
using script::CommandResult;
using script::ScriptValue;
using namespace testing::sample;

// Used as an argument, never inside an expected answer: a NaN does not equal itself, so such a
// comparison could not succeed.
const double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr FormId PLAYER = 0x14;
// VOICE_M, VOICE_F and OLD_RACE are also written as hex text in the RACE record that parts()
// builds, so a new value here must be changed there too.
constexpr FormId RACE = 0xA000, VOICE_M = 0xA01, VOICE_F = 0xA02, OLD_RACE = 0xB01, OTHER_VOICE = 0xA03;
constexpr FormId CASINO = 0xC000, CASINO_ONE = 0xC001;
constexpr FormId NPC_A = 0xD000, NPC_B = 0xD001, CREATURE = 0xD002;
constexpr FormId NPC_A_REF = 0xD100, RACE_A = 0xD200, RACE_B = 0xD201;
constexpr FormId INFO = 0xF000, INFO_ALONE = 0xF001, QUEST = 0xF100;
constexpr FormId SCRIPTED_DOOR = 0xE000, SCRIPTED_DOOR_REF = 0xE100, DOOR_SCRIPT = 0xE200;

// n, s and r build arguments; num, ref and str below wrap the same kinds of value as whole
// answers.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
CommandResult num(double x) { return CommandResult{ScriptValue::num(x)}; }
CommandResult ref(FormId id) { return CommandResult{ScriptValue::ref(id)}; }
CommandResult str(std::string t) { return CommandResult{ScriptValue::str(std::move(t))}; }
// A failure is a different alternative from a value and carries its text, so a test using this
// pins the exact message.
CommandResult err(std::string t) { return CommandResult{CommandResult::Failed{std::move(t)}}; }
// Tells a name the module does not take from one it answers with 0 or with an empty value.
bool not_mine(const CommandResult& c) { return std::holds_alternative<CommandResult::NotMine>(c.v); }

testing::DataParts parts() {
  testing::DataParts p;
  // The female voice text "0x0x+a02" is expected to read as 0xA02, which pins how leniently form
  // ids are parsed. There is no YNAM field, so the age race for flag 1 has nothing to find until a
  // script sets it.
  p.add_record(RACE, "RACE",
               {{"VTCK", R"({"male":"0x00000A01","female":"0x0x+a02"})"}, {"ONAM", "\"0x00000B01\""}});
  // Repeated ICO2 fields are numbered in record order: deck0.dds is index 0 and deck1.dds index 1.
  // CASINO_ONE stops at index 0, which gives the tests an index past the end.
  p.add_record(CASINO, "CSNO", {{"ICO2", "\"deck0.dds\""}, {"ICO2", "\"deck1.dds\""}});
  p.add_record(CASINO_ONE, "CSNO", {{"ICO2", "\"only.dds\""}});
  p.set_type(NPC_A, "NPC_");
  p.set_type(NPC_B, "NPC_");
  p.set_type(CREATURE, "CREA");
  // The two bases differ in both race and sex, so a face copy from one to the other shows up in
  // either.
  for (const auto& [npc, race, female] : {std::tuple{NPC_A, RACE_A, false}, std::tuple{NPC_B, RACE_B, true}}) {
    snap::ActorBaseData base;
    base.signature = snap::NPC_SIGNATURE;
    base.race = race;
    base.female = female;
    p.data.actor_bases.emplace(npc, base);
  }
  p.place(NPC_A_REF, NPC_A, "ACHR", CELL);
  p.add_script(DOOR_SCRIPT, testing::compiled_script("doorscript"));
  p.set_type(SCRIPTED_DOOR, "DOOR");
  p.data.base_scripts[SCRIPTED_DOOR] = DOOR_SCRIPT;  // the base's script
  p.set_type(HAT, "ARMO");
  p.data.dialogue_entries[INFO].link_a = QUEST;
  p.data.dialogue_entries[INFO_ALONE] = {};
  p.place(SCRIPTED_DOOR_REF, SCRIPTED_DOOR, "REFR", CELL);
  // Keys are group numbers. 65535, the largest 16-bit value, is present so that a clamped group
  // number still has a name to be found under.
  p.data.script_library.script_var_names["anim_group"] = {{0, "Idle"}, {5, "JumpStart"}, {65535, "Last"}};
  return p;
}

class AnimUiMisc : public ::testing::Test {
 protected:
  // Must stay declared before game: members are initialized in this order, and game refers into
  // it.
  testing::DataGame g{parts()};
  Game& game = g.game;

  // Calls the module directly, past the dispatcher, so a name it does not take comes back as
  // NotMine. Without a receiver the call carries a false flag, id 0 and an empty optional; the
  // default context names no running script.
  CommandResult run(std::string_view name, std::vector<ScriptValue> args = {},
                    std::optional<FormId> receiver = std::nullopt, CommandContext context = {}) {
    return anim_ui_misc_commands(
        game, DispatchCall{context, name, receiver.has_value(), receiver.value_or(0), receiver, args});
  }
  // The array an answer names, or null.
  const script::ArrayEntry* array_of(const CommandResult& c) {
    // A failure or a NotMine answer holds no ScriptValue, so it gives null here just as a number
    // does. The result points into the game's arrays and not into c, so it may be taken from a
    // temporary answer.
    const ScriptValue* v = std::get_if<ScriptValue>(&c.v);
    if (v == nullptr || !v->is_array()) return nullptr;
    return script::array_get(game.arrays, v->as_array()->id);
  }
  // Drops the keys and keeps the entry order. An answer that is no array also gives an empty
  // vector, so a test that must see an empty array checks array_of as well.
  std::vector<ScriptValue> values_of(const CommandResult& c) {
    std::vector<ScriptValue> out;
    if (const script::ArrayEntry* a = array_of(c))
      for (const auto& [key, value] : a->entries) out.push_back(value);
    return out;
  }
};

TEST_F(AnimUiMisc, FixedAnswersAndNoOpNames) {
  struct Case {
    std::string_view name;
    CommandResult want;
  };
  const Case cases[] = {
      {"bbpostmessage", num(0)},
      {"supwritetolog", num(0)},
      {"ejectweapon", num(0)},
      {"getscriptblockdisabled", num(0)},
      {"setanimadditiveinterpsweightmult", num(0)},
      {"getquesttargetschanged", num(1)},
      {"clearmedialocationcontrolleroverride", num(1)},
      {"getanimhandtype", num(-1)},
      {"getweapadditionalfloat", num(-1)},
      {"thisanim", str("")},
      {"getbodypartvatstarget", str("")},
      {"sayto_getspeakingactor", ref(0)},
      {"getnifchildrenidsbyid", CommandResult{ScriptValue::array(0)}},
      {"getobjectiveteleportlinks", CommandResult{ScriptValue::array(0)}},
  };
  for (const Case& c : cases) {
    // Each name is called with arguments and a receiver, then bare: the answer may depend on
    // neither. Array id 0 is a fixed answer too, unlike the new arrays of the next test.
    EXPECT_EQ(run(c.name, {n(3), s("x")}, RAIDER_REF), c.want) << c.name;
    EXPECT_EQ(run(c.name), c.want) << c.name;
  }
}

TEST_F(AnimUiMisc, NewArraysAreMadeAfreshEachCall) {
  const CommandResult a = run("getnifchildrenidsbyname");
  const CommandResult b = run("getnifchildrenidsbyname");
  ASSERT_NE(array_of(a), nullptr);
  ASSERT_NE(array_of(b), nullptr);
  // Both arrays are empty, so what differs is the array id. Sharing one array would let a script's
  // change to the first answer show up in the second.
  EXPECT_NE(a, b);
  EXPECT_EQ(array_of(a)->kind, ArrayKind::List);
  EXPECT_TRUE(array_of(a)->entries.empty());
  const CommandResult cover = run("getactorcoverinfo");
  ASSERT_NE(array_of(cover), nullptr);
  EXPECT_EQ(array_of(cover)->kind, ArrayKind::StringMap);
  const CommandResult camera = run("getcameramovement");
  ASSERT_NE(array_of(camera), nullptr);
  ASSERT_EQ(array_of(camera)->entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // List keys are numbers held as doubles: 0, 1 and 2.
    EXPECT_EQ(array_of(camera)->entries[i].first, script::ArrayKey(static_cast<double>(i)));
    EXPECT_EQ(array_of(camera)->entries[i].second, n(0));
  }
}

// The near misses count characters: "setanimadditiveinterpsweightmult" has 32, so one more letter
// makes 33, and "clearmedialocationcontrolleroverride" has 36, so one more makes 37.
// "getnifchildrenidsbyidx" has an accepted length, 22, and must fail on its text.
TEST_F(AnimUiMisc, MatchingByLengthAndOldNames) {
  // Lengths 10, 33 and 35 and names beyond 8..36 are never taken, even
  // when they look like the module's.
  for (std::string_view name : {"playgroup", "abcdefghij", "setanimadditiveinterpsweightmultx",
                                "clearmedialocationcontrolleroverridex", "getnifchildrenidsbyidx", "ejectweapo"})
    EXPECT_TRUE(not_mine(run(name))) << name;
  // "_old" names are answered as the plain name by whichever module takes it.
  EXPECT_EQ(run("bbpostmessage_old"), num(0));
  EXPECT_EQ(run("getquesttargetschanged_old"), num(1));
  EXPECT_EQ(run("gettokenvalue_old"), num(0));  // the token module's
  EXPECT_EQ(run("getquesttargetschanged_old_old"), num(1));
  // Nothing is left once the suffix is dropped, and an empty name belongs to no module.
  EXPECT_TRUE(not_mine(run("_old")));
  EXPECT_TRUE(not_mine(run("nosuchcommandanywhere_old")));
  // Through the dispatcher too, so the table reaches the module.
  EXPECT_EQ(call_function_by_name(game, CommandContext{}, "getquesttargetschanged", false, 0, {}), num(1));
}

TEST_F(AnimUiMisc, StackedOldSuffixesAnswerAsThePlainNameOnASmallStack) {
  // Stripping every suffix at once answers as one re-dispatch per suffix
  // would only while no module takes a name of its own that ends in "_old".
  for (const ModuleNames& m : registered_module_names())
    for (std::string_view name : m.names) EXPECT_FALSE(name.ends_with("_old")) << name;

  // The expected answers come from the plain names, so the test compares a suffixed call with its
  // unsuffixed one. Building the con_tfik row runs that command once, which the count at the end
  // includes.
  struct Case {
    std::string_view plain;
    CommandResult answer;
  };
  const Case cases[] = {
      {"getquesttargetschanged", num(1)},
      {"bbpostmessage", num(0)},
      {"con_tfik", call_function_by_name(game, CommandContext{}, "con_tfik", false, 0, {})},
      {"nosuchcommandanywhere", CommandResult{CommandResult::NotMine{}}},
  };
  // A line of an evaluated text and one of a function file can stack
  // thousands; the nested-run worker's stack is 1 MiB.
  for (const std::size_t suffixes : {std::size_t{1}, std::size_t{3}, std::size_t{4090}, std::size_t{15500}})
    for (const Case& c : cases) {
      // With 15500 suffixes the name grows by 62000 characters; one nested call per suffix would
      // need 15500 frames on the small stack.
      std::string name(c.plain);
      for (std::size_t i = 0; i < suffixes; ++i) name += "_old";
      std::optional<CommandResult> got;
      // Runs the call on a worker with a stack of 1 << 20 bytes, which is 1 MiB. The lambda writes
      // to got by reference and got is read straight afterwards, so run_scoped must not return
      // before the call has ended.
      ASSERT_TRUE(platform_nest_threads().run_scoped("old names", std::size_t{1} << 20, [&] {
        got = call_function_by_name(game, CommandContext{}, name, false, 0, {});
      }));
      EXPECT_EQ(got, c.answer) << c.plain << " with " << suffixes;
    }
  // The console command ran once a call, however many suffixes it had.
  EXPECT_EQ(game.toggle_requests.size(), 5u);
}

TEST_F(AnimUiMisc, ContainerSoundsAndJumpingHandOn) {
  // The container may be the receiver, or may follow the first argument as on the next line.
  EXPECT_EQ(run("setcontaineropensound", {r(0x99)}, CHEST_REF), num(0));
  EXPECT_EQ(run("setcontainerclosesound", {n(4), r(CHEST_REF)}), num(0));
  // The answer of "isinair" (the input module's) is handed on unchanged.
  const CommandResult in_air = call_function_by_name(game, CommandContext{}, "isinair", true, RAIDER_REF, {});
  // Without this check the comparison below would also pass if both names were simply not taken.
  EXPECT_FALSE(not_mine(in_air));
  EXPECT_EQ(run("isjumping_broken", {}, RAIDER_REF), in_air);
}

TEST_F(AnimUiMisc, PlayGroupAltClampsGroupAndMode) {
  struct Case {
    std::vector<ScriptValue> args;
    CommandResult answer;
    // The group and mode expected in played_groups; none means that the call must leave no request
    // at all.
    std::optional<std::pair<std::uint16_t, std::uint8_t>> played;
  };
  // Group numbers are clamped to 0..65535, so 70000 becomes 65535 and -3 becomes 0. The mode is
  // not clamped to its nearest end: 1 and 2 are kept, while 3, 0.5 and NaN all give 0. A group
  // name is matched whatever its letter case, so "jumpSTART" finds group 5. An unknown name, a
  // reference or a missing argument answers 0.
  const std::vector<Case> cases = {
      {{n(70000)}, num(1), {{65535, 0}}},
      {{n(-3), n(2)}, num(1), {{0, 2}}},
      {{n(5), n(3)}, num(1), {{5, 0}}},
      {{n(5), n(0.5)}, num(1), {{5, 0}}},
      {{n(5), n(1)}, num(1), {{5, 1}}},
      {{n(NaN), n(NaN)}, num(1), {{0, 0}}},
      {{s("jumpSTART"), n(2)}, num(1), {{5, 2}}},
      {{s("nosuchgroup")}, num(0), std::nullopt},
      {{r(PISTOL)}, num(0), std::nullopt},
      {{}, num(0), std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Requests are kept per reference, so one left by an earlier case would hide a case that
    // stores nothing.
    game.played_groups.clear();
    EXPECT_EQ(run("playgroupalt", cases[i].args, RAIDER_REF), cases[i].answer) << i;
    auto it = game.played_groups.find(RAIDER_REF);
    if (cases[i].played) {
      ASSERT_NE(it, game.played_groups.end()) << i;
      EXPECT_EQ(it->second, *cases[i].played) << i;
    } else {
      EXPECT_EQ(it, game.played_groups.end()) << i;
    }
  }
  game.played_groups.clear();
  // A group number that is otherwise accepted is refused when there is no receiver to play it on.
  EXPECT_EQ(run("playgroupalt", {n(5)}), num(0));
  EXPECT_TRUE(game.played_groups.empty());
  // The group's name goes with the request.
  EXPECT_EQ(run("playgroupalt", {n(5)}, ROCK_REF), num(1));
  EXPECT_EQ(game.object_groups.at(ROCK_REF).second, "JumpStart");
}

TEST_F(AnimUiMisc, AnimWeightAndAdditiveByView) {
  game.first_person = true;
  ActiveAnim third;
  // 0.25, 0.5 and 0.75 are exact in binary, so the weights survive the change from float to double
  // and can be compared for equality.
  third.weight = 0.25f;
  game.active_anims[ActiveAnimKey{PLAYER, 0, "meshes\\a.kf"}] = third;
  ActiveAnim other = third;
  other.weight = 0.75f;
  // Stored under view 1 for an actor that is not the player, where the lookup further down must
  // not find it.
  game.active_anims[ActiveAnimKey{RAIDER_REF, 1, "meshes\\b.kf"}] = other;
  // A second source of weights, keyed without a view; it answers for a path that has no active
  // animation.
  game.sequence_weights[{RAIDER_REF, "meshes\\c.kf"}] = 0.5;
  // The player in first person finds the entry of the other view too; a
  // path is found whatever its separators and letter case.
  EXPECT_EQ(run("getanimweight", {s("Meshes/A.kf")}), num(0.25));
  // Another actor has only the third-person view.
  EXPECT_EQ(run("getanimweight", {s("meshes\\b.kf")}, RAIDER_REF), num(0));
  EXPECT_EQ(run("getanimweight", {s("meshes\\c.kf")}, RAIDER_REF), num(0.5));
  EXPECT_EQ(run("getanimweight", {n(1)}, RAIDER_REF), num(0));

  AdditiveAnim first_view;
  first_view.view = 1;
  // The entry's view is 1 and yet it counts for an actor other than the player, unlike the weight
  // lookup above.
  game.additive_anims[{RAIDER_REF, "meshes\\add.kf"}] = first_view;
  // This table has the view in its key, and the command must look here as well as in
  // additive_anims.
  game.additive_anims_by_view[{PLAYER, 0, "meshes\\p.kf"}] = AdditiveAnim{};
  EXPECT_EQ(run("isanimadditive", {s("MESHES/ADD.KF")}, RAIDER_REF), num(1));
  EXPECT_EQ(run("isanimadditive", {s("meshes\\p.kf")}), num(1));
  // The same path asked of another actor: the entry belongs to the player, so the path alone is no
  // match.
  EXPECT_EQ(run("isanimadditive", {s("meshes\\p.kf")}, RAIDER_REF), num(0));
  EXPECT_EQ(run("isanimadditive", {}, RAIDER_REF), num(0));
}

TEST_F(AnimUiMisc, AnimPathBySequenceType) {
  // A missing actor is a failure with a text, while an actor without overrides gets an empty
  // string.
  EXPECT_EQ(run("getanimpathbysequencetype", {n(0)}), err("GetAnimPathBySequenceType: no actor"));
  EXPECT_EQ(run("getanimpathbysequencetype", {}, RAIDER_REF), str(""));
  // With two files stored, the first one is the answer. A missing argument answers as 0 does,
  // whereas NaN is not turned into 0 and finds nothing.
  game.anim_overrides.override_files[{RAIDER_REF, 0}] = {"meshes\\one.kf", "meshes\\two.kf"};
  EXPECT_EQ(run("getanimpathbysequencetype", {}, RAIDER_REF), str("meshes\\one.kf"));
  EXPECT_EQ(run("getanimpathbysequencetype", {n(0)}, RAIDER_REF), str("meshes\\one.kf"));
  EXPECT_EQ(run("getanimpathbysequencetype", {n(NaN)}, RAIDER_REF), str(""));
  EXPECT_EQ(run("getanimpathbysequencetype", {n(2)}, RAIDER_REF), str(""));
}

TEST_F(AnimUiMisc, HitEffectsAndCornerMessages) {
  // The answer is the state before the call. The first call with 0 still answers 1 because the
  // effects were on until then, and the second answers 0. NaN answers 0 as well, and the last call
  // shows that it switched them on.
  EXPECT_EQ(run("togglehiteffects"), num(1));
  EXPECT_EQ(run("togglehiteffects", {n(0)}), num(1));
  EXPECT_EQ(run("togglehiteffects", {n(0)}), num(0));
  EXPECT_EQ(run("togglehiteffects", {n(NaN)}), num(0));  // NaN switches them on
  EXPECT_EQ(run("togglehiteffects"), num(1));
  EXPECT_EQ(run("isnewgame"), num(0));

  game.time = 10;
  EXPECT_EQ(run("messageexaltshowoff", {s("text")}), num(0));
  game.time = 11;
  EXPECT_EQ(run("messageexaltshowoff"), num(0));
  const AnimUiMiscState& st = anim_ui_misc_state(game);
  // Both messages are counted, the one without a text included, and neither call takes one off the
  // queue.
  EXPECT_EQ(st.queued_corner_messages, 2u);
  EXPECT_EQ(st.corner_message_end, 12.0);
}

TEST_F(AnimUiMisc, RaceVoicesAndAgeRaces) {
  EXPECT_EQ(run("getracevoice", {r(RACE), n(0)}), ref(VOICE_M));
  EXPECT_EQ(run("getracevoice", {r(RACE), n(1)}), ref(VOICE_F));  // "0x0x+a02"
  EXPECT_EQ(run("getraceagerace", {r(RACE), n(0)}), ref(OLD_RACE));
  EXPECT_EQ(run("getraceagerace", {r(RACE), n(1)}), ref(0));  // no YNAM
  // A missing flag is not read as 0: the answer is no voice, not the male one. The next line does
  // the same for a race given as a number.
  EXPECT_EQ(run("getracevoice", {r(RACE)}), ref(0));
  EXPECT_EQ(run("getracevoice", {n(RACE), n(0)}), ref(0));

  // The setters answer 0 whether or not they stored anything, so each write has to be checked by
  // reading it back.
  EXPECT_EQ(run("setracevoice", {r(RACE), n(1), r(OTHER_VOICE)}), num(0));
  // A NaN flag counts as set and so reads the voice just stored under flag 1. The male voice next
  // to it stays as the record has it.
  EXPECT_EQ(run("getracevoice", {r(RACE), n(NaN)}), ref(OTHER_VOICE));
  EXPECT_EQ(run("getracevoice", {r(RACE), n(0)}), ref(VOICE_M));
  // A flag given as a reference stores nothing.
  EXPECT_EQ(run("setraceagerace", {r(RACE), r(1), r(OTHER_VOICE)}), num(0));
  EXPECT_EQ(run("getraceagerace", {r(RACE), n(1)}), ref(0));
  EXPECT_EQ(run("setraceagerace", {r(RACE), n(1), r(OTHER_VOICE)}), num(0));
  EXPECT_EQ(run("getraceagerace", {r(RACE), n(1)}), ref(OTHER_VOICE));
  // The C++ lookup must agree with the command: it sees the script's edit where the record has no
  // field.
  EXPECT_EQ(race_default_form(game, RACE, false, true), OTHER_VOICE);
  // A cloned race reads its source's record.
  constexpr FormId CLONED_RACE = 0xFF000A00;
  game.instance_parents.insert_or_assign(CLONED_RACE, RACE);
  EXPECT_EQ(run("getracevoice", {r(CLONED_RACE), n(0)}), ref(VOICE_M));
  EXPECT_EQ(run("getraceagerace", {r(CLONED_RACE), n(0)}), ref(OLD_RACE));
}

// A clone of a race or a casino, a clone of a clone too, reads its source's
// record until a script sets the clone's own value.
TEST_F(AnimUiMisc, ClonedRacesAndCasinosReadTheirSources) {
  constexpr FormId RACE_CLONE = 0xFF000040, RACE_CLONE_2 = 0xFF000041, CASINO_CLONE = 0xFF000042;
  game.instance_parents[RACE_CLONE] = RACE;
  // A clone of a clone, so the record is found two steps up: RACE_CLONE_2 to RACE_CLONE to RACE.
  game.instance_parents[RACE_CLONE_2] = RACE_CLONE;
  game.instance_parents[CASINO_CLONE] = CASINO;
  EXPECT_EQ(run("getracevoice", {r(RACE_CLONE_2), n(0)}), ref(VOICE_M));
  EXPECT_EQ(run("getraceagerace", {r(RACE_CLONE), n(0)}), ref(OLD_RACE));
  // The edit is kept under the clone's own id. It hides the source's value for the clone and must
  // not reach the source, which the last line of this group checks.
  EXPECT_EQ(run("setracevoice", {r(RACE_CLONE), n(0), r(OTHER_VOICE)}), num(0));
  EXPECT_EQ(run("getracevoice", {r(RACE_CLONE), n(0)}), ref(OTHER_VOICE));
  EXPECT_EQ(run("getracevoice", {r(RACE), n(0)}), ref(VOICE_M));

  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO_CLONE), n(1)}), str("deck1.dds"));
  EXPECT_EQ(run("setcasinodecktexture", {r(CASINO_CLONE), n(1), s("mine.dds")}), num(1));
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO_CLONE), n(1)}), str("mine.dds"));
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO), n(1)}), str("deck1.dds"));
}

TEST_F(AnimUiMisc, FaceGenSources) {
  // Copying a base onto itself, or from a creature, answers 1 like a real copy, so the answer
  // alone proves nothing; the empty map below shows that neither was stored.
  EXPECT_EQ(run("basecopyfacegenfrom", {r(NPC_A), r(NPC_A)}), num(1));
  EXPECT_EQ(run("basecopyfacegenfrom", {r(NPC_A), r(CREATURE)}), num(1));
  EXPECT_TRUE(face_gen_sources(game).facegen_sources.empty());
  // A lambda so that the race is looked up again each time, once before the copy and once after.
  const auto race_of_a = [&] { return call_function_by_name(game, CommandContext{}, "getrace", true, NPC_A_REF, {}); };
  EXPECT_EQ(race_of_a(), ref(RACE_A));
  EXPECT_EQ(run("basecopyfacegenfrom", {r(NPC_A), r(NPC_B)}), num(1));
  // The target is the key and the source the value. Comparing the whole map also shows that the
  // two earlier calls left nothing.
  EXPECT_EQ(face_gen_sources(game).facegen_sources, (std::map<FormId, FormId>{{NPC_A, NPC_B}}));
  // An actor of the target base now reads the source's record: its race and sex.
  EXPECT_EQ(race_of_a(), ref(RACE_B));
  EXPECT_TRUE(actor_is_female(game, NPC_A_REF));
}

TEST_F(AnimUiMisc, TopicInfoQuest) {
  EXPECT_EQ(run("topicgettopicinfoquest", {r(INFO)}), ref(QUEST));
  // This entry exists but links to no quest. The lines after it try a plain number and a form that
  // has no dialogue entry.
  EXPECT_EQ(run("topicgettopicinfoquest", {r(INFO_ALONE)}), ref(0));
  EXPECT_EQ(run("topicgettopicinfoquest", {n(INFO)}), ref(0));
  EXPECT_EQ(run("topicgettopicinfoquest", {r(QUEST)}), ref(0));
}

TEST_F(AnimUiMisc, CasinoDeckTextures) {
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO), n(1)}), str("deck1.dds"));
  // When reading, a missing index means 0 and a negative one is raised to 0, so -4 gives the first
  // deck. An index past the last texture gives an empty string.
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO)}), str("deck0.dds"));
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO), n(-4)}), str("deck0.dds"));
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO_ONE), n(1)}), str(""));
  EXPECT_EQ(run("getcasinodecktexture"), str(""));

  // Writing is stricter than reading: a negative index is refused and not raised to 0. A form that
  // is no casino and a missing index are refused too.
  EXPECT_EQ(run("setcasinodecktexture", {r(CASINO), n(-1), s("x")}), num(0));
  EXPECT_EQ(run("setcasinodecktexture", {r(NPC_A), n(0), s("x")}), num(0));
  EXPECT_EQ(run("setcasinodecktexture", {r(CASINO)}), num(0));
  // Index 2 lies past the record's two textures and no text is given, yet the write is accepted
  // and stores an empty string, as the last line of the test confirms.
  EXPECT_EQ(run("setcasinodecktexture", {r(CASINO), n(2)}), num(1));
  EXPECT_EQ(run("setcasinodecktexture", {r(CASINO), n(1), s("mine.dds")}), num(1));
  EXPECT_EQ(run("getcasinodecktexture", {r(CASINO), n(1)}), str("mine.dds"));
  EXPECT_EQ(anim_ui_misc_state(game).casino_deck_textures.at({CASINO, 2}), "");
}

TEST_F(AnimUiMisc, HasActionRef) {
  EXPECT_EQ(run("hasactionref"), num(0));
  EXPECT_EQ(run("hasactionref", {}, RAIDER_REF), num(0));
  // The running script's own reference with an action reference.
  EXPECT_EQ(run("hasactionref", {}, RAIDER_REF, CommandContext{RAIDER_REF, PLAYER, std::nullopt}), num(1));
  // The context has an action reference, but it belongs to the script on ROCK_REF, so it says
  // nothing about the receiver.
  EXPECT_EQ(run("hasactionref", {}, RAIDER_REF, CommandContext{ROCK_REF, PLAYER, std::nullopt}), num(0));
  // Keyed by the reference that was activated, with the activator as the value.
  game.last_activators[ROCK_REF] = PLAYER;
  EXPECT_EQ(run("hasactionref", {}, ROCK_REF), num(1));
  // An actor running a package counts, the player does not.
  game.extra[RAIDER_REF].current_package = 0x77;
  game.extra[PLAYER].current_package = 0x77;
  EXPECT_EQ(run("hasactionref", {}, RAIDER_REF), num(1));
  EXPECT_EQ(run("hasactionref", {}, PLAYER), num(0));
  // This door has no action reference, activator or package; the script on its base is enough.
  EXPECT_EQ(run("hasactionref", {}, SCRIPTED_DOOR_REF), num(1));
}

TEST_F(AnimUiMisc, EquippedArmorRefsOnePerStack) {
  // The conditions 0.5 and 0.25 keep the two hats in separate stacks, which is why two entries are
  // expected. The pistol is no armor and must be left out. No call equips anything: lying in the
  // container is enough.
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 1, sim::AddCondition::set(0.5f)));
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, HAT, 1, sim::AddCondition::set(0.25f)));
  ASSERT_TRUE(sim::add_item(game.sim, CHEST_REF, PISTOL, 1, sim::AddCondition::keep()));
  const CommandResult c = run("getequippedarmorrefs", {}, CHEST_REF);
  const std::vector<ScriptValue> refs = values_of(c);
  ASSERT_EQ(refs.size(), 2u);
  // Two stacks of one base share a single temporary reference, so the list repeats it.
  EXPECT_EQ(refs[0], refs[1]);
  ASSERT_TRUE(refs[0].is_ref());
  // The mask keeps the top ten bits, so the id must lie in 0xFE400000..0xFE7FFFFF.
  EXPECT_EQ(refs[0].as_ref()->id & 0xFFC00000u, 0xFE400000u);
  EXPECT_EQ(game.temp_inventory_refs.back(), (std::pair<FormId, FormId>{CHEST_REF, HAT}));
  // No receiver, or none that holds things: a new empty list.
  ASSERT_NE(array_of(run("getequippedarmorrefs")), nullptr);
  EXPECT_TRUE(values_of(run("getequippedarmorrefs")).empty());
}

TEST_F(AnimUiMisc, WorldPositions) {
  EXPECT_EQ(run("getworldmapposmults"), num(0));
  // The worldspace has no map bounds yet.
  EXPECT_EQ(run("getworldmapposmults", {}, ROCK_REF), num(0));
  // Writes one MNAM value as a field edit on the worldspace, which gives it the map bounds that
  // its record lacks.
  const auto field = [&](std::string_view path, double v) {
    set_form_field(game.field_edits, WORLDSPACE, field_key("MNAM", path), ScriptValue::num(v));
  };
  field("nw_cell_x", -2);
  field("nw_cell_y", 3);
  field("se_cell_x", 5);
  field("se_cell_y", -4);
  auto ref = sim::ref_mut(game.sim, ROCK_REF);
  ASSERT_TRUE(ref);
  (*ref)->pos = {4096.0f * -2, 4096.0f * 4, 7};
  const std::vector<ScriptValue> mults = values_of(run("getworldmapposmults", {}, ROCK_REF));
  ASSERT_EQ(mults.size(), 3u);
  EXPECT_EQ(mults[0], n(0));
  // The rock stands on the north-west corner of the map: x is the west edge of cell -2, and y = 4
  // * 4096 is the north edge of cell 3. Both offsets are therefore 0 before scaling, and (0 - 0.5)
  // * 0.796875 + 0.5 = 0.1015625, which is exact in binary.
  EXPECT_EQ(mults[1], n(0.1015625));
  EXPECT_EQ(mults[2], n(0.1015625));
  EXPECT_EQ(values_of(run("getworldoffsetposarray", {}, ROCK_REF)),
            (std::vector<ScriptValue>{n(4096.0 * -2), n(4096.0 * 4), n(7)}));
  // Without a receiver this command still makes an array, of three zeros, where
  // getworldmapposmults answers the number 0.
  EXPECT_EQ(values_of(run("getworldoffsetposarray")), (std::vector<ScriptValue>{n(0), n(0), n(0)}));

  // Bounds at the ends of 32 bits: nw_cell_y 3e9 saturates to 2^31 - 1, and
  // nw_cell_y + 1 is 2^31 in 64-bit floats, not a wrapped 32-bit sum.
  field("nw_cell_x", 0);
  field("nw_cell_y", 3e9);
  field("se_cell_x", 0);
  field("se_cell_y", 0);
  (*sim::ref_mut(game.sim, ROCK_REF))->pos = {0, 0, 0};
  const std::vector<ScriptValue> far = values_of(run("getworldmapposmults", {}, ROCK_REF));
  ASSERT_EQ(far.size(), 3u);
  // The unscaled offset is 2^31 here and goes through the same scaling as above. A wrapped 32-bit
  // sum would turn it negative.
  EXPECT_EQ(far[2], n((2147483648.0 - 0.5) * 0.796875 + 0.5));
}

TEST_F(AnimUiMisc, CommandNamesAndCodes) {
  const std::span<const CommandOpcode> all = system_command_opcodes();
  ASSERT_FALSE(all.empty());
  const CommandOpcode& some = all.front();
  std::string shouting(some.name);
  // toupper is undefined for negative values other than EOF, hence the step through unsigned char.
  for (char& c : shouting) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(run("getfunccodebyname", {s(shouting)}), num(some.opcode));
  EXPECT_EQ(run("getfunccodebyname", {s("nosuchcommandname")}), num(-1));
  EXPECT_EQ(run("getfunccodebyname"), num(-1));

  EXPECT_EQ(run("getfuncnamebycode", {n(-1)}), err("GetFuncNameByCode: no such command"));
  EXPECT_EQ(run("getfuncnamebycode", {n(NaN)}), err("GetFuncNameByCode: no such command"));
  EXPECT_EQ(run("getfuncnamebycode", {s("1")}), err("GetFuncNameByCode: no such command"));
  // 1e12 saturates to 2^32 - 1 = 4294967295, and the message names that code. -1 and NaN are
  // turned away earlier with the general text.
  EXPECT_EQ(run("getfuncnamebycode", {n(1e12)}), err("GetFuncNameByCode: no command 4294967295"));
  const CommandResult name = run("getfuncnamebycode", {n(some.opcode)});
  ASSERT_TRUE(std::holds_alternative<ScriptValue>(name.v));
  const ScriptValue& v = std::get<ScriptValue>(name.v);
  ASSERT_TRUE(v.is_str());
  // Goes back from name to code, so the test does not depend on how the returned name is spelled.
  EXPECT_EQ(opcode_by_name(v.as_str()->text), some.opcode);
}

TEST_F(AnimUiMisc, ArrayValuesAndAscii) {
  const std::uint32_t map = script::new_array(game.arrays, ArrayKind::Map,
                                              {{script::ArrayKey(1.0), s("one")}, {script::ArrayKey(2.0), n(22)}});
  // The key is the text "2". Asking with the number 2 must not find it, since number and string
  // keys are never converted into each other here.
  const std::uint32_t names = script::new_array(game.arrays, ArrayKind::StringMap, {{script::ArrayKey("2"), n(5)}});
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(map), n(2)}), num(22));
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(map), n(1)}), str("one"));
  // The key is not truncated: 1.5 must not find the entry under 1.
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(map), n(1.5)}), num(0));
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(map), n(NaN)}), num(0));
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(names), n(2)}), num(0));
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(9999), n(2)}), num(0));
  EXPECT_EQ(run("getarrayvalue", {ScriptValue::array(map)}), num(0));

  // An empty string holds no byte above 0x7F and passes, while a missing argument answers 0. 0x7F
  // itself is still ASCII; the two UTF-8 bytes of an accented letter are not.
  EXPECT_EQ(run("stringcontainsonlyascii", {s("")}), num(1));
  EXPECT_EQ(run("stringcontainsonlyascii", {s("plain ~\x7f")}), num(1));
  EXPECT_EQ(run("stringcontainsonlyascii", {s("caf\xc3\xa9")}), num(0));
  EXPECT_EQ(run("stringcontainsonlyascii", {s("\x80")}), num(0));
  EXPECT_EQ(run("stringcontainsonlyascii", {n(1)}), num(0));
  EXPECT_EQ(run("stringcontainsonlyascii"), num(0));
}

class AnimUiMiscFiles : public AnimUiMisc {
 protected:
  // Built with the fixture, before SetUp puts files into it. The random suffix keeps test runs
  // that share the temporary folder apart.
  fs::path top = [] {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / fmt::format("ziz_aum_{:08x}", rd());
    fs::create_directories(p / "Data" / "Meshes" / "Anims");
    fs::create_directories(p / "Data" / "Docs");
    return p;
  }();
  void SetUp() override {
    put(top / "Data" / "Meshes" / "Anims" / "walk.kf");
    put(top / "Data" / "Docs" / "a.txt");
    put(top / "Data" / "Docs" / "b.txt");
    put(top / "Data" / "Docs" / "c.ini");
    put(top / "Data" / "Docs" / "D.TXT");
    // Lies next to the Data folder, not in it, so that a path climbing out with ".." has something
    // to find if it is let through.
    put(top / "secret.txt");
    // Sits directly in Data, so the folderless pattern "*.txt" has a file it could list and must
    // not.
    put(top / "Data" / "top.txt");
    FileSettings settings;
    settings.roots = {top / "Data"};
    set_file_settings(std::move(settings));
  }
  // The file settings belong to no game and would outlive the test, so they are reset before the
  // folder they name is removed. The error code keeps a failed removal from throwing.
  void TearDown() override {
    set_file_settings({});
    std::error_code ec;
    fs::remove_all(top, ec);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything lists it.
  static void put(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }
  // As a script calls it, through the dispatcher.
  std::vector<ScriptValue> listing(std::string path) {
    // A named vector, so the arguments stay alive for the whole call.
    const std::vector<ScriptValue> args{s(std::move(path))};
    return values_of(call_function_by_name(game, CommandContext{}, "getdirectoryfiles", false, 0, args));
  }
};

// The name pattern is matched without ASCII case and the names are sorted
// so, as the file layer finds names; a pattern without a folder lists
// nothing.
TEST_F(AnimUiMiscFiles, DirectoryFilesStayInTheDataFolders) {
  // Sorting without case puts D.TXT last; by byte value "D" (0x44) would come before "a" (0x61).
  // Names keep their own letter case in the answer.
  EXPECT_EQ(listing("Docs\\*.txt"), (std::vector<ScriptValue>{s("Docs\\a.txt"), s("Docs\\b.txt"), s("Docs\\D.TXT")}));
  EXPECT_EQ(listing("Docs\\?.TXT"), (std::vector<ScriptValue>{s("Docs\\a.txt"), s("Docs\\b.txt"), s("Docs\\D.TXT")}));
  EXPECT_EQ(listing("Docs/?.ini"), (std::vector<ScriptValue>{s("Docs\\c.ini")}));
  // The pattern ".*" matches the folder's own "." and ".." entries, which are listed by name and
  // not followed.
  EXPECT_EQ(listing("Docs\\.*"), (std::vector<ScriptValue>{s("Docs\\."), s("Docs\\..")}));
  EXPECT_EQ(listing("Docs\\a.txt"), (std::vector<ScriptValue>{s("Docs\\a.txt")}));
  // A path without wildcards that exists is answered as itself, be it a folder or a file.
  EXPECT_EQ(listing("Docs"), (std::vector<ScriptValue>{s("Docs")}));
  EXPECT_TRUE(listing("*.txt").empty());
  EXPECT_TRUE(listing("Docs\\").empty());
  EXPECT_TRUE(listing("").empty());
  EXPECT_TRUE(listing("Docs\\none.txt").empty());
  // Paths that leave the Data folders list nothing, and still make an array.
  for (std::string bad : {"..\\secret.txt", "..\\*", "C:\\x", "\\x", "Docs\\..\\..\\*.txt", "Docs\\.\\a.txt"}) {
    // Calls the module directly to keep the whole answer, because listing would give the same
    // empty vector for an answer that is no array.
    const CommandResult c = run("getdirectoryfiles", {s(bad)});
    ASSERT_NE(array_of(c), nullptr) << bad;
    EXPECT_TRUE(array_of(c)->entries.empty()) << bad;
  }
  EXPECT_NE(run("getdirectoryfiles"), run("getdirectoryfiles"));
}

TEST_F(AnimUiMiscFiles, AnimFileChecks) {
  // The path is taken relative to Meshes and matched whatever its separators and letter case; the
  // next line shows that a leading "meshes" folder is accepted as well.
  EXPECT_EQ(run("setanimcycletype", {s("anims/WALK.kf"), n(2)}), num(1));
  EXPECT_EQ(run("setanimdestframe", {s("meshes\\anims\\walk.kf")}), num(1));
  EXPECT_EQ(run("setanimcycletype", {s("anims\\run.kf")}), num(0));
  // This would resolve to the existing walk.kf, so the answer 0 comes from refusing ".." and not
  // from a missing file. The drive prefix on the next line is refused in the same way.
  EXPECT_EQ(run("setanimcycletype", {s("anims\\..\\anims\\walk.kf")}), num(0));
  EXPECT_EQ(run("setanimcycletype", {s("c:anims\\walk.kf")}), num(0));
  EXPECT_EQ(run("setanimcycletype"), num(0));
}

}  // namespace
}  // namespace ziz::game
