/*
 * Checks the numeric trait, colour, modifier and sound-file commands against a small set of
 * made-up records. The fixture calls the module's entry point directly, so name dispatch plays no
 * part here. A read falls back from an override in the game state to the record, and the tests pin
 * down both halves of that path. Steps within one test share one game, so later expectations rest
 * on values set earlier in the same test.
 */
#include "ziz/game/extender/nvse_traits/nvse_traits.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/data_fixture.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using script::CommandResult;
using script::ScriptValue;
using testing::DataGame;
using testing::DataParts;

// CLONE and 0xFF000501 have no record of their own; what they answer must come from overrides or
// from a source weather.
constexpr FormId SOUND = 0x8400, WEATHER = 0x8401, IMAGESPACE = 0x8402, MODIFIER = 0x8403, OTHER_MOD = 0x8404;
constexpr FormId CLONE = 0xFF000500;
const double NaN = std::numeric_limits<double>::quiet_NaN();

ScriptValue num(double x) { return ScriptValue::num(x); }
ScriptValue ref(FormId id) { return ScriptValue::ref(id); }
ScriptValue str(std::string s) { return ScriptValue::str(std::move(s)); }

// The field values are JSON in raw strings, so the doubled backslash is JSON's escape and the path
// read back is fx\a.wav with one. In the weather, the leading byte 6 of the IAD field's name is
// the index at which its modifier is found.
DataParts trait_parts() {
  DataParts p;
  p.add_record(SOUND, "SOUN", {{"FNAM", R"("fx\\a.wav")"}, {"SNDD", R"({"min_attenuation_distance":4,"priority":7})"}});
  p.add_record(WEATHER, "WTHR",
               {{"DATA", R"({"wind_speed":51,"trans_delta":20})"},
                {"FNAM", R"({"day_near":100})"},
                {"NAM0", R"([{"red":1,"green":2,"blue":3},{"red":4,"green":5,"blue":6}])"},
                {"\x06IAD", R"("0x00008404")"}});
  p.add_record(IMAGESPACE, "IMGS", {{"DNAM", R"({"eye_adapt_speed":0.5})"}});
  p.add_record(MODIFIER, "IMAD", {{"DNAM", R"({"duration":2})"}});
  p.add_record(OTHER_MOD, "IMAD", {});
  return p;
}

class Traits : public ::testing::Test {
 protected:
  // The parent link is what lets reads of CLONE reach WEATHER's record; without it the clone would
  // have nothing to fall back on.
  Traits() : g(trait_parts()) { g.game.instance_parents[CLONE] = WEATHER; }
  // EXPECT_NE does not stop the test, so a result of another kind yields -999 instead of a null
  // dereference. No expectation uses that number, so the comparison fails as well.
  ScriptValue call(std::string_view name, std::vector<ScriptValue> args) {
    CommandResult r = nvse_traits_commands(g.game, DispatchCall{CommandContext{}, name, false, 0, std::nullopt, args});
    const ScriptValue* v = std::get_if<ScriptValue>(&r.v);
    EXPECT_NE(v, nullptr) << name;
    return v != nullptr ? *v : num(-999);
  }
  // References are folded into plain numbers so that one helper serves both kinds of answer; a
  // 32-bit form id fits a double exactly.
  double n(std::string_view name, std::vector<ScriptValue> args) {
    const ScriptValue v = call(name, std::move(args));
    if (const auto* r = v.as_ref()) return r->id;
    EXPECT_NE(v.as_num(), nullptr) << name;
    return v.as_num() != nullptr ? v.as_num()->value : -999;
  }
  DataGame g;
};

