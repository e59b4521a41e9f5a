/*
 * Checks challenge progress from single steps to chains of completions, and the script commands
 * and events that feed it. Each test builds its own game through game(), which loads a common set
 * of challenges and two weapons and lets the test add records of its own. Because that set holds a
 * challenge on the completions statistic, completing another challenge also moves that one, which
 * shows up in the expected counts and log lines.
 */
#include "ziz/game/runs/challenges.hpp"

#include <gtest/gtest.h>

#include "testing/functions_fixture.hpp"
#include "testing/log_capture.hpp"
#include "testing/rules_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/log.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/runs/events.hpp"
#include "ziz/game/rules/item_use.hpp"
#include "ziz/game/rules/quest_ops.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

constexpr FormId ONCE = 0x7000, RECURRING = 0x7001, LOCKED = 0x7002, DAMAGE5 = 0x7003, DAMAGE0 = 0x7004,
                 ON_COMPLETIONS = 0x7005, ON_STAT = 0x7006, SELF_FEEDING = 0x7007, ZERO = 0x7008;
constexpr FormId RIFLE = 0x7100, KNIFE = 0x7101, GUN_LIST = 0x7200, VICTIM = 0x7300;

// Leaves the name, interval, values and forms at their defaults, so a test sets only the
// conditions it is about.
snap::ChallengeData challenge(std::int64_t kind, std::uint32_t threshold, std::uint32_t flags = 0) {
  snap::ChallengeData c;
  c.kind = kind;
  c.threshold = threshold;
  c.flags = flags;
  return c;
}

void challenges(snap::GameData& d) {
  d.challenges[ONCE] = challenge(5, 2);
  d.challenges[ONCE].name = "Pharmacist";
  d.challenges[RECURRING] = challenge(5, 2, CHALLENGE_RECURRING);
  d.challenges[LOCKED] = challenge(5, 1, CHALLENGE_LOCKED);
  // The two damage challenges differ in their interval: this one reports every 5 points, while the
  // other has none and reports only its completion.
  d.challenges[DAMAGE5] = challenge(CHALLENGE_DAMAGE, 100);
  d.challenges[DAMAGE5].interval = 5;
  d.challenges[DAMAGE0] = challenge(CHALLENGE_DAMAGE, 3);
  d.challenges[ON_COMPLETIONS] = challenge(CHALLENGE_MISC_STAT, 2);
  d.challenges[ON_COMPLETIONS].data_a = STAT_CHALLENGES_COMPLETED;
  d.challenges[ON_STAT] = challenge(CHALLENGE_MISC_STAT, 10);
  d.challenges[ON_STAT].data_a = 0x10009;  // compared as 16 bits: statistic 9
  d.challenges[ZERO] = challenge(5, 0);
  d.form_lists[GUN_LIST] = {RIFLE};
  d.weapon_skills[RIFLE] = 41;
  // A challenge asks for this as type 6, one above the stored code. The knife gets no animation
  // type here.
  d.weapon_anim_types[RIFLE] = 5;
  d.weapon_skills[KNIFE] = 38;
}

testing::RulesGame game(std::function<void(snap::GameData&)> more = {}) {
  return testing::rules_game({.data = [&](snap::GameData& d) {
    challenges(d);
    // Runs after the common records are in place, so a test can replace them as well as add to
    // them.
    if (more) more(d);
  }});
}

// Throws when the player has no entry for the challenge, so tests that expect no entry ask
// contains instead.
const ChallengeProgress& progress(testing::RulesGame& g, FormId c) { return g->player.challenges.at(c); }

TEST(Challenges, OfAKindAscending) {
  auto g = game();
  std::vector<FormId> ids;
  for (const KindChallenge& c : challenge_records_of_kind(*g, 5)) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<FormId>{ONCE, RECURRING, LOCKED, ZERO}));
  // A kind that no record has gives an empty list, not an error.
  EXPECT_TRUE(challenge_records_of_kind(*g, 42).empty());
}

TEST(Challenges, FractionsCarryOver) {
  auto g = game();
  // No whole step is reached, yet the entry exists afterwards and holds the 0.4, which is why its
  // progress can be read as 0.
  advance_challenge(*g, ONCE, 0.4);
  EXPECT_EQ(progress(g, ONCE).progress, 0u);
  advance_challenge(*g, ONCE, 0.7);
  EXPECT_EQ(progress(g, ONCE).progress, 1u);
  // The carry is what remains of 1.1 in binary floating point, so it is compared within a
  // tolerance.
  EXPECT_NEAR(progress(g, ONCE).carry, 0.1, 1e-12);
}

