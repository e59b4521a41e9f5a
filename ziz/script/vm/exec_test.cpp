/*
 * Builds small statement lists and token expressions by hand, runs them against a fake host, and
 * checks how the run ended, what the variables hold and what the host was told. The helper
 * functions make tokens and statements, which the fixture passes to exec_stmts or eval_tokens with
 * a single VmContext. Host and context last for a whole test, so steps, warnings and variable
 * values carry over from one run to the next; tests reset counters or move on to fresh variable
 * numbers. Stop, jump and wait requests come from answers queued on the host beforehand, or from
 * fields that a script call sets during the run.
 */
#include "ziz/script/vm/exec.hpp"

#include <chrono>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "testing/cpu_time.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/xexpr_shorthand.hpp"

namespace ziz::script {
namespace ZIZ_FILE_LOCAL {

using testing::FakeHost;
using testing::local_var;
namespace x = testing::x;

// The token carries both the number and its text, and the text matters: a token made of 9 and
// "2147483648" evaluates to 2147483647. Taking the text from x::num keeps the two in step.
Token tnum(double v) { return Token::Num{v, std::get<XExpr::Num>(x::num(v).v).text}; }
Token top(Op op) { return Token::Op{op}; }
Token tvar(std::uint16_t i) { return Token::Var{local_var(i)}; }
// Token expressions are in postfix order, operands first, so 2 <= 3 is written as 2, 3, Le.
Stmt set(std::uint16_t var, std::vector<Token> expr) { return Stmt::Set{local_var(var), std::move(expr)}; }
Stmt set(std::uint16_t var, double v) { return set(var, {tnum(v)}); }
// var += 1
Stmt bump(std::uint16_t var) { return set(var, {tvar(var), tnum(1), top(Op::Add)}); }
Stmt label(int n) { return Stmt::Label{n}; }
Stmt go_to(int n) { return Stmt::GoTo{n}; }
Stmt eval(XExpr e) { return Stmt::Eval{std::move(e)}; }
// Builds an If with a single arm. Leaving otherwise out means there is no else list, which is
// distinct from an empty one. The condition is a token list, whereas while_ takes an expression
// tree.
Stmt if_(std::vector<Token> cond, std::vector<Stmt> body, std::optional<std::vector<Stmt>> otherwise = std::nullopt) {
  Stmt::If s;
  s.arms.push_back(Arm{std::move(cond), std::move(body)});
  s.otherwise = std::move(otherwise);
  return s;
}
Stmt while_(XExpr cond, std::vector<Stmt> body) { return Stmt::While{std::move(cond), std::move(body)}; }
Stmt foreach_(XExpr var, XExpr source, std::vector<Stmt> body) {
  return Stmt::ForEach{XForEach{std::move(var), std::move(source)}, std::move(body)};
}
// Builds a block marker that stands alone in a list instead of belonging to an If. The condition
// is for ElseIf, which has to decide whether the statements after it run.
Stmt marker(Marker m, std::optional<std::vector<Token>> cond = std::nullopt) {
  return Stmt::Unmatched{m, std::nullopt, std::move(cond)};
}

// The test framework makes a new fixture for each test, so no state passes between tests. Members
// are constructed in declaration order, so host and library must stay above ctx, which is built
// from them.
struct Exec : ::testing::Test {
  FakeHost host;
  ScriptLibrary library;
  VmContext ctx{host, library};

