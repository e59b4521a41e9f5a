#pragma once
// The script function library: the function table by opcode and the name
// tables that the compiler, the bytecode decoder, the interpreter, the
// printer and the console consult. The game data carries it; one object is
// lent read-only to everything that needs it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/ir/types.hpp"

namespace ziz::script {

// How one declared parameter sits in a compiled call's parameter block.
struct ParamEnc {
  // An ordinary operand: an integer, float, reference or variable.
  struct Operand { friend bool operator==(const Operand&, const Operand&) = default; };
  // A u16 member of the named enumeration.
  struct Enum { std::string name; friend bool operator==(const Enum&, const Enum&) = default; };
  // One letter byte: X, Y or Z.
  struct Axis { friend bool operator==(const Axis&, const Axis&) = default; };
  // A u16 byte count, then windows-1252 text.
  struct String { friend bool operator==(const String&, const String&) = default; };
  using V = std::variant<Operand, Enum, Axis, String>;
  V v;

  ParamEnc() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  ParamEnc(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const ParamEnc&, const ParamEnc&) = default;
};
inline constexpr std::array<VariantName, 4> PARAM_ENC_NAMES{{
    {"Operand", "operand"}, {"Enum", "enum"}, {"Axis", "axis"}, {"String", "string"},
}};

// What follows the parameters of a compiled call's parameter block.
enum class TrailerEnc : std::uint8_t {
  FormatVars,  // a u16 count, then that many operands
  Int32,       // a signed 32-bit integer
};
inline constexpr std::array<VariantName, 2> TRAILER_ENC_NAMES{{
    {"FormatVars", "format_vars"}, {"Int32", "int32"},
}};

// Where the cook tool took an entry's encodings from; kept by its index only.
enum class EncodingSource : std::uint8_t { Source0, Source1, Source2 };

// One parameter as the compiler reports it.
struct ParamSpec {
  std::string label;  // "..." at the start: a tail taking any number of arguments
  std::optional<std::string> optional_text_2;
  std::string type_name;
  bool flag_4 = false;
  friend bool operator==(const ParamSpec&, const ParamSpec&) = default;
};

// One script function of the table.
struct FunctionEntry {
  std::uint16_t opcode = 0;  // stored apart from the table's key; never compared with it
  std::string name;
  std::optional<std::string> optional_text_3;
  std::vector<std::string> text_list_4;
  std::vector<std::string> text_list_5;
  std::vector<ParamSpec> params;
  std::optional<std::string> optional_text_7;
  std::optional<std::uint16_t> optional_u16_8;
  std::uint64_t number_9 = 0;
  std::uint64_t number_10 = 0;
  std::uint64_t number_11 = 0;
  bool flag_12 = false;
  // One per argument position; a position past the end is an operand.
  std::vector<ParamEnc> param_encodings;
  std::vector<TrailerEnc> trailer_encodings;
  EncodingSource encoding_source = EncodingSource::Source0;
  // The compiler's argument count for calls, in place of the derived one.
  std::optional<std::uint64_t> arg_count;
  // The compiler's has-parameters setting; absent: derived by the compiler.
  std::optional<bool> optional_flag_17;
  // Parameter index -> reported as "float" (true) or "int" (false).
  std::map<std::uint64_t, bool> numeric_kinds;
  friend bool operator==(const FunctionEntry&, const FunctionEntry&) = default;
};

// A parameter list that the compiler finds by a function's lower-case name.
struct NamedSignature {
  std::string text_1;
  std::string text_2;
  std::vector<ParamSpec> params;
  bool flag_4 = false;
  bool flag_5 = false;
  friend bool operator==(const NamedSignature&, const NamedSignature&) = default;
};

struct ScriptLibrary {
  std::map<std::uint16_t, FunctionEntry> functions;
  // Event block kind -> the event name handed to the extender's handlers.
  std::map<std::uint16_t, std::string> block_names;
  // Script name -> variable index -> variable name.
  std::map<std::string, std::map<std::uint16_t, std::string>> script_var_names;
  // Block kinds whose `begin` carries a u16 argument count and arguments.
  std::set<std::uint16_t> blocks_with_args;
  // Keys exactly as stored; users look up lower-case names.
  HashMap<std::string, NamedSignature> named_signatures;
  HashMap<std::string, std::uint16_t> opcodes_by_name;

  // The table's entry for an opcode, or null.
  const FunctionEntry* function(std::uint16_t opcode) const {
    auto it = functions.find(opcode);
    return it == functions.end() ? nullptr : &it->second;
  }
  // The encoding of an argument position; none past the entry's list or
  // for an opcode the table lacks.
  std::optional<ParamEnc> param_encoding(std::uint16_t opcode, std::size_t position) const {
    const FunctionEntry* f = function(opcode);
    if (f == nullptr || position >= f->param_encodings.size()) return std::nullopt;
    return f->param_encodings[position];
  }
  // The name of variable `index` of the script named `script`.
  std::optional<std::string_view> script_var_name(std::string_view script,
                                                  std::uint16_t index) const {
    auto s = script_var_names.find(std::string(script));
    if (s == script_var_names.end()) return std::nullopt;
    auto v = s->second.find(index);
    if (v == s->second.end()) return std::nullopt;
    return std::string_view(v->second);
  }

  friend bool operator==(const ScriptLibrary&, const ScriptLibrary&) = default;
};

}  // namespace ziz::script
