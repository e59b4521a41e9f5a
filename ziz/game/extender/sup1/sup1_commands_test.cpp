/*
 * Runs the rounding, number-word, distance, actor-search, topic and encumbrance commands by name,
 * as a script call would, and compares their answers with fixed values. The sup1_parts function
 * adds actors, a topic with its infos and two quests to the sample data, and Sup1Game builds a
 * game from that for each test. Most tests are tables of arguments and answers; the searches first
 * place their actors with put, as the outcome hangs on exact distances. Commands that keep nothing
 * share a table, while tests that move actors or add items change the game between calls, so their
 * order matters.
 */
#include "ziz/game/extender/sup1/sup1_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"
#include "ziz/sim/world/items.hpp"
#include "ziz/sim/world/refs.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
namespace sample = testing::sample;

ScriptValue n(double x) { return ScriptValue::num(x); }
ScriptValue r(FormId id) { return ScriptValue::ref(id); }
ScriptValue s(std::string t) { return ScriptValue::str(std::move(t)); }

// UNKNOWN gets no record or placement in sup1_parts, so it stands for an id that resolves to
// nothing.
constexpr FormId NEAR = 0x00D80001, FAR = 0x00D80002, DEAD = 0x00D80003, MATE = 0x00D80004, TWIN = 0x00D80005,
                 OFF = 0x00D80006, UNTOUCHED = 0x00D80007, TOPIC = 0x00D80010, INFO_1 = 0x00D80011, INFO_2 = 0x00D80012,
                 INFO_3 = 0x00D80013, CHOICE_A = 0x00D80014, CHOICE_B = 0x00D80015, QUEST_1 = 0x00D80016,
                 QUEST_2 = 0x00D80017, CLONED = 0x00D80018, UNKNOWN = 0x00D8FFFF;
// The first temporary clone a game makes.
constexpr FormId RAIDER_CLONE = 0xFE000001;

testing::DataParts sup1_parts() {
  testing::DataParts p;
  p.set_type(sample::RAIDER, "NPC_");
  for (FormId id : {NEAR, FAR, DEAD, MATE, TWIN, OFF, UNTOUCHED}) p.place(id, sample::RAIDER, "ACHR", sample::CELL);
  // This base id has no type here. It gains a meaning only once tempcloneform has made the game's
  // first clone.
  p.place(CLONED, RAIDER_CLONE, "ACHR", sample::CELL);
  for (FormId id : {TOPIC, CHOICE_A, CHOICE_B}) p.set_type(id, "DIAL");
  for (FormId id : {INFO_1, INFO_2, INFO_3}) p.set_type(id, "INFO");
  for (FormId id : {QUEST_1, QUEST_2}) p.set_type(id, "QUST");
  p.data.dialogue_records[TOPIC].kind_byte = 3;
  p.data.topic_infos[TOPIC] = {INFO_1, INFO_2, INFO_3};
  // The topic list filters by this link: QUEST_1 keeps INFO_1 and INFO_3, QUEST_2 keeps INFO_2.
  p.data.dialogue_entries[INFO_1].link_a = QUEST_1;
  p.data.dialogue_entries[INFO_1].choices = {CHOICE_A, CHOICE_B};
  p.data.dialogue_entries[INFO_2].link_a = QUEST_2;
  p.data.dialogue_entries[INFO_3].link_a = QUEST_1;
  // A heavy pistol lets the encumbrance test pass the player's limit with a single add: 1000 of
  // them weigh 10000.
  std::get<snap::BaseItem>(p.sim.bases.at(sample::PISTOL).data).weight = 10.0f;
  return p;
}

struct Sup1Game : ::testing::Test {
  testing::DataGame g{sup1_parts()};
  Game& game = g.game;
  ScriptValue run(std::string_view name, std::vector<ScriptValue> args = {}, std::optional<FormId> on = {}) {
    // Whether there is a receiver is passed apart from its id, so a call without one carries id 0
    // and a false flag.
    const CommandResult c = call_function_by_name(game, CommandContext{}, name, on.has_value(), on.value_or(0), args);
    const ScriptValue* v = std::get_if<ScriptValue>(&c.v);
    EXPECT_NE(v, nullptr) << name;
    // The expectation above has already failed by now; the odd number only lets the test go on
    // without reading a null pointer.
    return v != nullptr ? *v : ScriptValue::num(-999);
  }
  std::vector<ScriptValue> values(const ScriptValue& v) {
    std::vector<ScriptValue> out;
    if (const auto* a = v.as_array())
      if (const auto* e = script::array_get(game.arrays, a->id))
        for (const auto& [k, x] : e->entries) out.push_back(x);
    return out;
  }
  // The result is dereferenced unchecked, so the id must name a placed reference. Writing a
  // position also makes an actor visible to the searches, which skip those without a live one.
  void put(FormId id, float x, float y, float z) { (*sim::ref_mut(game.sim, id))->pos = {x, y, z}; }
};

