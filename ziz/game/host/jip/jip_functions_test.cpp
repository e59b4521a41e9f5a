/*
 * Evaluates script calls through a HostRun on a new game and checks both the values returned and
 * what the calls leave behind in the game: arrays, map stores and cursors, the pending callback,
 * the event log and the handlers. The fixture gives each test its own game, while several runs
 * within one test share it, so state carries over between them. Calls expected to succeed go
 * through the fixture's helper, and calls expected to fail are evaluated directly so that their
 * error text can be read. Large maps are sometimes written straight into the stores, and the tests
 * on them bound processor time so that a return to quadratic work fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "testing/cpu_time.hpp"
#include "testing/host_fixture.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::ScriptValue;
using script::XExpr;
using testing::HostRun;
namespace x = testing::x;

// GoogleTest builds a new fixture object for each test, so no map, cursor or handler leaks from
// one test into another.
class JipFunctions : public ::testing::Test {
 protected:
  // Declared before game because members are initialised in order and game is made from it.
  // Destruction runs the other way, so the cooked data outlives the game.
  std::unique_ptr<testing::CookedGame> cooked = testing::host_cooked_game();
  Game game = cooked->new_game();

  // A failed call is recorded without stopping the test, and -99 comes back, a number that none of
  // the tests expects, so that later comparisons do not pass by accident. The error is read only
  // when the check fails, as GoogleTest evaluates the streamed message only then.
  ScriptValue call(HostRun& run, const char* name, std::vector<XExpr> args = {}) {
    auto r = run.eval(x::call(name, std::move(args)));
    EXPECT_TRUE(r) << name << ": " << r.error().display();
    return r ? *r : ScriptValue::num(-99);
  }
  // Gives the values without their keys, in entry order. The two marker strings keep "no array"
  // distinct from an array without elements, which yields an empty vector.
  std::vector<ScriptValue> elements(const ScriptValue& v) const {
    std::vector<ScriptValue> out;
    const auto* id = v.as_array();
    if (id == nullptr) return {ScriptValue::str("<not an array>")};
    const script::ArrayEntry* a = script::array_get(game.arrays, id->id);
    if (a == nullptr) return {ScriptValue::str("<no array>")};
    for (const auto& [key, value] : a->entries) out.push_back(value);
    return out;
  }
};

// A tolerance of 0 asks for exact equality, any other value for a result within that distance.
struct MathCase {
  const char* name;
  std::vector<double> args;
  double result;
  double tolerance;
};

TEST_F(JipFunctions, TrigonometryInDegreesAndTheExtremes) {
  // The cosine needs its tiny tolerance because 90 degrees in radians is rounded to a double,
  // whose cosine is about 6e-17 and not 0. For -0.0 the test y < 0 is false, so the half turn
  // found from the negative x keeps its plus sign.
  const MathCase cases[] = {
      {"fSin", {90}, 1, 0},
      {"fCos", {90}, 0, 1e-16},
      {"fAsin", {2}, 90, 0},  // clamped into the domain
      {"fAcos", {-5}, 180, 0},
      {"fAtan2", {0, 0}, 0, 0},
      {"fAtan2", {1, -1}, 135, 1e-3},  // the arctangents are a fast approximation
      {"fAtan2", {-0.0, -1}, 180, 1e-3},  // +180, not -180
      {"fAtan", {1}, 45, 1e-3},
      {"fSqrt", {-4}, 0, 0},
      {"GetMaxOf", {1, 9, 3, 4, 5, 99}, 9, 0},  // the sixth is never read
      {"GetMinOf", {}, 0, 0},
      {"GetMinOf", {4, -2, 7}, -2, 0},
      {"GetRandomInRange", {5, 5}, 5, 0},
  };
  for (const MathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own run, and SCOPED_TRACE names the function in a failure, since all
    // cases share the same check lines.
    HostRun run(game);
    std::vector<XExpr> args;
    for (double a : c.args) args.push_back(x::num(a));
    const ScriptValue r = call(run, c.name, std::move(args));
    ASSERT_TRUE(r.is_num());
    if (c.tolerance == 0) EXPECT_EQ(r.as_num()->value, c.result);
    else EXPECT_NEAR(r.as_num()->value, c.result, c.tolerance);
  }
}

// The bounds are cut to 1 and 4 and the upper one is excluded, which leaves 1, 2 and 3. Rounding
// instead of cutting would let 4 through. The draws test the limits only, not that each number
// turns up.
TEST_F(JipFunctions, RandomRangeStaysInsideItsWholeNumbers) {
  HostRun run(game);
  for (int i = 0; i < 50; ++i) {
    const double r = call(run, "GetRandomInRange", {x::num(1.9), x::num(4.9)}).as_num()->value;
    EXPECT_TRUE(r == 1 || r == 2 || r == 3) << r;
  }
}

TEST_F(JipFunctions, ReferenceMapsAreWalkedInReferenceOrder) {
  HostRun run(game);
  // The ids go in unsorted, with the values 5, 1 and 3, so the walk below can only come out
  // ascending if the map orders its entries itself.
  for (double ref : {0x500, 0x100, 0x300})
    EXPECT_EQ(call(run, "RefMapArraySetFloat", {x::str("m"), x::num(ref / 0x100), x::num(ref)}), ScriptValue::num(1));
  // Changes the value at 0x300 from 3 to 7 in the same map, so the size stays 3 and the walk later
  // meets 7.
  call(run, "RefMapArraySetFloat", {x::str("M"), x::num(7), x::num(0x300)});  // replaces; names ignore case
  EXPECT_EQ(call(run, "RefMapArrayGetSize", {x::str("m")}), ScriptValue::num(3));
  EXPECT_EQ(elements(call(run, "RefMapArrayGetNext", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x100), ScriptValue::num(1)}));  // a table never walked starts first
  // GetFirst starts over instead of moving on: it repeats the entry just handed out, and the
  // following GetNext gives 0x300.
  EXPECT_EQ(elements(call(run, "RefMapArrayGetFirst", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x100), ScriptValue::num(1)}));
  EXPECT_EQ(elements(call(run, "RefMapArrayGetNext", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x300), ScriptValue::num(7)}));
  EXPECT_EQ(elements(call(run, "RefMapArrayGetNext", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x500), ScriptValue::num(5)}));
  // Past the last entry the answer is the array with id 0, not an array without elements.
  EXPECT_EQ(call(run, "RefMapArrayGetNext", {x::str("m")}), ScriptValue::array(0));
}

// Follows one entry through a change of type and its removal. Reading text as a float gives 0 and
// is no error, and setting a number replaces the text under the same reference.
TEST_F(JipFunctions, ReferenceMapValuesAndErasure) {
  HostRun run(game);
  const XExpr ref = x::num(0x100);
  call(run, "RefMapArraySetString", {x::str("t"), x::str("text"), ref});
  EXPECT_EQ(call(run, "RefMapArrayGetFloat", {x::str("t"), ref}), ScriptValue::num(0));
  EXPECT_EQ(call(run, "RefMapArrayGetType", {x::str("t"), ref}), ScriptValue::num(4));
  // Unlike RefMapArraySetFloat, which answers 1 in the test above, this setter answers 0 although
  // the value is stored, as the next line shows.
  EXPECT_EQ(call(run, "RefMapArraySetValue", {x::str("t"), x::num(3), ref}), ScriptValue::num(0));
  EXPECT_EQ(call(run, "RefMapArrayGetFloat", {x::str("t"), ref}), ScriptValue::num(3));
  EXPECT_EQ(call(run, "RefMapArrayErase", {x::str("t"), ref}), ScriptValue::num(0));
  // An empty vector means that an array was returned and has no elements. A map that is gone still
  // lists its keys without an error.
  EXPECT_EQ(elements(call(run, "RefMapArrayGetKeys", {x::str("t")})), std::vector<ScriptValue>{});
  EXPECT_EQ(call(run, "RefMapArrayDestroy", {x::str("t")}), ScriptValue::num(0));  // erasing the last took it
  // A number in place of the name is an error, so this goes through run.eval; the helper would
  // count it as a failure. The message carries the name in lower case.
  auto no_name = run.eval(x::call("RefMapArrayGetSize", {x::num(2)}));
  ASSERT_FALSE(no_name);
  EXPECT_EQ(no_name.error().text, "refmaparraygetsize without a name");
}

TEST_F(JipFunctions, ValidatingAReferenceMapDropsWhatNamesNoForm) {
  // 80,000 stale entries around two that name forms of the world.
  HostRun run(game);
  // The final check expects the keys in this order, so other sample references have to be listed
  // in the order the map gives them.
  const std::uint32_t live[] = {testing::sample::DOOR_REF, testing::sample::ROCK_REF};
  for (std::uint32_t ref : live) call(run, "RefMapArraySetFloat", {x::str("m"), x::num(1), x::num(ref)});
  for (std::uint32_t i = 0; i < 80000; ++i)
    call(run, "RefMapArraySetFloat", {x::str("m"), x::num(2), x::num(0x00F00000 + i)});
  // The clock starts after the 80,002 entries are in, so that filling the map does not count
  // against the limit.
  const auto start = ziz::testing::process_cpu_time();
  // The answer is the number of entries kept, not of those dropped: 2 of 80,002.
  EXPECT_EQ(call(run, "RefMapArrayValidate", {x::str("m")}), ScriptValue::num(2));
  // One form lookup per entry; a scan of the stale ids per entry would be
  // 3.2 billion comparisons.
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(3));
  EXPECT_EQ(elements(call(run, "RefMapArrayGetKeys", {x::str("m")})),
            (std::vector{ScriptValue::ref(live[0]), ScriptValue::ref(live[1])}));
}

TEST_F(JipFunctions, ReferenceMapSettersTakeIdsInAnyOrder) {
  // 80,000 ids from the top down cost about what they cost from the bottom
  // up (most of either is the calls themselves); each insert used to move
  // every entry after it, 3.2 billion moves.
  HostRun run(game);
  // Both directions write the same pairs of id and value, only in opposite order: descending, n =
  // 1 gives i = 80000 and n = 80000 gives i = 1. Any difference in time thus comes from the order.
  auto fill = [&](const char* name, bool descending) {
    const auto start = ziz::testing::process_cpu_time();
    for (std::uint32_t n = 1; n <= 80000; ++n) {
      const std::uint32_t i = descending ? 80001 - n : n;
      call(run, "RefMapArraySetFloat", {x::str(name), x::num(i), x::num(0x00F00000 + i)});
    }
    return ziz::testing::process_cpu_time() - start;
  };
  const auto ascending = fill("a", false);
  // The limit is relative to the ascending fill measured just before, so it holds on slow machines
  // too. The added second absorbs noise when both times are short.
  EXPECT_LT(fill("m", true), 2 * ascending + std::chrono::seconds(1));
  EXPECT_EQ(call(run, "RefMapArrayGetSize", {x::str("m")}), ScriptValue::num(80000));
  EXPECT_EQ(elements(call(run, "RefMapArrayGetFirst", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x00F00001), ScriptValue::num(1)}));
  // The cursor counts positions: an entry before it shifts the walk back one.
  call(run, "RefMapArraySetFloat", {x::str("m"), x::num(-1), x::num(0x00E00000)});
  EXPECT_EQ(elements(call(run, "RefMapArrayGetNext", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x00F00001), ScriptValue::num(1)}));
  // The walk has handed out position 1, so the cursor stands at 2. With the front entry gone,
  // position 2 is 0x00F00003, and 0x00F00002 is passed over.
  call(run, "RefMapArrayErase", {x::str("m"), x::num(0x00E00000)});
  EXPECT_EQ(elements(call(run, "RefMapArrayGetNext", {x::str("m")})),
            (std::vector{ScriptValue::ref(0x00F00003), ScriptValue::num(3)}));
}

// "Caps" and "CAPS" are one key and the three spellings of the map's name are one map, so the size
// is 2 and the later value wins.
TEST_F(JipFunctions, StringMapsIgnoreTheCaseOfKeysAndNames) {
  HostRun run(game);
  call(run, "AuxStringMapArraySetFloat", {x::str("Prices"), x::str("Caps"), x::num(1)});
  call(run, "AuxStringMapArraySetFloat", {x::str("prices"), x::str("CAPS"), x::num(2)});
  call(run, "AuxStringMapArraySetString", {x::str("prices"), x::str("ammo"), x::str("many")});
  EXPECT_EQ(call(run, "AuxStringMapArrayGetSize", {x::str("PRICES")}), ScriptValue::num(2));
  EXPECT_EQ(call(run, "AuxStringMapArrayGetFloat", {x::str("prices"), x::str("caps")}), ScriptValue::num(2));
  EXPECT_EQ(call(run, "AuxStringMapArrayGetValueType", {x::str("prices"), x::str("ammo")}), ScriptValue::num(4));
  // Erasing a key that is not there is no error and answers 0; erasing one that is there answers 1
  // here.
  EXPECT_EQ(call(run, "AuxStringMapArrayEraseKey", {x::str("prices"), x::str("none")}), ScriptValue::num(0));
  EXPECT_EQ(call(run, "AuxStringMapArrayEraseKey", {x::str("prices"), x::str("ammo")}), ScriptValue::num(1));
}

TEST_F(JipFunctions, StringMapWalksEndAndListingsSeparateTheStores) {
  HostRun run(game);
  EXPECT_EQ(call(run, "AuxStringMapArrayGetAll"), ScriptValue::array(0));  // no map at all
  // A name that begins with an asterisk puts the map into the temporary store, any other into the
  // persistent one, as the two size checks below confirm.
  call(run, "AuxStringMapArraySetFloat", {x::str("*temp"), x::str("k"), x::num(1)});
  call(run, "AuxStringMapArraySetFloat", {x::str("kept"), x::str("k"), x::num(2)});
  EXPECT_EQ(elements(call(run, "AuxStringMapArrayGetFirst", {x::str("kept")})),
            (std::vector{ScriptValue::str("k"), ScriptValue::num(2)}));
  EXPECT_EQ(call(run, "AuxStringMapArrayGetNext", {x::str("kept")}), ScriptValue::array(0));
  // Asked again after the end, the walk still reports the end and does not wrap round to the first
  // key.
  EXPECT_EQ(call(run, "AuxStringMapArrayGetNext", {x::str("kept")}), ScriptValue::array(0));
  EXPECT_EQ(game.arrays.jip.strmaps.size(), 1u);
  EXPECT_EQ(game.arrays.jip_temp.strmaps.size(), 1u);
  const ScriptValue persistent = call(run, "AuxStringMapArrayGetAll");
  // The argument 1 selects the temporary store; without it the persistent one is listed. Each
  // listing holds one map, so neither store shows up in the other's.
  const ScriptValue temporary = call(run, "AuxStringMapArrayGetAll", {x::num(1)});
  ASSERT_TRUE(persistent.is_array() && temporary.is_array());
  EXPECT_EQ(elements(persistent).size(), 1u);
  EXPECT_EQ(elements(temporary).size(), 1u);
  EXPECT_NE(persistent, temporary);
}

// The cursor counts positions in key order: a key set before it shifts what
// the next call names, an erased key at it hands out the one after.
TEST_F(JipFunctions, StringMapWalksCountPositionsThroughChanges) {
  HostRun run(game);
  const auto set = [&](const char* key) { call(run, "AuxStringMapArraySetFloat", {x::str("walk"), x::str(key), x::num(1)}); };
  // A step of the walk returns the key and then the value, so the front element is the key. The
  // emptiness test is needed because front() on an empty vector is undefined.
  const auto key_of = [&](const char* name) {
    const std::vector<ScriptValue> e = elements(call(run, name, {x::str("walk")}));
    return e.empty() ? ScriptValue::str("<empty>") : e.front();
  };
  for (const char* key : {"b", "d", "f", "h"}) set(key);
  EXPECT_EQ(key_of("AuxStringMapArrayGetFirst"), ScriptValue::str("b"));
  EXPECT_EQ(key_of("AuxStringMapArrayGetNext"), ScriptValue::str("d"));
  set("a");  // a b d f h: position 2 is d again
  EXPECT_EQ(key_of("AuxStringMapArrayGetNext"), ScriptValue::str("d"));
  call(run, "AuxStringMapArrayEraseKey", {x::str("walk"), x::str("f")});  // a b d h
  // The step before used position 2 and left the cursor at 3. In a b d h, position 3 is h, so
  // nothing is skipped although f was erased. The cursor is now 4.
  EXPECT_EQ(key_of("AuxStringMapArrayGetNext"), ScriptValue::str("h"));
  call(run, "AuxStringMapArrayEraseKey", {x::str("walk"), x::str("b")});  // a d h
  // Only a d h remain, positions 0 to 2, and the cursor at 4 lies beyond them.
  EXPECT_EQ(call(run, "AuxStringMapArrayGetNext", {x::str("walk")}), ScriptValue::array(0));
  // The cursor keeps counting past the end, also over a map emptied and made again.
  for (const char* key : {"a", "d", "h"}) call(run, "AuxStringMapArrayEraseKey", {x::str("walk"), x::str(key)});
  set("z");
  // Emptying the map did not reset its cursor: position 0 holds z, but the cursor is past it, so
  // the walk stays ended until GetFirst starts it again.
  EXPECT_EQ(call(run, "AuxStringMapArrayGetNext", {x::str("walk")}), ScriptValue::array(0));
  EXPECT_EQ(key_of("AuxStringMapArrayGetFirst"), ScriptValue::str("z"));
}

// A walk's next step costs the same deep in a large map as in a small one:
// counting from the first key at every call made a full walk the square of
// the keys. Each step sets a key before the cursor, so that the next call
// names the same entry again and the cursor stays deep in the map.
TEST_F(JipFunctions, StringMapWalkStepsDoNotCountFromTheFirstKey) {
  HostRun run(game);
  const auto step_time = [&](int keys) {
    // Writes into the store directly, since setting 400,000 keys through script calls would take
    // far longer than the steps being measured. Each entry holds the key's spelling next to its
    // value.
    script::StringMapEntries& map = game.arrays.jip.strmaps["walk"];
    // Both sizes use the same map name, so the keys of the first measurement have to go before the
    // second.
    map.clear();
    for (int i = 0; i < keys; ++i) {
      const std::string key = "k" + std::to_string(i);
      map.set(key, std::pair{key, ScriptValue::num(i)});
    }
    game.arrays.jip.strmap_cursors["walk"] = static_cast<std::uint64_t>(keys / 2);
    // Counts the added keys, so that each is new. All begin with "a" and sort before the "k" keys.
    // With 1000 keys the cursor starts at 500, the call moves it to 501, and the insertion moves
    // the same entry to position 501.
    int added = 0;
    return ziz::testing::cpu_time_per_call([&] {
      // Also guards the measurement: a walk that had ended would be quick and tell nothing about
      // the cost of a step deep in the map.
      EXPECT_NE(call(run, "AuxStringMapArrayGetNext", {x::str("walk")}), ScriptValue::array(0));
      call(run, "AuxStringMapArraySetFloat", {x::str("walk"), x::str("a" + std::to_string(added++)), x::num(0)});
    });
  };
  const auto small = step_time(1000);
  const auto large = step_time(400000);
  // The large map has 400 times the keys. A step counting from the first key would grow with them,
  // while one that grows with the logarithm or not at all stays within the factor of 4.
  EXPECT_LT(large, 4 * small);
}

TEST_F(JipFunctions, ConcatenatedMapsKeepTheFirstsKeysWithoutRegardToCase) {
  namespace hv = testing::host_var;
  HostRun run(game);
  // Builds the key and value pair expression that ar_Map takes as an argument.
  auto pair = [](const char* key, double value) { return x::bin(script::XOp::Pair, x::str(key), x::num(value)); };
  const XExpr list = testing::host_var_expr(hv::LIST);
  ASSERT_TRUE(run.eval(x::set(list, x::call("ar_Map", {pair("X", 1), pair("b", 2)}))));
  EXPECT_EQ(call(run, "ar_Cat", {list, x::call("ar_Map", {pair("x", 9), pair("c", 3)})}), ScriptValue::num(0));
  // The values come in key order b, c, x. The 1 under "X" survives because "x" counts as the same
  // key and no overwriting was asked for.
  EXPECT_EQ(elements(*run.eval(list)), (std::vector{ScriptValue::num(2), ScriptValue::num(3), ScriptValue::num(1)}));
  call(run, "ar_Cat", {list, x::call("ar_Map", {pair("x", 9)}), x::num(1)});  // overwriting
  EXPECT_EQ(elements(*run.eval(list)), (std::vector{ScriptValue::num(2), ScriptValue::num(3), ScriptValue::num(9)}));

  // 20,000 keys that the first map holds already: a scan of its keys per
  // added element was 400 million key comparisons.
  auto& big = game.arrays.jip.strmaps["big"];
  for (int i = 0; i < 20000; ++i) {
    const std::string key = "key" + std::to_string(i);
    big.set(key, std::pair{key, ScriptValue::num(i)});
  }
  // Replaces the small map in the variable by a large one. The call below then gets a second array
  // with the same 20,000 keys, so each added element meets a key already held.
  ASSERT_TRUE(run.eval(x::set(list, x::call("AuxStringMapArrayGetAsArray", {x::str("big")}))));
  const auto start = ziz::testing::process_cpu_time();
  call(run, "ar_Cat", {list, x::call("AuxStringMapArrayGetAsArray", {x::str("big")})});
  EXPECT_LT(ziz::testing::process_cpu_time() - start, std::chrono::seconds(5));
  // No key was new, so the number of elements is unchanged.
  EXPECT_EQ(elements(*run.eval(list)).size(), 20000u);

  // 20,000 new keys that all order before the first map's: one insertion
  // each shifted every key after it.
  auto& before = game.arrays.jip.strmaps["before"];
  // Any key starting with "a" sorts before any starting with "key", so all of these belong in
  // front of the entries already held.
  for (int i = 0; i < 20000; ++i) {
    const std::string key = "a" + std::to_string(i);
    before.set(key, std::pair{key, ScriptValue::num(-i)});
  }
  const auto merged = ziz::testing::process_cpu_time();
  call(run, "ar_Cat", {list, x::call("AuxStringMapArrayGetAsArray", {x::str("before")})});
  EXPECT_LT(ziz::testing::process_cpu_time() - merged, std::chrono::seconds(5));
  const std::vector<ScriptValue> all = elements(*run.eval(list));
  ASSERT_EQ(all.size(), 40000u);
  EXPECT_EQ(all.front(), ScriptValue::num(0));  // "a0", the first key of both
  EXPECT_EQ(all.back(), ScriptValue::num(9999));  // "key9999", the last
}

// The text as a script passes it, and the message and buttons it is expected to be split into.
struct BoxCase {
  std::string text;
  std::string message;
  std::vector<std::string> buttons;
};

TEST_F(JipFunctions, MessageBoxesSplitTheirButtonsAndKeepTheCallback) {
  // Builds a text with 300 buttons, of which only the first 255 are expected to survive.
  std::string many = "m";
  std::vector<std::string> first_255;
  for (int i = 1; i <= 300; ++i) {
    many += "|b" + std::to_string(i);
    if (i <= 255) first_255.push_back("b" + std::to_string(i));
  }
  // Without a bar the box gets a single "Ok"; a bar with nothing after it gives one button with
  // empty text. A title is cut off only when a second caret closes it, so "^Only one" stays whole.
  const BoxCase cases[] = {
      {"Continue?", "Continue?", {"Ok"}},
      {"Leave?|Yes|No", "Leave?", {"Yes", "No"}},
      {"Leave?|", "Leave?", {""}},
      {"^Title^Body|A", "Body", {"A"}},
      {"^Only one", "^Only one", {"Ok"}},
      {many, "m", first_255},
  };
  for (const BoxCase& c : cases) {
    // The trace is cut to 20 characters because the last case's text runs to well over a thousand.
    SCOPED_TRACE(c.text.substr(0, 20));
    // The cases share one game, so boxes logged by an earlier case would otherwise be counted
    // again in the check for exactly one.
    game.event_log.clear();
    HostRun run(game);
    EXPECT_EQ(call(run, "MessageBoxExAlt", {x::str("callback"), x::str(c.text)}), ScriptValue::num(0));
    EXPECT_EQ(game.pending_callback, ScriptValue::str("callback"));
    std::vector<event::MessageShown> shown;
    for (const LoggedEvent& e : game.event_log)
      if (const auto* m = e.event.as<event::MessageShown>()) shown.push_back(*m);
    // An assertion that ends the test, since the lines below index the first element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.message);
    EXPECT_EQ(shown[0].buttons, c.buttons);
  }
}

TEST_F(JipFunctions, EventRegistrationsReachTheGameWithTheRegistrarAndAMissingArgumentEndsTheCall) {
  HostRun run(game);
  // The first two arguments do not appear among the handler's stored values; the third, 0x14, is
  // the only one that does.
  auto r = run.eval(x::call("SetOnHitEventHandler", {x::num(1), x::num(1), x::num(0x14)}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, ScriptValue::num(1));
  ASSERT_EQ(game.jip_handlers.size(), 1u);
  EXPECT_EQ(game.jip_handlers[0].values, std::vector{ScriptValue::num(0x14)});
  // The registration keeps who made it: a plugin's own script.
  ASSERT_EQ(game.registration_contexts.size(), 1u);
  const RegistrationContext& who = *game.registration_contexts.begin()->second;
  EXPECT_EQ(who.kind, "record_unit");
  EXPECT_EQ(who.source_status, "no_file");
  EXPECT_EQ(who.unit, "HostUnit.esp");
  // The message counts arguments from 1: one was given, so it names argument 2.
  auto missing = run.eval(x::call("SetOnHitEventHandler", {x::num(1)}));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "setonhiteventhandler without argument 2");
}

}  // namespace
}  // namespace ziz::game