  // A call by opcode reaches the host only if the library has an entry for it. An opcode without
  // one, such as 0x3000 further down, gives a warning and the value 0.
  Exec() { library.functions[0x1000] = FunctionEntry{}; }
  // A variable that was never assigned reads as 0, which is how the tests show that a statement
  // was skipped.
  double var(std::uint16_t i) { return host.var(local_var(i)).number; }
  VmResult<Flow> run(const std::vector<Stmt>& list) { return exec_stmts(ctx, list); }
  VmResult<Value> tokens(std::vector<Token> t) { return eval_tokens(ctx, t); }
};

TEST_F(Exec, StepBudgetCountsStatements) {
  ctx.step_limit = 3;
  // The limit is inclusive: with a limit of 3, three statements pass and a fourth fails. A label
  // costs a step like any other statement.
  EXPECT_EQ(run({label(1), label(2), label(3)}), Flow{});
  // Steps add up over runs on the same context, so without this the three already spent would
  // count against the next list.
  ctx.steps = 0;
  EXPECT_EQ(run({label(1), label(2), label(3), label(4)}).error(), VmError::step_budget(3));
  ctx.steps = 0;
  host.shared = 0;
  ctx.step_limit = 50;
  EXPECT_EQ(run({label(1), bump(1), go_to(1)}).error(), VmError::step_budget(50));
  // The refused step is counted as well: 50 allowed steps plus the one that went over.
  EXPECT_EQ(*host.shared, 51u);
}

TEST_F(Exec, GoToAndLabels) {
  EXPECT_EQ(run({go_to(1), set(1, 5), label(1), set(2, 6)}), Flow{});
  EXPECT_EQ(var(1), 0);
  EXPECT_EQ(var(2), 6);
  // A jump can leave an If body: label 7 is not in the inner list, so the outer list looks for it
  // and skips set(4, 1) on the way.
  EXPECT_EQ(run({if_({tnum(1)}, {go_to(7), set(3, 1)}), set(4, 1), label(7), set(5, 1)}), Flow{});
  EXPECT_EQ(var(3) + var(4), 0);
  EXPECT_EQ(var(5), 1);
  // A label outside a loop body is not searched for from inside it.
  EXPECT_EQ(run({while_(x::num(1), {go_to(9)}), label(9), set(6, 1)}), (Flow{Flow::GoTo, 9}));
  EXPECT_EQ(var(6), 0);
}

// A jump back in a long list goes to its label at once, not after a walk of
// the list: a loop of jumps spends its steps, not steps times the list.
TEST_F(Exec, JumpsInALongListFindTheirLabelAtOnce) {
  std::vector<Stmt> list;
  for (int i = 0; i < 20000; ++i) list.push_back(label(i + 2));
  list.push_back(label(1));
  list.push_back(bump(1));
  list.push_back(label(1));  // the first label of a number is the one jumped to
  list.push_back(bump(2));
  list.push_back(go_to(1));
  // The first 20000 labels take 20000 steps and leave 180000. A lap is label, bump, label, bump
  // and jump, 5 steps, which makes 36000 laps. Jumping to the second label(1) instead would let
  // variable 2 run ahead of variable 1.
  ctx.step_limit = 200000;
  // Processor time is measured instead of wall time, so other work on the machine does not count
  // against the limit.
  const auto start = ziz::testing::process_cpu_time();
  EXPECT_EQ(run(list).error(), VmError::step_budget(200000));
  const auto took = ziz::testing::process_cpu_time() - start;
  EXPECT_EQ(var(1), 36000);
  EXPECT_EQ(var(1), var(2));
  // Searching from the top on every jump would pass 20000 labels 36000 times, about 720 million
  // statements.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3000);
}

TEST_F(Exec, IfElseBranches) {
  std::vector<Stmt> list = {if_({tvar(1)}, {set(2, 1)}, std::vector<Stmt>{set(2, 2)})};
  EXPECT_EQ(run(list), Flow{});
  EXPECT_EQ(var(2), 2);
  // The reference is written straight into the host because the set helper makes number tokens. A
  // non-zero reference counts as true.
  host.vars[FakeHost::key(local_var(1))] = Value::ref(20);
  EXPECT_EQ(run(list), Flow{});
  EXPECT_EQ(var(2), 1);
  // A Return inside the body ends the outer list too, so the statement after the If does not run.
  EXPECT_EQ(run({if_({tnum(1)}, {Stmt::Return{}}), set(3, 1)}), Flow{Flow::Return});
  EXPECT_EQ(var(3), 0);
}

TEST_F(Exec, TokenExpressions) {
  struct Case {
    std::vector<Token> t;
    VmResult<Value> result;
  };
  host.slots[1] = Value::ref(20);
  // Dividing by zero gives back the left operand: 5 / 0 is 5, and 7 % 0 is 7. Modulo gives a whole
  // number, so 7.9 % 2 is 1 and not 1.9. A reference equals a number with the same id. Or gives 1
  // or 0 and not an operand, so 0 || 2 is 1. A literal one past the signed 32-bit maximum comes
  // out as that maximum.
  Case cases[] = {
      {{tnum(5), tnum(0), top(Op::Div)}, Value::num(5)},
      {{tnum(7), tnum(0), top(Op::Mod)}, Value::num(7)},
      {{tnum(7.9), tnum(2), top(Op::Mod)}, Value::num(1)},
      {{Token::Ref{1}, tnum(20), top(Op::Eq)}, Value::num(1)},
      {{tnum(3), top(Op::Neg)}, Value::num(-3)},
      {{tnum(0), tnum(2), top(Op::Or)}, Value::num(1)},
      {{tnum(2), tnum(0), top(Op::And)}, Value::num(0)},
      {{tnum(2), tnum(3), top(Op::Le)}, Value::num(1)},
      {{Token::Num{9, "2147483648"}}, Value::num(2147483647)},
      {{top(Op::Neg)}, vm_fail(VmError::malformed("~ without operands"))},
      {{tnum(1), top(Op::Add)}, vm_fail(VmError::malformed("+ with one operand"))},
      {{tnum(1), tnum(2)}, vm_fail(VmError::malformed("2 values left on the stack"))},
      {{}, vm_fail(VmError::malformed("empty"))},
      {{Token::Ref{2}}, vm_fail(VmError::message("reference slot 2 is empty"))},
      {{Token::X{x::str("a")}}, Value::num(1)},
      {{Token::X{x::str("")}}, Value::num(0)},
      {{Token::X{x::ref(1)}}, Value::ref(20)},
  };
  for (auto& c : cases) EXPECT_EQ(tokens(c.t), c.result);
}

TEST_F(Exec, SoftErrorsInTokensAndRawTokens) {
  // Negating a text fails softly: it leaves a warning and counts as 0, so the sum is 0 + 2.
  EXPECT_EQ(tokens({Token::X{x::un(XUnary::Neg, x::str("a"))}, tnum(2), top(Op::Add)}), Value::num(2));
  EXPECT_EQ(tokens({Token::Raw{}, tnum(1), tnum(2)}), Value::num(0));  // the rest is not read
  ASSERT_EQ(host.warnings.size(), 2u);
  EXPECT_EQ(host.warnings[1], VmError::undecodable("expression token"));
  ctx.strict = true;
  EXPECT_EQ(tokens({Token::Raw{}}).error(), VmError::undecodable("expression token"));
}

TEST_F(Exec, RecoverableErrorsWarnUnlessStrict) {
  std::vector<Stmt> list = {eval(x::un(XUnary::Neg, x::str("a"))), set(1, 1)};
  EXPECT_EQ(run(list), Flow{});
  EXPECT_EQ(var(1), 1);
  EXPECT_EQ(ctx.warnings, 1u);
  EXPECT_EQ(host.traced, (std::vector<std::string>{"Eval"}));
  ctx.strict = true;
  // Strict mode returns the error and adds no host warning, which is why the next two warnings are
  // found at indexes 1 and 2.
  EXPECT_EQ(run(list).error(), VmError::message(STRING_FOR_NUMBER));
  ctx.strict = false;
  EXPECT_EQ(run({Stmt::Raw{0x0800, {}}, set(2, 1), Stmt::Raw{0x2000, {}}}), Flow{});
  EXPECT_EQ(var(2), 1);
  EXPECT_EQ(host.warnings[1], VmError::undecodable("statement"));
  EXPECT_EQ(host.warnings[2], VmError::opcode_not_in_table(0x2000));
  // Leaves room for exactly one more statement. Strict is off here, yet the budget error still
  // ends the run.
  ctx.step_limit = ctx.steps + 1;
  EXPECT_EQ(run({eval(x::call(0x1000)), set(3, 1)}).error().kind, VmErrorKind::StepBudget);  // never softened
}

TEST_F(Exec, WhileLoops) {
  EXPECT_EQ(run({while_(x::bin(XOp::Lt, x::var(1), x::num(3)), {bump(1)})}), Flow{});
  EXPECT_EQ(var(1), 3);
  // A condition that fails softly counts as false: the body never runs, the list goes on, and
  // there is one warning because the condition is not tried again.
  EXPECT_EQ(run({while_(x::un(XUnary::Neg, x::str("a")), {bump(2)}), set(3, 1)}), Flow{});
  EXPECT_EQ(var(2), 0);
  EXPECT_EQ(var(3), 1);
  EXPECT_EQ(ctx.warnings, 1u);
  // The condition is always true, so the Break has to end the loop. It sits inside an If, and must
  // pass through that to reach the loop at the fifth lap.
  EXPECT_EQ(run({while_(x::num(1), {bump(4), if_({tvar(4), tnum(5), top(Op::Ge)}, {Stmt::Break{}})})}), Flow{});
  EXPECT_EQ(var(4), 5);
}

TEST_F(Exec, ForEachOverTexts) {
  VarRef s = local_var(1);
  host.declare(s, 1);
  std::vector<std::string> seen;
  // Records the argument at every call, since the loop variable alone would show just the last
  // value after the run.
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
    seen.push_back(args.at(0).as_str()->text);
    return CommandResult{ScriptValue::num(0)};
  };
  XExpr record = x::call("Record", {x::var(1)});
  EXPECT_EQ(run({foreach_(x::var(1), x::str(""), {eval(record)})}), Flow{});
  EXPECT_TRUE(seen.empty());
  // The walk goes by character and not by byte: "é" is two bytes in UTF-8 but makes one lap.
  EXPECT_EQ(run({foreach_(x::var(1), x::str("aé"), {eval(record)})}), Flow{});
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "é"}));
}