TEST_F(Traits, NumericTraitsAreStoredInTheirRecordsSteps) {
  // Seven get and set pairs make the 14 names.
  EXPECT_EQ(NVSE_TRAITS_NAMES.size(), 14u);
  struct Case {
    const char* kind;  // the get and set names without the prefix
    FormId form;
    double index;
    ScriptValue value;
    double read;
  };
  // Each row sets a value and gives what must read back. Trait 4 of a weather keeps a byte: 0.5 *
  // 255 is 127.5, cut to 127, hence 127/255. Trait 0 of a weather stops at 0.1 whether 1 or 5 is
  // given, and -1 for trait 5 becomes 0. Sound trait 3 answers 250 as -250, and 7.9 for trait 6
  // loses its fraction.
  const std::vector<Case> cases = {
      {"soundtraitnumeric", SOUND, 0, num(123), 120},
      {"soundtraitnumeric", SOUND, 1, num(250), 200},
      {"soundtraitnumeric", SOUND, 3, num(250), -250},
      {"soundtraitnumeric", SOUND, 6, num(7.9), 7},
      {"soundtraitnumeric", SOUND, 12, num(1), 7},  // not settable: the record's
      {"weathertraitnumeric", WEATHER, 4, num(0.5), 127.0 / 255},
      {"weathertraitnumeric", WEATHER, 0, num(1), 0.1},
      {"weathertraitnumeric", WEATHER, 0, num(5), 0.1},
      {"weathertraitnumeric", WEATHER, 5, num(-1), 0},
      {"weathertraitnumeric", WEATHER, 15, num(12345.6), 12345.6},
      {"weathertraitnumeric", WEATHER, 13, str("x"), 0},  // default 0
      {"imagespacetrait", IMAGESPACE, 32, num(-2.5), -2.5},
      {"imagespacemodtrait", MODIFIER, 67, num(9), 9},
  };
  for (const Case& c : cases) {
    n(std::string("set") + c.kind, {ref(c.form), num(c.index), c.value});
    EXPECT_EQ(n(std::string("get") + c.kind, {ref(c.form), num(c.index)}), c.read) << c.kind << " " << c.index;
  }
  // Unset traits read the record through the clone's source; out of range is 0.
  EXPECT_EQ(n("getweathertraitnumeric", {ref(CLONE), num(4)}), 51.0 / 255);
  // The source was edited to 127/255 by the table above, yet the clone reads 51/255 from the
  // record: an override belongs to the id it was set under and does not show through the parent
  // link.
  EXPECT_EQ(n("getweathertraitnumeric", {ref(CLONE), num(16)}), 0);
  EXPECT_EQ(n("getweathertraitnumeric", {ref(WEATHER), num(21)}), 0);
  EXPECT_EQ(n("getimagespacetrait", {ref(IMAGESPACE), num(0)}), 0.5);
  EXPECT_EQ(n("getimagespacemodtrait", {ref(MODIFIER), num(0)}), 2);
  EXPECT_EQ(n("getsoundtraitnumeric", {ref(SOUND), num(13)}), 0);
  n("setsoundtraitnumeric", {ref(SOUND), num(12), num(3)});
  // Looks in the map itself, because a read that falls back to the record would hide an override
  // stored by mistake.
  EXPECT_FALSE(g.game.numeric_trait_edits.contains({SOUND, 0, 12}));
  // A clone keeps its own traits; made from an edited weather it takes the source's.
  n("setweathertraitnumeric", {ref(CLONE), num(4), num(1)});
  EXPECT_EQ(n("getweathertraitnumeric", {ref(WEATHER), num(4)}), 127.0 / 255);
  EXPECT_EQ(n("getweathertraitnumeric", {ref(CLONE), num(4)}), 1);
  copy_weather_edits(g.game, WEATHER, 0xFF000501);
  // This id has no parent link, so 0.1 can come only from the copied overrides.
  EXPECT_EQ(n("getweathertraitnumeric", {ref(0xFF000501), num(0)}), 0.1);
  // No form: the number 0 from every command.
  EXPECT_EQ(call("getsoundsourcefile", {}), num(0));
  EXPECT_EQ(call("getweathertraitnumeric", {num(0.5), num(4)}), num(0));
}

