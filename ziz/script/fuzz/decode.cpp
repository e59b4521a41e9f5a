// Arbitrary bytes as compiled script bytecode: the decode must end, keep
// every record, and the result must print and be freed.
//
// fuzz limits: -max_len=32768 -- a script's compiled data

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "testing/fuzz_cost.hpp"
#include "testing/script_fixture.hpp"
#include "ziz/script/decode/decoder.hpp"
#include "ziz/script/print.hpp"

namespace {

void print_all(const ziz::script::PrintContext& ctx, const std::vector<ziz::script::Stmt>& stmts) {
  for (const auto& s : stmts) {
    std::vector<std::string> lines;
    ziz::script::print_stmt_lines(ctx, s, lines);
    (void)ziz::script::print_stmts(ctx, s);
  }
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  using namespace ziz::script;
  const ScriptLibrary& lib = ziz::testing::script_fixture();
  DecodedScript d = decode_bytecode(std::span(data, size), lib);

  // Every record yields one item; a record takes at least one byte.
  if (d.counts.statements > size) std::abort();
  if (size == 0 && d.counts.statements != 0) std::abort();

  static const std::vector<RefSlot> REFS = {RefSlot::Form{0x14}, RefSlot::Local{1}, RefSlot::Unmapped{7}};
  static const std::vector<VarDecl> VARS = {{1, "x", VarType::Int{}}};
  PrintContext ctx;
  ctx.refs = REFS;
  ctx.vars = VARS;
  ctx.library = &lib;
  ctx.remote_names = [](std::uint32_t, std::uint16_t v) -> std::optional<std::string> {
    if (v == 1) return "remote";
    return std::nullopt;
  };
  for (const auto& b : d.blocks) print_all(ctx, b.body);
  print_all(ctx, d.top);
  ScriptBody body = to_script_body(std::move(d));
  (void)body;
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
