#pragma once
// The script function library that opens the game-data part: the function
// table by opcode and the name tables beside it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ziz/script/library.hpp"
#include "ziz/snap/reader.hpp"

namespace ziz::snap {

Result<script::ScriptLibrary> read_script_library(SnapReader& r);
Result<std::map<std::uint16_t, std::string>> read_u16_text_map(SnapReader& r);
Result<script::NamedSignature> read_named_signature(SnapReader& r);

Result<script::FunctionEntry> read_function_entry(SnapReader& r);
Result<std::vector<script::ParamSpec>> read_param_specs(SnapReader& r);
Result<script::ParamSpec> read_param_spec(SnapReader& r);
Result<std::vector<script::ParamEnc>> read_param_encs(SnapReader& r);
Result<std::vector<script::TrailerEnc>> read_trailer_encs(SnapReader& r);
Result<script::EncodingSource> read_encoding_source(SnapReader& r);
Result<std::map<std::uint64_t, bool>> read_numeric_kinds(SnapReader& r);

}  // namespace ziz::snap
