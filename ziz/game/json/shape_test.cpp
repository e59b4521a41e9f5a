#include "ziz/game/json/shape.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "testing/json_read.hpp"
#include "ziz/game/json/shape_check.hpp"

namespace ziz::game {

// A record of every kind of member the game state's tables use.
struct Sample {
  std::uint32_t id = 0;
  std::optional<std::uint32_t> maybe;
  double wide = 0;
  float narrow = 0;
  double zero_or_nan = 0;
  bool flag = false;
  std::optional<bool> tri;
  std::int8_t rank = 0;
  std::string name;
  std::vector<std::uint32_t> list;
  std::set<std::uint32_t> set;
  std::unordered_set<std::uint32_t> hashed_set;
  std::map<std::int32_t, bool> by_number;
  std::unordered_map<std::uint32_t, float> hashed;
  std::map<std::string, double> by_text;
  std::optional<std::pair<std::uint32_t, std::optional<std::uint32_t>>> pair;
  enum class Kind : std::uint8_t { First, Second } kind = Kind::First;
};

inline constexpr std::array<std::string_view, 2> KIND_NAMES{"First", "Second"};

namespace shape {
template <>
struct Shape<Sample> : Fields<Always<"id", &Sample::id, Form>,
                              Always<"maybe", &Sample::maybe, Form>,
                              WhenSet<"wide", &Sample::wide, F64>,
                              WhenSet<"narrow", &Sample::narrow, F32>,
                              WhenSet<"zero_or_nan", &Sample::zero_or_nan, F64>,
                              WhenSet<"flag", &Sample::flag, Bool>,
                              WhenSet<"tri", &Sample::tri, Bool>,
                              WhenSet<"rank", &Sample::rank, Num>,
                              WhenSet<"name", &Sample::name, Text>,
                              WhenSet<"list", &Sample::list, Forms>,
                              WhenSet<"set", &Sample::set, List<Num>>,
                              WhenSet<"hashed_set", &Sample::hashed_set, Forms>,
                              WhenSet<"by_number", &Sample::by_number, DecMap<Bool>>,
                              WhenSet<"hashed", &Sample::hashed, FormMap<F32>>,
                              WhenSet<"by_text", &Sample::by_text, TextMap<F64>>,
                              WhenSet<"pair", &Sample::pair, Tuple<Form, Form>>,
                              Always<"kind", &Sample::kind, Name<KIND_NAMES>>> {};
}  // namespace shape

namespace ZIZ_FILE_LOCAL {

std::string text_of(const Sample& s) {
  JsonOut o;
  shape::Rec::put(o, s);
  return std::string(o.view());
}

TEST(GameJsonShape, EveryMemberLeftOutWhenItHoldsNothing) {
  Sample s;
  s.zero_or_nan = -0.0;  // compares equal to zero
  EXPECT_EQ(text_of(s), R"({"id":"0x00000000","maybe":null,"kind":"First"})");
}

TEST(GameJsonShape, KeysInOrderMapsByNumberAndUnorderedContainersSorted) {
  Sample s;
  s.id = 0x14;
  s.maybe = 0;  // present though zero
  s.wide = 0.1;
  s.narrow = 0.1f;
  s.zero_or_nan = std::numeric_limits<double>::quiet_NaN();  // not zero: written, as null
  s.flag = true;
  s.tri = false;
  s.rank = -1;
  s.name = "Doc \"Mitchell\"";
  s.list = {0x20, 0x10, 0x20};
  s.set = {1000, 999, 3};
  s.hashed_set = {0xFF000002, 0x7, 0xFF000001};
  s.by_number = {{10, true}, {-1, true}, {3, false}, {-20, false}};
  s.hashed = {{0x300, 1.5f}, {0x2, 2.5f}, {0x100, 0.5f}};
  s.by_text = {{"b", 1}, {"B", 2}, {"a", 3}};
  s.pair = std::pair{0x14u, std::optional<std::uint32_t>{}};
  s.kind = Sample::Kind::Second;
  const std::string text = text_of(s);
  EXPECT_EQ(text,
            R"({"id":"0x00000014","maybe":"0x00000000","wide":0.1,"narrow":0.1,"zero_or_nan":null,)"
            R"("flag":true,"tri":false,"rank":-1,"name":"Doc \"Mitchell\"",)"
            R"("list":["0x00000020","0x00000010","0x00000020"],"set":[3,999,1000],)"
            R"("hashed_set":["0x00000007","0xFF000001","0xFF000002"],)"
            R"("by_number":{"-20":false,"-1":true,"3":false,"10":true},)"
            R"("hashed":{"0x00000002":2.5,"0x00000100":0.5,"0x00000300":1.5},)"
            R"("by_text":{"B":2.0,"a":3.0,"b":1.0},"pair":["0x00000014",null],"kind":"Second"})");

  auto tree = ziz::testing::parse_json(text);
  ASSERT_TRUE(tree) << tree.error().message;
  shape::Checker k;
  shape::check<shape::Rec>(k, *tree, s);
  EXPECT_EQ(k.faults, std::vector<std::string>{});
}

// The checker is what the whole-state test relies on: it must see each kind
// of fault.
TEST(GameJsonShape, CheckerSeesEachKindOfFault) {
  Sample s;
  s.id = 0x14;
  s.narrow = 0.1f;
  s.by_number = {{-1, true}, {2, false}};
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {R"({"id":"0x00000014","maybe":null,"narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First"})", nullptr},
      {R"({"id":"0x00000015","maybe":null,"narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First"})", "form id"},
      {R"({"id":"0x0000001f","maybe":null,"narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First"})", "not a form-id text"},
      {R"({"id":20,"maybe":null,"narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First"})", "not a string"},
      {R"({"maybe":null,"id":"0x00000014","narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First"})", "out of order"},
      {R"({"id":"0x00000014","maybe":null,"narrow":0.10000000149011612,"by_number":{"-1":true,"2":false},"kind":"First"})", nullptr},
      {R"({"id":"0x00000014","maybe":null,"narrow":0.2,"by_number":{"-1":true,"2":false},"kind":"First"})", "for 0.1"},
      {R"({"id":"0x00000014","maybe":null,"narrow":1,"by_number":{"-1":true,"2":false},"kind":"First"})", "fraction or exponent"},
      {R"({"id":"0x00000014","maybe":null,"narrow":0.1,"by_number":{"2":false,"-1":true},"kind":"First"})", "key"},
      {R"({"id":"0x00000014","maybe":null,"narrow":0.1,"flag":false,"by_number":{"-1":true,"2":false},"kind":"First"})", "holds nothing"},
      {R"({"id":"0x00000014","maybe":null,"narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First","x":1})", "unexpected key"},
      {R"({"id":"0x00000014","maybe":null,"narrow":0.1,"by_number":{"-1":true,"2":false},"kind":"First","kind":"First"})", "repeated"},
  };
  for (const auto& c : cases) {
    auto tree = ziz::testing::parse_json(c.text);
    ASSERT_TRUE(tree) << c.text;
    shape::Checker k;
    shape::check<shape::Rec>(k, *tree, s);
    if (c.fault == nullptr) {
      EXPECT_EQ(k.faults, std::vector<std::string>{}) << c.text;
    } else {
      ASSERT_FALSE(k.faults.empty()) << c.text;
      EXPECT_NE(k.faults[0].find(c.fault), std::string::npos) << k.faults[0];
    }
  }
}

}  // namespace
}  // namespace ziz::game
