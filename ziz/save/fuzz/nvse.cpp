// Co-save container and chunk decoders over arbitrary bytes: the input is read
// as a whole co-save and, at the same time, as the body of every chunk kind.
//
// fuzz limits: -max_len=65536 -- a co-save chunk: variable and reference maps of thousands of entries

#include <cstddef>
#include <cstdint>
#include <span>

#include "testing/fuzz_cost.hpp"
#include "testing/nvse_writer.hpp"
#include "ziz/base/result.hpp"
#include "ziz/save/nvse/cosave.hpp"
#include "ziz/save/nvse/extender_chunks.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"

namespace {

using namespace ziz::save;

constexpr ziz::DropReason FOR_CRASHES = "the fuzzer looks for crashes, not for the verdict";

void decode_all(const NvseCosave& c) {
  ziz::ignore(read_cosave_mod_list(c), FOR_CRASHES);
  (void)read_cosave_arrays(c);
  ziz::ignore(read_jip_ref_maps(c), FOR_CRASHES);
  ziz::ignore(read_jip_aux_vars(c), FOR_CRASHES);
  ziz::ignore(read_jip_script_vars(c), FOR_CRASHES);
  ziz::ignore(read_jip_linked_refs(c), FOR_CRASHES);
  ziz::ignore(read_showoff_string_maps(c), FOR_CRASHES);
  ziz::ignore(read_showoff_aux_timers(c), FOR_CRASHES);
  ziz::ignore(read_jg_extra_misc_stats(c), FOR_CRASHES);
  for (const auto& u : unknown_cosave_chunks(c)) (void)cosave_chunk_name(u.chunk_type);
}

}  // namespace

static int one_input(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto cosave = read_nvse_cosave(bytes)) decode_all(*cosave);

  using ziz::testing::cosave_chunk;
  const ziz::testing::Bytes body(bytes.begin(), bytes.end());
  NvseCosave bodies;
  bodies.plugins = {
      {NVSE_OPCODE_BASE, {cosave_chunk("SDOM", 0, body), cosave_chunk("RVRA", 2, body)}},
      {JIP_OPCODE_BASE,
       {cosave_chunk("JPRM", 10, body), cosave_chunk("JPAV", 10, body), cosave_chunk("JPSV", 9, body),
        cosave_chunk("JPLR", 9, body)}},
      {SHOW_OFF_OPCODE_BASE, {cosave_chunk("OSMS", 10, body), cosave_chunk("SOAT", 1, body)}},
      {JOHNNY_GUITAR_OPCODE_BASE, {cosave_chunk("SMGJ", 1, body)}},
  };
  decode_all(bodies);
  (void)decode_cosave_text(bytes);
  return 0;
}

// Read in one pass: the cost per byte stays under the bound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int result = 0;
  ziz::testing::check_cost_per_byte(size, [&] { result = one_input(data, size); });
  return result;
}