TEST_F(Exec, ForEachOverForms) {
  host.slots[1] = Value::ref(0x100);
  host.slots[2] = Value::ref(0x200);
  host.items[0x100] = {0xA, 0xB};
  host.types[0x100] = "CONT";
  host.items[0x200] = {0xC, 0xD};
  host.types[0x200] = "FLST";
  EXPECT_EQ(run({foreach_(x::var(1), x::ref(1), {bump(3)})}), Flow{});
  EXPECT_EQ(var(3), 2);
  EXPECT_EQ(host.var(local_var(1)), Value::ref(0));  // temporary inventory references are not kept
  // Unlike a container, a form list leaves its last item in the loop variable, even when the body
  // is empty.
  EXPECT_EQ(run({foreach_(x::var(1), x::ref(2), {})}), Flow{});
  EXPECT_EQ(host.var(local_var(1)), Value::ref(0xD));
  host.slots[3] = Value::ref(0x300);
  // Form 0x300 was given no type, so it is neither of the two kinds that can be walked.
  EXPECT_EQ(run({foreach_(x::var(1), x::ref(3), {})}).error(),
            VmError::message("foreach over a form that is neither a form list nor a container"));
  EXPECT_EQ(run({foreach_(x::var(1), x::num(3), {})}).error(),
            VmError::message("foreach over something that is not an array, a string or a form"));
  EXPECT_EQ(run({foreach_(x::num(1), x::ref(1), {})}).error(), VmError::message("foreach needs a variable"));
  // The failed loops above must also restore the depth, or later runs on this context would start
  // out nested.
  EXPECT_EQ(ctx.block_depth, 0u);
}

