/*
 * Tests ShowMessage, GetButtonPressed and ShowWarning by the state they leave on a Game: the
 * pending box, the notice count and display deadline, the recorded notices, the notifications and
 * the event log. Most tests call the functions by name on a game with four sample messages, and
 * the last runs them from script text. Notices and boxes leave different traces, so a test reads
 * the list that fits the kind of message it shows.
 */
#include <gtest/gtest.h>

#include "testing/actors_console_case.hpp"
#include "testing/actors_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/state/field_edits.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using namespace ziz::testing;

constexpr FormId NOTICE = 0x7800, BOX = 0x7801, SHORT = 0x7802, ONE_BUTTON = 0x7803;

std::unique_ptr<CookedGame> message_game() {
  snap::GameData data = sample_game_data();
  add_function_table(data);
  snap::MessageData notice;
  // Holds both a specifier and a text code, so one message shows that the values and the codes are
  // both filled in.
  notice.shown_text = "You have %.0f caps, &pcsex;";
  data.messages.emplace(NOTICE, notice);
  snap::MessageData box;
  // The flag makes this a box; the notices in this data leave it unset and have no buttons.
  box.flag = true;
  box.shown_text = "Pick one";
  box.buttons = {"Yes", "No"};
  data.messages.emplace(BOX, box);
  snap::MessageData short_of_values;
  short_of_values.shown_text = "%g and %g";
  // The record's own display time, which shows up as 5 in the recorded notice. NOTICE has none and
  // gets the default of 2.
  short_of_values.number_b = 5;
  data.messages.emplace(SHORT, short_of_values);
  // Gives the message a name for errors: a failure says "TwoValues", while a form without an
  // editor id is labelled by its number.
  data.editor_ids.emplace(SHORT, "TwoValues");
  snap::MessageData one;
  one.flag = true;
  one.shown_text = "Noted";
  one.buttons = {"OK"};
  data.messages.emplace(ONE_BUTTON, one);
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

class MessageFunctions : public ::testing::Test {
 protected:
  std::unique_ptr<CookedGame> cooked = message_game();
  Game game = cooked->new_game();
};

TEST_F(MessageFunctions, NoticesAreCountedAndRecorded) {
  game.message_recording = 1;
  game.time = 100;
  // The first notice counted sets the display deadline two seconds ahead,
  // even when it asks for five.
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(SHORT), num_arg(1), num_arg(2)}).error, std::nullopt);
  EXPECT_EQ(game.message_deadline, 102);
  // A notice has neither buttons nor the box flag, so no box is left pending.
  EXPECT_EQ(game.message_box, std::nullopt);

  game.time = 101;
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(NOTICE), num_arg(250)}).error, std::nullopt);
  EXPECT_EQ(game.message_deadline, 102);  // a notice shown while one is counted leaves it
  EXPECT_EQ(game.shown_message_count, 2u);
  // The values fill the text, then its codes expand; two seconds by default.
  EXPECT_EQ(game.recorded_messages,
            (std::vector{ShownMessage{"1 and 2", "", 5}, ShownMessage{"You have 250 caps, male", "", 2}}));

  // A call that fails shows and counts nothing.
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(SHORT), num_arg(1)}).error,
            "TwoValues needs more variables than given");
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(sample::ROCK)}).error, "0x00000600 is not a message");
  EXPECT_EQ(game.shown_message_count, 2u);
  EXPECT_EQ(game.recorded_messages.size(), 2u);
}

// The corner notice's icon is the icon form's path as scripts last set it.
TEST_F(MessageFunctions, ANoticeShowsItsIconAsEdited) {
  // ICONIC has the same number as ONE_BUTTON. That does no harm, because this test builds its own
  // data and does not load the shared messages.
  constexpr FormId ICONIC = 0x7803, ICON = 0x7804;
  snap::GameData data = sample_game_data();
  add_function_table(data);
  snap::MessageData notice;
  notice.shown_text = "Found";
  notice.number_a = ICON;
  data.messages.emplace(ICONIC, notice);
  auto iconic = written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
  Game g = iconic->new_game();
  g.message_recording = 1;
  // The test adds no record for ICON, so the path comes from the edit alone. The key "ICON/" is
  // the field that show_message reads as "ICON" with an empty second part.
  set_form_field(g.field_edits, ICON, "ICON/", script::ScriptValue::str("interface\\icons\\found.dds"));
  EXPECT_EQ(call_function(g, "ShowMessage", {ref_arg(ICONIC)}).error, std::nullopt);
  EXPECT_EQ(g.recorded_messages, (std::vector{ShownMessage{"Found", "interface\\icons\\found.dds", 2}}));
}