// NaN answers compare by kind.
void expect_same(const ScriptValue& got, const ScriptValue& want, const std::string& what) {
  // NaN is unequal to itself, so a plain EXPECT_EQ would fail even on the right answer.
  if (want.is_num() && std::isnan(want.as_num()->value))
    EXPECT_TRUE(got.is_num() && std::isnan(got.as_num()->value)) << what;
  else
    EXPECT_EQ(got, want) << what;
}

// The round command takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3; a missing or
// text argument counts as 0.
TEST_F(Sup1Game, RoundingAndNumberTests) {
  const double nan = std::nan("");
  // The roundalt arguments are the value, the places and a flag. With two places 2.345 becomes
  // 234.5; flag 1 takes the half up to 235 and flag 0 drops it to 234, and the quotient comes back
  // in float precision, hence 2.3499999046325684. Halves go up, not away from zero: -1.5 gives -1.
  // A factor of 0 ends in 0 / 0, which is NaN, and a product past 32 bits becomes -2147483648.
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    double answer;
  } cases[] = {
      {"round", {n(2.5)}, 3},
      {"round", {n(-2.5)}, -3},
      {"round", {n(2.49)}, 2},
      {"round", {}, 0},
      {"round", {s("7")}, 0},
      {"roundalt", {n(2.345), n(2), n(1)}, 2.3499999046325684},
      {"roundalt", {n(2.345), n(2), n(0)}, 2.3399999141693115},
      {"roundalt", {n(2.345), n(1.9), n(1.5)}, 2.299999952316284},  // one place; 1.5 truncates to 1
      {"roundalt", {n(2.345)}, 2},
      {"roundalt", {n(-1.5), n(0), n(1)}, -1},
      {"roundalt", {n(2.5), n(-1)}, nan},          // the factor is 0
      {"roundalt", {n(0), n(-3)}, nan},
      {"roundalt", {n(1), n(nan)}, nan},
      {"roundalt", {n(1), n(100)}, 1},             // 64 places: the factor is -2147483648
      {"roundalt", {n(0.25), n(10)}, 0.25},        // 0.25 * -2147483648 fits in 32 bits
      {"roundalt", {n(3e9), n(0)}, -2147483648},   // past 32 bits
      {"isnumbernan", {n(nan)}, 1},
      {"isnumbernan", {n(1)}, 0},
      {"isnumbernan", {s("x")}, nan},
      {"isnumbernan", {}, nan},
      {"getsupversion", {n(1)}, -1},
      {"getdistancebetweenpoints", {n(1), n(2), n(3), n(4), n(6), n(15)}, 13},
      {"getdistancebetweenpoints", {n(3), s("4")}, 3},
      {"getheadinganglebetweenpoints", {n(0), n(0), n(0), n(10), n(0)}, 90},
      {"getheadinganglebetweenpoints", {n(0), n(0), n(300), n(10), n(0)}, 150},
      {"getheadinganglebetweenpoints", {n(0), n(0), n(1000), n(10), n(0)}, -550},
      {"getheadinganglebetweenpoints", {n(0), n(0), n(0), n(0), n(-10)}, -180},
      {"getheadinganglebetweenpoints", {n(0), n(0), n(nan), n(1), n(1)}, 0},
  };
  // The distance case has differences 3, 4 and 12, so 13. Headings take x, y and the facing angle,
  // then the target's x and y, and a result below -180 gets one full turn added, no more: 90 - 300
  // = -210 becomes 150, but 90 - 1000 = -910 only reaches -550. A heading of exactly 180 is
  // answered as -180.
  for (const auto& c : cases) expect_same(run(c.name, c.args), n(c.answer), c.name);
}