TEST_F(Exec, ForEachOverArraysAndTheSweep) {
  ArrayStore& store = *host.store;
  std::uint32_t m = new_array(store, ArrayKind::StringMap, {{"a", ScriptValue::num(1)}, {"b", ScriptValue::num(2)}});
  host.declare(local_var(1), 2);  // the loop variable
  host.declare(local_var(2), 2);
  // Writing to the host directly takes no reference on the array, so the retain below adds the one
  // this variable stands for. The count is then 1 before the walk.
  host.vars[FakeHost::key(local_var(2))] = Value::num(m);
  retain_array(store, ScriptValue::array(m));
  std::vector<std::string> keys;
  host.command = [&](std::string_view, const CallReceiver&, std::vector<ScriptValue> args) -> CommandResult {
    keys.push_back(args.at(0).as_str()->text);
    return CommandResult{ScriptValue::num(0)};
  };
  XExpr record = x::call("Record", {x::member(x::var(1), "key")});
  EXPECT_EQ(run({foreach_(x::var(1), x::var(2), {eval(record)})}), Flow{});
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(array_get(store, m)->refs, 1u);  // the walk's own reference is back

  // An array made by a statement and kept nowhere is gone after it.
  EXPECT_EQ(run({eval(x::un(XUnary::Box, x::num(1))), eval(x::set(x::var(2), x::un(XUnary::Box, x::num(2))))}), Flow{});
  // Assigning the box to variable 2 dropped the last reference to the map, so the map is not among
  // the two.
  EXPECT_EQ(store.arrays.size(), 2u);  // the kept box and the walk's last key-value pair
  EXPECT_TRUE(store.new_ids.empty());
}

