/*
 * Runs the module's commands by name, as the dispatcher would, and checks the answered value
 * together with the state the call leaves in the game. The fixture fills a small set of records; a
 * test builds a game from them, and its steps share that game, so many expectations rest on the
 * calls before them and reordering steps changes the results. The two tests at the end leave the
 * fixture aside: they compile small handler scripts, register them for the key events and read
 * what the handlers wrote to script globals.
 */
#include "ziz/game/extender/itr1/itr1_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/menu_host.hpp"
#include "testing/runs_fixture.hpp"
#include "ziz/game/extender/core_command_tables.hpp"
#include "ziz/game/extender/itr1/itr1_state.hpp"
#include "ziz/game/runs/event_commands.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/sim/globals.hpp"
#include "ziz/base/chacha.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/module_state.hpp"
#include "ziz/game/extender/record_fields.hpp"
#include "ziz/game/runs/challenges.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/inventory.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace testing::actors_sample;
namespace sample = testing::sample;
using script::CommandResult;
using script::ScriptValue;

constexpr FormId RACE = 0x7C00, ODD_EYES = 0x7C01, EVEN_EYES = 0x7C02, CASINO = 0x7C03, CHALLENGE = 0x7C04;
// STATION gets no record in the fixture; the radio test just stores the id as the tuned station.
constexpr FormId SPACE = 0x7C05, INFO = 0x7C06, STATION = 0x7C07, OTHER_EYES = 0x7C08;

// The wrappers keep the kind of an argument visible, which matters because commands check it: key
// n(30) is accepted while s("30") is refused.
ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// GoogleTest constructs the fixture anew for each test, so edits to the records or the game do not
// carry over. The constructor has filled the parts before a test body builds its game from them.
class Itr1 : public ::testing::Test {
 protected:
  testing::ActorParts parts;

  Itr1() {
    // The race starts with one eye in its own list, so the eye test can tell an edit that begins
    // from the record's list from one that begins empty.
    parts.add_record(RACE, "RACE", {{"ENAM", "[\"0x00007C08\"]"}});
    // Bit 0 of DATA decides whether a race may take the eyes: 3 and 1 have it set, 2 does not, so
    // EVEN_EYES is the one to be refused.
    parts.add_record(ODD_EYES, "EYES", {{"DATA", "3"}});
    parts.add_record(EVEN_EYES, "EYES", {{"DATA", "2"}});
    parts.add_record(OTHER_EYES, "EYES", {{"DATA", "1"}});
    // Scale and both offsets all differ, and one is negative, so a query that reads the wrong
    // member gives a visibly wrong number.
    parts.add_record(SPACE, "WRLD", {{"ONAM", R"({"world_map_scale":2.5,"cell_x_offset":10,"cell_y_offset":-4})"}});
    snap::CasinoData casino;
    // The casino test counts from this limit: a ban puts the earnings at 500 and lifting it puts
    // them at 499.
    casino.max_winnings = 500;
    parts.data.casinos.emplace(CASINO, casino);
    parts.set_type(CASINO, "CSNO");
    snap::ChallengeData challenge;
    // A low threshold on a recurring challenge lets one large step complete it several times.
    challenge.threshold = 2;
    challenge.flags = CHALLENGE_RECURRING;
    parts.data.challenges.emplace(CHALLENGE, challenge);
    parts.set_type(CHALLENGE, "CHAL");
    snap::DialogueInfo info;
    // Not zero, so that a successful read of the flags differs from the 0 of a failed one.
    info.flags = 0x10;
    snap::DialogueResponse line;
    line.text_a = "Good evening, Mojave.";
    info.responses.push_back(line);
    parts.data.dialogue_entries.emplace(INFO, info);
    parts.set_type(INFO, "INFO");
  }

  // The command's value through the dispatcher, on `receiver` when given.
  static ScriptValue call(Game& g, std::string_view name, std::vector<ScriptValue> args = {},
                          std::optional<FormId> receiver = std::nullopt) {
    const CommandResult result = testing::call_by_name(g, name, std::move(args), receiver);
    // The result may hold something other than a value, such as NotMine. A mismatch is recorded
    // without ending the test, and -12345, which no test expects, is returned in place of reading
    // through a null pointer.
    const auto* v = std::get_if<ScriptValue>(&result.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : ScriptValue::num(-12345);
  }
  // Like call, but the value must also be a number; a reference or a text records a failure and
  // gives -12345.
  static double number(Game& g, std::string_view name, std::vector<ScriptValue> args = {},
                       std::optional<FormId> receiver = std::nullopt) {
    const ScriptValue v = call(g, name, std::move(args), receiver);
    const auto* x = v.as_num();
    EXPECT_NE(x, nullptr) << name;
    return x != nullptr ? x->value : -12345;
  }
  static Itr1State& state(Game& g) { return itr1_state(g); }
};

// Guards the name table itself: names are unique, matched exactly, and safe to call with nothing
// supplied.
TEST_F(Itr1, EveryNameIsAnsweredWithAValueAndNoOtherName) {
  testing::DataGame g(parts);
  std::set<std::size_t> lengths;
  std::vector<std::string_view> names;
  for (const ModuleCommand& c : nvse_itr1_command_list()) names.push_back(c.name);
  for (std::string_view name : names) {
    lengths.insert(name.size());
    // With no receiver and no arguments every command still answers a value.
    const CommandResult direct = nvse_itr1_commands(g.game, DispatchCall{{}, name});
    EXPECT_TRUE(std::holds_alternative<ScriptValue>(direct.v)) << name;
    std::string changed(name);
    // Changing the last letter must always give a different name, hence 'y' for a name that
    // already ends in 'z'. The worldspace offsets for x and y both turn into a name ending in z,
    // which must not be answered.
    changed.back() = changed.back() == 'z' ? 'y' : 'z';
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
        nvse_itr1_commands(g.game, DispatchCall{{}, changed}).v))
        << changed;
    std::string upper(name);
    // The shift from 'a' to 'A' works because the names begin with a lower-case letter. The module
    // compares exactly, so even one capital makes the name foreign to it.
    upper.front() = static_cast<char>(upper.front() - 'a' + 'A');
    EXPECT_TRUE(std::holds_alternative<CommandResult::NotMine>(
        nvse_itr1_commands(g.game, DispatchCall{{}, upper}).v))
        << upper;
  }
  // A set drops duplicates, so equal sizes mean that no name is listed twice.
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  // No command name has 18, 23 or 26 characters. Adding a command of such a length makes this line
  // fail and calls for a change here.
  for (std::size_t absent : {18u, 23u, 26u}) EXPECT_FALSE(lengths.contains(absent)) << absent;
  // The three radio queries fail with their own kinds of value.
  EXPECT_EQ(call(g.game, "getplayingradiotrack"), r(0));
  EXPECT_EQ(call(g.game, "getplayingradiotext"), s(""));
  EXPECT_EQ(call(g.game, "getplayingradiotrackfilename"), s(""));
}

