#pragma once
// The generator context: everything one compile of classic script text works
// on, from the name tables to the bytecode buffer and the diagnostics.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ziz/base/hash.hpp"
#include "ziz/script/compile/diagnostic.hpp"
#include "ziz/script/compile/lex.hpp"
#include "ziz/script/ir/types.hpp"
#include "ziz/script/library.hpp"

namespace ziz::script {

// A record signature packed little-endian: "REFR", "GLOB", "QUST".
constexpr std::uint32_t record_signature(std::string_view four) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < four.size(); ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(four[i])) << (8 * i);
  return v;
}

inline constexpr std::uint32_t PLAYER_REF = 0x14;

struct FormFacts {
  std::uint32_t form_id = 0;
  std::uint32_t signature = 0;
  friend bool operator==(const FormFacts&, const FormFacts&) = default;
};

// How a compile asks its caller about forms; the caller owns it and keeps
// it alive for the compile.
class ScriptNameHost {
 public:
  virtual ~ScriptNameHost() = default;
  // Editor ids compare without ASCII case.
  virtual std::optional<FormFacts> find_by_editor_id(std::string_view name) const = 0;
  virtual std::optional<FormFacts> form_info(std::uint32_t form_id) const = 0;
  virtual std::optional<std::string> editor_id_of(std::uint32_t form_id) const = 0;
  virtual bool form_exists(std::uint32_t form_id) const = 0;
  // The variables of the form's script; none when it has no script.
  virtual std::optional<std::vector<VarDecl>> script_variables(std::uint32_t form_id) const = 0;
};

using LowerMap = HashMap<std::string, std::uint16_t>;

// The lower-cased lookup tables of one script library: built once and shared
// by every compile against that library (run-time compiles are frequent).
struct NameTables {
  const ScriptLibrary* library = nullptr;
  LowerMap block_names;                                // lower-case block name -> block type
  HashMap<std::string, LowerMap> enums;                // name as spelled -> lower-case member -> value
};

// The library keeps block names by block type. Its enumerations are the
// name tables of `script_var_names` (value -> member) that an enumerated
// parameter encoding of the function table names, as the printer reads them.
NameTables build_name_tables(const ScriptLibrary& library);

// The 77 actor value names by code and the editor's eight aliases, as they
// enter the "actor_value" enumeration (spaces removed, lower case).
std::vector<std::pair<std::string, std::uint16_t>> builtin_actor_values();

// A unit's existing lists; compiles of whole scripts and of run-time text
// pass them empty with `lenient` set.
struct UnitLists {
  std::vector<VarDecl> variables;
  std::vector<RefSlot> references;
  bool lenient = true;
};

// A multi-line lambda cut out of its line; `__lambda<N>` stands in its place.
struct LambdaSource {
  std::vector<std::string> params;
  std::vector<SourceLine> body;
};

struct IfMarker {
  std::size_t jump_count_pos = 0;
  std::uint32_t statements_before = 0;
};

struct OpenBlock {
  std::size_t length_pos = 0;
  std::size_t bytecode_after_begin = 0;
};

// Where the names of a context's lists stand, made at the first lookup and
// kept with the lists as they change (names.cpp): a variable is never
// renamed, and what a trial parse changed is undone entry by entry.
struct NameIndexes {
  HashMap<std::string, std::size_t> variables;  // lower-case name -> first position
  std::size_t variables_indexed = 0;
  std::uint32_t highest_variable = 0;           // the highest number among them
  // (kind, number) of a slot and its lower-case name -> first position
  HashMap<std::string, std::size_t> named_references;
  // (kind, number) of a slot -> the positions of its entries without a name
  HashMap<std::string, std::deque<std::size_t>> unnamed_references;
  bool references_indexed = false;
};

// A change to a context's lists while a trial parse may still be put back
// (see `snapshot_context`): what undoes it.
struct ListChange {
  enum class Kind : std::uint8_t { VariableAdded, VariableRetyped, ReferenceAdded, ReferenceNamed, RefVariableNamed };
  Kind kind = Kind::VariableAdded;
  std::size_t at = 0;                 // the entry's position
  VarType old_type;                   // VariableRetyped
  std::uint32_t old_highest = 0;      // VariableAdded: the highest number before it
  std::string name;                   // RefVariableNamed
};

struct GenContext {
  const ScriptLibrary* library = nullptr;
  const ScriptNameHost* host = nullptr;
  const NameTables* tables = nullptr;  // block_names and enums

  HashMap<std::string, std::uint32_t> ref_names;  // lower-case editor id -> form id
  HashSet<std::string> ref_variable_names;        // lower-case names of ref variables
  std::vector<VarDecl> variables;
  std::vector<RefSlot> references;  // slot = position + 1
  std::vector<std::optional<std::string>> reference_names;  // parallel to `references`, lower case
  // Lookups into the two lists, so that a script of many variables or
  // references is not searched through at every name (see names.cpp).
  mutable NameIndexes indexes;
  // The changes to the lists since the outermost open trial began, and how
  // many trials are open; a trial that is put back undoes its own.
  std::vector<ListChange> list_changes;
  std::uint32_t open_trials = 0;
  std::vector<Diagnostic> diagnostics;
  Bytes bytecode;
  std::uint64_t line = 0;
  std::string line_text;
  bool lists_given = false;
  bool lenient = false;
  bool check_fractions = false;
  bool uses_extended = false;
  bool extended_block = false;
  std::vector<LambdaSource> lambda_sources;
  std::uint32_t lambda_count = 0;

  std::uint32_t statement_count = 0;
  std::uint32_t loop_depth = 0;
  std::vector<IfMarker> if_markers;
  std::optional<OpenBlock> open_block;

  // nested extended parsing
  bool arg_mode = false;
  bool bare_words_as_text = false;
  bool nested = false;
  bool string_var_names_as_text = false;
  bool continue_after_paren = false;

  // Nesting of expressions and of block lambdas being generated; both are
  // bounded so that hostile text cannot exhaust the stack.
  std::uint32_t expr_depth = 0;
  std::uint32_t lambda_depth = 0;
  // Block lambdas lowered so far: a hand-written `__lambda<N>` may name a
  // body again and again, which must not grow the work without bound.
  std::size_t lambda_expansions = 0;

  const LowerMap& block_names() const { return tables->block_names; }
  const HashMap<std::string, LowerMap>& enums() const { return tables->enums; }
};

// `tables` must have been built from `library`'s data; all three are borrowed
// for the compile.
GenContext new_gen_context(const NameTables& tables, const ScriptNameHost& host,
                           std::optional<UnitLists> unit_lists);

// What one compile yields.
struct CompiledScript {
  Bytes bytecode;
  std::vector<VarDecl> variables;
  std::vector<RefSlot> references;
  std::vector<Diagnostic> diagnostics;
};

// The four lists of a finished compile; the rest of the context is dropped.
CompiledScript take_compiled(GenContext&& context);

// Appends a diagnostic on the context's current line.
void push_diagnostic(GenContext& context, DiagnosticCode code, bool error, std::string message);
// The same with the severity the code has in this compile (lenient or not).
void push_diagnostic(GenContext& context, DiagnosticCode code, std::string message);
// Records an error and gives up on the construct: `return give_up(...)`.
std::nullopt_t give_up(GenContext& context, DiagnosticCode code, std::string message);

}  // namespace ziz::script
