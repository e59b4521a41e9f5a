/*
 * Calls the request functions and checks the state they leave in the game: menus, counters, flags,
 * queues and maps. The first tests pass ready-made arguments through call_function, which shows
 * conversions and error texts directly. The RequestScripts fixture then runs the functions from
 * script text, so that names of forms and declared parameter types take part as well. Requests
 * stay in the game until a host takes them, and no host runs here, so within one test they add up
 * or replace each other in call order. The final test covers the video path helper, which needs no
 * game.
 */
#include "ziz/game/functions/request_functions.hpp"

#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/queries.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

// Ids shared by request_game and the RequestScripts fixture. In both, LOCKED carries the flag that
// makes a challenge start locked and OPEN does not.
constexpr FormId MESSAGE = 0x7000;
constexpr FormId LOCKED = 0x7100, OPEN = 0x7101;

// Extends the sample data with one message and two challenges, then cooks it into a game that the
// tests can start from.
std::unique_ptr<CookedGame> request_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  data.messages.emplace(MESSAGE, snap::MessageData{});
  snap::ChallengeData locked;
  // Bit 0 is the one challenge_locked reads.
  locked.flags = 1;
  data.challenges.emplace(LOCKED, locked);
  data.challenges.emplace(OPEN, snap::ChallengeData{});
  snap::SimData sim = sample_game_sim_data();
  // The attributes page reads the player's S.P.E.C.I.A.L.
  std::get<snap::BaseActor>(sim.bases.at(PLAYER_BASE).data).special = std::array<std::uint8_t, 7>{5, 5, 5, 5, 5, 5, 5};
  return written_cooked_game(sim, sample_game_world_data(), data, sample_records(1));
}

TEST(RequestFunctions, CharacterMenuRequests) {
  auto cooked = request_game();
  Game g = cooked->new_game();
  // Given and stored counts: a negative one becomes 0, a fraction is dropped, and a number past
  // the 32-bit range stops at its limit.
  const std::pair<double, std::uint64_t> tags[] = {{-3, 0}, {3.9, 3}, {1e12, 2147483647}};
  for (auto [given, want] : tags) {
    call_function(g, "AddTagSkills", {num_arg(given)});
    EXPECT_EQ(g.added_tag_skills, want);
  }
  // Checked before the points functions run, so it is AddTagSkills that opened the character menu.
  EXPECT_EQ(g.menu, 1048);
  call_function(g, "AddSPECIALPoints", {num_arg(5)});
  // The first number is the kind of request: 0 when points are added, 1 when an amount is stated.
  // The next call carries the same 5, so the kind alone tells the two requests apart.
  EXPECT_EQ(g.special_points, (SpecialPointsRequest{0, 5}));
  call_function(g, "ShowSPECIALBookMenuParams", {num_arg(5)});
  EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, 5}));
  // The missing parameter is found before the request is written, so the one from the previous
  // call is still there afterwards.
  EXPECT_EQ(call_function(g, "AddSPECIALPoints").error, "parameter 1 is missing");
  EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, 5}));
}

