// The reading rules as tables of texts: what is taken (shown by what it
// writes back as) and what is refused (with the exact text).

#include <gtest/gtest.h>

#include "testing/ir_value.hpp"
#include "testing/json_read.hpp"
#include "ziz/base/json.hpp"
#include "ziz/game/ir/value.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::ir_from_value;
using testing::ir_to_value;

// Reads the tree as a T and writes it back as text, or gives the refusal.
using Reading = std::string (*)(const JsonValue&);

// Reads the tree as a T and writes it straight back, folding all three outcomes into one string.
// The function matches Reading whatever T is, which lets one table mix rows of several types. The
// T itself is never compared, only its text. A field the writer leaves out therefore shows only by
// its absence: `[null,["global",4]]` read as a VarRef comes back as
// `{"var":{"slot":"global","global":4}}`, without `on`.
template <class T>
std::string as(const JsonValue& v) {
  // T has to be named because nothing in the tree tells it: the same `[5,4096]` would be judged by
  // quite different rules as a Call and as an Arg.
  auto read = ir_from_value<T>(v);
  // No JSON text begins with this prefix, so a refusal can never equal the written text of a
  // reading that succeeded. The message follows unaltered, which makes the tables sensitive to
  // every character of its wording.
  if (!read) return "refused: " + read.error().message;
  auto tree = ir_to_value(*read);
  // Writing can fail on its own account, so it has a prefix of its own. No row expects this one; a
  // value that reads but cannot be written fails its row and says which half went wrong.
  if (!tree) return "unwritable: " + tree.error().message;
  // Comparing text makes member order and number form count. Input keys may come in any order, but
  // they leave in the order the writer pushes them, and a `3` read into a floating point field
  // comes back as `3.0`.
  return *to_json_text(*tree);
}

// An aggregate without constructors, so that a row is just its three values in braces, in this
// order.
struct Case {
  Reading read;
  // This must be valid JSON even in the rows that expect a refusal, since a refusal here means
  // that of the IR reader and not of the JSON parser. Rows with characters outside ASCII use
  // ordinary literals instead of raw ones, because a raw literal would keep `\xC3` as four
  // characters.
  const char* in;
  const char* out;  // the text written back, or "refused: " and the refusal
};

// Runs the rows in order. It returns void because ASSERT_TRUE leaves the function with a plain
// return. That return ends only this function, not the test that called it, though the tests with
// tables do nothing after it.
void check(std::span<const Case> cases) {
  for (const auto& c : cases) {
    auto tree = ziz::testing::parse_json(c.in);
    // A row whose text does not parse is a mistake in the table, and there is no tree to
    // dereference below, so the rest of the table is dropped.
    ASSERT_TRUE(tree) << c.in;
    // A mismatch is recorded and the loop goes on, so one run shows all differing rows. All rows
    // fail at this same line, which is why the input text is added to the message to tell them
    // apart.
    EXPECT_EQ(c.read(*tree), c.out) << c.in;
  }
}

// Taking the address instantiates `as` for the type, which must therefore be both readable and
// writable. VarSlot, XExpr, Token and Stmt are what the refusals call internally tagged: the tag
// stands among the fields of the variant, under a key of the type's own, here `slot`.
constexpr auto SLOT = &as<VarSlot>;
constexpr auto VAR = &as<VarRef>;
constexpr auto CALL = &as<Call>;
// Arg and FuncId are what the refusals call adjacently tagged: the tag and the content are two
// separate members, `kind` and `value` here, `by` and `id` for FuncId. The content cannot be
// judged before the tag is known.
constexpr auto ARG = &as<Arg>;
constexpr auto FUNC = &as<FuncId>;
constexpr auto XCALL = &as<XCall>;
constexpr auto EXPR = &as<XExpr>;
constexpr auto TOKEN = &as<Token>;
constexpr auto STMT = &as<Stmt>;
// A bare list as the root. An empty one is written as `[]`, since leaving out empty values is
// decided for fields in write_fields and not for a value that stands alone.
constexpr auto STMTS = &as<std::vector<Stmt>>;