TEST_F(Exec, JumpsAskedByTheGame) {
  host.jumps = {std::uint32_t{3}};
  // The queued jump is picked up after the first statement and skips set(2, 1), so variables 1 and
  // 4 make up the sum of 2.
  EXPECT_EQ(run({set(1, 1), set(2, 1), label(3), set(4, 1)}), Flow{});
  EXPECT_EQ(var(1) + var(2) + var(4), 2);
  host.jumps = {std::uint32_t{8}};
  // With no label 8 in the list, the run stops at the jump and hands the label to the caller.
  EXPECT_EQ(run({set(5, 1), set(6, 1)}), (Flow{Flow::GoTo, 8}));
  EXPECT_EQ(var(6), 0);
}

TEST_F(Exec, StopRequests) {
  // A Set asks once before it assigns, and the list asks after every statement.
  host.stops = {false, true};
  // The first answer lets the assignment through; the second, asked for after the statement, ends
  // the list.
  EXPECT_EQ(run({set(1, 1), set(2, 1)}), Flow{Flow::Return});
  EXPECT_EQ(var(1), 1);
  EXPECT_EQ(var(2), 0);
  host.stops = {true};
  host.stop_asks = 0;
  // Here the stop comes on the question before the assignment, so the variable keeps its 0 and the
  // list still ends as Return.
  EXPECT_EQ(run({set(3, 1)}), Flow{Flow::Return});
  EXPECT_EQ(var(3), 0);
}

// A host that keeps its requests as the game does, in fields it lets the
// run look at: a call of opcode 0x1000 makes the request its argument names
// (1 stop, 2 a jump to label 3, 3 a wait of 5).
struct FieldRequestHost : FakeHost {
  bool stop = false;
  std::optional<std::uint32_t> jump, wait;
  std::size_t takes = 0;
  HostResult<ScriptValue> call_vanilla(std::uint16_t, const CallReceiver&, const std::vector<CallArg>& args) override {
    // The argument must arrive as a Number, which is what an Int argument becomes; std::get throws
    // on another kind.
    const double which = args.empty() ? 0 : std::get<CallArg::Number>(args[0].v).value;
    if (which == 1) stop = true;
    if (which == 2) jump = 3;
    if (which == 3) wait = 5;
    return ScriptValue::num(0);
  }
  // Counts the call, then hands over the request and clears the field, so a second take finds
  // nothing. The two methods below work the same way.
  bool take_stop_request() override { return ++takes, std::exchange(stop, false); }
  std::optional<std::uint32_t> take_pending_jump() override { return ++takes, std::exchange(jump, std::nullopt); }
  std::optional<std::uint32_t> take_pending_wait() override { return ++takes, std::exchange(wait, std::nullopt); }
  // Gives pointers to the fields themselves, so a request made during a statement can be seen
  // without a take. They are valid only while this host exists.
  std::optional<PendingRequests> pending_requests() override { return PendingRequests{&stop, &jump, &wait}; }
};

Stmt request(int which) {
  Call c;
  c.opcode = 0x1000;
  c.args = {Arg::Int{which}};
  return Stmt::Call{c};
}

// Requests the host lets be looked at are taken only when made, and then
// as when each is asked for: a stop ends the list, a jump goes to its
// label unless jumps are locked, a wait suspends the run outside a loop
// and is dropped inside one. Every request made is taken once.
TEST(ExecRequests, RequestsInFieldsAreTakenWhenMade) {
  struct Case {
    const char* name;
    std::vector<Stmt> list;
    bool jumps_locked;
    Flow flow;
    std::vector<double> vars;  // variables 1 to 4 after the run
    std::size_t takes;
  };
  // Runs two laps with a wait asked for in each. Both are taken and dropped, hence 2 takes and
  // variable 4 at 2.
  const Stmt loop = while_(x::bin(XOp::Lt, x::var(4), x::num(2)), {bump(4), request(3)});
  const std::vector<Case> cases = {
      {"none", {set(1, 1), request(0), set(2, 1), label(3), set(3, 1)}, false, Flow{}, {1, 1, 1, 0}, 0},
      {"stop", {set(1, 1), request(1), set(2, 1)}, false, Flow{Flow::Return}, {1, 0, 0, 0}, 1},
      {"jump", {request(2), set(2, 1), label(3), set(3, 1)}, false, Flow{}, {0, 0, 1, 0}, 1},
      {"locked jump", {request(2), set(2, 1), label(3), set(3, 1)}, true, Flow{}, {0, 1, 1, 0}, 1},
      {"wait", {set(1, 1), request(3), set(2, 1)}, false, Flow{Flow::Suspended}, {1, 0, 0, 0}, 1},
      {"wait in a loop", {loop, set(1, 1)}, false, Flow{}, {1, 0, 0, 2}, 2},
  };
  for (const Case& c : cases) {
    // A new host for each case starts the variables and the take count at zero.
    FieldRequestHost host;
    ScriptLibrary library;
    library.functions[0x1000] = FunctionEntry{};
    VmContext ctx{host, library};
    ctx.jumps_locked = c.jumps_locked;
    EXPECT_EQ(exec_stmts(ctx, c.list), c.flow) << c.name;
    std::vector<double> vars;
    for (std::uint16_t i = 1; i <= 4; ++i) vars.push_back(host.var(local_var(i)).number);
    EXPECT_EQ(vars, c.vars) << c.name;
    EXPECT_EQ(host.takes, c.takes) << c.name;
    EXPECT_FALSE(host.stop || host.jump || host.wait) << c.name << ": a request left untaken";
  }
}