TEST_F(Itr1, AlertsCrouchingAndReferenceSwitches) {
  testing::DataGame g(parts);
  Game& game = g.game;
  // A start time other than zero shows that alerts are measured from the current time: 30 seconds
  // set now run out at 1030.
  game.time = 1000;
  struct Case {
    std::vector<ScriptValue> set;
    // What getalertns answers immediately after the call, with the clock unmoved.
    double left;
  };
  // A duration is capped at 86400 seconds, and one that is zero, negative or left out means an
  // alert without end, read back as -1. A first argument of 0, or none, clears the alert whatever
  // the duration. The cases run on one actor, so each must replace what the previous one left.
  const Case alerts[] = {
      {{n(1), n(100000)}, 86400}, {{n(1), n(30)}, 30}, {{n(1), n(0)}, -1}, {{n(1), n(-5)}, -1},
      {{n(1)}, -1},               {{n(0), n(30)}, 0},  {{}, 0},
  };
  for (const Case& c : alerts) {
    // Clearing an alert counts as success too, so the setter answers 1 in every case.
    EXPECT_EQ(number(game, "setalertns", c.set, SETTLER_REF), 1);
    EXPECT_EQ(number(game, "getalertns", {}, SETTLER_REF), c.left);
  }
  number(game, "setalertns", {n(1), n(30)}, DOG_REF);
  // Ten seconds past the end at 1030; the time left stops at 0 and does not go negative, which
  // would look like the endless -1.
  game.time = 1040;
  EXPECT_EQ(number(game, "getalertns", {}, DOG_REF), 0);  // run out
  // GetIsAlerted asks whether the command holds an alert for the actor at
  // all, its time run out or not; clearing it ends that.
  const auto is_alerted = [&](FormId actor) { return testing::call_function(game, "GetIsAlerted", {}, actor).value; };
  EXPECT_EQ(is_alerted(DOG_REF), CallValue::num(1));
  number(game, "setalertns", {n(0)}, DOG_REF);
  EXPECT_EQ(is_alerted(DOG_REF), CallValue::num(0));
  // Only actors take the settings; a container, a base or no receiver answer 0.
  for (std::optional<FormId> not_actor : {std::optional<FormId>{sample::CHEST_REF}, std::optional<FormId>{SETTLER},
                                          std::optional<FormId>{}}) {
    EXPECT_EQ(number(game, "setalertns", {n(1)}, not_actor), 0);
    EXPECT_EQ(number(game, "getalertns", {}, not_actor), 0);
    EXPECT_EQ(number(game, "setnoweaponsearch", {n(1)}, not_actor), 0);
  }
  // The refused calls must also leave no entry behind.
  EXPECT_FALSE(game.alerted_actors.contains(sample::CHEST_REF));

  // Turning the switch off stores false for the actor instead of erasing the entry, so "forced
  // off" stays distinct from "not set".
  EXPECT_EQ(number(game, "forcecrouch", {n(0)}, SETTLER_REF), 1);
  EXPECT_EQ(state(game).forced_crouch.at(SETTLER_REF), false);  // kept as off
  // Disabling crouching drops the forced setting, so an actor does not hold both at once.
  EXPECT_EQ(number(game, "disablecrouching", {n(1)}, SETTLER_REF), 1);
  EXPECT_FALSE(state(game).forced_crouch.contains(SETTLER_REF));
  EXPECT_TRUE(state(game).crouch_disabled.contains(SETTLER_REF));

  // These three pairs share one contract: off at first, on with 1, and off again when the setter
  // gets no argument.
  const std::pair<const char*, const char*> switches[] = {
      {"setnoweaponsearch", "getnoweaponsearch"}, {"setpreventweaponswitch", "getpreventweaponswitch"},
      {"setoncontactwatch", "getoncontactwatch"}};
  for (const auto& [set, get] : switches) {
    EXPECT_EQ(number(game, get, {}, PLAYER_REF), 0) << get;
    EXPECT_EQ(number(game, set, {n(1)}, PLAYER_REF), 1) << set;
    EXPECT_EQ(number(game, get, {}, PLAYER_REF), 1) << get;
    EXPECT_EQ(number(game, set, {}, PLAYER_REF), 1) << set;
    EXPECT_EQ(number(game, get, {}, PLAYER_REF), 0) << get;
  }
  // The contact watch takes any reference.
  EXPECT_EQ(number(game, "setoncontactwatch", {n(1)}, sample::ROCK_REF), 1);
  EXPECT_EQ(number(game, "getoncontactwatch", {}, sample::ROCK_REF), 1);
}

