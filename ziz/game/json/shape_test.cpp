#include "ziz/game/json/shape.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "testing/json_read.hpp"
#include "testing/json_shape_check.hpp"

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

// Members always written and of bounded text in runs: one after a text,
// one that ends the record, and one member left out between them.
struct Placed {
  std::string label;
  std::uint32_t base = 0;
  std::optional<std::uint32_t> cell;
  std::array<float, 3> pos{};
  std::optional<std::pair<std::optional<std::uint32_t>, std::array<float, 3>>> made_at;
  bool enabled = false;
  std::int64_t count = 0;
  std::optional<float> scale;
  std::uint64_t seed = 0;
  Sample::Kind kind = Sample::Kind::First;
};

// Members all left out when they hold nothing, of bounded text and not,
// as a stack's extra data or a reference state's tail.
struct Sparse {
  std::optional<float> condition;
  std::string note;
  std::vector<std::uint32_t> mods;
  bool equipped = false;
  std::optional<std::uint32_t> owner;
};

// A record of bounded members only, held in another: written through the
// holder's own cursor, as a reference state's lock and extra data.
struct Latch {
  std::optional<float> condition;
  std::uint8_t level = 0;
  std::optional<std::uint32_t> key;
  bool locked = false;
};
struct Door {
  std::optional<Latch> latch;
  Latch inner;
  std::optional<Latch> spare;
  std::string note;
  Latch last;
};

namespace shape {
template <>
struct Shape<Latch> : Fields<WhenSet<"condition", &Latch::condition, F32>,
                             Always<"level", &Latch::level, Num>,
                             Always<"key", &Latch::key, Form>,
                             WhenSet<"locked", &Latch::locked, Bool>> {};
template <>
struct Shape<Door> : Fields<Always<"latch", &Door::latch, Rec>,
                            WhenSet<"inner", &Door::inner, Rec>,
                            WhenSet<"spare", &Door::spare, Rec>,
                            Always<"note", &Door::note, Text>,
                            Always<"last", &Door::last, Rec>> {};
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
template <>
struct Shape<Placed> : Fields<Always<"label", &Placed::label, Text>,
                              Always<"base", &Placed::base, Form>,
                              Always<"cell", &Placed::cell, Form>,
                              Always<"pos", &Placed::pos, Tuple<F32, F32, F32>>,
                              Always<"made_at", &Placed::made_at, Tuple<Form, Tuple<F32, F32, F32>>>,
                              Always<"enabled", &Placed::enabled, Bool>,
                              Always<"count", &Placed::count, Num>,
                              WhenSet<"scale", &Placed::scale, F32>,
                              Always<"seed", &Placed::seed, Num>,
                              Always<"kind", &Placed::kind, Name<KIND_NAMES>>> {};
template <>
struct Shape<Sparse> : Fields<WhenSet<"condition", &Sparse::condition, F32>,
                              WhenSet<"note", &Sparse::note, Text>,
                              WhenSet<"mods", &Sparse::mods, Forms>,
                              WhenSet<"equipped", &Sparse::equipped, Bool>,
                              WhenSet<"owner", &Sparse::owner, Form>> {};
}  // namespace shape