TEST_F(Exec, StrayMarkerChains) {
  // elseif 0 ... elseif 1 <taken> else ... endif, then the statement after it.
  std::vector<Stmt> list = {marker(Marker::ElseIf, std::vector<Token>{tnum(0)}), set(1, 1),
                            marker(Marker::ElseIf, std::vector<Token>{tnum(1)}), set(2, 1),
                            marker(Marker::Else), set(3, 1),
                            marker(Marker::EndIf), set(4, 1)};
  EXPECT_EQ(run(list), Flow{});
  // The false elseif moves on to the next marker, whose condition holds, so set(2, 1) runs. The
  // else that follows then closes the chain and skips to the endif.
  EXPECT_EQ(std::vector<double>({var(1), var(2), var(3), var(4)}), std::vector<double>({0, 1, 0, 1}));
  // In an else list a marker skips past its endif.
  Stmt::If in_else;
  // With no arms to try, the If goes straight to its else list.
  in_else.otherwise = std::vector<Stmt>{marker(Marker::Else), set(5, 1), marker(Marker::EndIf), set(6, 1)};
  EXPECT_EQ(run({in_else}), Flow{});
  EXPECT_EQ(var(5), 0);
  EXPECT_EQ(var(6), 1);
  Stmt::If no_endif;
  no_endif.otherwise = std::vector<Stmt>{marker(Marker::Else), set(7, 1)};
  EXPECT_EQ(run({no_endif, set(8, 1)}), Flow{});
  EXPECT_EQ(var(7) + var(8), 1);  // the else list ended at its marker; the outer list goes on
}

TEST_F(Exec, WaitsSuspendOnlyOutsideLoops) {
  // The wait asked during the first statement inside the If body.
  host.waits = {std::uint32_t{5}};
  std::vector<Stmt> list = {if_({tnum(1)}, {set(1, 1), set(2, 1)}), set(3, 1)};
  EXPECT_EQ(run(list), Flow{Flow::Suspended});
  EXPECT_EQ(ctx.wait_amount, 5u);
  using Path = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  ASSERT_TRUE(ctx.resume_path);
  // One pair for each nested list: the If body and the list around it.
  EXPECT_EQ(*ctx.resume_path, (Path{{0, 0}, {0, 0}}));
  EXPECT_EQ(var(2), 0);
  // The context stores the innermost pair first, while resume_stmts wants the outermost first, so
  // the path is reversed.
  Path path(ctx.resume_path->rbegin(), ctx.resume_path->rend());
  ctx.resume_path.reset();
  // Resuming goes on after the statement that asked to wait: it finishes the If body and then the
  // outer list.
  EXPECT_EQ(resume_stmts(ctx, list, false, path), Flow{});
  EXPECT_EQ(var(2) + var(3), 2);

  host.waits = {std::uint32_t{5}};
  ctx.resume_path.reset();
  // The wait comes up inside the loop, so it is dropped: the loop finishes and no resume path is
  // left.
  EXPECT_EQ(run({while_(x::bin(XOp::Lt, x::var(4), x::num(2)), {bump(4)}), set(5, 1)}), Flow{});
  EXPECT_FALSE(ctx.resume_path);
  EXPECT_EQ(var(5), 1);
}