// The multiplier is looked up in order: the actor's own, then the global one, then 1 when neither
// is set. The setter without an actor writes the global one.
TEST_F(Itr1, FallDamageMultipliers) {
  testing::DataGame g(parts);
  Game& game = g.game;
  EXPECT_EQ(number(game, "getfalldamagemult", {}, SETTLER_REF), 1);
  // Negative multipliers are raised to 0.
  EXPECT_EQ(number(game, "setfalldamagemult", {n(-3)}), 1);
  EXPECT_EQ(game.default_fall_damage_mult, 0.0);
  EXPECT_EQ(number(game, "setfalldamagemult", {n(2)}), 1);
  EXPECT_EQ(number(game, "setfalldamagemult", {n(5)}, SETTLER_REF), 1);
  EXPECT_EQ(number(game, "getfalldamagemult", {}, SETTLER_REF), 5);
  // The dog has no multiplier of its own, so the global 2 is expected; 5 would mean that the
  // receiver was read instead.
  EXPECT_EQ(number(game, "getfalldamagemult", {r(DOG_REF)}, SETTLER_REF), 2);  // the argument wins
  // NaN and infinity are refused outright rather than clamped, and the 5 stored before survives,
  // as the read below confirms.
  EXPECT_EQ(number(game, "setfalldamagemult", {n(std::nan(""))}, SETTLER_REF), 0);
  EXPECT_EQ(number(game, "setfalldamagemult", {n(INFINITY)}), 0);
  EXPECT_EQ(number(game, "getfalldamagemult", {}, SETTLER_REF), 5);
  // 1e300 is finite as a double but beyond the range of a float, so it is stored as the largest
  // float.
  EXPECT_EQ(number(game, "setfalldamagemult", {n(1e300), r(DOG_REF)}), 1);
  EXPECT_EQ(game.fall_damage_mults.at(DOG_REF), static_cast<double>(std::numeric_limits<float>::max()));
  // Exactly 1 removes the actor's own multiplier: the global one applies again.
  EXPECT_EQ(number(game, "setfalldamagemult", {n(1)}, SETTLER_REF), 1);
  EXPECT_FALSE(game.fall_damage_mults.contains(SETTLER_REF));
  EXPECT_EQ(number(game, "getfalldamagemult", {}, SETTLER_REF), 2);
  // With an actor, the clear removes just that entry. The call further down, with neither argument
  // nor receiver, removes the actors' entries and the global multiplier together.
  EXPECT_EQ(number(game, "clearfalldamagemult", {r(DOG_REF)}), 1);
  EXPECT_TRUE(game.fall_damage_mults.empty());
  EXPECT_EQ(number(game, "setfalldamagemult", {n(4)}, SETTLER_REF), 1);
  EXPECT_EQ(number(game, "clearfalldamagemult"), 1);
  EXPECT_TRUE(game.fall_damage_mults.empty());
  EXPECT_EQ(game.default_fall_damage_mult, std::nullopt);
}

// A key counts as disabled as long as at least one owner holds it, so scripts that lock the same
// key do not undo one another.
TEST_F(Itr1, KeysStayDisabledWhileAnOwnerHoldsThem) {
  testing::DataGame g(parts);
  Game& game = g.game;
  const auto disabled = [&](double key) { return number(game, "iskeydisabled", {n(key)}); };
  // Both ends just outside the accepted range, 0 and 65536, and a negative key are refused.
  for (double bad : {0.0, 65536.0, -3.0}) EXPECT_EQ(number(game, "disablekeyex", {n(bad)}), 0) << bad;
  EXPECT_EQ(number(game, "disablekeyex", {s("30")}), 0);
  EXPECT_EQ(disabled(30), 0);

  // The input commands see the key disabled while an owner holds it.
  EXPECT_EQ(number(game, "disablekeyex", {n(30), n(1)}), 1);
  EXPECT_EQ(number(game, "disablekeyex", {n(30), n(2)}), 1);
  EXPECT_EQ(disabled(30), 1);
  EXPECT_EQ(number(game, "enablekeyex", {n(30), n(1)}), 1);
  EXPECT_EQ(disabled(30), 1);  // owner 2 still holds it
  EXPECT_EQ(number(game, "enablekeyex", {n(30)}), 1);  // the key alone releases every owner
  EXPECT_EQ(disabled(30), 0);
  // Releasing a key that nobody holds is still a success.
  EXPECT_EQ(number(game, "enablekeyex", {n(31), n(4)}), 1);  // no owner held it
  EXPECT_EQ(disabled(31), 0);

  // EnableKey releases the key for every owner of DisableKeyEx too: a new
  // owner's disable and release leave it free.
  EXPECT_EQ(number(game, "disablekeyex", {n(32), n(5)}), 1);
  number(game, "enablekey", {n(32)});
  EXPECT_EQ(disabled(32), 0);
  EXPECT_EQ(number(game, "disablekeyex", {n(32), n(6)}), 1);
  EXPECT_EQ(number(game, "enablekeyex", {n(32), n(6)}), 1);
  EXPECT_EQ(disabled(32), 0);
  // A key whose last owner is gone must leave the table, not stay in it with an empty set of
  // owners.
  EXPECT_TRUE(core_command_tables(game).extended_key_disables.empty());
}

// A ban has no field of its own here: it shows as earnings at the casino's limit together with
// level 4.
TEST_F(Itr1, CasinoBansAndChallengeSteps) {
  testing::DataGame g(parts);
  Game& game = g.game;
  EXPECT_EQ(number(game, "getcasinoban", {r(CASINO)}), 0);
  // Lifting a ban that does not exist succeeds but must not create an earnings entry for a casino
  // the player has not visited.
  EXPECT_EQ(number(game, "setcasinoban", {r(CASINO), n(0)}), 1);  // never played there
  EXPECT_FALSE(game.player.casino_earnings.contains(CASINO));
  EXPECT_EQ(number(game, "setcasinoban", {r(CASINO), n(1)}), 1);
  EXPECT_EQ(game.player.casino_earnings.at(CASINO), 500);
  EXPECT_EQ(game.player.casino_levels.at(CASINO), 4);
  EXPECT_EQ(number(game, "getcasinoban", {r(CASINO)}), 1);
  // A missing second argument lifts the ban. Earnings drop to one below the limit, 500 - 1 = 499,
  // and the level goes back from 4 to 3, so the casino no longer reads as banned.
  EXPECT_EQ(number(game, "setcasinoban", {r(CASINO)}), 1);
  EXPECT_EQ(game.player.casino_earnings.at(CASINO), 499);
  EXPECT_EQ(game.player.casino_levels.at(CASINO), 3);
  EXPECT_EQ(number(game, "getcasinoban", {r(CASINO)}), 0);
  EXPECT_EQ(number(game, "getcasinoban", {r(CHALLENGE)}), 0);

  // Progress 1 of 2, then 5 more: steps of 1, 2 and 2, each completing it.
  game.player.challenges[CHALLENGE].progress = 1;
  // The 5 is split so that a step does not pass the threshold of 2: 1 + 2 + 2 uses it up, giving
  // three completions and progress back at 0.
  EXPECT_EQ(number(game, "modchallenge", {r(CHALLENGE), n(5)}), 1);
  EXPECT_EQ(game.player.challenges.at(CHALLENGE).times, 3u);
  EXPECT_EQ(game.player.challenges.at(CHALLENGE).progress, 0u);
  game.player.challenges[CHALLENGE].progress = 1;
  // Taking 10 from a progress of 1 stops at 0; the count must not wrap below it.
  EXPECT_EQ(number(game, "modchallenge", {r(CHALLENGE), n(-10)}), 1);
  EXPECT_EQ(game.player.challenges.at(CHALLENGE).progress, 0u);
  EXPECT_EQ(number(game, "modchallenge", {r(CASINO), n(3)}), 0);
}