// The forms taken here recur in the later tables. A type with fields may be an object in any key
// order or an array in field order, with the tag first if there is one. The tag may also be an
// index: `"slot":0` is `local`. A plain enum such as `letter` may be a name or a map of one name
// to null or `{}`, but not an index. Keys the variant does not have are passed over, like `index`
// in a global slot.
TEST(IrValueRead, VariableSlotsAndReferences) {
  // The lengths in refusals do not count the tag: `["local",3]` has two elements but is told as
  // length 1. Missing fields are named in field order, so `{"slot":"local"}` complains of `index`,
  // not of `letter`. A tag of `2` is an index out of range, while `-1` is a wrong type: the tree
  // holds negative integers as another type than the others, and only the unsigned kind can be an
  // index.
  const Case CASES[] = {
      // taken
      {SLOT, R"({"letter":"short","index":0,"slot":"local"})", R"({"slot":"local","index":0,"letter":"short"})"},
      {SLOT, R"(["local",3,"short"])", R"({"slot":"local","index":3,"letter":"short"})"},
      {SLOT, R"({"slot":0,"index":3,"letter":"float"})", R"({"slot":"local","index":3,"letter":"float"})"},
      {SLOT, R"({"slot":"local","index":3,"letter":{"float":{}}})", R"({"slot":"local","index":3,"letter":"float"})"},
      {SLOT, R"({"slot":"local","index":65535,"letter":{"short":null}})",
       R"({"slot":"local","index":65535,"letter":"short"})"},
      {SLOT, R"({"slot":"global","global":12,"index":1})", R"({"slot":"global","global":12})"},
      {VAR, R"({"var":{"slot":"global","global":5},"on":null})", R"({"var":{"slot":"global","global":5}})"},
      {VAR, R"({"x":[1,{"y":2}],"var":{"slot":"global","global":4}})", R"({"var":{"slot":"global","global":4}})"},
      {VAR, R"([5,{"slot":"local","index":0,"letter":"short"}])",
       R"({"on":5,"var":{"slot":"local","index":0,"letter":"short"}})"},
      {VAR, R"([null,["global",4]])", R"({"var":{"slot":"global","global":4}})"},
      // refused
      {SLOT, R"({"slot":"Local","index":0,"letter":"short"})",
       "refused: unknown variant `Local`, expected `local` or `global`"},
      {SLOT, R"({"slot":"global"})", "refused: missing field `global`"},
      {SLOT, R"({"index":3,"letter":"short"})", "refused: missing field `slot`"},
      {SLOT, "[]", "refused: missing field `slot`"},
      {SLOT, R"({"slot":"local","slot":"local","index":3,"letter":"short"})", "refused: duplicate field `slot`"},
      // the tag is judged where it stands, before a second one is seen
      {SLOT, R"({"slot":"bogus","slot":"local"})", "refused: unknown variant `bogus`, expected `local` or `global`"},
      {SLOT, R"({"slot":"local","index":3})", "refused: missing field `letter`"},
      {SLOT, R"({"slot":"local"})", "refused: missing field `index`"},
      {SLOT, R"({"slot":"local","index":3,"index":4,"letter":"short"})", "refused: duplicate field `index`"},
      {SLOT, R"({"slot":"local","index":3,"letter":"Short"})",
       "refused: unknown variant `Short`, expected `short` or `float`"},
      {SLOT, R"(["local",3])", "refused: invalid length 1, expected struct variant VarSlot::Local with 2 elements"},
      {SLOT, R"(["global",12,0])", "refused: invalid length 2, expected 1 element in sequence"},
      {SLOT, R"({"slot":2})", "refused: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {SLOT, R"({"slot":-1})", "refused: invalid type: integer `-1`, expected variant identifier"},
      {SLOT, R"({"slot":true})", "refused: invalid type: boolean `true`, expected variant identifier"},
      {SLOT, "5", "refused: invalid type: integer `5`, expected internally tagged enum VarSlot"},
      {SLOT, R"({"slot":"global","global":65536})", "refused: invalid value: integer `65536`, expected u16"},
      {SLOT, R"({"slot":"global","global":-1})", "refused: invalid value: integer `-1`, expected u16"},
      {SLOT, R"({"slot":"global","global":1.5})", "refused: invalid type: floating point `1.5`, expected u16"},
      {SLOT, R"({"slot":"global","global":3.0})", "refused: invalid type: floating point `3.0`, expected u16"},
      {SLOT, R"({"slot":"global","global":"3"})", "refused: invalid type: string \"3\", expected u16"},
      {SLOT, R"({"slot":"local","index":0,"letter":{"float":1}})", "refused: invalid type: integer `1`, expected unit"},
      {SLOT, R"({"slot":"local","index":0,"letter":{"float":null,"short":null}})",
       "refused: invalid value: map, expected map with a single key"},
      {SLOT, R"({"slot":"local","index":0,"letter":{}})", "refused: invalid value: map, expected map with a single key"},
      {SLOT, R"({"slot":"local","index":0,"letter":12})", "refused: invalid type: integer `12`, expected string or map"},
      {VAR, R"({"on":1})", "refused: missing field `var`"},
      {VAR, "[5]", "refused: invalid length 1, expected struct VarRef with 2 elements"},
      {VAR, R"([5,["global",1],1])", "refused: invalid length 3, expected 2 elements in sequence"},
      {VAR, R"({"on":70000,"var":["global",1]})", "refused: invalid value: integer `70000`, expected u16"},
      {VAR, R"({"on":1,"on":2,"var":["global",1]})", "refused: duplicate field `on`"},
      {VAR, R"("x")", "refused: invalid type: string \"x\", expected struct VarRef"},
      {VAR, "null", "refused: invalid type: unit value, expected struct VarRef"},
  };
  check(CASES);
}

// A lone tag beside a content behaves differently in its two forms. In an object, `kind` is read
// like a plain enum, so `"ref"` and `{"ref":null}` are taken and `0` is refused. In an array it is
// read like the tag of a tagged type, so `"ref"` and `2` are taken and `{"int":null}` is refused.
// CONTENT_TAG_AS_VARIANT in ValueTree states this choice. Whole numbers widen to floating point,
// `3` to `3.0`, but `1.0` never narrows to an integer.
TEST(IrValueRead, CallsAndArguments) {
  // A short array is reported with the place of the first required element it lacks, not with its
  // size. `[]` as a Call gives length 1, because `on` at place 0 may be absent and `opcode` at
  // place 1 may not; `[5,4096]` gives 2, the place of `has_params`. The raw value of `a`, a
  // two-byte character and `b` makes four bytes, so it passes the test for an even length and
  // fails on its digits. Its literal is cut in two because `\xA9b` would be read as one longer
  // escape.
  const Case CASES[] = {
      // taken
      {CALL, R"({"on":null,"opcode":4096,"has_params":false,"args":[]})",
       R"({"opcode":4096,"has_params":false,"args":[]})"},
      {CALL, R"([null,4096,false,[]])", R"({"opcode":4096,"has_params":false,"args":[]})"},
      {CALL, R"({"has_params":true,"args":[],"on":2,"opcode":4096,"note":"x"})",
       R"({"on":2,"opcode":4096,"has_params":true,"args":[]})"},
      {ARG, R"({"value":5,"kind":"int"})", R"({"kind":"int","value":5})"},
      {ARG, R"({"note":1,"kind":"int","note":2,"value":5,"note":3})", R"({"kind":"int","value":5})"},
      {ARG, "[0,5]", R"({"kind":"int","value":5})"},
      {ARG, R"({"kind":{"ref":null},"value":3})", R"({"kind":"ref","value":3})"},
      {ARG, "[2,3]", R"({"kind":"ref","value":3})"},
      {ARG, R"(["ref",3])", R"({"kind":"ref","value":3})"},
      {ARG, R"({"kind":"float","value":3})", R"({"kind":"float","value":3.0})"},
      {ARG, R"({"kind":"float","value":-3})", R"({"kind":"float","value":-3.0})"},
      {ARG, R"({"kind":"int32","value":-2147483648})", R"({"kind":"int32","value":-2147483648})"},
      {ARG, R"({"kind":"raw","value":"0aFF"})", R"({"kind":"raw","value":"0aff"})"},
      {ARG, R"({"kind":"raw","value":""})", R"({"kind":"raw","value":""})"},
      {ARG, R"({"kind":"axis","value":"X"})", R"({"kind":"axis","value":"X"})"},
      {ARG, "{\"kind\":\"axis\",\"value\":\"\xF0\x9F\x98\x80\"}", "{\"kind\":\"axis\",\"value\":\"\xF0\x9F\x98\x80\"}"},
      {ARG, R"({"kind":"var","value":[null,["global",0]]})", R"({"kind":"var","value":{"var":{"slot":"global","global":0}}})"},
      {ARG, R"({"kind":"format_vars","value":[{"kind":"string","value":"x"},{"kind":"format_vars","value":[]}]})",
       R"({"kind":"format_vars","value":[{"kind":"string","value":"x"},{"kind":"format_vars","value":[]}]})"},
      // refused
      {CALL, R"({"opcode":4096,"args":[]})", "refused: missing field `has_params`"},
      {CALL, R"({"args":[]})", "refused: missing field `opcode`"},
      {CALL, "[]", "refused: invalid length 1, expected struct Call with 4 elements"},
      {CALL, "[5,4096]", "refused: invalid length 2, expected struct Call with 4 elements"},
      {CALL, "[5,4096,true,[],0]", "refused: invalid length 5, expected 4 elements in sequence"},
      {CALL, R"({"opcode":4096.0,"has_params":true,"args":[]})",
       "refused: invalid type: floating point `4096.0`, expected u16"},
      {CALL, R"({"opcode":65536,"has_params":true,"args":[]})", "refused: invalid value: integer `65536`, expected u16"},
      {CALL, R"({"opcode":1,"has_params":0,"args":[]})", "refused: invalid type: integer `0`, expected a boolean"},
      {CALL, R"({"opcode":1,"opcode":2,"has_params":true,"args":[]})", "refused: duplicate field `opcode`"},
      {CALL, R"({"opcode":1,"has_params":true,"args":{}})", "refused: invalid type: map, expected a sequence"},
      {CALL, "null", "refused: invalid type: unit value, expected struct Call"},
      // an argument deep in a format list fails the whole call with its own text
      {CALL, R"({"opcode":1,"has_params":true,"args":[{"kind":"format_vars","value":[{"kind":"raw","value":"0a1"}]}]})",
       "refused: odd hex length"},
      {ARG, R"({"kind":"int"})", "refused: missing field `value`"},
      {ARG, R"({"value":5})", "refused: missing field `kind`"},
      {ARG, R"({"note":5})", "refused: missing field `kind`"},
      {ARG, R"({"kind":"int","kind":"int","value":5})", "refused: duplicate field `kind`"},
      {ARG, R"({"kind":"int","value":5,"kind":"int"})", "refused: duplicate field `kind`"},
      {ARG, R"({"kind":"int","value":5,"value":6})", "refused: duplicate field `value`"},
      {ARG, R"({"value":5,"value":6,"kind":"int"})", "refused: duplicate field `value`"},
      // the content is read as soon as its kind is known
      {ARG, R"({"kind":"int","value":"x","kind":"int"})", "refused: invalid type: string \"x\", expected i32"},
      {ARG, R"({"kind":0,"value":5})", "refused: invalid type: integer `0`, expected string or map"},
      {ARG, R"({"kind":"Int","value":5})",
       "refused: unknown variant `Int`, expected one of `int`, `float`, `ref`, `var`, `enum`, `axis`, `string`, "
       "`format_vars`, `int32`, `raw`"},
      {ARG, "[]", "refused: invalid length 0, expected adjacently tagged enum Arg"},
      {ARG, "[0]", "refused: invalid length 1, expected adjacently tagged enum Arg"},
      {ARG, "[0,5,6]", "refused: invalid length 3, expected 2 elements in sequence"},
      {ARG, "[10,5]", "refused: invalid value: integer `10`, expected variant index 0 <= i < 10"},
      {ARG, R"([{"int":null},5])", "refused: invalid type: map, expected variant identifier"},
      {ARG, R"("int")", "refused: invalid type: string \"int\", expected adjacently tagged enum Arg"},
      {ARG, R"({"kind":"float","value":null})", "refused: invalid type: unit value, expected f64"},
      {ARG, R"({"kind":"int","value":2147483648})", "refused: invalid value: integer `2147483648`, expected i32"},
      {ARG, R"({"kind":"int","value":-2147483649})", "refused: invalid value: integer `-2147483649`, expected i32"},
      {ARG, R"({"kind":"int","value":1.0})", "refused: invalid type: floating point `1.0`, expected i32"},
      {ARG, R"({"kind":"raw","value":"0a1"})", "refused: odd hex length"},
      {ARG, R"({"kind":"raw","value":"0g"})", "refused: invalid digit found in string"},
      // a pair that splits a two-byte character
      {ARG, "{\"kind\":\"raw\",\"value\":\"a\xC3\xA9" "b\"}", "refused: invalid digit found in string"},
      {ARG, R"({"kind":"raw","value":5})", "refused: invalid type: integer `5`, expected a string"},
      {ARG, R"({"kind":"axis","value":"XY"})", "refused: invalid value: string \"XY\", expected a character"},
      {ARG, R"({"kind":"axis","value":""})", "refused: invalid value: string \"\", expected a character"},
      {ARG, R"({"kind":"axis","value":88})", "refused: invalid type: integer `88`, expected a character"},
      {ARG, R"({"kind":"string","value":null})", "refused: invalid type: unit value, expected a string"},
  };
  check(CASES);
}

// The tag alone decides how `id` is read, a u16 for `opcode` and a string for `name`, even when
// `id` comes first in the object. The long XCall row nests arrays by place: the first element is
// the expression for `on`, `[0,2]` is the function with tag index 0, hence opcode 2, and
// `[["ref",3]]` is a list that holds one expression. Its outer brackets are the list, its inner
// ones the expression.
TEST(IrValueRead, FunctionIdsAndExpressionCalls) {
  // There is no falling back from one variant to another: a name given under `opcode` is refused
  // as a string where a u16 belongs, not tried as a `name`. An XCall has to carry `args` even when
  // empty, and it is written back even then, while an absent `on` is left out.
  const Case CASES[] = {
      // taken
      {FUNC, R"({"by":"opcode","id":4114})", R"({"by":"opcode","id":4114})"},
      {FUNC, R"({"id":4114,"by":"opcode"})", R"({"by":"opcode","id":4114})"},
      {FUNC, R"({"by":{"opcode":null},"id":4114})", R"({"by":"opcode","id":4114})"},
      {FUNC, R"(["opcode",4114])", R"({"by":"opcode","id":4114})"},
      {FUNC, "[0,4114]", R"({"by":"opcode","id":4114})"},
      {FUNC, R"({"by":"name","id":"GetActorValue"})", R"({"by":"name","id":"GetActorValue"})"},
      {XCALL, R"({"on":null,"func":["name","f"],"args":[]})", R"({"func":{"by":"name","id":"f"},"args":[]})"},
      {XCALL, R"([{"x":"ref","r":1},[0,2],[["ref",3]]])",
       R"({"on":{"x":"ref","r":1},"func":{"by":"opcode","id":2},"args":[{"x":"ref","r":3}]})"},
      // refused
      {FUNC, R"({"by":0,"id":4114})", "refused: invalid type: integer `0`, expected string or map"},
      {FUNC, R"({"by":"name","id":5})", "refused: invalid type: integer `5`, expected a string"},
      {FUNC, R"({"by":"opcode","id":70000})", "refused: invalid value: integer `70000`, expected u16"},
      {FUNC, R"({"by":"opcode","id":"GetActorValue"})",
       "refused: invalid type: string \"GetActorValue\", expected u16"},
      {FUNC, R"({"id":1})", "refused: missing field `by`"},
      {FUNC, R"({"by":"opcode"})", "refused: missing field `id`"},
      {FUNC, R"({"by":"Opcode","id":1})", "refused: unknown variant `Opcode`, expected `opcode` or `name`"},
      {FUNC, R"(["opcode"])", "refused: invalid length 1, expected adjacently tagged enum FuncId"},
      {FUNC, R"(["opcode",1,2])", "refused: invalid length 3, expected 2 elements in sequence"},
      {FUNC, "1", "refused: invalid type: integer `1`, expected adjacently tagged enum FuncId"},
      {XCALL, "{}", "refused: missing field `func`"},
      {XCALL, R"({"func":["opcode",1]})", "refused: missing field `args`"},
      {XCALL, "[null]", "refused: invalid length 1, expected struct XCall with 3 elements"},
      {XCALL, R"([null,["opcode",1]])", "refused: invalid length 2, expected struct XCall with 3 elements"},
      {XCALL, R"([null,["opcode",1],[],0])", "refused: invalid length 4, expected 3 elements in sequence"},
  };
  check(CASES);
}

// Absent, null and empty are three different things for a lambda. `body` and `value` may be left
// out; `value` may also be null, `body` may not. `index` falls back to 0 and is always written, so
// the shortest lambda gains `"index":0`. In an array the places after the tag are `params`,
// `body`, `value` and `index`, and those after `params` may be cut off. A `form` of false is left
// out on writing, because holds_nothing counts a false bool as nothing.
TEST(IrValueRead, Expressions) {
  // The three operator fields share the key `op` but not their sets of names. `mod` is good for
  // both `binary` and `assign`, `shl` for `binary` but not for `assign`, and `add` is refused
  // under `unary`. The refusal lists the names in table order, so adding or moving an operator
  // changes these texts. The tag index must be below 12, the number of expression kinds, which
  // means a new kind changes that row too.
  const Case CASES[] = {
      // taken
      {EXPR, R"({"value":3,"text":"3","x":"num"})", R"({"x":"num","value":3.0,"text":"3"})"},
      {EXPR, R"({"x":0,"value":2.5,"text":"2.5"})", R"({"x":"num","value":2.5,"text":"2.5"})"},
      {EXPR, R"(["num",-2,"-2"])", R"({"x":"num","value":-2.0,"text":"-2"})"},
      {EXPR, R"({"x":"var","var":{"var":["global",1]},"form":false})", R"({"x":"var","var":{"var":{"slot":"global","global":1}}})"},
      {EXPR, R"(["var",[null,["global",1]]])", R"({"x":"var","var":{"var":{"slot":"global","global":1}}})"},
      {EXPR, R"({"x":"var","var":{"var":["global",1]},"form":true})",
       R"({"x":"var","var":{"var":{"slot":"global","global":1}},"form":true})"},
      {EXPR, R"({"x":"lambda","params":[]})", R"({"x":"lambda","params":[],"index":0})"},
      {EXPR, R"({"x":"lambda","params":[],"value":null})", R"({"x":"lambda","params":[],"index":0})"},
      {EXPR, R"(["lambda",[]])", R"({"x":"lambda","params":[],"index":0})"},
      {EXPR, R"(["lambda",[],[],null,4294967295])", R"({"x":"lambda","params":[],"index":4294967295})"},
      {EXPR, R"({"x":"str","s":"a","op":"add","r":"not read"})", R"({"x":"str","s":"a"})"},
      {EXPR, R"({"x":"binary","op":{"add":null},"l":["ref",1],"r":["enum",2]})",
       R"({"x":"binary","op":"add","l":{"x":"ref","r":1},"r":{"x":"enum","code":2}})"},
      {EXPR, R"({"x":"binary","op":"mod","l":["ref",1],"r":["ref",2]})",
       R"({"x":"binary","op":"mod","l":{"x":"ref","r":1},"r":{"x":"ref","r":2}})"},
      {EXPR, R"({"x":"assign","op":"mod","target":["ref",1],"value":["ref",2]})",
       R"({"x":"assign","op":"mod","target":{"x":"ref","r":1},"value":{"x":"ref","r":2}})"},
      {EXPR, R"({"x":"unary","op":{"box":{}},"e":["ref",1]})", R"({"x":"unary","op":"box","e":{"x":"ref","r":1}})"},
      {EXPR, R"({"x":"member","key":"k","l":[3,1]})", R"({"x":"member","l":{"x":"ref","r":1},"key":"k"})"},
      {EXPR, "{\"x\":\"axis\",\"c\":\"\xC3\xA9\"}", "{\"x\":\"axis\",\"c\":\"\xC3\xA9\"}"},
      {EXPR, R"({"x":"call","call":{"func":{"by":"name","id":"f"},"args":[],"on":null}})",
       R"({"x":"call","call":{"func":{"by":"name","id":"f"},"args":[]}})"},
      // refused
      {EXPR, R"({"x":"lambda"})", "refused: missing field `params`"},
      {EXPR, R"({"x":"num","text":"1"})", "refused: missing field `value`"},
      {EXPR, R"({"x":"binary"})", "refused: missing field `op`"},
      {EXPR, R"({"value":1})", "refused: missing field `x`"},
      {EXPR, "[]", "refused: missing field `x`"},
      {EXPR, R"({"x":"num","x":"num","value":1,"text":"1"})", "refused: duplicate field `x`"},
      {EXPR, R"({"x":"num","value":null,"text":"1"})", "refused: invalid type: unit value, expected f64"},
      {EXPR, R"({"x":"Num","value":1,"text":"1"})",
       "refused: unknown variant `Num`, expected one of `num`, `str`, `var`, `ref`, `enum`, `axis`, `call`, "
       "`unary`, `binary`, `member`, `assign`, `lambda`"},
      {EXPR, R"({"x":12})", "refused: invalid value: integer `12`, expected variant index 0 <= i < 12"},
      {EXPR, R"({"x":"binary","op":"neg","l":["ref",1],"r":["ref",2]})",
       "refused: unknown variant `neg`, expected one of `or`, `and`, `slice`, `pair`, `eq`, `ne`, `gt`, `lt`, "
       "`ge`, `le`, `bit_or`, `bit_and`, `shl`, `shr`, `add`, `sub`, `mul`, `div`, `mod`, `pow`, `subscript`"},
      {EXPR, R"({"x":"unary","op":"add","e":["ref",1]})",
       "refused: unknown variant `add`, expected one of `neg`, `stringize`, `numericize`, `unbox`, `box`, `not`"},
      {EXPR, R"({"x":"assign","op":"shl","target":["ref",1],"value":["ref",1]})",
       "refused: unknown variant `shl`, expected one of `set`, `add`, `sub`, `mul`, `div`, `pow`, `bit_or`, "
       "`bit_and`, `mod`"},
      {EXPR, R"({"x":"binary","op":14,"l":["ref",1],"r":["ref",2]})",
       "refused: invalid type: integer `14`, expected string or map"},
      {EXPR, R"(["binary","add",["ref",1]])",
       "refused: invalid length 2, expected struct variant XExpr::Binary with 3 elements"},
      {EXPR, R"(["ref",5,6])", "refused: invalid length 2, expected 1 element in sequence"},
      {EXPR, R"(["lambda",[],[],null,0,0])", "refused: invalid length 5, expected 4 elements in sequence"},
      {EXPR, R"({"x":"axis","c":"xy"})", "refused: invalid value: string \"xy\", expected a character"},
      {EXPR, R"({"x":"binary","op":"add","l":5,"r":["ref",2]})",
       "refused: invalid type: integer `5`, expected internally tagged enum XExpr"},
      {EXPR, R"({"x":"binary","op":"add","l":{"r":1},"r":["ref",2]})", "refused: missing field `x`"},
      {EXPR, R"({"x":"lambda","params":[],"body":null})", "refused: invalid type: unit value, expected a sequence"},
      {EXPR, R"({"x":"lambda","params":null})", "refused: invalid type: unit value, expected a sequence"},
      {EXPR, R"({"x":"lambda","params":[],"index":4294967296})",
       "refused: invalid value: integer `4294967296`, expected u32"},
      {EXPR, R"({"x":"lambda","params":[],"index":-1})", "refused: invalid value: integer `-1`, expected u32"},
      {EXPR, R"({"x":"lambda","params":[],"index":null})", "refused: invalid type: unit value, expected u32"},
      {EXPR, R"({"x":"var","var":{"var":["global",1]},"form":null})", "refused: invalid type: unit value, expected a boolean"},
      {EXPR, R"({"x":"call","call":{"func":{"by":"opcode","id":"f"},"args":[]}})",
       "refused: invalid type: string \"f\", expected u16"},
      {EXPR, R"({"x":"call","call":{"args":[]}})", "refused: missing field `func`"},
  };
  check(CASES);
}

// Two things are called `x` here. In a token it is a value of the tag `t`, and that variant keeps
// an expression in `e`; in an expression it is the tag's key. So `["x",["str","abc"]]` is a token
// whose single field is the expression `["str","abc"]`, and both tags appear in full in the text
// written back.
TEST(IrValueRead, Tokens) {
  // Token operators are a set of their own. `pow` is refused here though `binary` expressions take
  // it, and `neg` stands among the others here though expressions keep it under `unary`. A fault
  // inside a nested call, such as its missing `args`, is told without any mention of the token
  // around it.
  const Case CASES[] = {
      // taken
      {TOKEN, R"({"t":3,"call":[null,4096,false,[]]})",
       R"({"t":"call","call":{"opcode":4096,"has_params":false,"args":[]}})"},
      {TOKEN, R"({"op":"neg","t":"op"})", R"({"t":"op","op":"neg"})"},
      {TOKEN, R"({"t":"raw","bytes":""})", R"({"t":"raw","bytes":""})"},
      {TOKEN, R"({"t":"num","value":10,"text":"10"})", R"({"t":"num","value":10.0,"text":"10"})"},
      {TOKEN, R"(["x",["str","abc"]])", R"({"t":"x","e":{"x":"str","s":"abc"}})"},
      // refused
      {TOKEN, R"({"t":7})", "refused: invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {TOKEN, R"({"t":"Call"})",
       "refused: unknown variant `Call`, expected one of `num`, `var`, `ref`, `call`, `op`, `x`, `raw`"},
      {TOKEN, R"({"t":"op","op":"pow"})",
       "refused: unknown variant `pow`, expected one of `eq`, `ne`, `lt`, `le`, `gt`, `ge`, `and`, `or`, `add`, "
       "`sub`, `mul`, `div`, `mod`, `neg`"},
      {TOKEN, R"({"t":"x"})", "refused: missing field `e`"},
      {TOKEN, R"({"t":"num"})", "refused: missing field `value`"},
      {TOKEN, R"({"t":"num","value":1})", "refused: missing field `text`"},
      {TOKEN, R"({"t":"raw","bytes":"abc"})", "refused: odd hex length"},
      {TOKEN, R"({"t":"ref","r":70000})", "refused: invalid value: integer `70000`, expected u16"},
      {TOKEN, R"({"t":"call","call":{"opcode":1,"has_params":true}})", "refused: missing field `args`"},
      {TOKEN, "true", "refused: invalid type: boolean `true`, expected internally tagged enum Token"},
  };
  check(CASES);
}

// A variant without fields is just its tag: as an object it still passes over extra keys, but as
// an array it takes no further element, so `["return",1]` is refused. An `otherwise` that is null
// or absent is left out, while an empty one is written as `[]`, so the two stay distinct after a
// round trip. In the same way a `skip` of 0 is kept, being present.
TEST(IrValueRead, Statements) {
  // The refusal of `"target":["global",1]` comes from reading by place. The target is a VarRef,
  // whose array form is `on` and then `var`, so `"global"` lands on `on`, which wants a u16. The
  // slot has to sit one level further in, as `[null,["global",1]]` or `{"var":["global",1]}`. An
  // `n` of `1e3` is refused although it is whole, because the parser makes it a floating point
  // number and the reader goes by the type held, not by the value.
  const Case CASES[] = {
      // taken
      {STMT, R"({"stmt":"return","note":1,"stmt2":[{"bad":true}]})", R"({"stmt":"return"})"},
      {STMT, R"({"stmt":"break","n":[1,2]})", R"({"stmt":"break"})"},
      {STMT, R"(["continue"])", R"({"stmt":"continue"})"},
      {STMT, R"({"n":-1,"stmt":"label"})", R"({"stmt":"label","n":-1})"},
      {STMT, R"({"stmt":"go_to","n":-2147483648})", R"({"stmt":"go_to","n":-2147483648})"},
      {STMT, R"({"stmt":"if","arms":[],"otherwise":null})", R"({"stmt":"if","arms":[]})"},
      {STMT, R"({"stmt":"if","arms":[],"otherwise":[]})", R"({"stmt":"if","arms":[],"otherwise":[]})"},
      {STMT, R"({"stmt":"if","arms":[[[],[]],{"body":[],"cond":[]}]})",
       R"({"stmt":"if","arms":[{"cond":[],"body":[]},{"cond":[],"body":[]}]})"},
      {STMT, R"({"stmt":"unmatched","marker":"end_if","skip":null,"cond":null})",
       R"({"stmt":"unmatched","marker":"end_if"})"},
      {STMT, R"({"stmt":"unmatched","marker":{"else":null},"skip":0,"cond":[]})",
       R"({"stmt":"unmatched","marker":"else","skip":0,"cond":[]})"},
      {STMT, R"({"stmt":"raw","opcode":65535,"body":"ABcd"})", R"({"stmt":"raw","opcode":65535,"body":"abcd"})"},
      {STMT, R"({"stmt":13,"opcode":0,"body":""})", R"({"stmt":"raw","opcode":0,"body":""})"},
      {STMT, R"({"stmt":"for_each","body":[],"head":[["ref",1],["ref",2]]})",
       R"({"stmt":"for_each","head":{"var":{"x":"ref","r":1},"source":{"x":"ref","r":2}},"body":[]})"},
      // refused
      {STMT, R"(["return",1])", "refused: invalid length 1, expected 0 elements in sequence"},
      {STMT, R"({"stmt":"return","stmt":"return"})", "refused: duplicate field `stmt`"},
      {STMT, R"({"stmt":"Set"})",
       "refused: unknown variant `Set`, expected one of `set`, `if`, `return`, `call`, `unmatched`, `let`, "
       "`eval`, `while`, `for_each`, `label`, `go_to`, `break`, `continue`, `raw`"},
      {STMT, R"({"stmt":14})", "refused: invalid value: integer `14`, expected variant index 0 <= i < 14"},
      {STMT, R"({"note":1})", "refused: missing field `stmt`"},
      {STMT, R"({"stmt":"label","n":2147483648})", "refused: invalid value: integer `2147483648`, expected i32"},
      {STMT, R"({"stmt":"label","n":1e3})", "refused: invalid type: floating point `1000.0`, expected i32"},
      {STMT, R"({"stmt":"label"})", "refused: missing field `n`"},
      {STMT, R"({"stmt":"raw","opcode":65536,"body":""})", "refused: invalid value: integer `65536`, expected u16"},
      {STMT, R"({"stmt":"raw","opcode":1.5,"body":""})", "refused: invalid type: floating point `1.5`, expected u16"},
      {STMT, R"({"stmt":"raw","opcode":1,"body":"abc"})", "refused: odd hex length"},
      {STMT, R"({"stmt":"set","target":["global",1]})", "refused: invalid type: string \"global\", expected u16"},
      {STMT, R"({"stmt":"set","target":{"var":["global",1]}})", "refused: missing field `expr`"},
      {STMT, R"({"stmt":"set"})", "refused: missing field `target`"},
      {STMT, R"({"stmt":"set","target":{"var":["global",1]},"expr":[],"expr":[]})", "refused: duplicate field `expr`"},
      {STMT, R"({"stmt":"if","arms":[],"otherwise":{}})", "refused: invalid type: map, expected a sequence"},
      {STMT, R"({"stmt":"if","arms":null})", "refused: invalid type: unit value, expected a sequence"},
      {STMT, R"({"stmt":"if","arms":[{"cond":[]}]})", "refused: missing field `body`"},
      {STMT, R"({"stmt":"unmatched","marker":"End_if"})",
       "refused: unknown variant `End_if`, expected one of `else`, `else_if`, `end_if`"},
      {STMT, R"({"stmt":"unmatched","marker":2})", "refused: invalid type: integer `2`, expected string or map"},
      {STMT, R"({"stmt":"unmatched"})", "refused: missing field `marker`"},
      {STMT, R"({"stmt":"unmatched","marker":"end_if","cond":5})", "refused: invalid type: integer `5`, expected a sequence"},
      {STMT, R"({"stmt":"while","cond":["ref",1]})", "refused: missing field `body`"},
      {STMT, R"({"stmt":"while","cond":["ref",1],"body":null})", "refused: invalid type: unit value, expected a sequence"},
      {STMT, R"({"stmt":"for_each","head":[["ref",1]],"body":[]})",
       "refused: invalid length 1, expected struct XForEach with 2 elements"},
      {STMT, R"({"stmt":"for_each","head":{"source":["ref",1]},"body":[]})", "refused: missing field `var`"},
      {STMTS, R"([{"stmt":"return"},5])", "refused: invalid type: integer `5`, expected internally tagged enum Stmt"},
      {STMTS, R"({"stmt":"return"})", "refused: invalid type: map, expected a sequence"},
      {STMTS, "[]", "[]"},
  };
  check(CASES);
}

// The innermost refusal passes up unchanged through every level between.
TEST(IrValueRead, DeepRefusalPassesUpUnchanged) {
  // The fault is the single hex digit in the innermost `raw` statement. On the way to it the
  // reader goes through a lambda, a `while`, an `if` arm, an expression token, a call and a second
  // lambda. Everything else in the tree is well formed and complete, so no other refusal can come
  // first.
  auto tree = ziz::testing::parse_json(R"({"x":"lambda","params":[],"body":[{"stmt":"while","cond":["ref",1],"body":[
      {"stmt":"if","arms":[{"cond":[{"t":"x","e":{"x":"call","call":{"func":["opcode",1],
      "args":[{"x":"lambda","params":[],"body":[{"stmt":"raw","opcode":1,"body":"0"}]}]}}}],"body":[]}]}]}]})");
  ASSERT_TRUE(tree);
  // Calls the public entry point instead of going through `as`, so that the message is seen
  // without a prefix.
  auto read = xexpr_from_value(*tree);
  // Stops here if the tree was taken, since error() may only be asked of a result that holds an
  // error.
  ASSERT_FALSE(read);
  // The whole message is compared, which also shows that no level on the way adds a path, a field
  // name or other context.
  EXPECT_EQ(read.error().message, "odd hex length");
}