// The value is cut toward zero first, so 7.9 is seven and -0.5 is zero without a sign. Beyond 64
// bits it stops at the nearest limit, which is why the two longest answers differ in their last
// word: the lowest value ends in 808, the highest in 807.
TEST_F(Sup1Game, NumberWords) {
  const struct {
    ScriptValue value;
    const char* words;
  } cases[] = {
      {n(0), "zero"},
      {s("12"), "zero"},
      {n(std::nan("")), "zero"},
      {n(7.9), "seven"},
      {n(-0.5), "zero"},
      {n(20), "twenty"},
      {n(90), "ninety"},
      {n(100), "one hundred"},
      {n(115), "one hundred fifteen"},
      {n(1000), "one thousand"},
      {n(1001), "one thousand one"},
      {n(1e6), "one million"},
      {n(2000001), "two million one"},
      {n(-42), "negative forty two"},
      {n(-9.3e18),
       "negative nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion thirty six "
       "billion eight hundred fifty four million seven hundred seventy five thousand eight hundred eight"},
      {n(1e30),
       "nine quintillion two hundred twenty three quadrillion three hundred seventy two trillion thirty six billion "
       "eight hundred fifty four million seven hundred seventy five thousand eight hundred seven"},
  };
  for (const auto& c : cases) EXPECT_EQ(run("numbertowords", {c.value}), s(c.words)) << c.words;
  EXPECT_EQ(run("numbertowords"), s("zero"));
}

