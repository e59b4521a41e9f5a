#pragma once
// Co-save chunks of JIP LN (reference maps, auxiliary variables, added script
// variables, linked references), ShowOff (string maps, auxiliary timers) and
// JohnnyGuitar (extra misc statistics). Each decoder reads every matching
// chunk and fails as a whole at the first error. Form ids are as stored, in
// the co-save's own mod-list numbering.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ziz/save/nvse/cosave.hpp"

namespace ziz::save {

struct CosaveForm {
  std::uint32_t id = 0;
  friend bool operator==(const CosaveForm&, const CosaveForm&) = default;
};

struct CosaveArrayRef {
  std::uint32_t id = 0;
  friend bool operator==(const CosaveArrayRef&, const CosaveArrayRef&) = default;
};

// One saved extender value: a number, a form id, a text, or an array id
// (array ids only occur in the extender's own arrays).
using CosaveValue = std::variant<double, CosaveForm, std::string, CosaveArrayRef>;

// The value tags of the plugins' chunks. Not the extender's array value
// types: text is 4 here and there is no array.
enum class PluginValueTag : std::uint8_t {
  number = 1,
  form = 2,
  string = 4,
};

// A tagged value of a JPRM, JPAV or OSMS chunk.
NvseResult<CosaveValue> read_cosave_value(CosaveReader& r);

template <class Key>
struct CosaveMapEntry {
  Key key;
  CosaveValue value;
  friend bool operator==(const CosaveMapEntry&, const CosaveMapEntry&) = default;
};

struct JipRefMap {
  std::string name;
  std::vector<CosaveMapEntry<std::uint32_t>> entries;
  std::uint8_t group_byte = 0;
  friend bool operator==(const JipRefMap&, const JipRefMap&) = default;
};

struct JipAuxVar {
  std::string name;
  std::vector<CosaveValue> values;
  std::uint32_t owner = 0;
  std::uint8_t group_byte = 0;
  friend bool operator==(const JipAuxVar&, const JipAuxVar&) = default;
};

// A script variable JIP added to a form: a reference or a number.
using JipScriptVarValue = std::variant<CosaveForm, double>;

struct JipAddedScriptVar {
  std::string name;
  JipScriptVarValue value;
  std::uint32_t owner = 0;
  std::uint8_t lead_byte = 0;
  friend bool operator==(const JipAddedScriptVar&, const JipAddedScriptVar&) = default;
};

struct JipLinkedRef {
  std::uint32_t reference = 0;
  std::uint32_t linked = 0;
  std::uint8_t extra_byte = 0;
  friend bool operator==(const JipLinkedRef&, const JipLinkedRef&) = default;
};

struct ShowOffStringMap {
  std::string name;
  std::vector<CosaveMapEntry<std::string>> entries;
  std::uint8_t group_byte = 0;
  friend bool operator==(const ShowOffStringMap&, const ShowOffStringMap&) = default;
};

struct ShowOffAuxTimer {
  std::string name;
  std::uint64_t first_value = 0;
  std::uint64_t second_value = 0;
  std::uint32_t owner = 0;
  std::uint32_t third_value = 0;
  std::uint8_t group_byte = 0;
  friend bool operator==(const ShowOffAuxTimer&, const ShowOffAuxTimer&) = default;
};

struct JgExtraMiscStat {
  std::string name;
  std::int32_t value = 0;
  friend bool operator==(const JgExtraMiscStat&, const JgExtraMiscStat&) = default;
};

// The 8 bytes of a JPSV value: a reference when the low word is not 0 and
// the high word is, else a double.
JipScriptVarValue jip_script_var_value(std::uint64_t raw);

NvseResult<std::vector<JipRefMap>> read_jip_ref_maps(const NvseCosave& cosave);
NvseResult<std::vector<JipAuxVar>> read_jip_aux_vars(const NvseCosave& cosave);
NvseResult<std::vector<JipAddedScriptVar>> read_jip_script_vars(const NvseCosave& cosave);
NvseResult<std::vector<JipLinkedRef>> read_jip_linked_refs(const NvseCosave& cosave);
NvseResult<std::vector<ShowOffStringMap>> read_showoff_string_maps(const NvseCosave& cosave);
NvseResult<std::vector<ShowOffAuxTimer>> read_showoff_aux_timers(const NvseCosave& cosave);
NvseResult<std::vector<JgExtraMiscStat>> read_jg_extra_misc_stats(const NvseCosave& cosave);

}  // namespace ziz::save