TEST(RequestFunctions, TheAttributesPageKeepsItsPoints) {
  auto cooked = request_game();
  Game g = cooked->new_game();
  // Seven attributes at 5 make the sum of 35 that the cases below expect.
  for (std::string_view name : sim::SPECIAL_NAMES) ASSERT_TRUE(sim::set_special_value(g.sim, PLAYER_REF, name, 5));
  ziz::testing::CapturingSink sink;
  // unit is the name of the script the call comes from, which decides whether the revision rule
  // applies; logged says whether that rule should leave its line in the log.
  struct Case {
    const char* unit;
    double points;
    std::int32_t want;
    bool logged;
  };
  // The script is recognised by record type and id without regard to case, under any plugin name,
  // but there has to be a plugin part. In a recognised script 0 is raised to 35 and 40 stays 40,
  // and the line is logged both times. In the others 0 stays 0.
  const Case cases[] = {
      {"FalloutNV.esm|SCPT 0x001164A4", 0, 35, true},
      {"Other.esp|scpt 0x001164a4", 0, 35, true},
      {"FalloutNV.esm|SCPT 0x001164A4", 40, 40, true},
      {"FalloutNV.esm|SCPT 0x00000001", 0, 0, false},
      {"SCPT 0x001164A4", 0, 0, false},  // no plugin part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // The sink is shared by the cases; without this, lines of earlier cases would be counted
    // again.
    sink.clear();
    call_function(g, "SetSPECIALPoints", {num_arg(c.points)}, std::nullopt, c.unit);
    EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, c.want}));
    const auto logged = sink.events("ziz_game::revision", log::Level::info);
    // An ASSERT rather than an EXPECT, because the next check reads the first event and must not
    // run on an empty list.
    ASSERT_EQ(logged.size(), c.logged ? 1u : 0u);
    if (c.logged) {
      // The message prints the converted integer and this side prints a double; for whole numbers
      // such as 40 both come out as "40".
      EXPECT_EQ(logged[0].message, fmt::format("revision: keeps the S.P.E.C.I.A.L. (35 points, not {}) on the attributes page",
                                               c.points));
    }
  }

  // Seven attributes at the 32-bit limit add up to that limit, not past it.
  for (std::string_view name : sim::SPECIAL_NAMES) ASSERT_TRUE(sim::set_special_value(g.sim, PLAYER_REF, name, 3e9f));
  // Each attribute of 3e9 is first held at 2147483647, and the sum of the seven is then held at
  // the same limit. A 32-bit sum would have overflowed at the second attribute.
  call_function(g, "SetSPECIALPoints", {num_arg(0)}, std::nullopt, cases[0].unit);
  EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, INT32_MAX}));
}

TEST(RequestFunctions, TutorialsQuestsAndChallenges) {
  auto cooked = request_game();
  Game g = cooked->new_game();
  g.menu = 1002;  // the inventory
  call_function(g, "ShowTutorialMenu", {ref_arg(MESSAGE)});
  EXPECT_EQ(g.menu, 1059);
  // The inventory was open, so it is remembered as the menu to return to.
  EXPECT_EQ(g.menu_under, 1002);
  call_function(g, "ShowTutorialMenu", {ref_arg(MESSAGE)});
  EXPECT_EQ(g.menu_under, 1002);  // the tutorial menu is up: no menu changes
  // Two calls with the same message leave one entry in the queue.
  EXPECT_EQ(g.tutorial, std::vector<std::uint32_t>{MESSAGE});
  // Errors label a form by its name where it has one; the unknown id 0x1234 further down is
  // printed as eight hex digits instead.
  EXPECT_EQ(call_function(g, "ShowTutorialMenu", {ref_arg(game_sample::FACTION)}).error, "PowderGangers is not a message");

  EXPECT_EQ(call_function(g, "ForceActiveQuest", {ref_arg(game_sample::START_QUEST)}).value, CallValue::num(0));
  EXPECT_EQ(g.active_quest, game_sample::START_QUEST);
  // One change counted for the one successful call.
  EXPECT_EQ(g.active_quest_changes, 1u);
  EXPECT_EQ(call_function(g, "ForceActiveQuest", {ref_arg(0x1234)}).error, "0x00001234 is not a quest");

  EXPECT_EQ(call_function(g, "ChallengeLocked", {ref_arg(OPEN)}).value, CallValue::num(0));
  // There is no progress entry yet, and for a challenge with the flag that counts as locked.
  EXPECT_EQ(call_function(g, "ChallengeLocked", {ref_arg(LOCKED)}).value, CallValue::num(1));
  // The subscript creates the progress entry, so the next call finds one that is unlocked.
  g.player.challenges[LOCKED].unlocked = true;
  EXPECT_EQ(call_function(g, "ChallengeLocked", {ref_arg(LOCKED)}).value, CallValue::num(0));
  // The id exists as a message, yet it is refused because the lookup is among the challenges.
  EXPECT_EQ(call_function(g, "ChallengeLocked", {ref_arg(MESSAGE)}).error, "0x00007000 is not a challenge");
}