// U+04FF is the last character that counts and U+0500 the first past it. A number is not a text
// and answers 0.
TEST_F(Sup1Game, CyrillicAndEncumbrance) {
  const struct {
    ScriptValue text;
    double answer;
  } cases[] = {
      {s("plain"), 0}, {s("Привет"), 1}, {s("x\xD3\xBF"), 1},  // U+04FF
      {s("\xD4\x80"), 0},                                        // U+0500
      {s("\xD0"), 0},                                            // a lead byte alone
      {n(1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(run("stringcontainscyrillic", {c.text}), n(c.answer));

  EXPECT_EQ(run("isplayeroverencumbered"), n(0));
  // The add must succeed, or the second query would only repeat the first one's 0.
  ASSERT_TRUE(sim::add_item(game.sim, PLAYER_REF, sample::PISTOL, 1000, sim::AddCondition::keep()));
  EXPECT_EQ(run("isplayeroverencumbered"), n(1));
}

TEST_F(Sup1Game, ActorSearchesAroundAPointOrTheReceiver) {
  // All the added actors were placed in this cell, so it has to be loaded before the searches run.
  game.loaded_cells = {sample::CELL};
  // The sample's own raider is a candidate too; out here it wins only a search made around this
  // spot.
  put(sample::RAIDER_REF, 5000, 5000, 0);
  put(NEAR, 10, 0, 0);
  put(FAR, 0, 30, 0);
  // DEAD, MATE and OFF all stand closer to the origin than NEAR does, so each would win the plain
  // search if its filter let it through.
  put(DEAD, 0, 5, 0);
  put(MATE, 0, 0, 7);
  put(TWIN, 0, -30, 0);
  put(OFF, 1, 0, 0);
  // The player stands right on the search point, at distance 0, and still is not an answer.
  put(PLAYER_REF, 0, 0, 0);
  game.extra[DEAD].dead = true;
  game.extra[MATE].teammate = true;
  (*sim::ref_mut(game.sim, OFF))->enabled = false;

  // After the point come a flag for the dead, a flag for teammates and the radius; the forms with
  // a receiver start at the flags. A NaN flag counts as set. With a radius of 9.5 NEAR, 10 away,
  // is out. From NEAR itself DEAD is about 11.2 away and MATE about 12.2, so allowing both yields
  // DEAD, and the receiver is never its own closest actor.
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    std::optional<FormId> on;
    FormId answer;
  } cases[] = {
      {"findclosestactor", {n(0), n(0), n(0)}, {}, NEAR},
      {"findclosestactor", {n(0), n(0), n(0), n(1)}, {}, DEAD},
      {"findclosestactor", {n(0), n(0), n(0), n(0), n(std::nan(""))}, {}, MATE},
      {"findclosestactor", {n(0), n(0), n(0), n(0), n(0), n(9.5)}, {}, 0},      // none within the radius
      {"findclosestactor", {n(0), n(1), n(0), n(0), n(0), n(31)}, {}, NEAR},
      {"findclosestactor", {n(0), n(0), n(0), n(0), n(0), n(-1)}, {}, NEAR},     // no radius
      {"findclosestactor", {n(5000), n(5000), n(0), n(0), n(0), n(1)}, {}, sample::RAIDER_REF},
      {"findclosestactor", {n(0), n(0), n(0), s("1")}, {}, NEAR},               // a text is no option
      // From NEAR, FAR and TWIN stand equally far: the lower id wins.
      {"findclosestactorfromref", {}, NEAR, FAR},
      {"findclosestactorfromref", {n(0), n(1)}, NEAR, MATE},
      {"findclosestactorfromref", {n(1), n(1)}, NEAR, DEAD},
      {"findclosestactorfromref", {}, {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, c.args, c.on), r(c.answer)) << c.name;

  // At 40 away NEAR falls behind FAR and TWIN, which both stand 30 from the origin.
  put(NEAR, 0, 40, 0);
  EXPECT_EQ(run("findclosestactor", {n(0), n(0), n(0)}), r(FAR));  // FAR and TWIN tie now

  // The random search takes one word and picks by it in candidate order.
  const std::vector<FormId> candidates{NEAR, FAR, TWIN, sample::RAIDER_REF};
  std::vector<FormId> ordered = candidates;
  std::ranges::sort(ordered);
  // The copy has to be taken before the command runs. Drawing one word from it predicts the pick
  // and leaves it where the game's own generator should end up.
  ChaCha8 copy = game.rng;
  const FormId expected = ordered[copy.next_u32() % ordered.size()];
  EXPECT_EQ(run("findrandomactor", {n(0), n(0), n(0)}), r(expected));
  EXPECT_EQ(game.rng, copy);
  EXPECT_EQ(run("findrandomactorfromref", {}), r(0));
  // No flag is set and the closest actor left is 30 away, so a radius of 1 finds nobody.
  EXPECT_EQ(run("findrandomactor", {n(0), n(0), n(0), n(0), n(0), n(1)}), r(0));
  EXPECT_EQ(game.rng, copy);  // nothing found, nothing taken
  // An actor the game never touched has no live position: never a
  // candidate, and the searches leave it without a live state.
  EXPECT_EQ(game.sim.live_ref(UNTOUCHED), nullptr);
}

// An actor placed at no number is neither within a radius nor closer than
// one at a distance, even when it comes first in id order.
TEST_F(Sup1Game, AnActorAtNoPositionIsNeverTheClosest) {
  game.loaded_cells = {sample::CELL};
  // Any ordered comparison with NaN is false. A search that dropped actors by "distance > radius"
  // would keep these two, and one that replaced its best by "distance < best" would never let go
  // of the first.
  put(sample::RAIDER_REF, NAN, 0, 0);
  put(NEAR, 0, 0, NAN);
  put(FAR, 0, 30, 0);
  put(PLAYER_REF, 0, 0, 0);
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    FormId answer;
  } cases[] = {
      {"findclosestactor", {n(0), n(0), n(0)}, FAR},
      {"findclosestactor", {n(0), n(0), n(0), n(0), n(0), n(100)}, FAR},
      {"findrandomactor", {n(0), n(0), n(0), n(0), n(0), n(100)}, FAR},  // the only one within the radius
      {"findclosestactor", {n(0), n(0), n(0), n(0), n(0), n(10)}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.name, c.args), r(c.answer)) << c.name << " " << c.args.size();
  // With no radius given an actor without a usable distance still counts, so the search answers
  // one rather than 0.
  put(FAR, 0, NAN, 0);
  EXPECT_EQ(run("findclosestactor", {n(0), n(0), n(0)}), r(sample::RAIDER_REF));  // all at none: the lowest id
}

// A reference whose base is a clone of an NPC is an actor as its source is.
TEST_F(Sup1Game, AnActorOfAClonedBaseIsACandidate) {
  // The clone must exist before the searches, and it must get exactly the id that CLONED was
  // placed with, or the rest of the test means nothing.
  ASSERT_EQ(run("tempcloneform", {r(sample::RAIDER)}), r(RAIDER_CLONE));
  game.loaded_cells = {sample::CELL};
  put(sample::RAIDER_REF, 5000, 5000, 0);
  put(CLONED, 5, 0, 0);
  put(PLAYER_REF, 0, 0, 0);
  EXPECT_EQ(run("findclosestactor", {n(0), n(0), n(0)}), r(CLONED));
  // The receiver is left out of its own search, which leaves CLONED as the only actor with a live
  // position.
  EXPECT_EQ(run("findclosestactorfromref", {}, sample::RAIDER_REF), r(CLONED));
}

// Infos come back in the topic's own order. A quest as second argument narrows them, a text there
// is ignored, and a reference that is no quest matches none.
TEST_F(Sup1Game, TopicsAndTheirInfos) {
  const std::vector<ScriptValue> none;
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    std::vector<ScriptValue> infos;
  } lists[] = {
      {"topicgetalltopicinfos", {r(TOPIC)}, {r(INFO_1), r(INFO_2), r(INFO_3)}},
      {"topicgetalltopicinfos", {n(TOPIC), s("quest")}, {r(INFO_1), r(INFO_2), r(INFO_3)}},
      {"topicgetalltopicinfos", {r(TOPIC), r(QUEST_1)}, {r(INFO_1), r(INFO_3)}},
      {"topicgetalltopicinfos", {r(TOPIC), r(QUEST_2)}, {r(INFO_2)}},
      {"topicgetalltopicinfos", {r(TOPIC), r(sample::ROCK)}, none},  // not a quest
      {"topicgetalltopicinfos", {r(UNKNOWN)}, none},
      {"topicgetalltopicinfos", {}, none},
      {"topicinfogetallchoices", {r(INFO_1)}, {r(CHOICE_A), r(CHOICE_B)}},
      {"topicinfogetallchoices", {r(INFO_2)}, none},
      {"topicinfogetallchoices", {r(UNKNOWN)}, none},
  };
  for (const auto& c : lists) {
    const ScriptValue v = run(c.name, c.args);
    // The values helper returns an empty list both for an empty array and for no array at all, so
    // the kind is checked apart.
    EXPECT_NE(v.as_array(), nullptr) << c.name;
    EXPECT_EQ(values(v), c.infos) << c.name;
  }
  const struct {
    const char* name;
    std::vector<ScriptValue> args;
    double answer;
  } numbers[] = {
      {"topicgettype", {r(TOPIC)}, 3},
      {"topicgettype", {n(TOPIC)}, 3},
      {"topicgettype", {r(INFO_1)}, 0},
      {"topicgettype", {}, 0},
      {"topicinfohaschoice", {}, -1},
      {"topicinfohaschoice", {r(INFO_1)}, 0},
      {"topicinfohaschoice", {r(INFO_1), r(CHOICE_B)}, 1},
      {"topicinfohaschoice", {r(INFO_1), r(TOPIC)}, 0},
      {"topicinfohaschoice", {r(INFO_2), r(CHOICE_A)}, -1},
      {"topicinfohaschoice", {r(UNKNOWN), r(CHOICE_A)}, -1},
      {"topicinfohaschoice", {s("info")}, -1},
      {"topicinfogetchoicecount", {r(INFO_1)}, 2},
      {"topicinfogetchoicecount", {r(INFO_2)}, -1},
      {"topicinfogetchoicecount", {}, -1},
  };
  // For topicinfohaschoice -1 means no info or an info without choices, 0 that the choice is not
  // among them and 1 that it is. The count likewise answers -1, not 0, for INFO_2, which has none.
  for (const auto& c : numbers) EXPECT_EQ(run(c.name, c.args), n(c.answer)) << c.name;
}

// The rock lies straight down the y axis, at 180 degrees, so facing 90 leaves 90. The target may
// be a reference or its id as a number; a missing or text target answers 0.
TEST_F(Sup1Game, HeadingToAReference) {
  put(sample::ROCK_REF, 0, -10, 0);
  EXPECT_EQ(run("getheadinganglealt", {n(0), n(0), n(90), r(sample::ROCK_REF)}), n(90));
  EXPECT_EQ(run("getheadinganglealt", {n(0), n(0), n(90), n(sample::ROCK_REF)}), n(90));
  EXPECT_EQ(run("getheadinganglealt", {n(0), n(0), n(90)}), n(0));
  EXPECT_EQ(run("getheadinganglealt", {n(0), n(0), n(90), s("rock")}), n(0));
}

}  // namespace
}  // namespace ziz::game
