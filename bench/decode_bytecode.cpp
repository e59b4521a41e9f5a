// Decoding a large compiled script (one block of 60k statements: sets with
// expressions, calls with ambiguous reference operands and trailers, if
// chains, loops and extended statements), beside a plain walk over the
// same bytes that only splits the statement records. Figures are MB/s of
// bytecode; the decode also gives its ratio to the walk.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "testing/bytecode_writer.hpp"
#include "testing/ir_shorthand.hpp"
#include "testing/script_fixture.hpp"
#include "ziz/script/decode/decoder.hpp"

namespace {

using namespace ziz::testing::ir;
using Clock = std::chrono::steady_clock;
namespace sop = ziz::testing::script_op;

std::vector<Stmt> sample() {
  return {
      set(local(1), {var(local(2)), num("2.5"), op(Op::Mul), var(local(3, VarLetter::Short, 4)), op(Op::Add)}),
      call_stmt(sop::SET_STAGE, {Arg::Ref{2}, Arg::Var{local(3)}}, 1),
      call_stmt(sop::SHOW_MESSAGE, {Arg::Ref{1}, Arg::FormatVars{{Arg::Var{local(1, VarLetter::Short, 2)}}}, Arg::Int32{3}}),
      Stmt::If{{Arm{{Token::Call{call(sop::GET_ACTOR_VALUE, {Arg::Enum{16}}, 1)}, num("10"), op(Op::Lt)},
                    {call_stmt(sop::MOD_ACTOR_VALUE, {Arg::Enum{16}, Arg::Float{5}})}}},
               std::vector<Stmt>{Stmt::Return{}}},
      Stmt::While{XExpr::Binary{XOp::Lt, xvar(local(1)), xnum(10, "10")},
                  {Stmt::Let{XExpr::Assign{XAssign::Add, xvar(local(1)), xnum(1, "1")}}}},
  };
}

struct Fixture {
  ziz::testing::Bytes bytes;
  Fixture() {
    std::vector<Stmt> body;
    const auto one = sample();
    while (body.size() < 60'000) body.insert(body.end(), one.begin(), one.end());
    ziz::testing::BytecodeWriter w;
    w.block(0, std::nullopt, body);
    bytes = w.take();
  }
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

// Record framing only: what any reader of the stream must do at least.
std::size_t walk_records(const ziz::testing::Bytes& b) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos + 4 <= b.size()) {
    std::uint16_t op = 0;
    std::uint16_t len = 0;
    std::memcpy(&op, b.data() + pos, 2);
    if (op == 0x1C && pos + 8 <= b.size()) {
      pos += 4;
      std::memcpy(&op, b.data() + pos, 2);
    }
    std::memcpy(&len, b.data() + pos + 2, 2);
    pos += 4 + len;
    n += op;
  }
  return n;
}

template <class F>
double timed(F run) {
  auto t0 = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_DecodeBytecode(benchmark::State& state) {
  const auto& f = fixture();
  const auto& lib = ziz::testing::script_fixture();
  double seconds = 0;
  double baseline = 0;
  for (auto _ : state) {
    seconds += timed([&] {
      auto d = ziz::script::decode_bytecode(f.bytes, lib);
      benchmark::DoNotOptimize(d);
    });
    baseline += timed([&] { benchmark::DoNotOptimize(walk_records(f.bytes)); });
  }
  const double mb = static_cast<double>(f.bytes.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["MB/s"] = mb / seconds;
  state.counters["walk_MB/s"] = mb / baseline;
  state.counters["x_walk"] = baseline / seconds;
}
BENCHMARK(BM_DecodeBytecode)->Unit(benchmark::kMillisecond);

}  // namespace