TEST(RequestFunctions, CellsWatersCountersAndFlags) {
  auto cooked = request_game();
  Game g = cooked->new_game();
  // The sample cell belongs to a worldspace, which makes it an exterior one.
  EXPECT_EQ(call_function(g, "ResetInterior", {ref_arg(sample::CELL)}).error,
            "0x00002000 is an exterior cell: ResetInterior refused");
  // Asked twice, kept once: the cells waiting for a reset form a set.
  call_function(g, "ResetInterior", {ref_arg(sample::INTERIOR)});
  call_function(g, "ResetInterior", {ref_arg(sample::INTERIOR)});
  EXPECT_EQ(g.cells_to_reset, (FormSet{sample::INTERIOR}));

  call_function(g, "RemapWaterType", {ref_arg(0x10), ref_arg(0x20)});
  call_function(g, "RemapWaterType", {ref_arg(0x20), ref_arg(0x10)});
  // Two opposite mappings are two entries; neither replaces nor cancels the other.
  EXPECT_EQ(g.forms.water_remaps.size(), 2u);
  call_function(g, "RemapWaterType", {ref_arg(0x10), ref_arg(0x10)});
  // Mapping 0x10 to itself took away its own entry and left the one that leads to it.
  EXPECT_EQ(g.forms.water_remaps, (std::map<FormId, FormId>{{0x20, 0x10}}));

  // ForceSave appears twice to show that requests are counted. The other six names appear once,
  // which gives the sums of 3 and 2 below.
  for (const char* f : {"ForceSave", "ForceSave", "SystemSave", "Autosave", "ExitGame", "ResetPipboyManager", "DisableAllMines"})
    call_function(g, f);
  EXPECT_EQ(g.save_requests, 2u);
  EXPECT_EQ(g.system_save_requests + g.autosave_requests + g.exit_requests, 3u);
  EXPECT_EQ(g.pipboy_reset_requests + g.disable_mines_requests, 2u);

  call_function(g, "EnableLoadingMenu", {num_arg(0)});
  EXPECT_FALSE(g.loading_menu);
  // A text argument counts as true, so the flag goes on.
  call_function(g, "EnableLoadingMenu", {text_arg("x")});
  EXPECT_TRUE(g.loading_menu);
  call_function(g, "EnableLoadingMenu", {num_arg(0)});
  EXPECT_TRUE(g.loading_menu);  // a 0 leaves it
  // NaN is not zero and so counts as true. The call after it has no argument and switches the flag
  // off, unlike EnableLoadingMenu, where a missing argument means on.
  call_function(g, "AutoDisplayObjectives", {num_arg(std::nan(""))});
  EXPECT_TRUE(g.player.auto_objectives);
  call_function(g, "AutoDisplayObjectives");
  EXPECT_FALSE(g.player.auto_objectives);
}

TEST(RequestFunctions, WindSpeedOfTheWeather) {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  // Speeds and their expected answers: 510 / 255 is 2 and is held at 1, while 51 / 255 is 0.2. A
  // new game is built for each, so the edit made at the end of one round does not reach the next.
  for (auto [speed, want] : {std::pair{510, 1.0}, std::pair{51, 0.2}}) {
    esm::RecordHeader h{esm::make_signature("WTHR"), 0, 0, game_sample::WEATHER, 0, 15, 0};
    // The weather's record with one field, DATA, whose wind_speed the function reads. The doubled
    // braces are fmt's escape for literal ones.
    const std::vector<StoredRecord> records{
        {game_sample::WEATHER, h, {}, 0,
         std::vector<std::pair<std::string, std::string>>{
             {"DATA", fmt::format("{{\"flags\":1,\"wind_speed\":{}}}", speed)}}}};
    auto cooked = written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, records);
    Game g = cooked->new_game();
    // A new game already shows the sample weather, as the 0 after the reset below confirms.
    EXPECT_NEAR(call_function(g, "GetWindSpeed").value.number, want, 1e-12) << speed;
    g.weather_shown.reset();
    EXPECT_EQ(call_function(g, "GetWindSpeed").value, CallValue::num(0));
    // With no weather on show, the override is the one that answers.
    g.weather_override = WeatherOverride{game_sample::WEATHER};
    EXPECT_NEAR(call_function(g, "GetWindSpeed").value.number, want, 1e-12);
    // A script's edit of the weather's record is what blows.
    set_form_field(g.field_edits, game_sample::WEATHER, "DATA/wind_speed", script::ScriptValue::num(102));
    // 102 / 255 is 0.4 in both rounds, whatever speed the stored record holds.
    EXPECT_NEAR(call_function(g, "GetWindSpeed").value.number, 0.4, 1e-12) << speed;
  }
}