// A display time a script set (SetMessageDisplayTime keeps it as the TNAM
// field) is how long the notice stays, over the record's or the default.
TEST_F(MessageFunctions, ANoticeLastsItsDisplayTimeAsEdited) {
  game.message_recording = 1;
  // SHORT's record says 5 seconds and the edit says 9, so the recorded 9 shows the edit winning.
  // The 0 set on NOTICE is kept as a real time and does not fall back to the default 2.
  set_form_field(game.field_edits, SHORT, "TNAM/", script::ScriptValue::num(9));
  set_form_field(game.field_edits, NOTICE, "TNAM/", script::ScriptValue::num(0));
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(SHORT), num_arg(1), num_arg(2)}).error, std::nullopt);
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(NOTICE), num_arg(3)}).error, std::nullopt);
  EXPECT_EQ(game.recorded_messages,
            (std::vector{ShownMessage{"1 and 2", "", 9}, ShownMessage{"You have 3 caps, male", "", 0}}));
}

// A clone TempCloneForm made of a message shows its source's record, and a
// text a script set (SetFormDescription keeps it as the DESC field) wins over
// the record's, on the clone or on its source.
TEST_F(MessageFunctions, AClonedOrRewordedMessageShowsAsTheGameHoldsIt) {
  constexpr FormId CLONE = 0xFF000020, CLONE_OF_CLONE = 0xFF000021;
  game.message_recording = 1;
  game.instance_parents[CLONE] = BOX;
  game.instance_parents[CLONE_OF_CLONE] = CLONE;
  // The clone has no record of its own. Its two buttons come from BOX, two links up.
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(CLONE_OF_CLONE)}).error, std::nullopt);
  ASSERT_TRUE(game.message_box.has_value());
  EXPECT_EQ(game.message_box->buttons, 2u);

  set_form_field(game.field_edits, NOTICE, "DESC/", script::ScriptValue::str("Now %.0f caps"));
  // Set on CLONE and not on BOX, so the first box above still reads "Pick one" and the last one
  // reads "Choose".
  set_form_field(game.field_edits, CLONE, "DESC/", script::ScriptValue::str("Choose"));
  // This clone of NOTICE has no edit itself, so its text has to come from the one on its source.
  game.instance_parents[0xFF000022] = NOTICE;
  for (const FormId m : {NOTICE, FormId{0xFF000022}})
    EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(m), num_arg(7)}).error, std::nullopt);
  // Four messages are shown in this test, but the recording holds the two notices and leaves the
  // boxes out.
  EXPECT_EQ(game.recorded_messages,
            (std::vector{ShownMessage{"Now 7 caps", "", 2}, ShownMessage{"Now 7 caps", "", 2}}));
  game.message_box.reset();
  call_function(game, "ShowMessage", {ref_arg(CLONE)});
  std::vector<std::optional<std::string>> texts;
  // The event log holds boxes and notices alike, in the order shown, so box texts are checked
  // here.
  for (const LoggedEvent& e : game.event_log)
    if (const auto* m = e.event.as<event::MessageShown>()) texts.push_back(m->text);
  EXPECT_EQ(texts, (std::vector<std::optional<std::string>>{"Pick one", "Now 7 caps", "Now 7 caps", "Choose"}));
}

TEST_F(MessageFunctions, SuppressedNoticesAreCountedWithoutADeadline) {
  // Suppressing is weaker than messages_off: the notice still counts, but the deadline stays 0.
  game.messages_suppressed = true;
  game.time = 100;
  call_function(game, "ShowMessage", {ref_arg(NOTICE), num_arg(1)});
  EXPECT_EQ(game.shown_message_count, 1u);
  EXPECT_EQ(game.message_deadline, 0);
  EXPECT_TRUE(game.recorded_messages.empty());  // recording is off
}

TEST_F(MessageFunctions, ABoxWaitsForItsAnswer) {
  call_function(game, "ShowMessage", {ref_arg(BOX)});
  ASSERT_TRUE(game.message_box.has_value());
  EXPECT_EQ(game.message_box->message, BOX);
  EXPECT_EQ(game.message_box->buttons, 2u);
  EXPECT_EQ(game.menu, 1001);  // the message menu opens

  // A notice does not replace the unanswered box.
  call_function(game, "ShowMessage", {ref_arg(NOTICE), num_arg(1)});
  EXPECT_EQ(game.message_box->message, BOX);

  EXPECT_EQ(call_function(game, "GetButtonPressed").value, CallValue::num(-1));  // not answered yet
  // Stands in for the player choosing the second button, as buttons count from 0.
  game.message_box->pressed = 1;
  // The box was shown under the default calling unit, so a call from "OtherScript" has a different
  // source label and gets -1 even though the answer is there.
  EXPECT_EQ(call_function(game, "GetButtonPressed", {}, std::nullopt, "OtherScript").value, CallValue::num(-1));
  EXPECT_TRUE(game.message_box.has_value());  // another script leaves it pending
  EXPECT_EQ(call_function(game, "GetButtonPressed").value, CallValue::num(1));
  EXPECT_EQ(game.message_box, std::nullopt);
  // The call above took the answer and cleared the box, so asking again finds nothing.
  EXPECT_EQ(call_function(game, "GetButtonPressed").value, CallValue::num(-1));
}

