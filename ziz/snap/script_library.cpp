/*
 * Reads the script function library from a snapshot stream. read_script_library takes six tables
 * in a fixed order and hands each element to the smaller readers, which fill one record field by
 * field. They share the position of the one SnapReader, so the order of the assignments is the
 * format itself: swapping two of them would misread what follows. A failed field ends the read
 * with its error, and no partly filled library is returned.
 */
#include "ziz/snap/script_library.hpp"


#include "ziz/snap/args.hpp"
#include "ziz/snap/gamedata/tables.hpp"

namespace ziz::snap {

using namespace ziz::script;

Result<ParamSpec> read_param_spec(SnapReader& r) {
  ParamSpec out;
  out.label = ZIZ_TRY(read_string(r));
  out.optional_text_2 = ZIZ_TRY(read_opt_string(r));
  out.type_name = ZIZ_TRY(read_string(r));
  out.flag_4 = ZIZ_TRY(read_bool(r));
  return out;
}

Result<std::vector<ParamSpec>> read_param_specs(SnapReader& r) {
  return read_list(r, read_param_spec);
}

Result<std::vector<ParamEnc>> read_param_encs(SnapReader& r) { return read_list(r, read_param_enc); }

Result<std::vector<TrailerEnc>> read_trailer_encs(SnapReader& r) {
  return read_list(r, [](SnapReader& rr) -> Result<TrailerEnc> {
    // The bound is the size of the name table, so a stored index is checked before the cast and
    // TRAILER_ENC_NAMES has to grow together with the enum.
    return static_cast<TrailerEnc>(ZIZ_TRY(read_variant(rr, "TrailerEnc", TRAILER_ENC_NAMES.size())));
  });
}

Result<EncodingSource> read_encoding_source(SnapReader& r) {
  return static_cast<EncodingSource>(ZIZ_TRY(read_variant(r, "EncodingSource", 3)));
}

Result<std::map<std::uint64_t, bool>> read_numeric_kinds(SnapReader& r) {
  // When a key repeats, the later value stays: (2, true) followed by (2, false) leaves false.
  return read_ordered_map<std::uint64_t, bool>(r, read_varint, read_bool);
}

Result<FunctionEntry> read_function_entry(SnapReader& r) {
  FunctionEntry out;
  // Stored in the entry as well as in the table key before it. The two are not compared, so they
  // may differ.
  out.opcode = ZIZ_TRY(read_u16(r));
  out.name = ZIZ_TRY(read_string(r));
  out.optional_text_3 = ZIZ_TRY(read_opt_string(r));
  out.text_list_4 = ZIZ_TRY(read_string_vec(r));
  out.text_list_5 = ZIZ_TRY(read_string_vec(r));
  out.params = ZIZ_TRY(read_param_specs(r));
  out.optional_text_7 = ZIZ_TRY(read_opt_string(r));
  out.optional_u16_8 = ZIZ_TRY(read_opt_u16(r));
  out.number_9 = ZIZ_TRY(read_varint(r));
  out.number_10 = ZIZ_TRY(read_varint(r));
  out.number_11 = ZIZ_TRY(read_varint(r));
  out.flag_12 = ZIZ_TRY(read_bool(r));
  out.param_encodings = ZIZ_TRY(read_param_encs(r));
  out.trailer_encodings = ZIZ_TRY(read_trailer_encs(r));
  out.encoding_source = ZIZ_TRY(read_encoding_source(r));
  out.arg_count = ZIZ_TRY(read_opt_u64(r));
  out.optional_flag_17 = ZIZ_TRY(read_opt_bool(r));
  out.numeric_kinds = ZIZ_TRY(read_numeric_kinds(r));
  return out;
}

Result<std::map<std::uint16_t, std::string>> read_u16_text_map(SnapReader& r) {
  return read_ordered_map<std::uint16_t, std::string>(r, read_u16, read_string);
}

Result<NamedSignature> read_named_signature(SnapReader& r) {
  NamedSignature out;
  out.text_1 = ZIZ_TRY(read_string(r));
  out.text_2 = ZIZ_TRY(read_string(r));
  out.params = ZIZ_TRY(read_param_specs(r));
  out.flag_4 = ZIZ_TRY(read_bool(r));
  out.flag_5 = ZIZ_TRY(read_bool(r));
  return out;
}

Result<ScriptLibrary> read_script_library(SnapReader& r) {
  ScriptLibrary out;
  // The extra parentheses keep the template's comma from separating macro arguments.
  out.functions =
      ZIZ_TRY((read_ordered_map<std::uint16_t, FunctionEntry>(r, read_u16, read_function_entry)));
  out.block_names = ZIZ_TRY(read_u16_text_map(r));
  out.script_var_names = ZIZ_TRY((read_ordered_map<std::string, std::map<std::uint16_t, std::string>>(
      r, read_string, read_u16_text_map)));
  const auto kinds = ZIZ_TRY(read_ordered_set(r, read_u16));
  // Stored values 5, 3, 5 end as the set {3, 5}.
  out.blocks_with_args = std::set<std::uint16_t>(kinds.begin(), kinds.end());
  out.named_signatures = ZIZ_TRY((read_hash_map<HashMap<std::string, NamedSignature>>(
      r, read_string, read_named_signature)));
  out.opcodes_by_name = ZIZ_TRY((read_hash_map<HashMap<std::string, std::uint16_t>>(
      r, read_string, read_u16)));
  return out;
}

}  // namespace ziz::snap