TEST_F(Itr1, TheRadioQueue) {
  testing::DataGame g(parts);
  Game& game = g.game;
  struct Case {
    const char* path;
    bool ok;
  };
  // Both slashes separate parts, and just a part of exactly two dots is refused, so "..." passes.
  // The extension alone, as in ".wav", is enough, while a path of spaces has none.
  const Case paths[] = {
      {"music\\song.ogg", true},        {"C:\\music\\song.ogg", false}, {"\\music\\song.ogg", false},
      {"music/../song.ogg", false},     {"music\\song.flac", false},    {"  Music\\Song.OGG  ", true},
      {"a.mp3", true},                  {".wav", true},                 {"   ", false},
      {"music\\..\\x.wav", false},      {"music\\...\\x.wav", true},
  };
  for (const Case& c : paths) EXPECT_EQ(radio_path_ok(c.path), c.ok) << c.path;
  // The rule reads a trimmed, lower-cased copy; the queue keeps the path unchanged.
  EXPECT_EQ(number(game, "queueradiotrack", {s("  Music\\Song.OGG  ")}), 1);
  EXPECT_EQ(state(game).radio_queue.back(), "  Music\\Song.OGG  ");
  EXPECT_EQ(number(game, "queueradiotrack", {s("C:\\x.ogg")}), 0);
  // Seven more tracks join the one already queued and reach the limit of eight, so the ninth is
  // refused and the size stays at 8.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(number(game, "queueradiotrack", {s("t" + std::to_string(i) + ".ogg")}), 1);
  EXPECT_EQ(number(game, "queueradiotrack", {s("ninth.ogg")}), 0);
  EXPECT_EQ(number(game, "getradioqueuesize"), 8);

  EXPECT_EQ(number(game, "playradiofile", {s("now.wav")}), 0);  // the radio is off
  // Switching the radio on is not enough; a station must be tuned as well, so the two conditions
  // are met one at a time.
  game.pipboy_radio_on = true;
  EXPECT_EQ(number(game, "playradiofile", {s("now.wav")}), 0);  // and tuned to nothing
  game.pipboy_station = STATION;
  // The file goes to the front of a queue that is already full. The size stays at eight because
  // the last entry, t7.ogg, falls off and leaves t6.ogg at the end.
  EXPECT_EQ(number(game, "playradiofile", {s("now.wav")}), 1);
  EXPECT_EQ(state(game).radio_queue.size(), 8u);
  EXPECT_EQ(state(game).radio_queue.front(), "now.wav");
  EXPECT_EQ(state(game).radio_queue.back(), "t6.ogg");  // the last one dropped
  EXPECT_EQ(state(game).requested_radio_file, "now.wav");
  // The answer is the number of entries removed, so a second clear gives 0.
  EXPECT_EQ(number(game, "clearradioqueue"), 8);
  EXPECT_EQ(number(game, "clearradioqueue"), 0);
  EXPECT_EQ(number(game, "setradioqueueloop", {n(1)}), 1);
  EXPECT_TRUE(state(game).radio_queue_loop);

  // playradiofile recorded a request above, but that does not count as playing: this query and
  // changeradiotrack depend on playing_radio_track, which is still unset.
  EXPECT_EQ(number(game, "isradioplaying"), 0);
  EXPECT_EQ(number(game, "changeradiotrack"), 0);
  // The test sets the playing track by hand, with the dialogue info whose line it speaks.
  state(game).playing_radio_track = PlayingRadioTrack{"radio\\mojave\\track01.ogg", INFO};
  EXPECT_EQ(number(game, "isradioplaying"), 1);
  EXPECT_EQ(number(game, "changeradiotrack"), 1);
  // One change, not two: the call made while nothing was playing was not counted.
  EXPECT_EQ(state(game).radio_track_changes, 1u);
  EXPECT_EQ(call(game, "getplayingradiotrack"), r(INFO));
  EXPECT_EQ(call(game, "getplayingradiotext"), s("Good evening, Mojave."));
  EXPECT_EQ(call(game, "getplayingradiotrackfilename"), s("radio\\mojave\\track01.ogg"));
  // The track's line as a script rewrote it is the text it plays.
  EXPECT_EQ(number(game, "topicinfosetnthresponsestring", {r(INFO), n(0), s("Rise and shine.")}), 1);
  EXPECT_EQ(call(game, "getplayingradiotext"), s("Rise and shine."));
  // A plain song has no dialogue info, so the reference and text queries fall back to their
  // failure values although a track is playing.
  state(game).playing_radio_track = PlayingRadioTrack{"song.ogg", std::nullopt};
  EXPECT_EQ(call(game, "getplayingradiotrack"), r(0));
  EXPECT_EQ(call(game, "getplayingradiotext"), s(""));
}