TEST_F(MessageFunctions, SwitchedOffMessagesShowNothing) {
  game.messages_off = true;
  EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(BOX)}).error, std::nullopt);
  // Turned back on, so that the second call is stopped by the disabled list and not by the same
  // switch again.
  game.messages_off = false;
  game.disabled_messages.insert(BOX);
  call_function(game, "ShowMessage", {ref_arg(BOX)});
  EXPECT_EQ(game.message_box, std::nullopt);
  EXPECT_EQ(game.shown_message_count, 0u);
}

// A game that notifies single-button boxes lists the message instead of
// showing it; one without message boxes does neither.
TEST(MessageFunctionsNotify, SingleButtonBoxesBecomeNotifications) {
  const auto cooked = message_game();
  struct Case {
    bool message_boxes;
    FormId message;
    std::vector<std::uint32_t> notifications;
    std::vector<std::uint32_t> boxes;
  };
  // ONE_BUTTON has one button, so it goes to the notifications while message boxes are on. BOX has
  // two, which is over the limit, and is shown as a box. With message boxes off, ONE_BUTTON takes
  // the box path, and nothing is added to the boxes either.
  const Case cases[] = {
      {true, ONE_BUTTON, {ONE_BUTTON}, {}},
      {true, BOX, {}, {BOX}},
      {false, ONE_BUTTON, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    GameConfig config = GameConfig::conversion();
    config.notify_single_button = true;
    config.message_boxes = c.message_boxes;
    // Each case gets a new game, because notifications and boxes left by an earlier one would
    // spoil the comparison.
    Game game = cooked->new_game(config);
    EXPECT_EQ(call_function(game, "ShowMessage", {ref_arg(c.message)}).error, std::nullopt);
    EXPECT_EQ(game.notifications, c.notifications);
    EXPECT_EQ(game.boxes, c.boxes);
  }
}

TEST(MessageFunctionsScripts, EachFunctionFromScriptText) {
  testing::ActorParts parts;
  parts.add_script_library();
  snap::MessageData notice;
  notice.shown_text = "You have %.0f caps";
  parts.data.messages.emplace(NOTICE, notice);
  snap::MessageData box;
  box.flag = true;
  box.shown_text = "Pick one";
  box.buttons = {"Yes", "No"};
  parts.data.messages.emplace(BOX, box);
  parts.name(NOTICE, "Notice", "MESG");
  parts.name(BOX, "Choice", "MESG");
  parts.declare("ShowMessage", {"form", "Integer"});
  // Picks the shown messages out of the event log in order. The checks below capture it by
  // reference, which works because the cases run before this function returns.
  const auto shown = [](const Game& g) {
    std::vector<event::MessageShown> out;
    for (const LoggedEvent& e : g.event_log)
      if (const auto* m = e.event.as<event::MessageShown>()) out.push_back(*m);
    return out;
  };
  // The first two cases both get -1, for different reasons: a notice leaves no box to answer,
  // while the choice box is pending but not yet answered. In the third the setup step supplies a
  // box with button 1 pressed and no owner, so the script may read it although it did not show it.
  const testing::ConsoleCase cases[] = {
      {"ShowMessage Notice 25\nset ActorsResult to GetButtonPressed", -1, {},
       [&](Game& g) {
         // The button and hidden-button lists are empty for a notice, and the text is the filled
         // one.
         EXPECT_EQ(shown(g), (std::vector<event::MessageShown>{{{}, {}, "You have 25 caps", NOTICE}}));
       }},
      {"ShowMessage Choice\nset ActorsResult to GetButtonPressed", -1, {},
       [&](Game& g) {
         // Stops the check here if there is no box, since the next line reads through it.
         ASSERT_TRUE(g.message_box);
         EXPECT_EQ(g.message_box->message, BOX);
         EXPECT_EQ(shown(g).at(0).buttons, (std::vector<std::string>{"Yes", "No"}));
       }},
      // The player's answer is taken once.
      {"set ActorsResult to GetButtonPressed", 1,
       [](Game& g) { g.message_box = MessageBoxState{BOX, 2, 1, std::nullopt, {}}; },
       [](Game& g) { EXPECT_FALSE(g.message_box); }},
      {"ShowMessage SettlerRef\nset ActorsResult to 1", 1, {}, {}, "SettlerRef is not a message"},
      {"ShowWarning\nset ActorsResult to 1", 1},
  };
  for (const auto& c : cases) testing::run_console_case(parts, c);
}

}  // namespace
}  // namespace ziz::game