// The actors' game with a tutorial message, a quest, three challenges (one
// locked, one done in two steps) and two waters by name.
class RequestScripts : public ::testing::Test {
 protected:
  // TWICE is the challenge that takes two steps; LAKE and POND are waters that exist here by name
  // and type alone.
  static constexpr FormId QUEST = 0x7200, TWICE = 0x7102, LAKE = 0x7300, POND = 0x7301;
  testing::ActorParts parts;

  // Scripts refer to forms by name, so each form used in a case gets one here, and each function
  // that takes arguments has its parameter types declared.
  RequestScripts() {
    parts.add_script_library();
    parts.name(MESSAGE, "Tip", "MESG");
    parts.data.messages.emplace(MESSAGE, snap::MessageData{});
    parts.name(QUEST, "MyQuest", "QUST");
    parts.data.quests.emplace(QUEST, snap::QuestData{});
    snap::ChallengeData locked, twice;
    locked.flags = 1;
    // At a step of 1 per call, the challenge is completed by the second call.
    twice.threshold = 2;
    parts.data.challenges.emplace(LOCKED, locked);
    parts.data.challenges.emplace(OPEN, snap::ChallengeData{});
    parts.data.challenges.emplace(TWICE, twice);
    parts.data.scripted_challenges = {{LOCKED, 0}, {TWICE, 0}};  // Open is no scripted challenge
    parts.name(LOCKED, "Locked", "CHAL");
    parts.name(OPEN, "Open", "CHAL");
    parts.name(TWICE, "Twice", "CHAL");
    parts.name(LAKE, "Lake", "WATR");
    parts.name(POND, "Pond", "WATR");
    parts.name(sample::CELL, "SampleCell", "CELL");
    parts.name(sample::INTERIOR, "Vault", "CELL");
    // Numeric parameters here, forms in the two declarations that follow. Functions called without
    // arguments, such as ForceSave, are not declared.
    for (const char* f : {"AddTagSkills", "AddSPECIALPoints", "SetSPECIALPoints", "ShowSPECIALBookMenuParams",
                          "EnableLoadingMenu", "AutoDisplayObjectives"})
      parts.declare(f, {"Integer"});
    for (const char* f : {"ShowTutorialMenu", "ForceActiveQuest", "ChallengeLocked", "IncrementScriptedChallenge",
                          "ResetInterior"})
      parts.declare(f, {"form"});
    parts.declare("RemapWaterType", {"form", "form"});
  }
  void run(const testing::ConsoleCase& c) const { testing::run_console_case(parts, c); }
  // Looks the entry up without creating it, so that a check does not alter the game. An untouched
  // challenge reads as default progress.
  static ChallengeProgress progress(const Game& g, FormId challenge) {
    auto it = g.player.challenges.find(challenge);
    return it == g.player.challenges.end() ? ChallengeProgress{} : it->second;
  }
};