TEST_F(Itr1, TheDialogueCameraAndTheView) {
  testing::DataGame g(parts);
  Game& game = g.game;
  // The player must have an inventory with nothing equipped, or the weapon colour cases in the
  // table below would not be refused.
  sim::RefState& player = **sim::ref_mut(game.sim, PLAYER_REF);
  if (!player.inventory) player.inventory.emplace();
  player.inventory->equipped_index.clear();
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    double value;
  };
  // The cases run in order on one game. Fractions are cut, so 3.9 selects mode 3, and a refused
  // value leaves the earlier one in place. The angle setters answer the angle itself.
  // setcameraangle answers 0 even when it stores, so its effect shows just in the state checked
  // afterwards.
  const Case cases[] = {
      {"setdialoguecameramode", {n(4)}, 0},         {"setdialoguecameramode", {n(-1)}, 0},
      {"setdialoguecameramode", {n(3.9)}, 1},       {"setdialoguecameramode", {s("1")}, 0},
      {"setdialoguecamerafixedangle", {n(5)}, 5},   {"setdialoguecamerafixedangle", {n(12)}, 0},
      {"setdialoguecameraangle", {n(12)}, 0},       {"setdialoguecameraangle", {n(7)}, 7},
      {"setdialoguecameradolly", {n(-10), n(20)}, 1}, {"setdialoguecamerashake", {n(-2)}, 1},
      {"setcameraangle", {n(1), n(10), n(20), n(30)}, 0}, {"setcameraangle", {n(0), n(NAN)}, 0},
      {"setdialoguecameradolly", {n(INFINITY)}, 0}, {"setdialoguecamerashake", {n(NAN)}, 0},
      {"getaimzoomfirstpersononly", {}, 0},         {"setaimzoomfirstpersononly", {n(2)}, 1},
      {"getaimzoomfirstpersononly", {}, 1},         {"setdialoguecameraenabled", {}, 1},
      {"setweaponemissivecolor", {n(1), n(0), n(0)}, 0},  // the player holds no weapon
      {"clearweaponemissivecolor", {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(number(game, c.name, c.args), c.value) << c.name;
  const Itr1State& st = state(game);
  EXPECT_EQ(st.dialogue_camera_mode, 3);
  EXPECT_EQ(st.dialogue_camera_fixed_angle, 5);
  EXPECT_EQ(st.dialogue_camera_angle, 7);
  // A negative distance is raised to 0, and leaving out the third argument turns the dolly on.
  EXPECT_EQ(st.dialogue_camera_dolly, (DialogueCameraDolly{0, 20, true}));
  EXPECT_EQ(st.dialogue_camera_shake, 0);
  // The NaN call that came second did not overwrite this override.
  EXPECT_EQ(st.camera_angle_override, (CameraAngleOverride{1, 10, 20, 30}));
  EXPECT_EQ(st.dialogue_camera_enabled, false);
  EXPECT_EQ(number(game, "setdialoguecameradolly", {n(1), n(2), n(0)}), 1);
  EXPECT_FALSE(state(game).dialogue_camera_dolly.on);
  // Exactly -1 selects a shake of 3, whereas the -2 in the table was raised to 0.
  EXPECT_EQ(number(game, "setdialoguecamerashake", {n(-1)}), 1);
  EXPECT_EQ(state(game).dialogue_camera_shake, 3.0);

  // A drawn angle comes from the enabled ones, or from all when none is.
  std::set<double> drawn;
  // An angle of -1 asks for a random one, and the command answers the angle it drew.
  for (int i = 0; i < 40; ++i) drawn.insert(number(game, "setdialoguecameraangle", {n(-1)}));
  EXPECT_GT(drawn.size(), 2u);
  for (double a : drawn) EXPECT_TRUE(a >= 0 && a <= 11) << a;
  // Leaves just angles 2 and 7 enabled, so the draws below must give these two and nothing else.
  for (int a = 0; a < 12; ++a) number(game, "setdialoguecameraangleenabled", {n(a), n(a == 2 || a == 7)});
  drawn.clear();
  for (int i = 0; i < 40; ++i) drawn.insert(number(game, "setdialoguecameraangle", {n(-1)}));
  EXPECT_EQ(drawn, (std::set<double>{2, 7}));
  // Without a second argument the angle is disabled; after the loop none is enabled and the draw
  // falls back to all twelve.
  for (int a = 0; a < 12; ++a) number(game, "setdialoguecameraangleenabled", {n(a)});
  drawn.clear();
  for (int i = 0; i < 60; ++i) drawn.insert(number(game, "setdialoguecameraangle", {n(-1)}));
  EXPECT_GT(drawn.size(), 2u);
  // Each draw takes one value of the game's random stream.
  ChaCha8 copy = game.rng;
  (void)copy.next_u32();
  // The copy has already skipped one value. If the command takes exactly one as well, both streams
  // stand at the same place and their next values agree. Taking more or fewer would shift every
  // later random result of the game.
  number(game, "setdialoguecameraangle", {n(-1)});
  EXPECT_EQ(game.rng.next_u32(), copy.next_u32());

  sim::Inventory& held = *(*sim::ref_mut(game.sim, PLAYER_REF))->inventory;
  // Being equipped takes both parts here: a stack among the items and the form's id in the
  // equipped index.
  held.items[sample::PISTOL] = {snap::ItemStack{1, {}}};
  held.equipped_index = {sample::PISTOL};
  EXPECT_EQ(number(game, "setweaponemissivecolor", {n(1), n(-2), n(300)}), 1);
  // The colour parts are stored as given, without clamping, and the fourth, left out here, becomes
  // 1.
  EXPECT_EQ(state(game).weapon_emissive_color, (std::array<double, 4>{1, -2, 300, 1}));
  EXPECT_EQ(number(game, "clearweaponemissivecolor"), 1);
  EXPECT_EQ(number(game, "clearweaponemissivecolor"), 0);
}

TEST_F(Itr1, TileWatchersAndTextureOverrides) {
  testing::DataGame g(parts);
  Game& game = g.game;
  ui::Ui& ui = *game.ui;
  // The menu has to exist before the markup below can be added under it, and the watch and texture
  // commands look their tiles up there.
  ui.roots.push_back(ui::add_tile(ui, "menu", "StatsMenu", std::nullopt));
  testing::MenuHost host;
  ASSERT_TRUE(ui::inject_text(ui, host, "StatsMenu", R"xml(
<rect name="list"><alpha>255</alpha><string>Hi</string></rect>
<image name="icon"><alpha>1</alpha></image>
<text name="label"><alpha>1</alpha></text>)xml"));

  // The trailing slash is dropped when path and trait are joined, so the stored key has a single
  // separator.
  const double id = number(game, "watchtilevalue", {s("StatsMenu/list/"), s("alpha")});
  EXPECT_EQ(id, 1);
  ASSERT_EQ(state(game).tile_watchers.size(), 1u);
  EXPECT_EQ(state(game).tile_watchers[0].key, "StatsMenu/list/alpha");
  EXPECT_EQ(std::get<double>(state(game).tile_watchers[0].value), 255);
  // Case and the kind of slash do not matter when keys are compared, so this finds the first
  // watcher and answers its id without adding another.
  EXPECT_EQ(number(game, "watchtilevalue", {s("statsmenu\\LIST"), s("Alpha")}), id);  // the same key
  EXPECT_EQ(number(game, "watchtilevalue", {s("StatsMenu/list"), s("string")}), 2);
  EXPECT_EQ(std::get<std::string>(state(game).tile_watchers[1].value), "Hi");
  // A trait the tile lacks may still be watched; its value is held as empty until there is one.
  EXPECT_EQ(number(game, "watchtilevalue", {s("StatsMenu/list"), s("nothing")}), 3);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(state(game).tile_watchers[2].value));
  EXPECT_EQ(number(game, "watchtilevalue", {s("NoSuchMenu/list"), s("alpha")}), 0);
  // x0 to x44 make 45 watchers, which with the three above fill the limit of 48. Their tiles do
  // not exist, but the menu does, and that is enough.
  for (int i = 0; i < 45; ++i) number(game, "watchtilevalue", {s("StatsMenu/x" + std::to_string(i)), s("a")});
  EXPECT_EQ(state(game).tile_watchers.size(), 48u);
  EXPECT_EQ(number(game, "watchtilevalue", {s("StatsMenu/full"), s("a")}), 0);
  // A full list refuses new keys, yet a key already watched still gets its id.
  EXPECT_EQ(number(game, "watchtilevalue", {s("StatsMenu/list"), s("alpha")}), id);
  EXPECT_EQ(number(game, "unwatchtilevalue", {n(2)}), 1);
  EXPECT_EQ(number(game, "unwatchtilevalue", {n(2)}), 0);
  EXPECT_EQ(number(game, "unwatchtilevalue"), 0);
  EXPECT_EQ(number(game, "watchtilevalue", {s("StatsMenu/again"), s("a")}), 49);  // ids are not reused

  struct Offset {
    double x, y;
    std::pair<double, double> stored;
  };
  // Just the part above the floor is kept: -0.25 becomes 0.75 and -1.5 becomes 0.5. For -1e-18 the
  // result 1 - 1e-18 rounds to 1.0 as a double, so it must be turned into 0 to stay below 1.
  const Offset offsets[] = {{1.25, -0.25, {0.25, 0.75}}, {3, -1.5, {0, 0.5}}, {-1e-18, 0, {0, 0}}};
  const ui::TileId icon = *ui::find_tile(ui, "StatsMenu/icon");
  for (const Offset& o : offsets) {
    EXPECT_EQ(number(game, "setuitexoffset", {s("StatsMenu/icon"), n(o.x), n(o.y)}), 1);
    EXPECT_EQ(state(game).ui_tex_offsets.at(icon), o.stored) << o.x;
  }
  EXPECT_EQ(number(game, "setuitexoffset", {s("StatsMenu/label"), n(0.5)}), 0);  // a text tile
  EXPECT_EQ(number(game, "setuitexoffset", {s("StatsMenu/icon"), n(NAN)}), 0);
  EXPECT_EQ(number(game, "setuitexoffset", {s("StatsMenu/none"), n(0.5)}), 0);

  // The counter tells when overrides changed. The blank path is refused and the repeated one
  // changes nothing, so three calls raise it by one.
  const std::uint64_t edits = state(game).ui_texture_edits;
  EXPECT_EQ(number(game, "setuialphamap", {s("StatsMenu/icon"), s("   ")}), 0);
  EXPECT_EQ(number(game, "setuialphamap", {s("StatsMenu/icon"), s(" Interface\\Mask.dds")}), 1);
  EXPECT_EQ(number(game, "setuialphamap", {s("StatsMenu/icon"), s(" Interface\\Mask.dds")}), 1);
  EXPECT_EQ(state(game).ui_texture_edits, edits + 1);
  // The path is trimmed to judge whether it is blank, but stored with its leading space.
  EXPECT_EQ(state(game).ui_alpha_maps.at(icon), " Interface\\Mask.dds");
  EXPECT_EQ(number(game, "setuialphamap", {s("StatsMenu/none"), s("a.dds")}), 0);
}

TEST_F(Itr1, RaceEyesAndEyeMeshes) {
  testing::DataGame g(parts);
  Game& game = g.game;
  // Edited lists are kept by a pair of list number and race, with 1 for the eyes. The lambda
  // returns a copy, and at() throws while the race has no edit, so it may be called just after a
  // successful one.
  const auto eyes = [&] { return module_state(game).record_list_edits.at({1, RACE}); };
  EXPECT_EQ(number(game, "addraceeye", {r(RACE), r(EVEN_EYES)}), 0);  // DATA bit 0 clear
  EXPECT_FALSE(module_state(game).record_list_edits.contains({1, RACE}));
  EXPECT_EQ(number(game, "addraceeye", {r(RACE), r(ODD_EYES)}), 1);
  // The first edit starts from the record's own list and appends to it.
  EXPECT_EQ(eyes(), (std::vector<FormId>{OTHER_EYES, ODD_EYES}));
  EXPECT_EQ(number(game, "addraceeye", {r(RACE), r(ODD_EYES)}), 0);
  EXPECT_EQ(number(game, "addraceeye", {r(ODD_EYES), r(ODD_EYES)}), 0);  // no race
  // The commands refuse duplicates, so the test plants two by hand to show that a removal takes
  // out every copy.
  module_state(game).record_list_edits[{1, RACE}] = {ODD_EYES, OTHER_EYES, ODD_EYES};
  EXPECT_EQ(number(game, "removeraceeye", {r(RACE), r(ODD_EYES)}), 1);
  EXPECT_EQ(eyes(), std::vector<FormId>{OTHER_EYES});
  EXPECT_EQ(number(game, "removeraceeye", {r(RACE), r(ODD_EYES)}), 0);
  EXPECT_EQ(number(game, "clearraceeyes", {r(RACE)}), 1);
  // The empty list stays as an edit. Were the entry erased, the record's own eyes would return and
  // the removal of OTHER_EYES below would succeed.
  EXPECT_TRUE(eyes().empty());
  EXPECT_EQ(number(game, "removeraceeye", {r(RACE), r(OTHER_EYES)}), 0);
  EXPECT_EQ(number(game, "addraceeye", {r(RACE), r(OTHER_EYES)}), 1);
  EXPECT_EQ(eyes(), std::vector<FormId>{OTHER_EYES});

  // One path serves as both members of the pair, and so does an empty second path in the next
  // call.
  EXPECT_EQ(number(game, "seteyemesh", {r(ODD_EYES), s("eyes\\a.nif")}), 1);
  EXPECT_EQ(state(game).eye_mesh_overrides.at(ODD_EYES), (std::pair<std::string, std::string>{"eyes\\a.nif", "eyes\\a.nif"}));
  EXPECT_EQ(number(game, "seteyemesh", {r(ODD_EYES), s("m"), s("")}), 1);
  EXPECT_EQ(state(game).eye_mesh_overrides.at(ODD_EYES).second, "m");
  EXPECT_EQ(number(game, "seteyemesh", {r(ODD_EYES), s("m"), s("t")}), 1);
  EXPECT_EQ(state(game).eye_mesh_overrides.at(ODD_EYES).second, "t");
  EXPECT_EQ(number(game, "seteyemesh", {r(RACE), s("m")}), 0);
  EXPECT_EQ(number(game, "cleareyemesh", {r(ODD_EYES)}), 1);
  EXPECT_FALSE(state(game).eye_mesh_overrides.contains(ODD_EYES));
}

TEST_F(Itr1, HairCombatSkillInfoFlagsAndWorldMaps) {
  testing::DataGame g(parts);
  Game& game = g.game;
  // Colour parts keep their low eight bits: 300 - 256 = 44, and -1 becomes 255. The call is made
  // on a placed actor, but the colour is stored on its base form.
  EXPECT_EQ(number(game, "sethaircoloralt", {n(300), n(-1), n(255)}, SETTLER_REF), 1);
  EXPECT_EQ(get_form_field(game, SETTLER, "HCLR", "red"), n(44));
  // Red sits in the lowest byte, then green, then blue: 44 + 65280 + 16711680 = 16777004. With a
  // part number, 1 gives red and 2 gives green.
  EXPECT_EQ(number(game, "gethaircoloralt", {}, SETTLER_REF), 44 + 255 * 256 + 255 * 65536);
  EXPECT_EQ(number(game, "gethaircoloralt", {n(2)}, SETTLER_REF), 255);
  EXPECT_EQ(number(game, "gethaircoloralt", {n(1), r(SETTLER)}), 44);
  EXPECT_EQ(number(game, "sethaircoloralt", {n(1)}, DOG_REF), 0);  // a creature
  // The refused call must not have stored a colour on the creature's base.
  EXPECT_EQ(get_form_field(game, DOG, "HCLR", "red"), std::nullopt);
  EXPECT_EQ(number(game, "gethaircoloralt"), 0);
  // A clone of the NPC is an NPC, with its source's colour.
  const ScriptValue clone = call(game, "tempcloneform", {r(SETTLER)});
  ASSERT_NE(clone.as_ref(), nullptr);
  EXPECT_EQ(number(game, "gethaircoloralt", {n(1), clone}), 44);

  struct Skill {
    ScriptValue given;
    double stored;
  };
  // The skill is clamped to 0 to 255, unlike the hair colour, which wraps: 300 becomes 255 here.
  // NaN and text count as 0, and the command still answers 1.
  const Skill skills[] = {{n(300), 255}, {n(-5), 0}, {n(42.9), 42}, {n(NAN), 0}, {s("7"), 0}};
  for (const Skill& k : skills) {
    EXPECT_EQ(number(game, "setcreaturecombatskill", {k.given}, DOG_REF), 1);
    EXPECT_EQ(get_form_field(game, DOG, "DATA", "combat_skill"), n(k.stored));
  }
  EXPECT_EQ(number(game, "setcreaturecombatskill", {n(5)}, SETTLER_REF), 0);

  EXPECT_EQ(number(game, "getdialogueinfoflags", {r(INFO)}), 0x10);
  // The flags are replaced, not merged: 0x10 is gone and 0x5 remains.
  EXPECT_EQ(number(game, "setdialogueinfoflags", {r(INFO), n(0x5)}), 1);
  EXPECT_EQ(number(game, "getdialogueinfoflags", {r(INFO)}), 0x5);
  // The dialogue lookup must see the edited flags too, not just the command that reads them back.
  EXPECT_EQ(dialogue_info_lookup(game, INFO)->flags, 0x5);
  EXPECT_EQ(number(game, "setdialogueinfoflags", {r(SETTLER), n(1)}), 0);
  EXPECT_EQ(number(game, "getdialogueinfoflags", {r(SETTLER)}), 0);

  EXPECT_EQ(number(game, "getworldspaceoffsetx", {r(SPACE)}), 10);
  EXPECT_EQ(number(game, "getworldspaceoffsety", {r(SPACE)}), -4);
  EXPECT_EQ(number(game, "getworldspaceoffsetscale", {r(SPACE)}), 2.5);
  EXPECT_EQ(number(game, "getworldspaceoffsetx", {r(SETTLER_REF)}), 0);
}

TEST_F(Itr1, ItemModFlagsThroughTemporaryInventoryReferences) {
  testing::DataGame g(parts);
  Game& game = g.game;
  sim::RefState& chest = **sim::ref_mut(game.sim, sample::CHEST_REF);
  if (!chest.inventory) chest.inventory.emplace();
  // Two pistols in one stack, so that changing the mods of one has to split it.
  chest.inventory->items[sample::PISTOL] = {snap::ItemStack{2, {}}};
  game.temp_inventory_refs = {{sample::CHEST_REF, sample::PISTOL}};
  // Temporary references are numbered by their position in the list: this id is entry 0, and the
  // one after it, tried below, has no entry.
  const FormId temp = 0xFE400000;
  EXPECT_EQ(number(game, "getitemmodflags", {}, temp), 0);
  // 9 is 1001 in binary; its low three bits leave 1.
  EXPECT_EQ(number(game, "setitemmodflags", {n(9)}, temp), 1);
  const auto& stacks = (*sim::ref_mut(game.sim, sample::CHEST_REF))->inventory->items.at(sample::PISTOL);
  // One pistol moved to a stack of its own with the new mods, while the other keeps 0.
  ASSERT_EQ(stacks.size(), 2u);
  std::set<std::uint8_t> mods;
  for (const snap::ItemStack& st : stacks) mods.insert(st.extra.mods);
  EXPECT_EQ(mods, (std::set<std::uint8_t>{0, 1}));  // 9 masked to its low three bits
  EXPECT_EQ(number(game, "getitemmodflags", {}, temp + 1), 0);  // no such slot
  EXPECT_EQ(number(game, "getitemmodflags", {}, sample::CHEST_REF), 0);
  EXPECT_EQ(number(game, "setitemmodflags", {}, sample::CHEST_REF), 0);
}

}  // namespace
}  // namespace ziz::game

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

