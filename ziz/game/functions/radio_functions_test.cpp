/*
 * Checks the radio, music and sound functions by the state they leave in Game, since their return
 * values say little. The direct tests share one game within a test and build on what earlier calls
 * left, so their calls are in a fixed order. The last test sends the same functions through script
 * text, where stations, tracks and sounds are given by registered names and receivers are written
 * before the dot.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

// Arbitrary form ids that the direct tests pass as they are; the script test gives names to three
// of them.
constexpr FormId STATION = 0x7200, OTHER_STATION = 0x7201, MUSIC = 0x7300, SOUND = 0x7400;

class RadioFunctions : public ::testing::Test {
 protected:
  // Must come before the game, whose initializer uses it.
  std::unique_ptr<CookedGame> cooked = functions_cooked_game();
  Game game = cooked->new_game();
};

// Walks the radio through a sequence of commands and compares switch, station, error and counter
// after each one.
TEST_F(RadioFunctions, PipBoyRadioCommands) {
  struct Case {
    std::vector<CallArg> args;
    bool on;
    std::optional<FormId> station;
    // Empty means that the call must succeed.
    std::optional<std::string> error = {};
  };
  // The cases run on one game, so each expected state includes what earlier cases left. The radio
  // is on through the third case and off from the fourth, which is why the same "tune" that worked
  // before has no effect in the fifth. Moving a case changes what its neighbours should expect.
  const Case cases[] = {
      {{num_arg(1.7), ref_arg(STATION)}, true, STATION},  // 1.7 is the command "1"
      {{text_arg("  Tune "), ref_arg(OTHER_STATION)}, true, OTHER_STATION},
      {{text_arg("TUNE")}, true, std::nullopt},  // tuning to nothing clears the station
      {{code_arg(0)}, false, std::nullopt},
      {{text_arg("tune"), ref_arg(STATION)}, false, std::nullopt},  // off: tuning changes nothing
      {{ref_arg(0x14)}, false, std::nullopt, "PipBoyRadio: unknown command Some(\"20\")"},
      {{}, false, std::nullopt, "PipBoyRadio: unknown command None"},
      {{text_arg("louder")}, false, std::nullopt, "PipBoyRadio: unknown command Some(\"louder\")"},
      // The command's quotes and line breaks are escaped, so the text stays one quoted word.
      {{text_arg("say \"hi\"\nnow")}, false, std::nullopt,
       "PipBoyRadio: unknown command Some(\"say \\\"hi\\\"\\nnow\")"},
  };
  // Starts from the game's own count, so the test does not depend on it being zero.
  std::uint32_t count = game.radio_commands;
  for (const Case& c : cases) {
    const CallOutcome out = call_function(game, "PipBoyRadio", c.args);
    EXPECT_EQ(out.error, c.error);
    EXPECT_EQ(game.pipboy_radio_on, c.on);
    EXPECT_EQ(game.pipboy_station, c.station);
    EXPECT_EQ(game.radio_commands, ++count);  // counted also when the call fails
  }
  // Switched on first, because the table leaves the radio off and PipBoyRadioOff would otherwise
  // have nothing to show.
  call_function(game, "PipBoyRadio", {num_arg(1)});
  call_function(game, "PipBoyRadioOff");
  EXPECT_FALSE(game.pipboy_radio_on);
  EXPECT_EQ(game.radio_commands, count + 2);
}

// Follows one raider's radio through both argument shapes, then checks that conversations are
// listed in call order.
TEST_F(RadioFunctions, NpcRadiosAndConversations) {
  const FormId raider = sample::RAIDER_REF;
  call_function(game, "SetNPCRadio", {num_arg(1), ref_arg(STATION)}, raider);
  call_function(game, "SetNPCRadio", {num_arg(1), ref_arg(OTHER_STATION)}, raider);  // keeps the first
  EXPECT_EQ(game.npc_radios, (std::map<FormId, FormId>{{raider, STATION}}));
  // The station named here is not the one the raider has, yet the radio goes: with 0 the second
  // argument plays no part.
  call_function(game, "SetNPCRadio", {num_arg(0), ref_arg(OTHER_STATION)}, raider);
  EXPECT_TRUE(game.npc_radios.empty());
  // A single argument is taken as the station, with no switch before it.
  call_function(game, "SetNPCRadio", {ref_arg(OTHER_STATION)}, raider);
  EXPECT_EQ(game.npc_radios, (std::map<FormId, FormId>{{raider, OTHER_STATION}}));
  // Text that is no number fails as the switch and is reported as a missing parameter.
  EXPECT_EQ(call_function(game, "SetNPCRadio", {text_arg("x"), ref_arg(STATION)}, raider).error,
            "parameter 1 is missing");
  // The receiver is checked before the arguments, so its error comes first.
  EXPECT_EQ(call_function(game, "SetNPCRadio", {num_arg(1)}).error, "no calling reference");

  call_function(game, "StartRadioConversation", {ref_arg(STATION)}, raider);
  // Without an argument the conversation is still recorded, with an empty second half.
  call_function(game, "StartRadioConversation", {}, raider);
  EXPECT_EQ(game.radio_conversations, (std::vector<std::pair<FormId, std::optional<FormId>>>{
                                          {raider, STATION}, {raider, std::nullopt}}));
  EXPECT_EQ(call_function(game, "StartRadioConversation").error, "no calling reference");
  const std::uint32_t updates = game.radio_station_updates;
  call_function(game, "ForceRadioStationUpdate");
  EXPECT_EQ(game.radio_station_updates, updates + 1);
}

// Plays one track more than either list can hold, to show which end each of them gives up.
TEST_F(RadioFunctions, MusicHistoryKeeps256) {
  // Capturing happens only while this optional list exists, so it has to be created before the
  // first track.
  game.capture_list.emplace();
  for (FormId i = 0; i < 257; ++i) ASSERT_EQ(call_function(game, "PlayMusic", {ref_arg(MUSIC + i)}).error, std::nullopt);
  ASSERT_EQ(game.music_history.size(), 256u);
  // With 257 tracks numbered 0 to 256, the history has dropped number 0 and begins at 1.
  EXPECT_EQ(game.music_history.front(), MUSIC + 1);
  EXPECT_EQ(game.music_history.back(), MUSIC + 256);
  EXPECT_EQ(game.current_music, MUSIC + 256);
  EXPECT_EQ(game.capture_list->size(), 256u);  // full at 256
  // The capture list still begins with track 0: it refused the last track instead of dropping the
  // first.
  EXPECT_EQ(game.capture_list->front(), (std::pair<std::uint16_t, FormId>{1, MUSIC}));
  EXPECT_EQ(call_function(game, "PlayMusic").error, "parameter 1 is not a form");
}

// Compares a sound played without a place to one played from the raider. Positions are counted
// from the size before the calls, so sounds already in the list do not matter.
TEST_F(RadioFunctions, SoundsAreRecorded) {
  const std::size_t before = game.recent_sounds.size();
  call_function(game, "PlaySound", {ref_arg(SOUND), num_arg(1)});
  call_function(game, "PlaySound3D", {ref_arg(SOUND + 1)}, sample::RAIDER_REF);
  ASSERT_EQ(game.recent_sounds.size(), before + 2);
  const SoundRequest& flat = game.recent_sounds[before];
  EXPECT_EQ(flat.emitter, std::nullopt);
  EXPECT_EQ(flat.sound, SOUND);
  EXPECT_TRUE(flat.flag);
  const SoundRequest& placed = game.recent_sounds[before + 1];
  EXPECT_EQ(placed.emitter, sample::RAIDER_REF);
  EXPECT_FALSE(placed.flag);
  // Neither handler fills in an instance, so the difference comes from play_sound_event, which
  // both go through.
  EXPECT_NE(placed.instance, flat.instance);
  // The sound is checked before the calling reference.
  EXPECT_EQ(call_function(game, "PlaySound3D").error, "parameter 1 is not a form");
  EXPECT_EQ(call_function(game, "PlaySound3D", {ref_arg(SOUND)}).error, "no calling reference");
}

TEST(RadioFunctionsScripts, EachFunctionFromScriptText) {
  using namespace testing::actors_sample;
  // Names and parameter types are registered before the cases run, as the script texts refer to
  // both.
  testing::ActorParts parts;
  parts.add_script_library();
  parts.name(STATION, "Station", "TACT");
  parts.name(MUSIC, "Tune", "MUSC");
  parts.name(SOUND, "Beep", "SOUN");
  parts.declare("PipBoyRadio", {"Integer", "form"});
  parts.declare("SetNPCRadio", {"Integer", "form"});
  for (const char* f : {"StartRadioConversation", "PlayMusic", "PlaySound3D"}) parts.declare(f, {"form"});
  parts.declare("PlaySound", {"form", "Integer"});
  // Most scripts end by setting ActorsResult to 1, because what counts is the check of the game
  // afterwards. In the SetNPCRadio case the dog gets a station by the one-argument shape and loses
  // it again with 0, so only the settler's radio is left.
  const testing::ConsoleCase cases[] = {
      {"PipBoyRadio 1 Station\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_TRUE(g.pipboy_radio_on);
         EXPECT_EQ(g.pipboy_station, STATION);
       }},
      {"PipBoyRadio 1\nPipBoyRadioOff\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_FALSE(g.pipboy_radio_on);
         // An exact count works because each case has a game of its own: the command from the case
         // above is not included.
         EXPECT_EQ(g.radio_commands, 2u);
       }},
      {"PipBoyRadio 7\nset ActorsResult to 1", 1, {}, {}, "PipBoyRadio: unknown command Some(\"7\")"},
      {"SettlerRef.SetNPCRadio 1 Station\nDogRef.SetNPCRadio Station\nDogRef.SetNPCRadio 0 Station\nset ActorsResult "
       "to 1",
       1, {}, [](Game& g) { EXPECT_EQ(g.npc_radios, (std::map<FormId, FormId>{{SETTLER_REF, STATION}})); }},
      {"SettlerRef.StartRadioConversation Station\nForceRadioStationUpdate\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_EQ(g.radio_conversations.size(), 1u);
         EXPECT_EQ(g.radio_station_updates, 1u);
       }},
      {"set ActorsResult to SettlerRef.GetBroadcastState", 0},
      {"PlayMusic Tune\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_EQ(g.current_music, MUSIC); }},
      {"PlaySound Beep\nSettlerRef.PlaySound3D Beep\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         ASSERT_EQ(g.recent_sounds.size(), 2u);
         // The second sound is the one played by the settler, as sounds are listed in the order of
         // the calls.
         EXPECT_EQ(g.recent_sounds[1].emitter, SETTLER_REF);
       }},
      {"PlaySound3D Beep\nset ActorsResult to 1", 1, {}, {}, "no calling reference"},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
