/*
 * Drives the animation commands through call_function_by_name, the way a script does, and then
 * reads the game's own tables to see what each command left there. The fixture gives every test
 * its own data folder and game. Its helpers turn a command result into a number, a list of texts
 * or a map. Many commands answer 0 whether they acted or refused, so the tables carry the proof
 * more often than the answer does. Steps inside a test build on each other: clocks, sequence
 * numbers and active records carry over from one call to the next.
 */
#include <filesystem>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/game_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/anim/anim_clocks.hpp"
#include "ziz/game/anim/anim_paths.hpp"
#include "ziz/game/data/file_access.hpp"
#include "ziz/game/extender/anim_blend/anim_blend_commands.hpp"
#include "ziz/game/extender/anim_path/anim_path_commands.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/context.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

namespace fs = std::filesystem;
namespace sample = testing::sample;
using script::CommandResult;
using script::ScriptValue;

constexpr FormId RAIDER = sample::RAIDER_REF;
// The largest finite float, held as a double. Twice this is still a finite double but no longer
// fits a float, so it reaches the range check without being infinite.
constexpr double FLT_MAX_D = 3.4028234663852886e38;

// The random suffix keeps test processes that run side by side apart. Removing the folder before
// creating it means that a leftover with the same name cannot add files to the test.
fs::path fresh_folder() {
  std::random_device rd;
  fs::path p = fs::temp_directory_path() / fmt::format("ziz_anim_commands_{:08x}", rd());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Creates the parent folders first, because ofstream does not open a file in a folder that does
// not exist. All files get the same two bytes, so the tests rely on their paths and not on their
// content.
void put(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << "kf";
}

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

// googletest builds a new fixture object for each test, so the member initializers below run again
// each time and no game state passes between tests.
class AnimCommands : public ::testing::Test {
 protected:
  fs::path data = fresh_folder();
  std::unique_ptr<testing::CookedGame> cooked = testing::sample_cooked_game();
  // Must stay declared after cooked: members are initialized in declaration order, and destroyed
  // in reverse, so the game goes before the object that made it.
  Game g = cooked->new_game();

  void SetUp() override {
    // B.KF and notes.txt are there for the folder expansion test: the extension must match in any
    // case, and a file of another type must be left out.
    for (const char* f : {"walk.kf", "run.kf", "aim.kf", "set/a.kf", "set/B.KF", "set/notes.txt"})
      put(data / "meshes" / "anims" / f);
    FileSettings s;
    s.roots = {data};
    // These settings are not part of the Game, so they outlive it; TearDown has to put them back
    // or the next test would look in a deleted folder. The root is the folder above meshes, which
    // is why scripts can name a file as anims\walk.kf.
    set_file_settings(std::move(s));
    g.time = 10;
  }
  void TearDown() override {
    set_file_settings({});
    // With an error_code, remove_all reports a failure there instead of throwing, so a folder that
    // cannot be deleted does not fail the test.
    std::error_code ec;
    fs::remove_all(data, ec);
  }

  // A call as a script makes it: with an explicit receiver, or none.
  CommandResult call(std::string_view name, std::optional<FormId> receiver, std::vector<ScriptValue> args) {
    const CommandContext context;
    // The flag and the id go separately, because the 0 that stands in for an absent receiver would
    // otherwise look like a given form. The span points into args, which lives until the call has
    // returned.
    return call_function_by_name(g, context, name, receiver.has_value(), receiver.value_or(0),
                                 std::span<const ScriptValue>(args));
  }
  // For commands that answer with a number. A different kind of result is recorded as a failure
  // under the command's name.
  double number(std::string_view name, std::optional<FormId> receiver, std::vector<ScriptValue> args) {
    const CommandResult r = call(name, receiver, std::move(args));
    const auto* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_TRUE(v != nullptr && v->is_num()) << name;
    // EXPECT does not leave the function, so a value is still needed; -999 is an answer no test
    // expects, so the caller's comparison fails as well.
    return v != nullptr && v->is_num() ? v->as_num()->value : -999;
  }
  // Returns a copy of the elements, which stays valid when later commands add arrays to the game.
  // A result that is no array, an unknown id and an empty array all come back empty, so a size of
  // 0 does not tell them apart.
  std::vector<script::ArrayElement> array(const CommandResult& r) {
    const auto* v = std::get_if<ScriptValue>(&r.v);
    if (v == nullptr || !v->is_array()) return {};
    const script::ArrayEntry* e = script::array_get(g.arrays, v->as_array()->id);
    return e == nullptr ? std::vector<script::ArrayElement>{} : e->entries;
  }
  std::vector<std::string> texts(const CommandResult& r) {
    std::vector<std::string> out;
    // An element that is no string becomes "?" instead of being skipped, so the count and the
    // positions still match the array.
    for (const auto& [k, v] : array(r)) out.push_back(v.as_str() != nullptr ? v.as_str()->text : "?");
    return out;
  }
  // The pointer refers into the map passed in, so callers must keep that vector in a variable
  // while they use it; a temporary would be gone by the next statement.
  const ScriptValue* field(const std::vector<script::ArrayElement>& map, std::string_view key) {
    for (const auto& [k, v] : map)
      if (k.as_str() != nullptr && *k.as_str() == key) return &v;
    return nullptr;
  }
  // Looks up through anim_path_key, so any spelling of the path finds the record. The view must
  // match exactly. The pointer leads into the game's table, so fetch it after the commands that
  // change the record's presence.
  const ActiveAnim* active(FormId actor, std::uint8_t view, std::string_view path) {
    auto it = g.active_anims.find(ActiveAnimKey{actor, view, anim_path_key(path)});
    return it == g.active_anims.end() ? nullptr : &it->second;
  }
};

TEST_F(AnimCommands, ActivationAndItsChecks) {
  struct Step {
    const char* name;
    std::optional<FormId> receiver;
    std::vector<ScriptValue> args;
    double want;
  };
  // The refusals cover a missing file, a path with "..", a drive letter, a text in the last
  // argument, a negative number, NaN, and 1e39, which is finite as a double but above the float
  // limit of about 3.4e38.
  const Step steps[] = {
      {"activateanim", RAIDER, {str("anims\\walk.kf")}, 1},
      {"activateanim", RAIDER, {str("ANIMS/WALK.KF")}, 0},  // the same key is active
      {"activateanim", RAIDER, {str("anims\\missing.kf")}, 0},
      {"activateanim", RAIDER, {str("..\\anims\\run.kf")}, 0},
      {"activateanim", RAIDER, {str("c:\\anims\\run.kf")}, 0},
      {"activateanim", RAIDER, {str("anims\\run.kf"), num(0), num(1), num(1), num(1), num(0), str("x")}, 0},
      {"activateanim", RAIDER, {str("anims\\run.kf"), num(0), num(1), num(1), num(1), num(-0.5)}, 0},
      {"activateanim", RAIDER, {str("anims\\run.kf"), num(0), num(1), num(1), num(1), num(1e39)}, 0},
      {"activateanim", RAIDER, {str("anims\\run.kf"), num(0), num(NAN)}, 0},
      // A first-person argument means nothing for anyone but the player.
      {"activateanim", RAIDER, {str("Meshes\\anims\\run.kf"), num(1), num(1e12), num(1), num(0.5), num(-0.0), str("")}, 1},
      {"isanimsequenceplaying", RAIDER, {str("meshes/anims/RUN.kf")}, 1},
      {"isanimsequenceplaying", RAIDER, {str("anims\\aim.kf")}, 0},
      {"setanimweight", RAIDER, {str("meshes\\anims\\run.kf"), num(1.5)}, 0},
      {"setanimweight", RAIDER, {str("meshes\\anims\\run.kf"), num(INFINITY)}, 0},
      {"deactivateanim", RAIDER, {str("anims\\walk.kf")}, 1},
      {"deactivateanim", RAIDER, {str("anims\\walk.kf")}, 0},
      {"deactivateanim", RAIDER, {str("anims\\run.kf"), num(-1)}, 0},
      {"playanimationpath", RAIDER, {str("anims\\aim.kf")}, 1},
      {"playanimationpath", RAIDER, {str("anims\\aim.kf")}, 1},  // replaced, a new sequence number
  };
  // The rows run in order against one game, so a row's expected value depends on those above it:
  // walk can be deactivated once, and the second try gives 0.
  for (const Step& s : steps) EXPECT_EQ(number(s.name, s.receiver, s.args), s.want) << s.name;

  // Walk, run and the two plays of aim make 4; refused activations use up no number.
  EXPECT_EQ(g.anim_activation_counter, 4U);
  const ActiveAnim* run = active(RAIDER, 0, "meshes\\anims\\run.kf");
  ASSERT_NE(run, nullptr);
  // The priority 1e12 does not fit and is held at the largest 32-bit signed value instead of being
  // refused.
  EXPECT_EQ(run->priority, 2147483647);
  EXPECT_EQ(run->weight, 1.0F);  // setanimweight clamped 1.5
  // Negative zero passes as zero, whereas -0.5 was refused above.
  EXPECT_EQ(run->blend_in, 0.0F);
  EXPECT_EQ(run->state, ActiveAnimStateKind::active);
  // The raider's first-person argument of 1 was ignored: the record is in view 0 and view 1 has
  // none.
  EXPECT_EQ(active(RAIDER, 1, "meshes\\anims\\run.kf"), nullptr);
  const ActiveAnim* walk = active(RAIDER, 0, "anims\\walk.kf");
  ASSERT_NE(walk, nullptr);
  // Deactivating keeps the record and changes its state, so finding a record does not by itself
  // mean that the animation is playing.
  EXPECT_EQ(walk->state, ActiveAnimStateKind::deactivating);
  EXPECT_TRUE(g.saved_anim_times.contains(ActiveAnimKey{RAIDER, 0, "anims\\walk.kf"}));
  EXPECT_EQ(active(RAIDER, 0, "anims\\aim.kf")->sequence, 4U);
  // playanimationpath makes the animation active without starting a path clock, so there is no
  // time to report.
  EXPECT_EQ(anim_path_time(g, RAIDER, "anims\\aim.kf", 0), UNTRACKED_ANIM_TIME);
  // The list keeps the spelling the script gave, in order of activation. Walk left it on
  // deactivation, and the replaced aim is in it once.
  EXPECT_EQ(g.activated_anim_paths.at(RAIDER),
            (std::vector<std::string>{"Meshes\\anims\\run.kf", "anims\\aim.kf"}));
  EXPECT_EQ(texts(call("getactiveanims", RAIDER, {})),
            (std::vector<std::string>{"Meshes\\anims\\run.kf", "anims\\aim.kf"}));

  // The deactivated path resumes at its saved time when asked to.
  g.time = 13;
  // The 0 in fourth place asks for the saved time. The record left in the deactivating state does
  // not block the new activation.
  EXPECT_EQ(number("activateanim", RAIDER, {str("anims\\walk.kf"), num(0), num(1), num(0)}), 1);
  EXPECT_EQ(g.anim_timings.at(ActiveAnimKey{RAIDER, 0, "anims\\walk.kf"}).start_time,
            g.saved_anim_times.at(ActiveAnimKey{RAIDER, 0, "anims\\walk.kf"}).time);
}

TEST_F(AnimCommands, BlendsAndCrossFades) {
  EXPECT_EQ(number("activateanim", RAIDER, {str("anims\\walk.kf")}), 1);
  // Two arguments: no blend-in time, the from animation goes with 0.2.
  EXPECT_EQ(number("blendtoanim", RAIDER, {str("anims\\walk.kf"), str("anims\\run.kf")}), 1);
  ASSERT_NE(active(RAIDER, 0, "anims\\run.kf"), nullptr);
  // A blend-in time that was not given stays unset, which differs from the explicit 0 stored in
  // the activation test.
  EXPECT_EQ(active(RAIDER, 0, "anims\\run.kf")->blend_in, std::nullopt);
  EXPECT_EQ(active(RAIDER, 0, "anims\\walk.kf")->state, ActiveAnimStateKind::deactivating);
  EXPECT_EQ(active(RAIDER, 0, "anims\\walk.kf")->blend_out, 0.2F);

  // Out of range here are a negative time, a finite time too large for a float, an infinite start
  // time and a target file that does not exist.
  const std::pair<std::vector<ScriptValue>, double> refused[] = {
      {{str("anims\\run.kf"), str("anims\\aim.kf"), num(0), num(-1)}, 0},
      {{str("anims\\run.kf"), str("anims\\aim.kf"), num(0), num(FLT_MAX_D * 2)}, 0},
      {{str("anims\\run.kf"), str("anims\\aim.kf"), num(0), num(0.2), num(INFINITY)}, 0},
      {{str("anims\\run.kf"), str("anims\\none.kf")}, 0},
  };
  for (const auto& [args, want] : refused) EXPECT_EQ(number("blendtoanim", RAIDER, args), want);
  // A refused blend must leave both sides alone: aim has no record, and run is still active for
  // the blend that follows.
  EXPECT_EQ(active(RAIDER, 0, "anims\\aim.kf"), nullptr);

  // A from weight above 0 keeps the from animation, at that weight.
  EXPECT_EQ(number("blendtoanim", RAIDER,
                   {str("anims\\run.kf"), str("anims\\aim.kf"), num(0), num(-0.0), num(2), num(0.5), num(1), num(2.9)}),
            1);
  EXPECT_EQ(active(RAIDER, 0, "anims\\run.kf")->state, ActiveAnimStateKind::active);
  EXPECT_EQ(active(RAIDER, 0, "anims\\run.kf")->weight, 0.5F);
  // The last argument, 2.9, is cut to 2 and not rounded to 3.
  EXPECT_EQ(active(RAIDER, 0, "anims\\aim.kf")->priority, 2);
  EXPECT_EQ(anim_path_time(g, RAIDER, "anims\\aim.kf", 0), 2);  // the start time
  // The path's clock follows game time from its start: begun at 2, it reads 3 one unit later.
  g.time += 1;
  EXPECT_EQ(anim_path_time(g, RAIDER, "anims\\aim.kf", 0), 3);

  // The to path already plays: nothing.
  EXPECT_EQ(number("crossfadeanims", RAIDER, {str("anims\\run.kf"), str("anims\\aim.kf")}), 0);
  // Walk still has a record from the first blend, but in the deactivating state, so it does not
  // count as playing and can be the target. Aim, which is active, was refused just above.
  EXPECT_EQ(number("crossfadeanims", RAIDER, {str("anims\\run.kf"), str("anims\\walk.kf"), num(0), num(0.3)}), 1);
  EXPECT_EQ(active(RAIDER, 0, "anims\\run.kf")->state, ActiveAnimStateKind::deactivating);
  EXPECT_EQ(active(RAIDER, 0, "anims\\run.kf")->blend_out, 0.3F);
  EXPECT_EQ(active(RAIDER, 0, "anims\\walk.kf")->state, ActiveAnimStateKind::active);
}

TEST_F(AnimCommands, PhaseSyncUsesTheFilesSpans) {
  // The spans are entered by hand, since the files written by SetUp hold no real animation.
  // Different begins and lengths make a copied time distinguishable from a copied phase.
  g.anim_files["anims\\walk.kf"] = AnimFile{"walk", "Bip01", {}, 1, 1, 3, 0};   // span 2
  g.anim_files["anims\\run.kf"] = AnimFile{"run", "Bip01", {}, 1, 10, 14, 0};   // span 4
  EXPECT_EQ(number("activateanim", RAIDER, {str("anims\\walk.kf")}), 1);
  set_anim_time(g, RAIDER, 0, "anims\\walk.kf", 1 + 2 * 2.5);  // 2.5 spans past its begin
  EXPECT_TRUE(sync_anim_phase(g, RAIDER, 0, "anims\\walk.kf", "anims\\run.kf"));
  // Walk is at 6, so (6 - 1) / 2 = 2.5 spans, a phase of 0.5. Run takes the same phase of its own
  // span: 10 + 0.5 * 4 = 12. Run was never activated here, yet it gets a time.
  EXPECT_DOUBLE_EQ(anim_path_time(g, RAIDER, "anims\\run.kf", 0), 12);
  set_anim_time(g, RAIDER, 0, "anims\\walk.kf", 0.5);  // before the begin: wraps to the end
  EXPECT_TRUE(sync_anim_phase(g, RAIDER, 0, "anims\\walk.kf", "anims\\run.kf"));
  // (0.5 - 1) / 2 = -0.25, which wraps to a phase of 0.75, and 10 + 0.75 * 4 = 13. Without the
  // wrap, run would land at 9, before its begin.
  EXPECT_DOUBLE_EQ(anim_path_time(g, RAIDER, "anims\\run.kf", 0), 13);
  EXPECT_FALSE(sync_anim_phase(g, RAIDER, 0, "anims\\aim.kf", "anims\\run.kf"));
}

TEST_F(AnimCommands, ThePlayersViews) {
  g.first_person = true;
  // With no receiver the command acts on the player. The explicit 0 puts the animation in view 0
  // although first person makes view 1 the current one.
  EXPECT_EQ(number("activateanim", std::nullopt, {str("anims\\walk.kf"), num(0)}), 1);
  ASSERT_NE(active(PLAYER_REF, 0, "anims\\walk.kf"), nullptr);
  EXPECT_EQ(number("isanimsequenceplaying", std::nullopt, {str("anims\\walk.kf")}), 0);  // the current view is 1
  // No view is given, and the weight still reaches the record in view 0, clamped from -3 to 0.
  // deactivateanim below finds that record in the same way.
  EXPECT_EQ(number("setanimweight", std::nullopt, {str("anims\\walk.kf"), num(-3)}), 0);
  EXPECT_EQ(active(PLAYER_REF, 0, "anims\\walk.kf")->weight, 0.0F);  // the other view's record
  EXPECT_EQ(number("deactivateanim", std::nullopt, {str("anims\\walk.kf")}), 1);
  EXPECT_EQ(active(PLAYER_REF, 0, "anims\\walk.kf")->state, ActiveAnimStateKind::deactivating);
}

TEST_F(AnimCommands, ClocksAndTextKeys) {
  // The order of the readings matters: the one that returns 12 also fixes the zero of view 1's
  // clock, so a reading moved before the time step would change the later results.
  EXPECT_EQ(number("setglobalanimtime", RAIDER, {num(10)}), 0);
  g.time += 2;
  EXPECT_EQ(number("getglobalanimtime", RAIDER, {}), 12);
  // View 1 runs from the raider's first clock reading, the one just made.
  EXPECT_EQ(number("getglobalanimtime", RAIDER, {num(1)}), 0);
  g.time += 1;
  EXPECT_EQ(number("getglobalanimtime", RAIDER, {num(1)}), 1);

  EXPECT_EQ(number("addanimtextkey", std::nullopt, {str("anims\\walk.kf"), num(1), str("b")}), 1);
  EXPECT_EQ(number("addanimtextkey", std::nullopt, {str("anims\\walk.kf"), num(1), str("c")}), 1);
  EXPECT_EQ(number("addanimtextkey", std::nullopt, {str("anims\\walk.kf"), num(0.5), str("a")}), 1);
  EXPECT_EQ(number("addanimtextkey", std::nullopt, {str("anims\\none.kf"), num(0.5), str("a")}), 0);
  // Keys are kept by time, so "a" goes first though it was added last; keys at the same time stay
  // in the order they were added.
  const std::vector<TextKey> want = {{0.5, "a"}, {1, "b"}, {1, "c"}};
  EXPECT_EQ(anim_text_keys_in_force(g, false, 0, "anims\\walk.kf"), want);

  // Arrays of different lengths change nothing; two empty ones hide the keys.
  const auto list = [&](std::vector<ScriptValue> values) {
    std::vector<script::ArrayElement> e;
    // Keys run 0, 1, 2 and so on as doubles, the form a script list has.
    for (std::size_t i = 0; i < values.size(); ++i) e.emplace_back(script::ArrayKey(static_cast<double>(i)), values[i]);
    return ScriptValue::array(script::new_array(g.arrays, script::ArrayKind::List, std::move(e)));
  };
  // Three times against one text. The answer is 0 here and also for the accepted call below, so
  // the keys in force are what show the difference.
  EXPECT_EQ(number("setanimtextkeys", RAIDER, {str("anims\\walk.kf"), list({num(1), num(2), num(3)}), list({str("x")})}), 0);
  EXPECT_EQ(anim_text_keys_in_force(g, true, RAIDER, "anims\\walk.kf"), want);
  EXPECT_EQ(number("setanimtextkeys", RAIDER, {str("anims\\walk.kf"), list({num(2)}), list({str("own")})}), 0);
  // The raider's own key replaces the shared ones and is not merged with them; the player still
  // sees the shared three.
  EXPECT_EQ(anim_text_keys_in_force(g, true, RAIDER, "anims\\walk.kf"), (std::vector<TextKey>{{2, "own"}}));
  EXPECT_EQ(anim_text_keys_in_force(g, true, PLAYER_REF, "anims\\walk.kf"), want);

  // The attribute map of a path the raider plays, and of one without a receiver.
  EXPECT_EQ(number("activateanim", RAIDER, {str("anims\\walk.kf")}), 1);
  const std::vector<script::ArrayElement> playing = array(call("getanimattrs", RAIDER, {str("anims\\walk.kf")}));
  EXPECT_EQ(playing.size(), 22U);
  ASSERT_NE(field(playing, "textKeyValues"), nullptr);
  const script::ArrayEntry* values = script::array_get(g.arrays, field(playing, "textKeyValues")->as_array()->id);
  ASSERT_NE(values, nullptr);
  // One value and not three: the map shows the keys in force for this actor, here the raider's
  // own.
  EXPECT_EQ(values->entries.size(), 1U);
  EXPECT_EQ(*field(playing, "state"), num(1));
  EXPECT_EQ(array(call("getanimattrs", RAIDER, {str("anims\\run.kf")})).size(), 0U);  // not playing: array 0
  const std::vector<script::ArrayElement> loose = array(call("getanimattrs", std::nullopt, {str("Anims\\Walk.KF")}));
  // Without a receiver there is no active record to describe, so the map is smaller than the 22
  // entries above.
  EXPECT_EQ(loose.size(), 13U);
  // The name comes out in lower case and without its extension, although the argument was spelled
  // Walk.KF.
  EXPECT_EQ(*field(loose, "sequenceName"), str("walk"));
  // The file name is the last component: empty ones and "." are none.
  const std::pair<const char*, const char*> names[] = {
      {"anims\\walk\\", "walk"}, {"a/b/.", "b"}, {"a//b.c.kf", "b.c"}, {"a/.hidden", ".hidden"},
      {"a/b/..", ""},               {"/", ""}};
  // These paths name no file from SetUp, yet each gives a map: the name is worked out from the
  // text alone. "b.c.kf" loses just its last extension, and the leading dot of ".hidden" does not
  // start one.
  for (const auto& [path, name] : names) {
    const std::vector<script::ArrayElement> attrs = array(call("getanimattrs", std::nullopt, {str(path)}));
    const ScriptValue* sequence = field(attrs, "sequenceName");
    ASSERT_NE(sequence, nullptr) << path;
    EXPECT_EQ(*sequence, str(name)) << path;
  }
  EXPECT_EQ(*field(loose, "accumRootName"), str("Bip01"));
  EXPECT_EQ(*field(loose, "sequenceType"), num(-1));
  EXPECT_EQ(array(call("getanimbytype", RAIDER, {})).size(), 0U);
}

TEST_F(AnimCommands, PathListsGroupsAndForms) {
  EXPECT_EQ(number("setactoranimationpath", RAIDER, {num(0), num(1), str("anims\\set")}), 1);
  EXPECT_EQ(number("setactoranimationpath", RAIDER, {num(0), num(1), str("anims/missing")}), 0);
  EXPECT_EQ(number("setactoranimationpath", RAIDER, {num(0), num(1), str("ANIMS/SET"), num(0), str("cond")}), 1);
  // The second spelling replaced the first instead of adding an entry, because both have the same
  // key. The list holds the newest spelling, while the condition is stored under the key.
  EXPECT_EQ(g.actor_anim_paths.at({RAIDER, 0}), (std::vector<std::string>{"ANIMS/SET"}));
  EXPECT_EQ(g.anim_path_conditions.at({RAIDER, 0, "anims\\set"}), str("cond"));
  // 3000000000 is above the signed 32-bit range but fits the unsigned one, so a form id must not
  // pass through a signed int on its way to the table.
  EXPECT_EQ(number("setweaponanimationpath", RAIDER, {num(3000000000.0), num(1), num(1), str("anims\\walk.kf")}), 1);
  EXPECT_EQ(g.weapon_anim_paths.at({3000000000U, 1}), (std::vector<std::string>{"anims\\walk.kf"}));
  // Extra separators at the end are dropped, file names keep their case, and notes.txt is left
  // out. Plain byte order would put B.KF before a.kf, so the sorting ignores case.
  EXPECT_EQ(expand_anim_path("anims\\set\\\\"), (std::vector<std::string>{"anims\\set\\a.kf", "anims\\set\\B.KF"}));

  // 1.5 is no whole form id, so nothing is copied. The answer is 0 here and for the real copy
  // below, hence the look at the tables after each. The copy takes the conditions along with the
  // paths.
  EXPECT_EQ(number("copyanimationstoform", std::nullopt, {ScriptValue::ref(RAIDER), num(1.5)}), 0);
  EXPECT_FALSE(g.actor_anim_paths.contains({0x2000, 0}));
  EXPECT_EQ(number("copyanimationstoform", std::nullopt, {ScriptValue::ref(RAIDER), num(0x2000)}), 0);
  EXPECT_EQ(g.actor_anim_paths.at({0x2000, 0}), (std::vector<std::string>{"ANIMS/SET"}));
  EXPECT_EQ(g.anim_path_conditions.at({0x2000, 0, "anims\\set"}), str("cond"));

  // The state is filled in by hand, since the queries below read the actor's current sequence and
  // not the activated paths.
  g.animation_states[RAIDER].current = "Idle";
  g.animation_states[RAIDER].sequence_path = "anims\\walk.kf";
  EXPECT_EQ(number("isanimplayingalt", RAIDER, {str("IDLE")}), 1);
  EXPECT_EQ(texts(call("getanimationsbyanimgroup", RAIDER, {str("idle")})), (std::vector<std::string>{"anims\\walk.kf"}));
  const std::vector<std::string> eight = texts(call("getplayinganimsequencepaths", RAIDER, {}));
  ASSERT_EQ(eight.size(), 8U);
  EXPECT_EQ(eight[0], "anims\\walk.kf");
  // The list has eight places even for an actor with nothing playing; the unused ones are empty
  // texts.
  EXPECT_EQ(texts(call("getplayinganimsequencepaths", PLAYER_REF, {})), std::vector<std::string>(8));
  const std::vector<script::ArrayElement> idle = array(call("getanimbytype", RAIDER, {num(0)}));
  EXPECT_EQ(*field(idle, "sequenceType"), num(0));
  EXPECT_EQ(*field(idle, "animGroupName"), str("Idle"));

  EXPECT_EQ(number("allowattack", RAIDER, {}), 0);
  EXPECT_EQ(number("allowattack", RAIDER, {}), 0);
  // Allowing twice leaves one entry, so the list holds no duplicates.
  EXPECT_EQ(g.attack_allowed_actors, (std::vector<FormId>{RAIDER}));
  EXPECT_EQ(g.animation_states[RAIDER].action, 0);

  EXPECT_EQ(number("setanimcurrenttime", RAIDER, {str("Anims/Walk.kf"), num(4)}), 0);
  // With the walk request that makes 71, more than the limit, so the oldest are dropped. The last
  // 70 have times 0 to 69, and keeping the newest ANIM_REQUEST_LIMIT of them puts 70 minus the
  // limit at the front.
  for (int i = 0; i < 70; ++i) number("setanimcurrenttime", RAIDER, {str("x"), num(i)});
  EXPECT_EQ(g.anim_time_requests.size(), ANIM_REQUEST_LIMIT);
  EXPECT_EQ(g.anim_time_requests.front().time, 70 - ANIM_REQUEST_LIMIT);
}

// Each text key added copies the keys in force, and a path copy compares
// the lists: inside a script run the run pays for both by their length.
TEST_F(AnimCommands, TextKeysAndFormCopiesAreChargedToTheRun) {
  g.nest_depth = 1;  // inside a run
  g.config.step_limit = 100;
  // Each key is charged for the keys in force before it: well before 2000
  // keys the run has nothing left.
  int added = 0;
  // The cost of a key grows with the number already there, so the total grows with the square of
  // the count. The bound of 2000 ends the loop even if nothing were charged.
  while (added < 2000 && number("addanimtextkey", std::nullopt, {str("anims\\walk.kf"), num(added), str("k")}) == 1)
    ++added;
  EXPECT_LT(added, 400);
  // The refused key uses up what was left, and the count stops at the limit without passing it.
  EXPECT_EQ(g.run_steps, g.config.step_limit);

  auto& paths = g.actor_anim_paths[{0x2000, 0}];
  // Enough paths to cost exactly 40 steps.
  const std::size_t many = 40 * script::ELEMENTS_PER_STEP;
  for (std::size_t i = 0; i < many; ++i) paths.push_back(fmt::format("anims\\p{}.kf", i));
  // 70 of 100 steps are spent, so 30 are left for a copy that needs 40. It must be refused whole,
  // with no partial list for the target.
  g.run_steps = 70;
  EXPECT_EQ(number("copyanimationstoform", std::nullopt, {num(0x2000), num(0x2001)}), 0);
  EXPECT_FALSE(g.actor_anim_paths.contains({0x2001, 0}));  // more than the run has left
  g.run_steps = 0;
  paths.push_back("Anims/P7.KF");  // the same animation as anims\p7.kf
  EXPECT_EQ(number("copyanimationstoform", std::nullopt, {num(0x2000), num(0x2001)}), 0);
  // The source now has many + 1 entries, but the added spelling has the same key as an earlier one
  // and is dropped from the copy.
  EXPECT_EQ(g.actor_anim_paths.at({0x2001, 0}).size(), many);
  // The one path above 40 full steps' worth adds no step: the charge rounds down.
  EXPECT_EQ(g.run_steps, 40u);
}

TEST_F(AnimCommands, PlayAnimSequenceNeedsAReceiver) {
  const CommandContext context;
  const std::vector<ScriptValue> args{str("anims\\walk.kf")};
  // Unlike activateanim, this command does not fall back to the player when there is no receiver.
  // It answers 0 in both cases, so played_groups shows whether it acted.
  EXPECT_EQ(anim_sequence_commands(g, DispatchCall{context, "playanimsequence", false, 0, std::nullopt, args}),
            CommandResult{num(0)});
  EXPECT_FALSE(g.played_groups.contains(PLAYER_REF));
  EXPECT_EQ(anim_sequence_commands(g, DispatchCall{context, "playanimsequence", true, RAIDER, RAIDER, args}),
            CommandResult{num(0)});
  EXPECT_EQ(g.played_groups.at(RAIDER), (std::pair<std::uint16_t, std::uint8_t>{0xFFFF, 1}));
  EXPECT_EQ(g.object_groups.at(RAIDER).second, "anims\\walk.kf");
}

// A plain TEST without the fixture: no file settings are needed, because a name that is not the
// module's own must be turned away before its arguments matter.
TEST(AnimModules, NamesNotTheirOwn) {
  auto cooked = testing::sample_cooked_game();
  Game g = cooked->new_game();
  const CommandContext context;
  const CommandResult not_mine{CommandResult::NotMine{}};
  // Near misses of real names: a letter too many, one missing, the last one changed, a single
  // letter, and a real command that belongs to another module. A lookup that compared only a
  // prefix or a length would accept some of them.
  for (const char* name : {"activateanimx", "activateani", "getactiveanimz", "a", "getplayinganimsequencepathss",
                           "deactivateanimsequence", "playanimsequence"})
    EXPECT_EQ(anim_path_commands(g, DispatchCall{context, name, false, 0, std::nullopt, {}}), not_mine) << name;
  // activateanim is a real command but not one of this module's, so even an exact name has to be
  // answered with NotMine here.
  for (const char* name : {"activateanim", "blendtoanimx", "getanimattr"})
    EXPECT_EQ(anim_blend_commands(g, DispatchCall{context, name, false, 0, std::nullopt, {}}), not_mine) << name;
  EXPECT_EQ(anim_sequence_commands(g, DispatchCall{context, "activateanim", false, 0, std::nullopt, {}}), not_mine);
}

}  // namespace
}  // namespace ziz::game
