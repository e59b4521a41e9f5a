#pragma once
// Names in classic lines: numbers, local variables, ref.var, editor ids,
// globals, functions and the references functions are called on. Keeps the
// unit's variable and reference lists; every lookup ignores ASCII case.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ziz/script/compile/gen_context.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/library.hpp"
#include "ziz/script/library_helpers.hpp"

namespace ziz::script {

// The library's named signatures are the extender's commands (found by
// `extender_command`): `text_1` is the command's name as spelled, `flag_4`
// says that it takes extender expressions as arguments, and `flag_5`
// withholds a name whose opcode is 0xF000 or more from classic calls. Of a
// parameter, `label` is its name, `optional_text_2` its kind and `type_name`
// its type.
inline std::string_view command_spelling(const NamedSignature& c) { return c.text_1; }
inline bool takes_expr_args(const NamedSignature& c) { return c.flag_4; }
inline bool excluded_from_classic_calls(const NamedSignature& c) { return c.flag_5; }
inline const std::optional<std::string>& param_kind(const ParamSpec& p) { return p.optional_text_2; }

// "..." and more: the tail takes any number of arguments.
bool is_variadic_label(std::string_view label);

// The most arguments a call of the game function takes: its stated count,
// else none when a parameter is a "..." tail, else the larger of its
// encodings and its parameters.
std::optional<std::size_t> game_function_arg_limit(const FunctionEntry& def);

struct ClassicOperand {
  struct Number {
    std::string text;  // as written
    friend bool operator==(const Number&, const Number&) = default;
  };
  struct LocalVar {
    std::uint16_t number = 0;
    bool is_float = false;  // stored as a float: its type is not Int
    friend bool operator==(const LocalVar&, const LocalVar&) = default;
  };
  struct GlobalVar {
    std::uint16_t slot = 0;
    friend bool operator==(const GlobalVar&, const GlobalVar&) = default;
  };
  struct RemoteVar {
    std::uint16_t slot = 0;
    std::uint16_t number = 0;
    bool is_float = false;
    friend bool operator==(const RemoteVar&, const RemoteVar&) = default;
  };
  struct FormRef {
    std::uint16_t slot = 0;
    friend bool operator==(const FormRef&, const FormRef&) = default;
  };
  using V = std::variant<Number, LocalVar, GlobalVar, RemoteVar, FormRef>;
  V v;

  ClassicOperand() = default;
  template <class A>
    requires is_alternative_v<std::remove_cvref_t<A>, V>
  ClassicOperand(A&& a) : v(std::forward<A>(a)) {}  // NOLINT
  friend bool operator==(const ClassicOperand&, const ClassicOperand&) = default;
};

struct FunctionRef {
  std::optional<std::string> on;       // the text before the dot of ref.Func
  std::uint16_t opcode = 0;
  std::optional<std::size_t> max_args; // none: any number
  bool has_params = false;
  friend bool operator==(const FunctionRef&, const FunctionRef&) = default;
};

enum class VarKind : std::uint8_t { Int, Float, Ref, String, Array };

// "short", "long", "int"; "float"; "ref", "reference"; "string_var"; "array_var".
std::optional<VarKind> parse_variable_kind(std::string_view word);
// The kind of a declaration's type code (0 to 4).
std::optional<VarKind> var_kind_of_type_code(std::uint8_t code);
VarType var_type_of(VarKind kind);

// A form id written as `min_len` to `max_len` hexadecimal digits of either
// case and nothing else.
std::optional<std::uint32_t> hex_form_id(std::string_view text, std::size_t min_len, std::size_t max_len);

// An optional "-", then digits with at most one "." (a trailing "." too), or
// "." and digits: "5", "-1.", ".5"; not "+5", "1.2.3", "-".
bool is_number_literal(std::string_view text);

std::optional<FormFacts> resolve_reference_name(GenContext& context, std::string_view text);
std::optional<ClassicOperand> resolve_operand(GenContext& context, const LineToken& token);
std::optional<ClassicOperand> resolve_remote_variable(GenContext& context, std::string_view reference,
                                                      std::string_view variable);
std::optional<std::uint16_t> resolve_call_target(GenContext& context, std::string_view text);
std::optional<FunctionRef> resolve_function(GenContext& context, const LineToken& token);
// The opcode a classic call of this name compiles to: a game function's, or
// an extender command's of 0xF000 and up unless that command is withheld
// from classic calls (it is then called by name, as an extender command).
std::optional<std::uint16_t> function_opcode(const ScriptLibrary& library, std::string_view name);
const VarDecl* find_variable(const std::vector<VarDecl>& variables, std::string_view name);
// The same over the context's own variables, through their index.
const VarDecl* find_variable(const GenContext& context, std::string_view name);
// The indexes of the context's lists, brought up to date.
NameIndexes& index_variables(const GenContext& context);
NameIndexes& index_references(const GenContext& context);
// Keeps a change to the lists for a trial that may be put back.
void record_change(GenContext& context, ListChange change);
// Undoes the recorded changes after the first `back_to`, the latest first.
void undo_list_changes(GenContext& context, std::size_t back_to);
std::uint16_t add_reference(GenContext& context, RefSlot slot, std::string_view written);
void declare_variable(GenContext& context, std::string_view name, VarKind kind);

}  // namespace ziz::script