TEST_F(Exec, FunctionBodies) {
  EXPECT_EQ(exec_function_body(ctx, std::vector<Stmt>{set(1, 1)}), FunctionBodyEnd::Completed);
  EXPECT_EQ(exec_function_body(ctx, std::vector<Stmt>{Stmt::Return{}}), FunctionBodyEnd::Returned);
  EXPECT_EQ(exec_function_body(ctx, std::vector<Stmt>{go_to(4)}), FunctionBodyEnd::Completed);
  host.waits = {std::uint32_t{5}};
  // The wait is picked up after the first statement, so the body ends before set(2, 1).
  EXPECT_EQ(exec_function_body(ctx, std::vector<Stmt>{set(1, 1), set(2, 1)}), FunctionBodyEnd::Suspended);
  EXPECT_EQ(var(2), 0);
}

TEST_F(Exec, CallsByOpcodeAsStatements) {
  host.slots[1] = Value::ref(0x14);
  Call c;
  c.opcode = 0x1000;
  // The call is made on reference slot 1, which the runner resolves, so the host receives form
  // 0x14 and not the slot number.
  c.on = 1;
  c.args = {Arg::Int{3}, Arg::String{"txt"}, Arg::FormatVars{{Arg::Enum{4}, Arg::Float{1.5}, Arg::String{"z"}}}};
  EXPECT_EQ(run({Stmt::Call{c}}), Flow{});
  ASSERT_EQ(host.vanilla_calls.size(), 1u);
  EXPECT_EQ(std::get<1>(host.vanilla_calls[0]), CallReceiver{CallReceiver::Ref{0x14}});
  const auto& args = std::get<2>(host.vanilla_calls[0]);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], (CallArg{CallArg::Number{false, 0, 3}}));
  EXPECT_EQ(args[1], CallArg{CallArg::Text{"txt"}});
  // Format values are passed as plain values: the enum becomes its number, and the text "z"
  // becomes 0.
  EXPECT_EQ(args[2], (CallArg{CallArg::List{{Value::num(4), Value::num(1.5), Value::num(0)}}}));
  c.args = {Arg::Raw{}};
  // A parameter that cannot be decoded stops the call before it reaches the host, and the result
  // is 0 with a warning.
  EXPECT_EQ(eval_vanilla_call(ctx, c), Value::num(0));
  EXPECT_EQ(host.warnings.back(), VmError::undecodable("parameter"));
  c.opcode = 0x3000;
  EXPECT_EQ(eval_vanilla_call(ctx, c), Value::num(0));
  EXPECT_EQ(host.warnings.back(), VmError::opcode_not_in_table(0x3000));
  // Still the single call from the first run: neither of the two failed calls got through.
  EXPECT_EQ(host.vanilla_calls.size(), 1u);
}

// The host takes an axis as the whole character: one beyond a byte whose low
// byte spells X, Y or Z must not reach it as that letter.
TEST_F(Exec, AnAxisReachesTheHostWhole) {
  // For example, 0x0158 cut to its low byte is 0x58, the letter X, and 0x1F05A becomes 0x5A, the
  // letter Z.
  for (const char32_t c : {U'Y', U'\u0158', U'\u0179', U'\U0001F05A'}) {
    Call call;
    call.opcode = 0x1000;
    call.args = {Arg::Axis{c}};
    EXPECT_EQ(run({Stmt::Call{call}}), Flow{});
    // The character is printed as a number on failure, because C++20 deletes the output of
    // char32_t to a narrow stream.
    EXPECT_EQ(std::get<2>(host.vanilla_calls.back()), std::vector<CallArg>{CallArg{CallArg::Axis{c}}})
        << static_cast<std::uint32_t>(c);
  }
}

TEST_F(Exec, DeepStatementNestingFailsCleanly) {
  std::vector<Stmt> list = {set(1, 1)};
  for (int i = 0; i < 3000; ++i) {
    Stmt wrapped = if_({tnum(1)}, std::move(list));
    // A moved-from vector is valid but its contents are unspecified, so it is emptied before it is
    // used again.
    list.clear();
    list.push_back(std::move(wrapped));
  }
  auto r = run(list);
  ASSERT_FALSE(r.has_value());
  // 3000 nested Ifs must end in an ordinary error before the recursion uses up the native stack.
  EXPECT_EQ(r.error().kind, VmErrorKind::MalformedExpression);
  // The depth count has to unwind on the error path too, so the context can be used again.
  EXPECT_EQ(ctx.depth, 0u);
}

}  // namespace
}  // namespace ziz::script