TEST(Itr1Keys, EachSuccessfulKeyCallRaisesItsEventWithTheKeyAndOwner) {
  constexpr FormId FN_DISABLED = 0x4201, FN_ENABLED = 0x4202;
  // The first handler overwrites its globals with the key and owner, so the last event shows; the
  // second adds up its keys, so the sum shows which releases raised an event.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_DISABLED, "FnKeyOff",
       "scn FnKeyOff\nfloat k\nfloat o\nBegin Function {k, o}\n  set RunsA to k\n  set RunsB to o\nEnd\n"},
      {FN_ENABLED, "FnKeyOn",
       "scn FnKeyOn\nfloat k\nfloat o\nBegin Function {k, o}\n  set RunsC to RunsC + k\nEnd\n"},
  });
  Game g = cooked->new_game();
  // Both handlers must be in place before the first key call, so a failed registration ends the
  // test.
  for (const auto& [event, fn] : {std::pair{"ITR:OnKeyDisabled", FN_DISABLED}, std::pair{"ITR:OnKeyEnabled", FN_ENABLED}})
    ASSERT_TRUE(event_command(g, script::EventRequest{script::EventRequest::SetHandler{event, ScriptValue::ref(fn), {}, false}},
                              "Test", nullptr));
  const auto call = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g, CommandContext{}, name, false, 0, args);
  };
  // Key 0 is outside the accepted range. RunsA would also be 0 after an event for key 0, so the
  // answer of 0 is checked as well.
  EXPECT_EQ(call("disablekeyex", {n(0), n(7)}), CommandResult{n(0)});
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_A), 0.0f);  // a refused key raises nothing
  EXPECT_EQ(call("disablekeyex", {n(30), n(7)}), CommandResult{n(1)});
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_A), 30.0f);
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_B), 7.0f);
  // Releasing a key nobody holds still tells the handlers.
  EXPECT_EQ(call("enablekeyex", {n(31)}), CommandResult{n(1)});
  EXPECT_EQ(call("enablekeyex", {n(30), n(7)}), CommandResult{n(1)});
  // 31 + 30: both releases reached the handler, the one for the key nobody held included.
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_C), 61.0f);
}


