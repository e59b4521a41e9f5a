// Co-save container and chunk decoders over arbitrary bytes: the input is read
// as a whole co-save and, at the same time, as the body of every chunk kind.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "ziz/save/nvse/cosave.hpp"
#include "ziz/save/nvse/extender_chunks.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"

namespace {

using namespace ziz::save;

void decode_all(const NvseCosave& c) {
  (void)read_cosave_mod_list(c);
  (void)read_cosave_arrays(c);
  (void)read_jip_ref_maps(c);
  (void)read_jip_aux_vars(c);
  (void)read_jip_script_vars(c);
  (void)read_jip_linked_refs(c);
  (void)read_showoff_string_maps(c);
  (void)read_showoff_aux_timers(c);
  (void)read_jg_extra_misc_stats(c);
  for (const auto& u : unknown_cosave_chunks(c)) (void)cosave_chunk_name(u.chunk_type);
}

CosaveChunk chunk(const char* type, std::uint32_t version, std::span<const std::uint8_t> data) {
  CosaveChunk out;
  std::memcpy(out.chunk_type.data(), type, 4);
  out.version = version;
  out.data.assign(data.begin(), data.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto cosave = read_nvse_cosave(bytes)) decode_all(*cosave);

  NvseCosave bodies;
  bodies.plugins = {
      {NVSE_OPCODE_BASE, {chunk("SDOM", 0, bytes), chunk("RVRA", 2, bytes)}},
      {JIP_OPCODE_BASE,
       {chunk("JPRM", 10, bytes), chunk("JPAV", 10, bytes), chunk("JPSV", 9, bytes), chunk("JPLR", 9, bytes)}},
      {SHOW_OFF_OPCODE_BASE, {chunk("OSMS", 10, bytes), chunk("SOAT", 1, bytes)}},
      {JOHNNY_GUITAR_OPCODE_BASE, {chunk("SMGJ", 1, bytes)}},
  };
  decode_all(bodies);
  (void)decode_cosave_text(bytes);
  return 0;
}