TEST(Challenges, CompletionOnceOrRecurring) {
  auto g = game();
  advance_challenge(*g, ZERO, 1);  // threshold 0 counts as 1
  EXPECT_TRUE(progress(g, ZERO).completed);

  // Five steps against a threshold of 2 leave the progress at 2, with no carry and one completion.
  // The next five change nothing, as the challenge does not recur.
  advance_challenge(*g, ONCE, 5);
  EXPECT_EQ(progress(g, ONCE), (ChallengeProgress{false, true, false, 2, 0, 1}));
  advance_challenge(*g, ONCE, 5);
  EXPECT_EQ(progress(g, ONCE).times, 1u);

  // A recurring challenge goes back to progress 0 but stays marked completed, so that mark does
  // not tell whether the current round is done.
  advance_challenge(*g, RECURRING, 2);
  EXPECT_EQ(progress(g, RECURRING), (ChallengeProgress{false, true, false, 0, 0, 1}));
  advance_challenge(*g, RECURRING, 1);
  EXPECT_EQ(progress(g, RECURRING).progress, 1u);
  advance_challenge(*g, RECURRING, 1);
  EXPECT_EQ(progress(g, RECURRING).times, 2u);
  // The player's own mark overrides the recurring flag of the record, and a completed challenge
  // that no longer recurs takes no more steps.
  g->player.challenges[RECURRING].not_recurring = true;
  advance_challenge(*g, RECURRING, 1);
  EXPECT_EQ(progress(g, RECURRING).times, 2u);

  // Four completions, and the completions challenge completed on the way.
  EXPECT_EQ(g->player.misc_stats.at(STAT_CHALLENGES_COMPLETED), 5.0);
  // The completions of ZERO and ONCE bring it to its threshold of 2. Its own completion raises the
  // statistic to 3, and the two rounds of RECURRING then make 5.
  EXPECT_TRUE(progress(g, ON_COMPLETIONS).completed);
}

TEST(Challenges, LockedUntilUnlocked) {
  auto g = game();
  // With a threshold of 1 this step would complete the challenge if the lock did not hold. Steps
  // given while locked are lost, not saved up for the unlocking.
  advance_challenge(*g, LOCKED, 1);
  EXPECT_FALSE(progress(g, LOCKED).completed);
  g->player.challenges[LOCKED].unlocked = true;
  advance_challenge(*g, LOCKED, 1);
  EXPECT_TRUE(progress(g, LOCKED).completed);
}

TEST(Challenges, UnknownIdsAndNonPositiveAmountsChangeNothing) {
  auto g = game();
  // An unknown id returns before the entry is created. The negative and NaN amounts are refused
  // after that point, so ONCE ends up with an untouched default entry.
  advance_challenge(*g, 0xDEAD, 5);
  advance_challenge(*g, ONCE, -1);
  advance_challenge(*g, ONCE, std::nan(""));
  EXPECT_FALSE(g->player.challenges.contains(0xDEAD));
  EXPECT_EQ(progress(g, ONCE), ChallengeProgress{});
}