// GetCurrentEventName inside a key handler answers the name with its
// capitals: Sv_Compare with 1 compares case and gives 0 only for the same text.
TEST(Itr1Keys, HandlersSeeTheEventNameWithItsCapitals) {
  constexpr FormId FN_NAME = 0x4203;
  // The handler adds 1 for the disable name, 10 for the enable name and 100 for anything else, so
  // one global tells which names were seen and how often.
  std::unique_ptr<testing::CookedGame> cooked = testing::cooked_game_with_scripts({
      {FN_NAME, "FnKeyName",
       "scn FnKeyName\nfloat k\nfloat o\nstring_var s\nBegin Function {k, o}\n  let s := GetCurrentEventName\n"
       "  if eval (Sv_Compare s, \"ITR:OnKeyDisabled\", 1) == 0\n    set RunsA to RunsA + 1\n"
       "  elseif eval (Sv_Compare s, \"ITR:OnKeyEnabled\", 1) == 0\n    set RunsA to RunsA + 10\n"
       "  else\n    set RunsA to RunsA + 100\n  endif\nEnd\n"},
  });
  Game g = cooked->new_game();
  for (const char* event : {"ITR:OnKeyDisabled", "ITR:OnKeyEnabled"})
    ASSERT_TRUE(event_command(
        g, script::EventRequest{script::EventRequest::SetHandler{event, ScriptValue::ref(FN_NAME), {}, false}}, "Test",
        nullptr));
  const auto call = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(g, CommandContext{}, name, false, 0, args);
  };
  EXPECT_EQ(call("disablekeyex", {n(30), n(7)}), CommandResult{n(1)});
  EXPECT_EQ(call("enablekeyex", {n(30), n(7)}), CommandResult{n(1)});
  // 1 + 10: each name was seen once with its exact capitals; a name in lower case would have added
  // 100.
  EXPECT_EQ(sim::global_value(g.sim, testing::runs_sample::RUNS_A), 11.0f);
}

}  // namespace
}  // namespace ziz::game