TEST_F(Traits, WeatherColoursAndModifiers) {
  // Colours are packed in decimal as red * 1000000 + green * 1000 + blue, so the second entry {4,
  // 5, 6} reads 4005006. Leaving out the third argument answers 0.
  EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(0), num(1)}), 4005006);
  EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(0)}), 0);
  n("setweatherrgbcolor", {ref(WEATHER), num(0), num(1), num(255000128)});
  EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(0), num(1)}), 255000128);
  EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(0), num(1), num(1)}), 4005006);  // another slot
  // The limit applies to the whole number: 255255256 is one above the largest packed colour, and a
  // refused value leaves the earlier override in place.
  for (const double bad : {255255256.0, -1.0, NaN}) {
    n("setweatherrgbcolor", {ref(WEATHER), num(0), num(1), num(bad)});
    EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(0), num(1)}), 255000128);
  }
  // A green group above 255 carries into blue.
  n("setweatherrgbcolor", {ref(WEATHER), num(3), num(5), num(300), num(9)});
  // Written with slot 9 and read with slot 3, so both name the same slot. The value is below the
  // whole-number limit, so its last group of 300 is accepted.
  EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(3), num(5), num(3)}), 300);
  n("setweatherrgbcolor", {ref(WEATHER), num(3), num(5), num(1300000)});
  // 1300000 splits into 1, 300 and 0. 300 is 256 + 44, so green keeps 44 and blue gains 1.
  EXPECT_EQ(n("getweatherrgbcolor", {ref(WEATHER), num(3), num(5)}), 1044001);

  EXPECT_EQ(n("getweatherimagespacemod", {ref(WEATHER), num(6)}), OTHER_MOD);
  EXPECT_EQ(n("getweatherimagespacemod", {ref(WEATHER), num(2)}), 0);
  n("setweatherimagespacemod", {ref(WEATHER), num(2), ref(MODIFIER)});
  EXPECT_EQ(n("getweatherimagespacemod", {ref(WEATHER), num(2)}), MODIFIER);
  // None of these three may change anything: SOUND is no modifier, index 6 is already filled by
  // the record, and the last names a sound where a weather belongs.
  n("setweatherimagespacemod", {ref(WEATHER), num(2), ref(SOUND)});
  n("setweatherimagespacemod", {ref(WEATHER), num(6), ref(MODIFIER)});
  n("setweatherimagespacemod", {ref(SOUND), num(2), ref(MODIFIER)});
  EXPECT_EQ(n("getweatherimagespacemod", {ref(WEATHER), num(2)}), MODIFIER);
  EXPECT_EQ(n("getweatherimagespacemod", {ref(WEATHER), num(6)}), OTHER_MOD);
  EXPECT_EQ(n("getweatherimagespacemod", {ref(SOUND), num(2)}), 0);
  // Without a modifier argument the setter removes the override, and index 2 has none in the
  // record.
  n("setweatherimagespacemod", {ref(WEATHER), num(2)});
  EXPECT_EQ(n("getweatherimagespacemod", {ref(WEATHER), num(2)}), 0);

  EXPECT_EQ(call("getsoundsourcefile", {ref(SOUND)}), str("fx\\a.wav"));
  call("setsoundsourcefile", {ref(SOUND), str("fx\\b.wav")});
  // Neither a form that is not a sound nor a path that is not text may store anything, so the path
  // set just before survives.
  call("setsoundsourcefile", {ref(WEATHER), str("fx\\c.wav")});
  call("setsoundsourcefile", {ref(SOUND), num(1)});
  EXPECT_EQ(call("getsoundsourcefile", {ref(SOUND)}), str("fx\\b.wav"));
  EXPECT_EQ(call("getsoundsourcefile", {ref(WEATHER)}), str(""));
}

}  // namespace
}  // namespace ziz::game