namespace ZIZ_FILE_LOCAL {

std::string text_of(const Sample& s) {
  JsonOut o;
  shape::Rec::put(o, s);
  return std::string(o.view());
}

// A record's text through a sink of a one-byte bound, taken piece by piece:
// a record written past the room it asked for overruns that buffer.
template <class T>
std::string streamed_tightly(const T& v) {
  std::string streamed;
  JsonOut tight(
      [&](JsonPiece piece) -> Result<void> {
        std::string taken;
        piece.take(taken);
        streamed += taken;
        return {};
      },
      1);
  shape::Rec::put(tight, v);
  EXPECT_TRUE(tight.finish());
  return streamed;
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

// Runs of members written after one room check give the text member by
// member would: in a record, after another record's own keys (the first
// key of a run then takes its comma), and through a sink of a one-byte
// bound, which hands on at every room check and so holds each run in a
// buffer of just the room it asked for.
TEST(GameJsonShape, RunsOfBoundedMembersWriteEachMemberInTurn) {
  Placed longest;
  longest.label = "x";
  longest.base = 0xFFFFFFFF;
  longest.pos = {-1.23456791e-6f, -3.4028235e38f, -8388607.5f};
  longest.made_at = std::pair{std::optional<std::uint32_t>{}, std::array{-1.17549435e-38f, -1e12f, -0.1f}};
  longest.enabled = false;
  longest.count = std::numeric_limits<std::int64_t>::min();
  longest.scale = -1.0e-7f;
  longest.seed = std::numeric_limits<std::uint64_t>::max();
  longest.kind = Sample::Kind::Second;
  Placed plain;
  plain.cell = 0x3C;
  plain.enabled = true;
  plain.made_at = std::pair{std::optional<std::uint32_t>{0x14}, std::array{1.5f, 0.0f, -0.0f}};
  struct Case {
    const Placed& placed;
    const char* members;
  } cases[] = {
      {longest,
       R"("label":"x","base":"0xFFFFFFFF","cell":null,"pos":[-0.0000012345679,-3.4028235e+38,-8388607.5],)"
       R"("made_at":[null,[-1.1754944e-38,-1000000000000.0,-0.1]],"enabled":false,)"
       R"("count":-9223372036854775808,"scale":-1e-7,"seed":18446744073709551615,"kind":"Second")"},
      {plain,
       R"("label":"","base":"0x00000000","cell":"0x0000003C","pos":[0.0,0.0,0.0],)"
       R"("made_at":["0x00000014",[1.5,0.0,-0.0]],"enabled":true,"count":0,"seed":0,"kind":"First")"},
  };
  for (const Case& c : cases) {
    const std::string whole = "{" + std::string(c.members) + "}";
    JsonOut o;
    shape::Rec::put(o, c.placed);
    EXPECT_EQ(o.view(), whole);

    JsonOut after_keys;
    after_keys.bytes("{\"id\":1");
    bool first = false;
    shape::Shape<Placed>::write_members(after_keys, c.placed, first);
    EXPECT_EQ(after_keys.view(), "{\"id\":1," + std::string(c.members));

    std::string streamed;
    JsonOut bytewise(
        [&](std::string_view piece) -> Result<void> {
          streamed += piece;
          return {};
        },
        1);
    shape::Rec::put(bytewise, c.placed);
    ASSERT_TRUE(bytewise.finish());
    EXPECT_EQ(streamed, whole);
  }
}

// A record whose every member may be left out: the first member written
// takes no comma wherever it stands, bounded or not, and the members after
// one of unbounded text go on after it; alone, after another record's own
// keys, and through a sink of a one-byte bound that takes each piece, so
// that the writer starts afresh at every room check with a buffer of just
// the room asked for, which a member written past its room overruns.
TEST(GameJsonShape, MembersLeftOutAnywhereLeaveNoStrayComma) {
  const std::string note(300, 'n');
  struct Case {
    Sparse sparse;
    std::string members;
  } cases[] = {
      {{}, ""},
      {{.equipped = true}, R"("equipped":true)"},
      {{.owner = 0x14}, R"("owner":"0x00000014")"},
      {{.note = "x"}, R"("note":"x")"},
      {{.mods = {1, 2}}, R"("mods":["0x00000001","0x00000002"])"},
      {{.condition = 0.5f, .owner = 7}, R"("condition":0.5,"owner":"0x00000007")"},
      {{.note = note, .equipped = true}, R"("note":")" + note + R"(","equipped":true)"},
      // A list ends with less room left than the members after it take.
      {{.mods = {1, 2, 3, 4, 5, 6}, .equipped = true, .owner = 0xFFFFFFFF},
       R"("mods":["0x00000001","0x00000002","0x00000003","0x00000004","0x00000005","0x00000006"],)"
       R"("equipped":true,"owner":"0xFFFFFFFF")"},
      {{.condition = -3.4028235e38f, .note = note, .mods = {0xFFFFFFFF}, .equipped = true, .owner = 0xFFFFFFFF},
       R"("condition":-3.4028235e+38,"note":")" + note +
           R"(","mods":["0xFFFFFFFF"],"equipped":true,"owner":"0xFFFFFFFF")"},
  };
  for (const Case& c : cases) {
    const std::string whole = "{" + c.members + "}";
    JsonOut o;
    shape::Rec::put(o, c.sparse);
    EXPECT_EQ(o.view(), whole);

    JsonOut after_keys;
    after_keys.bytes("{\"count\":1");
    bool first = false;
    shape::Shape<Sparse>::write_members(after_keys, c.sparse, first);
    EXPECT_EQ(after_keys.view(), "{\"count\":1" + (c.members.empty() ? "" : "," + c.members));

    EXPECT_EQ(streamed_tightly(c.sparse), whole);
  }
}

// Records of bounded members inside a record: an absent one as null or left
// out, one whose first member is left out, one at its longest, and one
// after a member of unbounded text; alone and through a sink of a one-byte
// bound, whose buffer a record written past its room overruns.
TEST(GameJsonShape, RecordsOfBoundedMembersWriteInTheirHoldersRun) {
  const Latch longest{.condition = -1.17549435e-38f, .level = 255, .key = 0xFFFFFFFF, .locked = true};
  struct Case {
    Door door;
    std::string text;
  } cases[] = {
      {{}, R"({"latch":null,"note":"","last":{"level":0,"key":null}})"},
      {{.latch = Latch{.level = 3}, .inner = {.level = 0, .key = 0x14, .locked = true}, .note = "x"},
       R"({"latch":{"level":3,"key":null},"inner":{"level":0,"key":"0x00000014","locked":true},"note":"x",)"
       R"("last":{"level":0,"key":null}})"},
      {{.latch = longest, .inner = longest, .spare = longest, .note = std::string(300, 'n'), .last = longest},
       R"({"latch":{"condition":-1.1754944e-38,"level":255,"key":"0xFFFFFFFF","locked":true},)"
       R"("inner":{"condition":-1.1754944e-38,"level":255,"key":"0xFFFFFFFF","locked":true},)"
       R"("spare":{"condition":-1.1754944e-38,"level":255,"key":"0xFFFFFFFF","locked":true},)"
       R"("note":")" + std::string(300, 'n') +
           R"(","last":{"condition":-1.1754944e-38,"level":255,"key":"0xFFFFFFFF","locked":true}})"},
  };
  for (const Case& c : cases) {
    JsonOut o;
    shape::Rec::put(o, c.door);
    EXPECT_EQ(o.view(), c.text);

    EXPECT_EQ(streamed_tightly(c.door), c.text);
  }
  char buf[256];
  const Latch held = longest;
  EXPECT_LE(static_cast<std::size_t>(shape::put_at<shape::Rec>(buf, held) - buf), (shape::room_for<shape::Rec, Latch>()));
  EXPECT_EQ((shape::room_for<shape::Rec, Door>()), 0u);  // a member of unbounded text
}