TEST_F(RequestScripts, EachFunctionFromScriptText) {
  // A case gives the script, the value expected in ActorsResult, a check of the game and, where
  // the call fails, the error text. Most scripts end by setting the result to 1, which shows that
  // the script ran to its end even after a failed call. Cases that expect no challenge progress at
  // all come after ones that make some, so each relies on starting with a fresh game.
  const testing::ConsoleCase cases[] = {
      {"AddTagSkills 3\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // The same outcome as a direct call: the count is stored and the character menu is open.
         EXPECT_EQ(g.added_tag_skills, 3u);
         EXPECT_EQ(g.menu, 1048);
       }},
      {"AddSPECIALPoints 5\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.special_points, (SpecialPointsRequest{0, 5})); }},
      {"SetSPECIALPoints 4\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, 4})); }},
      {"ShowSPECIALBookMenuParams 2\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.special_points, (SpecialPointsRequest{1, 2})); }},
      {"ShowTutorialMenu Tip\nShowTutorialMenu Tip\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // The repeated call neither queues the message again nor changes the menu.
         EXPECT_EQ(g.tutorial, std::vector<std::uint32_t>{MESSAGE});
         EXPECT_EQ(g.menu, 1059);
       }},
      {"ShowTutorialMenu MyQuest\nset ActorsResult to 1", 1, {}, {}, "MyQuest is not a message"},
      {"ForceActiveQuest MyQuest\nset ActorsResult to 1", 1, {}, [](Game& g) { EXPECT_EQ(g.active_quest, QUEST); }},
      {"set ActorsResult to (ChallengeLocked Locked) * 10 + (ChallengeLocked Open)", 10},
      {"IncrementScriptedChallenge Twice\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(progress(g, TWICE).progress, 1u); }},
      {"IncrementScriptedChallenge Twice\nIncrementScriptedChallenge Twice\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         // The second step reaches the threshold of 2, so the challenge is completed, and
         // completed once.
         EXPECT_TRUE(progress(g, TWICE).completed);
         EXPECT_EQ(progress(g, TWICE).times, 1u);
       }},
      // A locked challenge takes no progress until it is unlocked.
      {"IncrementScriptedChallenge Locked\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(progress(g, LOCKED).progress, 0u); }},
      {"IncrementScriptedChallenge Tip\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(g.player.challenges.empty()); }, "Tip is not a challenge"},
      {"IncrementScriptedChallenge Open\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_TRUE(g.player.challenges.empty()); }, "Open is not a challenge"},
      {"set ActorsResult to GetWindSpeed", 0},  // no weather
      {"ResetInterior Vault\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.cells_to_reset, (FormSet{sample::INTERIOR})); }},
      {"ResetInterior SampleCell\nset ActorsResult to 1", 1, {}, {},
       "SampleCell is an exterior cell: ResetInterior refused"},
      {"RemapWaterType Lake Pond\nRemapWaterType Pond Pond\nset ActorsResult to 1", 1, {},
       [](Game& g) { EXPECT_EQ(g.forms.water_remaps, (std::map<FormId, FormId>{{LAKE, POND}})); }},
      {"ForceSave\nSystemSave\nAutosave\nExitGame\nResetPipboyManager\nDisableAllMines\nForceTerminalBack\nset "
       "ActorsResult to 1",
       1, {},
       [](Game& g) {
         // Four different counters at 1 each.
         EXPECT_EQ(g.save_requests + g.system_save_requests + g.autosave_requests + g.exit_requests, 4u);
         EXPECT_EQ(g.pipboy_reset_requests + g.disable_mines_requests, 2u);
         // A flag rather than a counter, so further calls would leave it as it is.
         EXPECT_TRUE(g.terminal_back_request);
       }},
      {"EnableLoadingMenu 1\nAutoDisplayObjectives 1\nset ActorsResult to 1", 1, {},
       [](Game& g) {
         EXPECT_TRUE(g.loading_menu);
         EXPECT_TRUE(g.player.auto_objectives);
       }},
  };
  for (const auto& c : cases) run(c);
}

TEST(VideoPath, StaysUnderTheDataFolder) {
  // Both separators are accepted and the spaces around the name are dropped. One ".." leaves the
  // video folder but not Data, so "..\x.bik" is allowed; a second one is refused. Names that end
  // at the video folder itself, such as "." or "x\..", give none, and empty or "." parts in the
  // middle vanish, as in "a//.//b".
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"intro.bik", "video\\intro.bik"},
      {"  sub/intro.bik  ", "video\\sub\\intro.bik"},
      {"intro\\..\\end.bik", "video\\end.bik"},
      {"..\\x.bik", "x.bik"},
      {"..\\..\\x.bik", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"x\\..", std::nullopt},
      {"a//.//b", "video\\a\\b"},
  };
  // Compares optionals, so a case that expects none fails if any path comes back.
  for (const auto& [name, want] : cases) EXPECT_EQ(video_path(name), want) << name;
}

}  // namespace
}  // namespace ziz::game