// A tree built in memory may nest deeper than any text; the reader stops at
// the same level as the text reader.
TEST(IrValueRead, NestingLimit) {
  // Builds an expression of exactly the given number of arrays, one inside the other. The
  // innermost is a level itself, which is why the loop starts at 1: nested(1) is `["ref",1]` and
  // nested(3) is `["unary","neg",["unary","neg",["ref",1]]]`. Building in memory also keeps any
  // limit of the JSON parser out of the test.
  auto nested = [](int levels) {
    // The number is made unsigned by hand because a parsed text holds non-negative integers that
    // way, and ValueTree tells integers apart by the type held.
    JsonValue v = JsonArray{JsonValue("ref"), JsonValue(std::uint64_t{1})};
    // The new array is complete before it is assigned, so `v` may be moved into its own
    // replacement.
    for (int i = 1; i < levels; ++i) v = JsonArray{JsonValue("unary"), JsonValue("neg"), std::move(v)};
    return v;
  };
  // The limit is inclusive: 127 levels are the most that are taken, and one more is refused. The
  // pair of checks pins the boundary from both sides, so a count that is off by one in either
  // direction fails one of them.
  EXPECT_TRUE(xexpr_from_value(nested(127)));
  // The message gives the limit, not the depth reached, so it would read the same for a tree of
  // 200 levels.
  EXPECT_EQ(xexpr_from_value(nested(128)).error().message, "nesting deeper than 127 levels");
  // Levels of values passed over unread do not count.
  JsonObject skipped{{"x", JsonValue("ref")}, {"r", JsonValue(std::uint64_t{1})}, {"deep", nested(200)}};
  // `ref` has no field `deep`, so its 200 levels, 73 more than the limit, are passed over as an
  // unknown key. The same tree in a field that is read would be refused.
  EXPECT_TRUE(xexpr_from_value(JsonValue(std::move(skipped))));
}

}  // namespace
}  // namespace ziz::game