TEST(Challenges, AnInfiniteAmountCompletesAndLaterStepsStillCount) {
  auto g = game();
  // The infinite step count is held at the largest 32-bit value, which is above the threshold of
  // 100.
  advance_challenge(*g, DAMAGE5, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(progress(g, DAMAGE5).completed);
  advance_challenge(*g, RECURRING, std::numeric_limits<double>::infinity());
  // This step would be lost if the infinite amount had left NaN as the carry, because no sum with
  // NaN ever reaches a whole step.
  advance_challenge(*g, RECURRING, 1);
  EXPECT_EQ(progress(g, RECURRING).progress, 1u);
  EXPECT_EQ(progress(g, RECURRING).carry, 0.0);
}

TEST(Challenges, WhichStepsAreLogged) {
  auto g = game();
  ziz::testing::CapturingSink sink;
  // Eleven steps at an interval of 5 give lines at 5 and 10 only.
  for (int i = 0; i < 11; ++i) advance_challenge(*g, DAMAGE5, 1);
  for (int i = 0; i < 3; ++i) advance_challenge(*g, DAMAGE0, 1);
  // This challenge is not of the damage kind, so even a first step with no interval set is logged.
  advance_challenge(*g, ONCE, 1);
  std::vector<std::string> messages;
  for (const auto& e : sink.events("ziz_game::challenges", log::Level::info)) messages.push_back(e.message);
  EXPECT_EQ(messages, (std::vector<std::string>{"challenge: 0x00007003 5/100", "challenge: 0x00007003 10/100",
                                                "challenge: 0x00007004 3/3, completed",
                                                // the completion counts towards the completions challenge
                                                "challenge: 0x00007005 1/2", "challenge: Pharmacist 1/2"}));
}

TEST(Challenges, StatisticsAndTheirChallenges) {
  auto g = game();
  // Neither call creates progress: a negative amount is turned away before any challenge is looked
  // at. The second still lowers the statistic itself.
  add_challenge_progress(*g, 9, -3);
  add_misc_stat(*g, 9, -2);
  EXPECT_EQ(g->player.misc_stats.at(9), -2.0);
  EXPECT_FALSE(g->player.challenges.contains(ON_STAT));
  // The total goes from -2 to 1, while the challenge counts the full 3 that were added.
  add_misc_stat(*g, 9, 3);
  EXPECT_EQ(g->player.misc_stats.at(9), 1.0);
  EXPECT_EQ(progress(g, ON_STAT).progress, 3u);
  // A zero amount returns before the statistic is touched, so no entry appears for it.
  add_misc_stat(*g, 12, 0);
  EXPECT_FALSE(g->player.misc_stats.contains(12));
}

TEST(Challenges, ARecurringChallengeOnCompletionsDoesNotFeedItself) {
  auto g = game([](snap::GameData& d) {
    // With a threshold of 1, each completion would bring about the next one without end if the
    // challenge could take progress from its own completion.
    d.challenges[SELF_FEEDING] = challenge(CHALLENGE_MISC_STAT, 1, CHALLENGE_RECURRING);
    d.challenges[SELF_FEEDING].data_a = STAT_CHALLENGES_COMPLETED;
  });
  advance_challenge(*g, SELF_FEEDING, 1);
  EXPECT_EQ(progress(g, SELF_FEEDING).times, 1u);
  // The common completions challenge also gets a step here, but 1 of 2 does not complete it, so
  // the statistic stays at 1.
  EXPECT_EQ(g->player.misc_stats.at(STAT_CHALLENGES_COMPLETED), 1.0);
}

TEST(Challenges, CompletionRunsTheChallengeHandlers) {
  auto g = game();
  // Two of the four handlers fit: the one filtered to ONCE and the one with no filter. The others
  // ask for a different challenge or a different event.
  g->form_event_handlers = {FormEventHandler{ScriptValue::ref(0x9001), FORM_EVENT_CHALLENGE_COMPLETED, ONCE},
                            FormEventHandler{ScriptValue::ref(0x9002), FORM_EVENT_CHALLENGE_COMPLETED, ZERO},
                            FormEventHandler{ScriptValue::ref(0x9003), FORM_EVENT_DIED, std::nullopt},
                            FormEventHandler{ScriptValue::ref(0x9004), FORM_EVENT_CHALLENGE_COMPLETED, std::nullopt}};
  // The first matching handler fails, which must be reported as an event and must not keep the
  // later one from running.
  g.runs->failing_callables[0x9001] = "boom";
  advance_challenge(*g, ONCE, 2);
  ASSERT_EQ(g.runs->calls.size(), 2u);
  EXPECT_EQ(g.runs->calls[0].args, std::vector{ScriptValue::ref(ONCE)});
  EXPECT_EQ(g.runs->calls[1].callable, ScriptValue::ref(0x9004));
  const std::vector<event::ScriptFailure> failures{{"JohnnyGuitar event handler", "boom"}};
  EXPECT_EQ(g.events_of<event::ScriptFailure>(), failures);
}

TEST(Challenges, JohnnyGuitarRegistrationsAreTheHandlersEventsRun) {
  auto g = game();
  // The first argument registers the function when it is 1 and removes it when it is 0; the form
  // to filter by comes last and may be left out.
  const auto command = [&](std::string_view name, double add, FormId fn, std::optional<FormId> filter = {}) {
    std::vector<ScriptValue> args{ScriptValue::num(add), ScriptValue::ref(fn)};
    if (filter) args.insert(args.end(), {ScriptValue::num(0), ScriptValue::ref(*filter)});
    (void)call_function_by_name(*g, CommandContext{}, name, false, 0, std::span<const ScriptValue>(args));
  };
  command("setjohnnyonchallengecompleteeventhandler", 1, 0x9001);
  command("setjohnnyonchallengecompleteeventhandler", 1, 0x9001);  // replaces itself
  // The filter names the actor's base form, while the death below is raised for a reference to it.
  // The handler filtered to the knife must stay silent.
  command("setjohnnyondyingeventhandler", 1, 0x9002, testing::sample::RAIDER);
  command("setjohnnyondyingeventhandler", 1, 0x9003, KNIFE);
  command("setjohnnyoncompletequesteventhandler", 1, 0x9004);
  command("setjohnnyoncompletequesteventhandler", 1, 0x9005);
  // Removes one of the two quest handlers, so only 0x9004 is expected when the quest completes.
  command("setjohnnyoncompletequesteventhandler", 0, 0x9005);

  struct Case {
    const char* what;
    std::function<void(Game&)> raise;
    FormId form;
    std::vector<FormId> called;
  };
  const Case cases[] = {
      {"a challenge completes", [](Game& x) { advance_challenge(x, ONCE, 2); }, ONCE, {0x9001}},
      {"an actor dies", [](Game& x) { (void)kill_actor(x, testing::sample::RAIDER_REF, std::nullopt); },
       testing::sample::RAIDER_REF, {0x9002}},
      {"a quest completes", [](Game& x) { completed_quest_entry(x, testing::game_sample::START_QUEST); },
       testing::game_sample::START_QUEST, {0x9004}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The game is shared by the cases, so calls left from the previous event must not count
    // towards this one.
    g.runs->calls.clear();
    c.raise(*g);
    std::vector<FormId> called;
    // Only calls whose sole argument is the event's form are collected; anything else the event
    // may run is left out.
    for (const auto& call : g.runs->calls)
      if (call.args == std::vector{ScriptValue::ref(c.form)}) called.push_back(call.callable.as_ref()->id);
    EXPECT_EQ(called, c.called);
  }
}

TEST(Challenges, FormEventFiltersAcceptListMembersAndBases) {
  auto g = game();
  // The rifle passes as a member of the list, and the raider's reference passes through its base.
  // The knife fits neither filter, so three events make two calls.
  g->form_event_handlers = {FormEventHandler{ScriptValue::ref(0x9001), FORM_EVENT_DIED, GUN_LIST},
                            FormEventHandler{ScriptValue::ref(0x9002), FORM_EVENT_DIED, testing::sample::RAIDER}};
  run_form_event_handlers(*g, FORM_EVENT_DIED, RIFLE);
  run_form_event_handlers(*g, FORM_EVENT_DIED, testing::sample::RAIDER_REF);
  run_form_event_handlers(*g, FORM_EVENT_DIED, KNIFE);
  ASSERT_EQ(g.runs->calls.size(), 2u);
  EXPECT_EQ(g.runs->calls[0].callable, ScriptValue::ref(0x9001));
  EXPECT_EQ(g.runs->calls[1].callable, ScriptValue::ref(0x9002));
}

TEST(Challenges, WeaponConditions) {
  auto g = game();
  struct Case {
    std::uint32_t skill, type;
    std::optional<FormId> list, weapon;
    bool skill_test, matches;
  };
  // The rifle has skill 41 and animation type 5, so type 6 fits and type 5 does not. A wrong
  // skill, 38, passes once the skill test is off. Type 1 is met by bare hands but not by the
  // knife.
  const Case cases[] = {
      {41, 0, {}, RIFLE, true, true},       {38, 0, {}, RIFLE, true, false},   {38, 0, {}, RIFLE, false, true},
      {0, 6, {}, RIFLE, true, true},        {0, 5, {}, RIFLE, true, false},    {0, 1, {}, KNIFE, true, false},
      {0, 0, GUN_LIST, RIFLE, true, true},  {0, 0, GUN_LIST, KNIFE, true, false},
      {0, 0, RIFLE, RIFLE, true, false},  // a form that names no list
      {45, 1, {}, {}, true, true},          {41, 0, {}, {}, true, false},      {41, 0, {}, {}, false, true},
      {0, 2, {}, {}, true, false},          {0, 0, GUN_LIST, {}, true, false},
  };
  for (const Case& c : cases) {
    snap::ChallengeData ch = challenge(0, 1);
    ch.data_b = c.skill;
    ch.data_c = c.type;
    ch.form_b = c.list;
    EXPECT_EQ(challenge_matches(*g, ch, c.weapon, c.skill_test), c.matches)
        << c.skill << " " << c.type << " " << c.weapon.value_or(0);
  }
}

// A script's edit of a form list counts wherever a challenge names the list:
// the weapon list of a weapon challenge, the items used and the items taken.
TEST(Challenges, AListAsTheRunningGameHoldsItNamesTheChallengeItems) {
  static constexpr FormId USE_LISTED = 0x7010, TAKE_LISTED = 0x7011;
  auto g = game([](snap::GameData& d) {
    // The threshold of 10 is far above the steps made here, so the progress can be read as a plain
    // count without a completion resetting or capping it.
    d.challenges[USE_LISTED] = challenge(CHALLENGE_USE_LISTED_ITEM, 10);
    d.challenges[USE_LISTED].form_a = GUN_LIST;
    d.challenges[TAKE_LISTED] = challenge(CHALLENGE_ACQUIRE_LISTED_ITEM, 10);
    d.challenges[TAKE_LISTED].form_a = GUN_LIST;
  });
  const std::vector<ScriptValue> args{ScriptValue::ref(GUN_LIST), ScriptValue::ref(KNIFE)};
  const script::CommandResult added =
      call_function_by_name(*g, CommandContext{}, "listaddform", false, 0, std::span<const ScriptValue>(args));
  ASSERT_EQ(added, script::CommandResult{ScriptValue::num(1)});  // after the rifle

  snap::ChallengeData with_list = challenge(0, 1);
  with_list.form_b = GUN_LIST;
  // The knife is not in the list as loaded, only in the list as the command changed it.
  EXPECT_TRUE(challenge_matches(*g, with_list, KNIFE, true));
  (void)on_item_used(*g, PLAYER_REF, KNIFE, std::nullopt);
  // Two items taken count as two steps, whereas the single use above counts as one.
  record_event(*g, event::ItemsAdded{PLAYER_REF, KNIFE, 2});
  EXPECT_EQ(progress(g, USE_LISTED).progress, 1u);
  EXPECT_EQ(progress(g, TAKE_LISTED).progress, 2u);
}

TEST(Challenges, AttackerCredit) {
  auto g = game();
  g->time = 100;
  // The hit lies exactly 10 seconds back at time 100, which still earns credit; half a second
  // later it no longer does.
  g->recent_hits[VICTIM][PLAYER_REF] = {12.0, 90.0};
  EXPECT_TRUE(attacker_credited(*g, PLAYER_REF, VICTIM));
  g->time = 100.5;
  EXPECT_FALSE(attacker_credited(*g, PLAYER_REF, VICTIM));
  // The victim now has the attacker as a target, but the old hit has expired and the victim is not
  // yet fighting, so neither way to credit applies.
  g->awareness[VICTIM].targets[PLAYER_REF] = {};
  EXPECT_FALSE(attacker_credited(*g, PLAYER_REF, VICTIM));  // not in combat
  g->fighting.insert(VICTIM);
  EXPECT_TRUE(attacker_credited(*g, PLAYER_REF, VICTIM));
  // The victim is fighting, but this attacker is not among its targets and never hit it: credit
  // belongs to the pair, not to the fight.
  EXPECT_FALSE(attacker_credited(*g, 0x1234, VICTIM));
}

TEST(Challenges, KnockBacksCountWithTheWeaponOfThePlayersLastHit) {
  auto g = game([](snap::GameData& d) {
    // The two records differ only in data_a, so the one with 1 shows that the value is really
    // checked. Both require a weapon from the list.
    snap::ChallengeData knock = challenge(CHALLENGE_HIT, 5);
    knock.data_b = 2;
    knock.form_b = GUN_LIST;
    d.challenges[0x7010] = knock;
    knock.data_a = 1;  // not a knock-back challenge
    d.challenges[0x7011] = knock;
  });
  g->extra[VICTIM].last_hit = HitRecord{PLAYER_REF, RIFLE, 0, false, false};
  advance_knockdown_challenges(*g, VICTIM);
  // The last hit is now someone else's, so its rifle must not count for the player. Bare hands
  // fail the weapon list, and the progress stays at 1.
  g->extra[VICTIM].last_hit = HitRecord{0x1234, RIFLE, 0, false, false};
  advance_knockdown_challenges(*g, VICTIM);  // the player's own weapon: none in its hands
  EXPECT_EQ(progress(g, 0x7010).progress, 1u);
  EXPECT_FALSE(g->player.challenges.contains(0x7011));
}

// A weapon challenge asks the weapon's skill and type as the running game
// holds them: SetWeaponType's edit counts, and a clone made during play has
// the skill and the edited type of the weapon it copies.
TEST(Challenges, TheWeaponsSkillAndTypeAsTheRunningGameHoldsThem) {
  auto g = game([](snap::GameData& d) {
    d.record_types[RIFLE] = snap::Signature{'W', 'E', 'A', 'P'};
    snap::ChallengeData knock = challenge(CHALLENGE_HIT, 5);
    knock.data_b = 2;  // a knock-back challenge
    knock.data_c = 3;  // weapons of type 2
    d.challenges[0x7010] = knock;
  });
  const auto call = [&](std::string_view name, std::vector<ScriptValue> args) {
    return call_function_by_name(*g, CommandContext{}, name, false, 0, std::span<const ScriptValue>(args));
  };
  const auto matches = [&](std::uint32_t skill, std::uint32_t type, FormId weapon) {
    snap::ChallengeData c = challenge(0, 1);
    c.data_b = skill;
    c.data_c = type;
    return challenge_matches(*g, c, weapon, true);
  };
  // The same rifle answers to type 6 before the command and to type 3 after it, as the edited code
  // 2 is compared with one added.
  EXPECT_TRUE(matches(0, 6, RIFLE));
  (void)call("setweapontype", {ScriptValue::num(2), ScriptValue::ref(RIFLE)});
  EXPECT_FALSE(matches(0, 6, RIFLE));
  EXPECT_TRUE(matches(0, 3, RIFLE));

  const script::CommandResult made = call("tempcloneform", {ScriptValue::ref(RIFLE)});
  const ScriptValue* value = std::get_if<ScriptValue>(&made.v);
  // Stops the test before the reference is read, since the command's result might hold no form.
  ASSERT_TRUE(value != nullptr && value->as_ref() != nullptr);
  const FormId clone = value->as_ref()->id;
  // The clone has an id of its own, so skill 41 has to come from the rifle it copies, and type 3
  // from the edit made before the cloning.
  EXPECT_TRUE(matches(41, 3, clone));
  EXPECT_FALSE(matches(38, 0, clone));
  // The knock-back path asks the same of the weapon of the player's hit.
  g->extra[VICTIM].last_hit = HitRecord{PLAYER_REF, clone, 0, false, false};
  advance_knockdown_challenges(*g, VICTIM);
  // Checked first because progress() would throw if the hit had not matched and no entry had been
  // made.
  ASSERT_TRUE(g->player.challenges.contains(0x7010));
  EXPECT_EQ(progress(g, 0x7010).progress, 1u);
}

// A script's edit of a challenge record (threshold, flags, the statistic of
// value 1) is what progress counts by, as the record's getters answer.
TEST(Challenges, ProgressCountsByTheRecordAsScriptsEditedIt) {
  auto g = game([](snap::GameData& d) { testing::add_function_table(d); });
  const auto command = [&](std::string_view name, FormId challenge, double value) {
    const std::vector<ScriptValue> args{ScriptValue::ref(challenge), ScriptValue::num(value)};
    (void)call_function_by_name(*g, CommandContext{}, name, false, 0, std::span<const ScriptValue>(args));
  };
  // Four edits to three challenges: ONCE now needs one step, ON_STAT counts completions and needs
  // one, and LOCKED loses its lock.
  command("setchallengethreshold", ONCE, 1);
  command("setchallengevalue1", ON_STAT, STAT_CHALLENGES_COMPLETED);
  command("setchallengethreshold", ON_STAT, 1);
  command("setchallengeflags", LOCKED, 0);
  EXPECT_EQ(testing::call_function(*g, "ChallengeLocked", {testing::ref_arg(LOCKED)}).value, CallValue::num(0));

  // ON_STAT is never advanced directly. The completion of ONCE raises the statistic it was
  // switched to, and that one step completes it.
  command("modchallenge", ONCE, 1);
  command("modchallenge", LOCKED, 1);
  for (const FormId c : {ONCE, LOCKED, ON_STAT}) {
    ASSERT_TRUE(g->player.challenges.contains(c)) << c;
    EXPECT_TRUE(progress(g, c).completed) << c;
  }
  // The progress is capped at the edited threshold of 1, while the loaded record below keeps its
  // 2: the edit is held apart from the game data.
  EXPECT_EQ(progress(g, ONCE).progress, 1u);
  EXPECT_EQ(g->data.challenges.at(ONCE).threshold, 2u);
}

}  // namespace
}  // namespace ziz::game