// The room a bounded codec asks for holds its longest text.
TEST(GameJsonShape, ABoundedCodecsRoomHoldsItsLongestText) {
  using namespace shape;
  char buf[256];
  auto length = [&](char* end) { return static_cast<std::size_t>(end - buf); };
  EXPECT_LE(length(put_at<Num>(buf, std::numeric_limits<std::int64_t>::min())), (room_for<Num, std::int64_t>()));
  EXPECT_LE(length(put_at<Num>(buf, std::numeric_limits<std::uint64_t>::max())), (room_for<Num, std::uint64_t>()));
  EXPECT_LE(length(put_at<Form>(buf, std::optional<std::uint32_t>{})), (room_for<Form, std::optional<std::uint32_t>>()));
  EXPECT_LE(length(put_at<Bool>(buf, false)), (room_for<Bool, bool>()));
  EXPECT_LE(length(put_at<Name<KIND_NAMES>>(buf, Sample::Kind::Second)), (room_for<Name<KIND_NAMES>, Sample::Kind>()));
  // Floats: the longest of random bit patterns, and those of most digits
  // at the ends of plain notation.
  std::size_t f32_longest = 0, f64_longest = 0;
  std::mt19937_64 rng(3);
  for (int i = 0; i < 100'000; ++i) {
    const auto bits = rng();
    f32_longest = std::max(f32_longest, length(put_at<F32>(buf, std::bit_cast<float>(static_cast<std::uint32_t>(bits)))));
    f64_longest = std::max(f64_longest, length(put_at<F64>(buf, std::bit_cast<double>(bits))));
  }
  for (const float f : {-1.23456791e-6f, -1.17549435e-38f, -3.4028235e38f, -999999.94e6f})
    f32_longest = std::max(f32_longest, length(put_at<F32>(buf, f)));
  for (const double d : {-1.2345678901234567e-5, -2.2250738585072014e-308, -9999999999999998.0})
    f64_longest = std::max(f64_longest, length(put_at<F64>(buf, d)));
  EXPECT_LE(f32_longest, (room_for<F32, float>()));
  EXPECT_LE(f64_longest, (room_for<F64, double>()));
  // A tuple's room is its members' and its brackets and commas.
  using Made = Tuple<Form, Tuple<F32, F32, F32>>;
  const std::pair<std::optional<std::uint32_t>, std::array<float, 3>> made{
      std::nullopt, {-1.23456791e-6f, -1.23456791e-6f, -1.23456791e-6f}};
  EXPECT_LE(length(put_at<Made>(buf, made)), (room_for<Made, decltype(made)>()));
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
