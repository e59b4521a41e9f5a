/*
 * Calls script commands and built-in functions with many argument lists and judges what they
 * answer and leave behind. A shape string gives the kind of each parameter; SweepGame fills a pool
 * of plain and extreme values for each kind, and sweep_calls combines them into lists. The lists
 * hold pointers into those pools, so the SweepGame must outlive them. The judges run lists on
 * games made afresh from the same cooked data: a call by opcode against one by name, a getter
 * after its setter, and a game against its saved and loaded copy.
 */
#include "testing/command_sweep.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "testing/command_calls.hpp"
#include "testing/copying_save.hpp"
#include "testing/data_fixture.hpp"
#include "testing/functions_fixture.hpp"
#include "testing/game_snapshot_fixtures.hpp"
#include "testing/host_fixture.hpp"
#include "testing/json_read.hpp"
#include "testing/json_shape_check.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "testing/xexpr_shorthand.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/game/functions/vanilla_functions.hpp"
#include "ziz/game/json/game_json.hpp"
#include "ziz/game/runs/udf.hpp"
#include "ziz/game/session/load.hpp"
#include "ziz/game/session/save.hpp"
#include "ziz/game/session/validate.hpp"
#include "ziz/script/vm/exec.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/sim/world/state.hpp"

namespace ziz::testing {

namespace {

using script::ArrayElement;
using script::ArrayKind;
using script::ScriptValue;
using script::XExpr;
namespace x = ziz::testing::x;

// What each command reads, by its documented parameters; sorted by name.
constexpr CommandShapeEntry COMMAND_SHAPES[] = {
#include "testing/command_shapes.inc"
};

// What each built-in function reads, by its documented arguments; sorted.
constexpr CommandShapeEntry FUNCTION_SHAPES[] = {
#include "testing/function_shapes.inc"
};

// Binary search by bytes: the table has to be sorted by name, and the name has to be in the case
// the table uses, or an entry that is present is reported as absent.
std::optional<std::string_view> shape_in(std::span<const CommandShapeEntry> table, std::string_view name) {
  const auto it = std::lower_bound(table.begin(), table.end(), name,
                                   [](const CommandShapeEntry& e, std::string_view n) { return e.name < n; });
  if (it == table.end() || it->name != name) return std::nullopt;
  return it->shape;
}

std::optional<std::string_view> table_shape(std::string_view name) { return shape_in(COMMAND_SHAPES, name); }

// The command's own entry wins. Otherwise its opcode is looked up, and the first name sharing that
// opcode which has an entry lends its shape, so one table entry can serve all the aliases of a
// command. Those names are lowercased first because the search compares exact bytes.
std::optional<std::string_view> alias_shape(std::string_view name) {
  if (auto own = table_shape(name)) return own;
  const std::optional<std::uint32_t> opcode = game::opcode_by_name(name);
  if (!opcode) return std::nullopt;
  for (const std::string& other : game::names_by_opcode(*opcode))
    if (auto found = table_shape(ascii_lowercase(other))) return found;
  return std::nullopt;
}

bool has(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }

// For a command the table does not know, the kinds its name suggests, with
// room for what it may read besides.
std::string guessed_shape(std::string_view name) {
  // The tests run from top to bottom and the first match decides, so their order matters.
  // "getnthform" holds both "nth" and "form" and gets "Ifxx", an index first; "getnthformname" is
  // caught earlier by "name" and gets "Txxx".
  if (has(name, "matrix") || name.starts_with("mat_") || name.starts_with("quat")) return "ATax";
  if (name.starts_with("ar_") || has(name, "array") || name.starts_with("refmap")) return "Axxx";
  if (name.starts_with("sv_") || has(name, "string") || has(name, "file") || has(name, "ini") || has(name, "path") ||
      has(name, "json") || has(name, "text") || has(name, "name"))
    return "Txxx";
  if (has(name, "nth")) return "Ifxx";
  if (has(name, "form") || has(name, "ref") || has(name, "actor") || has(name, "item")) return "Fxxx";
  return "xxxx";
}

// Setting bit 0x20 lowers the letter, so 'N' and 'n' give the same kind. The case, which tells a
// required parameter from an optional one, is lost here; callers that need it must test the
// original letter. Letters without a case of their own, 'x' among them, mean Any.
ArgKind kind_of(char letter) {
  switch (letter | 0x20) {
    case 'n': return ArgKind::Number;
    case 'i': return ArgKind::Index;
    case 'f': return ArgKind::Form;
    case 't': return ArgKind::Text;
    case 'a': return ArgKind::Array;
    case 'v': return ArgKind::ActorValue;
    case 'c': return ArgKind::Code;
    case 'z': return ArgKind::Axis;
    default: return ArgKind::Any;
  }
}

// These numbers are the indices of the pools and must keep the order of ALL_KINDS, which stamps
// the kinds on the pool values. Any has no pool here and falls to 0, so SweepGame::pool deals with
// it before asking.
std::size_t kind_index(ArgKind kind) {
  switch (kind) {
    case ArgKind::Number: return 0;
    case ArgKind::Index: return 1;
    case ArgKind::Form: return 2;
    case ArgKind::Text: return 3;
    case ArgKind::Array: return 4;
    case ArgKind::ActorValue: return 5;
    case ArgKind::Code: return 6;
    case ArgKind::Axis: return 7;
    case ArgKind::Any: break;
  }
  return 0;
}

constexpr std::string_view SHAPE_LETTERS = "NIFTAXVCZniftaxvcz";

// An Any parameter draws from one of these five pools, picked by (turn + position) % 5 in
// sweep_calls. Two neighbouring Any parameters therefore draw from different pools within one
// list.
constexpr ArgKind ANY_KINDS[] = {ArgKind::Number, ArgKind::Form, ArgKind::Text, ArgKind::Array, ArgKind::Index};
// Every kind, in the order of the pools.
constexpr ArgKind ALL_KINDS[ARG_KIND_COUNT] = {ArgKind::Number, ArgKind::Index,      ArgKind::Form,
                                               ArgKind::Text,   ArgKind::Array,      ArgKind::ActorValue,
                                               ArgKind::Code,   ArgKind::Axis};

PoolValue num(double x, std::string label = {}) {
  if (label.empty()) label = fmt::format("{}", x);
  return {ScriptValue::num(x), std::move(label)};
}
PoolValue ref(FormId id, std::string what) { return {ScriptValue::ref(id), fmt::format("ref {:#x} ({})", id, what)}; }

// Makes a printable one-line label of any byte string. At most 40 bytes are shown, and control,
// non-ASCII, quote and backslash bytes become \xNN, so a backslash reads \x5C. The cut may fall
// inside a multi-byte character; that does not matter, because each byte is escaped by itself. A
// cut text also tells its full length.
std::string short_text(std::string_view text) {
  std::string out;
  const std::size_t shown = std::min<std::size_t>(text.size(), 40);
  for (const char c : text.substr(0, shown)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') out += fmt::format("\\x{:02X}", u);
    else out += c;
  }
  if (shown < text.size()) return fmt::format("\"{}...\" ({} bytes)", out, text.size());
  return fmt::format("\"{}\"", out);
}

}  // namespace

std::span<const CommandShapeEntry> command_shape_table() { return COMMAND_SHAPES; }
std::span<const CommandShapeEntry> function_shape_table() { return FUNCTION_SHAPES; }

// An unknown name and a malformed entry both come back as nothing, so callers cannot tell them
// apart. The name must be lowercase, as in the table.
std::optional<CommandShape> function_shape(std::string_view name) {
  const std::optional<std::string_view> text = shape_in(FUNCTION_SHAPES, name);
  if (!text) return std::nullopt;
  Result<CommandShape> shape = parse_command_shape(*text);
  if (!shape) return std::nullopt;  // the table's test names a malformed entry
  return std::move(*shape);
}

bool CommandShape::typed() const {
  if (!receiver_types.empty()) return true;
  return std::any_of(types.begin(), types.end(), [](const auto& t) { return !t.empty(); });
}

// Reads an optional receiver part, then parameter letters, with '!' allowed between them and '='
// last. For example "@:NPC_ F:WEAP|ARMO i !=-1" gives receiver type NPC_, kinds "Fi", types {WEAP,
// ARMO} for the first parameter and none for the second, touches_others set, and a failure value
// of -1. An empty text is a valid shape without parameters.
Result<CommandShape> parse_command_shape(std::string_view text) {
  CommandShape out;
  std::size_t i = 0;
  const auto skip_spaces = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  // ':' then four-character types joined by '|'.
  const auto read_types = [&](std::vector<std::string>& into) -> Result<void> {
    // Steps over the ':' itself, so the caller must leave i on it and must have checked that it is
    // there.
    ++i;
    while (true) {
      if (i + 4 > text.size()) return fail("a record type of fewer than four characters in \"{}\"", text);
      const std::string_view type = text.substr(i, 4);
      for (const char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
          return fail("a record type \"{}\" in \"{}\"", type, text);
      into.emplace_back(type);
      i += 4;
      // A '|' promises another type: the loop goes round and fails on "WEAP|", where fewer than
      // four characters are left.
      if (i < text.size() && text[i] == '|') {
        ++i;
        continue;
      }
      return {};
    }
  };
  skip_spaces();
  if (i < text.size() && text[i] == '@') {
    ++i;
    if (i >= text.size() || text[i] != ':') return fail("no types after '@' in \"{}\"", text);
    ZIZ_TRY(read_types(out.receiver_types));
  }
  while (true) {
    skip_spaces();
    if (i >= text.size()) break;
    const char c = text[i];
    if (c == '!') {
      out.touches_others = true;
      ++i;
      continue;
    }
    if (c == '=') {
      // Everything after '=' is taken as the number, so nothing may follow it; a '!' placed there
      // would make the number unreadable.
      const std::string_view rest = text.substr(i + 1);
      const std::optional<double> v = parse_f64(rest);
      if (!v) return fail("a failure value \"{}\" in \"{}\"", rest, text);
      out.failure = *v;
      break;
    }
    if (SHAPE_LETTERS.find(c) == std::string_view::npos)
      return fail("a parameter letter '{}' in \"{}\"", c, text);
    // kinds and types grow together, one entry each per parameter. The functions that build typed
    // lists index both with the same i, so a letter without its entry in types would make them
    // read past the end.
    out.kinds += c;
    out.types.emplace_back();
    ++i;
    if (i < text.size() && text[i] == ':') {
      if ((c | 0x20) != 'f') return fail("types after a parameter that is no form in \"{}\"", text);
      ZIZ_TRY(read_types(out.types.back()));
    }
  }
  return out;
}

std::string command_shape(std::string_view name) { return typed_command_shape(name).kinds; }

// Has an answer for every name: the parsed table entry, the bare letters of an entry that does not
// parse, or a guess from the name. In the last two cases types is resized to match kinds, which
// leaves each parameter untyped but keeps types[i] valid.
CommandShape typed_command_shape(std::string_view name) {
  if (auto known = alias_shape(name)) {
    if (Result<CommandShape> shape = parse_command_shape(*known)) return std::move(*shape);
    // A malformed entry: the table's test names it; its letters still serve.
    CommandShape letters;
    for (const char c : *known)
      if (SHAPE_LETTERS.find(c) != std::string_view::npos) letters.kinds += c;
    letters.types.resize(letters.kinds.size());
    return letters;
  }
  CommandShape guessed;
  guessed.kinds = guessed_shape(name);
  guessed.types.resize(guessed.kinds.size());
  return guessed;
}

// One match is enough. A placed reference carries its own type and, when known, that of its base,
// so a placed weapon satisfies a parameter that wants either.
bool TypedForm::of_any(const std::vector<std::string>& wanted) const {
  for (const std::string& t : types)
    if (std::find(wanted.begin(), wanted.end(), t) != wanted.end()) return true;
  return false;
}

// The types the Parts of the command modules name for their parameters and
// receivers; one form of each in the sweep's game, so that a typed
// parameter meets a form of every other type.
const std::vector<std::string_view> SWEEP_FORM_TYPES{
    "ACTI", "ADDN", "ALCH", "ALOC", "AMEF", "AMMO", "ANIO", "ARMA", "ARMO", "ASPC", "AVIF", "BOOK", "BPTD",
    "CAMS", "CCRD", "CDCK", "CELL", "CHAL", "CHIP", "CLAS", "CLMT", "CMNY", "COBJ", "CONT", "CPTH", "CREA",
    "CSNO", "CSTY", "DEBR", "DEHY", "DIAL", "DOBJ", "DOOR", "ECZN", "EFSH", "ENCH", "EXPL", "EYES", "FLST",
    "FURN", "GLOB", "GRAS", "HAIR", "HDPT", "HUNG", "IDLE", "IDLM", "IMAD", "IMGS", "INFO", "INGR", "IPCT",
    "IPDS", "KEYM", "LGTM", "LIGH", "LSCR", "LSCT", "LTEX", "LVLC", "LVLI", "LVLN", "MESG", "MGEF", "MICN",
    "MISC", "MSET", "MSTT", "MUSC", "NOTE", "NPC_", "PACK", "PERK", "PROJ", "PWAT", "RACE", "RADS", "RCCT",
    "RCPE", "REGN", "REPU", "RGDL", "SCOL", "SCPT", "SLPD", "SOUN", "SPEL", "STAT", "TACT", "TERM", "TREE",
    "TXST", "VTYP", "WATR", "WEAP", "WRLD", "WTHR"};

// Starts from the host's game data, gives the extender opcodes and built-in functions their
// parameters, then adds one form per type in SWEEP_FORM_TYPES. The ids run on from
// SWEEP_FORM_FIRST in the order of that list: "ACTI" gets the first, "ADDN" the next. A record
// already under such an id has its type and editor id replaced.
std::unique_ptr<CookedGame> sweep_cooked_game() {
  snap::GameData data = host_game_data();
  add_extender_opcodes(data);
  add_function_parameters(data);
  for (std::size_t i = 0; i < SWEEP_FORM_TYPES.size(); ++i) {
    const FormId id = SWEEP_FORM_FIRST + static_cast<FormId>(i);
    data.record_types.insert_or_assign(id, sig(SWEEP_FORM_TYPES[i]));
    data.editor_ids.insert_or_assign(id, fmt::format("Sweep{}", SWEEP_FORM_TYPES[i]));
  }
  return written_cooked_game(sample_game_sim_data(), sample_game_world_data(), data, sample_records(1));
}

// Several names may share an opcode, so each is kept once, where it is first met. Opcodes above
// 0xFFFF are left out because the 16-bit cast would turn 0x10001 into 1, another command's number.
std::vector<std::uint16_t> extender_opcodes() {
  std::vector<std::uint16_t> out;
  std::set<std::uint32_t> seen;
  for (const game::ModuleNames& m : game::registered_module_names())
    for (const game::CommandOpcode& c : m.opcodes)
      if (c.opcode <= 0xFFFF && seen.insert(c.opcode).second) out.push_back(static_cast<std::uint16_t>(c.opcode));
  return out;
}

// Gives the function table an entry for each extender opcode it lacks; entries already there stay
// as they are. The parameters follow from the shape: "Tn" becomes a required string p0 and an
// optional float p1. params and param_encodings are filled in step, since opcode_can_carry looks
// up the encoding by the argument's position.
void add_extender_opcodes(snap::GameData& data) {
  for (const std::uint16_t op : extender_opcodes()) {
    if (data.script_library.functions.contains(op)) continue;
    const std::string& name = game::global_table_lookup(op).front();
    script::FunctionEntry e;
    e.opcode = op;
    e.name = name;
    const std::string shape = command_shape(ascii_lowercase(name));
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const bool text = (shape[i] | 0x20) == 't';
      const bool optional = shape[i] >= 'a';
      e.params.push_back(script::ParamSpec{fmt::format("p{}", i), optional ? std::optional<std::string>("optional")
                                                                           : std::nullopt,
                                           text ? "string" : "float", false});
      e.param_encodings.push_back(text ? script::ParamEnc{script::ParamEnc::String{}}
                                       : script::ParamEnc{script::ParamEnc::Operand{}});
    }
    data.script_library.functions.insert_or_assign(op, std::move(e));
    data.script_library.opcodes_by_name.insert_or_assign(ascii_lowercase(name), op);
  }
}

bool command_shape_known(std::string_view name) { return alias_shape(name).has_value(); }

// The pools store only an array's id, so a reference is taken on their behalf. Without it nothing
// would mark the array as held when new arrays are swept at the end of the pool setup.
std::uint32_t SweepGame::list(std::vector<ArrayElement> elements, ArrayKind kind) {
  const std::uint32_t id = script::new_array(game_.arrays, kind, std::move(elements));
  script::retain_array(game_.arrays, ScriptValue::array(id));
  return id;
}

// The order of the steps matters. game_ is built from cooked_, so that comes first; the clone must
// exist before the form pool names it; the kinds are stamped before any_ copies the values; and
// the unit comes last because it lists the forms of both the pools and typed_. After construction
// the vectors must not grow, as calls point into them.
SweepGame::SweepGame(const std::vector<std::string>& names)
    : cooked_(sweep_cooked_game()), game_(whole_new_game(*cooked_)) {
  const double inf = std::numeric_limits<double>::infinity();
  // The first value of each pool is the plain one a seed calls with. The
  // design meets the first SWEEP_DESIGN_VALUES of a pool; the lists drawn at
  // random meet the rest too. Past the largest float (1e39), 2^63 and -0
  // are what a store narrowed to a float, a 64-bit integer or a sign meets.
  pools_[0] = {num(1), num(0), num(-1), num(0.5), num(std::nan(""), "NaN"), num(inf, "inf"), num(-inf, "-inf"),
               num(1e39), num(-1e39), num(9223372036854775808.0, "2^63"), num(-0.0, "-0"),
               num(1e300), num(-9.3e18), num(4294967296.0), num(1e12)};
  // A count of exactly the elements an array may hold is one the array
  // functions must still take; an index of NaN or an infinity is one no
  // conversion to an integer may take as it stands.
  pools_[1] = {num(0), num(1), num(2), num(-1), num(3.7), num(2147483648.0), num(65536),
               num(static_cast<double>(script::ARRAY_ELEMENT_CAP)), num(std::nan(""), "NaN"), num(inf, "inf"),
               num(-inf, "-inf"), num(1e12), num(4294967296.0), num(9.3e18)};
  // Actor-value codes: Health, a SPECIAL, the first, Karma, a need, the
  // last the table names, and codes past it.
  const auto code = [](double c, std::string what) { return num(c, fmt::format("code {} ({})", c, what)); };
  pools_[5] = {code(16, "Health"), code(5, "Strength"), code(0, "Aggression"), code(23, "Karma"),
               code(54, "a need"), code(76, "the last"), code(77, "past the last"), code(65535, "the largest")};
  pools_[6] = {code(0, "the first"), code(1, "the second"), code(2, "the third"), code(3, "the fourth"),
               code(30, "a group"), code(255, "a byte's largest"), code(256, "past a byte"), code(65535, "the largest")};
  const auto axis = [](char32_t c) {
    return num(static_cast<double>(c), c < 0x80 ? fmt::format("axis {}", static_cast<char>(c))
                                                : fmt::format("axis U+{:04X}", static_cast<std::uint32_t>(c)));
  };
  // The last value, 0x158, has 0x58 as its low byte, which is 'X': an axis cut down to one byte
  // would be taken for X.
  pools_[7] = {axis(U'X'), axis(U'Y'), axis(U'Z'), axis(U'x'), axis(U'W'), axis(0x158)};

  // The clone is made at run time and exists in this game alone. opcode_can_carry therefore
  // refuses it, since the oracle works on two other games.
  const script::CommandResult clone =
      call_command(game_, "tempcloneform", {ScriptValue::ref(sample::PISTOL)}, game::PLAYER_REF);
  if (const auto* v = std::get_if<ScriptValue>(&clone.v); v != nullptr && v->as_ref() != nullptr)
    clone_ = v->as_ref()->id;
  pools_[2] = {ref(game::PLAYER_REF, "the player"),
               ref(sample::RAIDER_REF, "an actor"),
               ref(game_sample::GUARD, "an actor base"),
               ref(sample::PISTOL, "a weapon"),
               ref(sample::PISTOL_REF, "a placed item"),
               ref(clone_, "a clone"),
               ref(sample::LOOT_LIST, "a leveled list"),
               ref(game_sample::START_QUEST, "a quest"),
               ref(game_sample::FACTION, "a faction"),
               ref(0, "none"),
               ref(0xFFFFFFFF, "no such form")};

  // A registered name followed by as many "_old" as fit a text.
  std::string chain = names.empty() ? std::string("getname") : names[names.size() / 3];
  while (chain.size() + 4 <= script::TEXT_CAP) chain += "_old";
  pools_[3] = {{ScriptValue::str("Health"), {}},
               {ScriptValue::str(""), {}},
               {ScriptValue::str("*"), {}},
               {ScriptValue::str(std::string(script::TEXT_CAP, 'x')), {}},
               {ScriptValue::str("\xFF\xFE\x80 \xC3( \xED\xA0\x80"), {}},
               {ScriptValue::str("..\\..\\..\\outside.txt"), {}},
               {ScriptValue::str("C:\\Windows\\win.ini"), {}},
               {ScriptValue::str("CON"), {}},
               {ScriptValue::str(std::move(chain)), {}},
               {ScriptValue::str("../Data/config/x.ini"), {}},
               {ScriptValue::str("%s %d %.2f %% {} |;=[]"), {}}};
  // Labels are made only now, from the finished texts, and cut short, because some of the texts
  // are as long as a text may be.
  for (PoolValue& p : pools_[3]) p.label = short_text(p.value.as_str()->text);

  // Builds the elements of a list with keys 0 to n-1 in order, as a list requires. The values run
  // 0 to 6 and start again, so a list of more than seven holds duplicates.
  const auto numbers = [](std::size_t n) {
    std::vector<ArrayElement> e;
    e.reserve(n);
    for (std::size_t i = 0; i < n; ++i) e.emplace_back(static_cast<double>(i), ScriptValue::num(static_cast<double>(i % 7)));
    return e;
  };
  const auto array = [](std::uint32_t id, std::string what) {
    return PoolValue{ScriptValue::array(id), fmt::format("array #{} ({})", id, what)};
  };
  const std::uint32_t small = list(numbers(3));
  const std::uint32_t empty = list({});
  const std::uint32_t row = list(numbers(4000));
  std::vector<ArrayElement> column_rows;
  for (std::size_t i = 0; i < 4000; ++i)
    column_rows.emplace_back(static_cast<double>(i), ScriptValue::array(list({{0.0, ScriptValue::num(1)}})));
  const std::uint32_t column = list(std::move(column_rows));
  const std::uint32_t itself = list(numbers(2));
  // The list can hold itself only once it has an id, so the element is added afterwards, under key
  // 2 to keep the keys 0, 1, 2. The element is a second holder beside the pool, hence the second
  // reference.
  script::array_get(game_.arrays, itself)->entries.emplace_back(2.0, ScriptValue::array(itself));
  script::retain_array(game_.arrays, ScriptValue::array(itself));
  // The elements of both maps are given in ascending key order, "a" before "b" and -1 before 0.5,
  // which is the order array_store_fault demands of a map.
  const std::uint32_t text_map = list({{"a", ScriptValue::num(1)}, {"b", ScriptValue::str("x")}}, ArrayKind::StringMap);
  const std::uint32_t number_map =
      list({{-1.0, ScriptValue::num(2)}, {0.5, ScriptValue::ref(game::PLAYER_REF)}}, ArrayKind::Map);
  std::vector<ArrayElement> square;
  // Each row is an array of its own: the first holds 1, 0.5, 0.5 and the second 0.5, 1, 0.5.
  for (std::size_t r = 0; r < 3; ++r) {
    std::vector<ArrayElement> cells;
    for (std::size_t c = 0; c < 3; ++c) cells.emplace_back(static_cast<double>(c), ScriptValue::num(r == c ? 1.0 : 0.5));
    square.emplace_back(static_cast<double>(r), ScriptValue::array(list(std::move(cells))));
  }
  const std::uint32_t matrix = list(std::move(square));
  const std::uint32_t forms =
      list({{0.0, ScriptValue::ref(game::PLAYER_REF)}, {1.0, ScriptValue::ref(sample::PISTOL)}, {2.0, ScriptValue::ref(0)}});
  const std::uint32_t texts =
      list({{0.0, ScriptValue::str("Health")}, {1.0, ScriptValue::str("")}, {2.0, ScriptValue::str("a b")}});
  const std::uint32_t large = list(numbers(100000));
  pools_[4] = {array(small, "list of 3 numbers"),  array(empty, "empty list"),
               array(row, "list of 4000 numbers"), array(column, "4000 lists of one number"),
               array(itself, "a list holding itself"), array(text_map, "text map"),
               array(number_map, "number map"),   array(matrix, "3 by 3 lists"),
               array(forms, "list of forms"),     array(texts, "list of texts"),
               array(large, "list of 100000 numbers")};
  // compiled_call goes by the kind to tell a code or an axis from a plain number, as all three are
  // stored as numbers. This runs before the copies into any_, so that they keep the kind of the
  // pool they came from.
  for (std::size_t k = 0; k < ARG_KIND_COUNT; ++k)
    for (PoolValue& v : pools_[k]) v.kind = ALL_KINDS[k];
  // Anything is a value of the kinds a command by name takes: the codes and
  // axes only a compiled call carries are not among them.
  for (std::size_t k = 0; k <= kind_index(ArgKind::Array); ++k)
    for (const PoolValue& v : pools_[k]) any_.push_back(v);
  // What the setup made is no part of any call: it is kept, not swept.
  script::sweep_new_arrays(game_.arrays);

  // One form of each record type, then one placed reference of each kind
  // and base type.
  std::map<std::string, FormId> first_of_type;
  // Keeps the lowest id of each type, so the choice does not depend on the order in which the
  // record table is walked.
  for (const auto& [id, signature] : game_.data.record_types) {
    const std::string type(signature.begin(), signature.end());
    auto [it, added] = first_of_type.try_emplace(type, id);
    if (!added && id < it->second) it->second = id;
  }
  std::map<FormId, std::vector<std::string>> by_id;
  for (const auto& [type, id] : first_of_type) by_id[id] = {type};
  std::map<std::pair<std::string, std::string>, FormId> first_ref;
  // Placed references are told apart by their own type together with the type of their base, again
  // keeping the lowest id of each pair. A base that does not resolve counts as an empty type, and
  // the reference then carries its own type alone.
  for (const auto& [id, placed] : cooked_->world.refs) {
    const std::string own(placed.signature.begin(), placed.signature.end());
    const std::optional<FormId> base = game::resolve_form_id(game_, id);
    const std::string base_type = base ? game::record_type(game_.data, *base).value_or("") : std::string();
    auto [it, added] = first_ref.try_emplace({own, base_type}, id);
    if (!added && id < it->second) it->second = id;
  }
  // Where an id stands in both tables, the reference's types replace the single record type
  // entered above.
  for (const auto& [types, id] : first_ref) {
    std::vector<std::string>& t = by_id[id];
    t = {types.first};
    if (!types.second.empty()) t.push_back(types.second);
  }
  // by_id is an ordered map, so typed_ comes out in ascending id order. Searches such as
  // right_form take the first match and so always choose the same form.
  for (const auto& [id, types] : by_id) {
    std::string what = types.front();
    for (std::size_t i = 1; i < types.size(); ++i) what += " of " + types[i];
    typed_.push_back(TypedForm{ref(id, what), types});
  }
  for (TypedForm& f : typed_) f.value.kind = ArgKind::Form;
  unit_ = sweep_unit(*this);
}

// Returns the live vector. The addresses of its elements end up in SweepCall::args, so neither the
// pools nor this object may change or go away while calls are in use.
const std::vector<PoolValue>& SweepGame::pool(ArgKind kind) const {
  if (kind == ArgKind::Any) return any_;
  return pools_[kind_index(kind)];
}

// Keeps a run entered on the game for as long as the object lives, and leaves it again on every
// way out of the scope. Callers that look at the game after the run put this in an inner scope or
// a lambda.
WithinRun::WithinRun(game::Game& game) : game_(game) { game::enter_run(game_); }
WithinRun::~WithinRun() { game::leave_run(game_); }

std::vector<ScriptValue> SweepCall::values() const {
  std::vector<ScriptValue> out;
  out.reserve(args.size());
  for (const PoolValue* p : args) out.push_back(p->value);
  return out;
}

// Gathers lists from three sources in a fixed order: the plain list, the design that makes values
// meet, and random lists of other lengths. The plain list is always first, so a caller taking only
// a few lists still gets it. The same pools, name, shape and seed give the same lists.
std::vector<SweepCall> sweep_calls(const SweepGame& pools, std::string_view name, std::string_view shape,
                                   std::uint64_t seed) {
  std::vector<SweepCall> calls;
  std::set<std::pair<std::vector<const PoolValue*>, std::optional<FormId>>> seen;
  const auto add = [&](SweepCall call) {
    // Lists are compared by the addresses of their values and by receiver, not by the values, so
    // NaN needs no special care. The key is copied into the set before the call is moved out.
    if (seen.emplace(call.args, call.receiver).second) calls.push_back(std::move(call));
  };
  const std::size_t n = shape.size();
  // Anything takes the pool of another kind from list to list, so that the
  // design's values reach every kind.
  const auto pick = [&](std::size_t position, std::size_t index, std::size_t turn) {
    // The index wraps at the pool's size, so a pool with fewer values than the design asks for
    // repeats some of them.
    const ArgKind kind = kind_of(shape[position]);
    if (kind == ArgKind::Any) {
      // With turn 0 the first three positions draw from Number, Form and Text; with turn 1 they
      // draw from Form, Text and Array.
      const std::vector<PoolValue>& p = pools.pool(ANY_KINDS[(turn + position) % std::size(ANY_KINDS)]);
      return &p[index % p.size()];
    }
    const std::vector<PoolValue>& p = pools.pool(kind);
    return &p[index % p.size()];
  };
  // The receivers a call may name: none, an actor, a placed item.
  const std::optional<FormId> receivers[] = {std::nullopt, sample::RAIDER_REF, sample::PISTOL_REF};

  // The plain list: the required parameters (upper case), at least one.
  SweepCall plain;
  for (std::size_t i = 0; i < n; ++i)
    if (shape[i] >= 'A' && shape[i] <= 'Z') plain.args.push_back(pick(i, 0, 0));
  // A command whose parameters are all optional is still given its first one.
  if (plain.args.empty() && n > 0) plain.args.push_back(pick(0, 0, 0));
  add(plain);

  // Every three values of any three parameters meet: position i takes
  // (a + b i + c i^2) mod P, P prime (the rows of a Vandermonde system are
  // independent for distinct positions below P). A command of fewer
  // parameters repeats lists, which are dropped.
  // Triples are drawn for commands known to take three parameters or more
  // and for those that take an array; the others meet every pair.
  const std::size_t p = SWEEP_DESIGN_VALUES;
  // The third coefficient multiplies the number of lists by p. A command whose shape is only
  // guessed, such as "xxxx", goes without it and gets at most p * p lists from the design.
  const bool triples = n > 2 && (command_shape_known(name) || shape.find_first_of("Aa") != std::string_view::npos);
  if (n > 0)
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t b = 0; b < (n > 1 ? p : 1); ++b)
        for (std::size_t c = 0; c < (triples ? p : 1); ++c) {
          SweepCall call;
          // With a = 1, b = 2, c = 3 the first three positions get the indices 1, 6 and 17, each
          // then taken mod p, and the turn for Any parameters is 5.
          for (std::size_t i = 0; i < n; ++i) call.args.push_back(pick(i, (a + b * i + c * i * i) % p, b + c));
          // The receiver follows from the same coefficients: a + b + c = 6 gives 6 % 3 = 0, no
          // receiver, and a sum of 7 gives the actor.
          call.receiver = receivers[(a + b + c) % std::size(receivers)];
          add(std::move(call));
        }

  // Other lengths, from a seed of the name's own.
  std::uint64_t h = seed;
  // Mixes each byte of the name into the seed, so a command's random lists depend on its name and
  // the seed alone. Adding or reordering commands leaves the lists of the others as they were.
  for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211u;
  std::mt19937_64 rng(h);
  for (std::size_t r = 0; r < SWEEP_RANDOM_LISTS; ++r) {
    SweepCall call;
    // Lengths run from 0 to n + 1, so a command meets lists that are too short and lists with one
    // argument too many. The surplus argument has no kind and is drawn from the pool of anything.
    const std::size_t length = rng() % (n + 2);
    for (std::size_t i = 0; i < length; ++i) {
      const std::vector<PoolValue>& pool =
          i < n ? pools.pool(kind_of(shape[i])) : pools.any_pool();
      call.args.push_back(&pool[rng() % pool.size()]);
    }
    call.receiver = receivers[rng() % std::size(receivers)];
    add(std::move(call));
  }
  return calls;
}

std::string describe_call(std::string_view name, const SweepCall& call) {
  std::string out;
  if (call.receiver) out += fmt::format("{:#x}.", *call.receiver);
  out += name;
  out += '(';
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    if (i > 0) out += ", ";
    out += call.args[i]->label;
  }
  out += ')';
  return out;
}

// ---- the built-in functions, called as compiled scripts call them ----

void add_function_parameters(snap::GameData& data) {
  // Rewrites the parameters of each built-in function that has both a table entry and a readable
  // shape; others keep what they had. The encodings chosen here pair with the argument forms
  // compiled_call produces: Enum for actor values and codes, Axis, String, and Operand for forms
  // and numbers.
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS) {
    const auto entry = data.script_library.functions.find(f.opcode);
    const std::optional<CommandShape> shape = function_shape(ascii_lowercase(f.name));
    if (entry == data.script_library.functions.end() || !shape) continue;
    script::FunctionEntry& e = entry->second;
    e.params.clear();
    e.param_encodings.clear();
    for (std::size_t i = 0; i < shape->kinds.size(); ++i) {
      const char letter = shape->kinds[i];
      const std::optional<std::string> optional = letter >= 'a' ? std::optional<std::string>("optional") : std::nullopt;
      const auto param = [&](std::string type, script::ParamEnc enc) {
        // Both vectors get one entry per parameter and must stay equally long, because they are
        // read by the same position.
        e.params.push_back(script::ParamSpec{fmt::format("p{}", i), optional, std::move(type), false});
        e.param_encodings.push_back(std::move(enc));
      };
      switch (kind_of(letter)) {
        case ArgKind::ActorValue: param("actor_value", script::ParamEnc::Enum{"actor_value"}); break;
        case ArgKind::Code: param("code", script::ParamEnc::Enum{"code"}); break;
        case ArgKind::Axis: param("Axis", script::ParamEnc::Axis{}); break;
        case ArgKind::Text: param("string", script::ParamEnc::String{}); break;
        case ArgKind::Form: param("ref", script::ParamEnc::Operand{}); break;
        default: param("float", script::ParamEnc::Operand{}); break;
      }
    }
  }
}

// Replaces the unit's reference list by the forms a call can name: the form pool, the typed forms
// and the two receivers sweep_calls uses. Compiled code names a form by its place in this list, so
// a form left out cannot be called with. Each form is entered once.
snap::CompiledScript sweep_unit(const SweepGame& pools) {
  snap::CompiledScript unit = host_unit();
  std::vector<FormId> forms;
  const auto add = [&](FormId id) {
    if (std::find(forms.begin(), forms.end(), id) == forms.end()) forms.push_back(id);
  };
  for (const PoolValue& p : pools.pool(ArgKind::Form)) add(p.value.as_ref()->id);
  for (const TypedForm& f : pools.typed_forms()) add(f.value.value.as_ref()->id);
  add(sample::RAIDER_REF);
  add(sample::PISTOL_REF);
  unit.header.refs.clear();
  for (const FormId id : forms) unit.header.refs.push_back(script::RefSlot::Form{id});
  return unit;
}

// Turns a list into the call a compiled script would hold. Comes back empty when the list cannot
// be written that way: an array among the arguments, or a form or receiver the unit does not list.
std::optional<script::Call> compiled_call(const snap::CompiledScript& unit, std::uint16_t opcode,
                                          const SweepCall& call) {
  // Slots count from 1, so the first reference of the unit is slot 1.
  const auto slot = [&](FormId id) -> std::optional<std::uint16_t> {
    for (std::size_t i = 0; i < unit.header.refs.size(); ++i)
      if (const auto* f = std::get_if<script::RefSlot::Form>(&unit.header.refs[i].v); f != nullptr && f->form_id == id)
        return static_cast<std::uint16_t>(i + 1);
    return std::nullopt;
  };
  script::Call out;
  out.opcode = opcode;
  out.has_params = !call.args.empty();
  if (call.receiver) {
    out.on = slot(*call.receiver);
    if (!out.on) return std::nullopt;
  }
  for (const PoolValue* p : call.args) {
    const ScriptValue& v = p->value;
    if (const auto* r = v.as_ref()) {
      const std::optional<std::uint16_t> at = slot(r->id);
      if (!at) return std::nullopt;
      out.args.push_back(script::Arg::Ref{*at});
    } else if (const auto* s = v.as_str()) {
      out.args.push_back(script::Arg::String{s->text});
    } else if (const auto* n = v.as_num()) {
      // The value alone does not say how it is written, so the kind decides: 16 becomes an Enum
      // from the actor-value pool and a Float from a number pool. The code pools stay within 0 to
      // 65535, which the 16-bit cast keeps as given.
      switch (p->kind) {
        case ArgKind::ActorValue:
        case ArgKind::Code: out.args.push_back(script::Arg::Enum{static_cast<std::uint16_t>(n->value)}); break;
        case ArgKind::Axis: out.args.push_back(script::Arg::Axis{static_cast<char32_t>(n->value)}); break;
        default: out.args.push_back(script::Arg::Float{n->value}); break;
      }
    } else {
      return std::nullopt;  // an array: a compiled call carries none
    }
  }
  return out;
}

// Runs the call and puts its outcome in the form a call by name answers with, so that both can be
// judged alike. A failed function is recognised by an event, not by the returned value, so the
// log's length is noted first and only later entries are searched. The first failure found is the
// answer, even when a value came back too.
script::CommandResult call_compiled(HostRun& run, const script::Call& call) {
  game::Game& g = run.host.game;
  const std::size_t mark = g.event_log.size();
  const script::VmResult<script::Value> got = script::eval_vanilla_call(run.ctx, call);
  for (std::size_t i = mark; i < g.event_log.size(); ++i)
    if (const auto* f = g.event_log[i].event.as<game::event::FunctionFailed>())
      return script::CommandResult{script::CommandResult::Failed{f->error}};
  if (!got) return script::CommandResult{script::CommandResult::Failed{got.error().display()}};
  return script::CommandResult{got->is_ref() ? ScriptValue::ref(got->form_id) : ScriptValue::num(got->number)};
}

std::optional<std::uint16_t> function_opcode(std::string_view name) {
  for (const game::VanillaFunction& f : game::VANILLA_FUNCTIONS)
    if (iequals(f.name, name)) return f.opcode;
  return std::nullopt;
}

// Calls by name through the host, or as a compiled call for a built-in function. When the function
// is unknown or the list cannot be compiled, nothing is run and the answer is NotMine, which
// callers can tell from a failure.
script::CommandResult call_swept(HostRun& run, std::string_view name, const SweepCall& call, bool built_in) {
  if (!built_in) {
    script::CallReceiver receiver;
    if (call.receiver) receiver.v = script::CallReceiver::Ref{*call.receiver};
    return run.host.call_command(name, receiver, call.values());
  }
  const std::optional<std::uint16_t> opcode = function_opcode(name);
  std::optional<script::Call> compiled = opcode ? compiled_call(run.unit, *opcode, call) : std::nullopt;
  if (!compiled) return script::CommandResult{script::CommandResult::NotMine{}};
  return call_compiled(run, *compiled);
}

snap::CompiledScript command_fuzz_unit() {
  snap::CompiledScript u = host_unit("CommandFuzz.esp");
  using script::RefSlot;
  // The order sets the slot numbers. plain_calls writes its form arguments as slot 1, which in
  // this unit is the player.
  u.header.refs = {RefSlot::Form{game::PLAYER_REF}, RefSlot::Form{sample::RAIDER_REF},
                   RefSlot::Form{sample::PISTOL},   RefSlot::Form{sample::PISTOL_REF},
                   RefSlot::Form{game_sample::START_QUEST}, RefSlot::Form{game_sample::FACTION},
                   RefSlot::Form{game_sample::GUARD}, RefSlot::Form{sample::LOOT_LIST},
                   RefSlot::Form{0x00FFFFFF}};
  return u;
}

// Makes one statement per name, calling the command with a simple value for each required
// parameter. No game is needed: forms are named by slot, and arrays are built by a nested call.
std::vector<script::Stmt> plain_calls(const std::vector<std::string>& names) {
  using script::XExpr;
  const auto number = [](double v, std::string text) { return XExpr{XExpr::Num{v, std::move(text)}}; };
  const auto by_name = [](std::string name, std::vector<XExpr> args) {
    script::XCall c;
    c.func = script::FuncId::Name{std::move(name)};
    c.args = std::move(args);
    return XExpr{XExpr::Call{std::move(c)}};
  };
  std::vector<script::Stmt> out;
  for (const std::string& name : names) {
    const std::string shape = command_shape(name);
    std::vector<XExpr> args;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      // An optional parameter is passed only when it comes first, so "nt" gives the single
      // argument 1 and "Nt" does the same.
      if (!(shape[i] >= 'A' && shape[i] <= 'Z') && !(args.empty() && i == 0)) continue;
      switch (kind_of(shape[i])) {
        case ArgKind::Number: args.push_back(number(1, "1")); break;
        case ArgKind::Index: args.push_back(number(0, "0")); break;
        case ArgKind::Form: args.push_back(XExpr{XExpr::Ref{1}}); break;
        case ArgKind::Text: args.push_back(XExpr{XExpr::Str{"Health"}}); break;
        case ArgKind::Array:
          // An array cannot be written as a literal argument here, so the argument is a call of
          // ar_list that makes the list 1, 2, 3 when the statement runs.
          args.push_back(by_name("ar_list", {number(1, "1"), number(2, "2"), number(3, "3")}));
          break;
        case ArgKind::Any:
        case ArgKind::ActorValue:
        case ArgKind::Code:
        case ArgKind::Axis: args.push_back(number(1, "1")); break;
      }
    }
    out.push_back(script::Stmt{script::Stmt::Eval{by_name(name, std::move(args))}});
  }
  return out;
}

// Returns the first broken rule it meets, or nothing. Id 0 may not be in use, a list's keys must
// be exactly its positions, and a map's keys must ascend strictly.
std::optional<std::string> array_store_fault(const script::ArrayStore& store) {
  if (store.arrays.contains(0)) return "an array under id 0";
  for (const auto& [id, entry] : store.arrays)
    for (std::size_t i = 0; i < entry.entries.size(); ++i) {
      const script::ArrayKey& k = entry.entries[i].first;
      if (entry.kind == ArrayKind::List && !(k.as_num() != nullptr && *k.as_num() == static_cast<double>(i)))
        return fmt::format("a list whose keys are not 0 to n-1 (array {})", id);
      // Only a result below 0 passes, so two equal neighbouring keys are a fault just as two in
      // the wrong order are.
      if (entry.kind != ArrayKind::List && i > 0 && !(script::compare_array_keys(entry.entries[i - 1].first, k) < 0))
        return fmt::format("a map whose keys do not ascend (array {})", id);
    }
  return std::nullopt;
}

void check_array_store(const script::ArrayStore& store) {
  if (const std::optional<std::string> fault = array_store_fault(store)) {
    std::fprintf(stderr, "array store: %s\n", fault->c_str());
    std::abort();
  }
}

Result<std::string> saved_game_text(const game::Game& game) {
  const game::GameSnapshot saved = ZIZ_TRY(testing::save_game(game));
  return game_json_text(saved);
}

namespace {

// Where two texts part, with a little of each around it.
std::string first_difference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Shows up to 60 bytes before the difference and 60 from it on: a difference at byte 100 prints
  // bytes 40 to 159, one at byte 10 prints bytes 0 to 69. When one text is the start of the other,
  // i is the shorter length, so from is still a valid start in both.
  const std::size_t from = i > 60 ? i - 60 : 0;
  return fmt::format("at byte {}: ...{}... against ...{}...", i, a.substr(from, i - from + 60),
                     b.substr(from, i - from + 60));
}

}  // namespace

// Takes a new game through one save and load, so that tests start from the state a loaded game
// has. If a step fails, the new game is returned as it is and the failure is not reported;
// game_whole_fault and saved_and_loaded are the ones that report it.
game::Game whole_new_game(const CookedGame& cooked) {
  game::Game fresh = cooked.new_game(game::GameConfig::verification());
  Result<game::GameSnapshot> saved = testing::save_game(fresh);
  if (!saved) return fresh;
  Result<sim::World> world = testing::build_world(cooked.sim, cooked.world, saved->sim);
  if (!world) return fresh;
  Result<game::Game> loaded = game::load_game(cooked.data, std::move(*world), game::GameConfig::verification(), *saved);
  if (!loaded) return fresh;
  return std::move(*loaded);
}

// The world has to be built first, from the sim part of the same snapshot, because load_game takes
// it over ready made. Each failure goes back to the caller.
Result<game::Game> saved_and_loaded(const CookedGame& cooked, const game::Game& game) {
  game::GameSnapshot saved = ZIZ_TRY(testing::save_game(game));
  sim::World world = ZIZ_TRY(testing::build_world(cooked.sim, cooked.world, saved.sim));
  return game::load_game(cooked.data, std::move(world), game::GameConfig::verification(), saved);
}

// Checks that a game survives being saved, written as JSON, read back, loaded and saved again. The
// stages run in that order, and the first that fails is described, so a fault late in the chain
// means the earlier stages held. The game passed in is itself repaired before the first save and
// may be changed by that.
std::optional<std::string> game_whole_fault(const CookedGame& cooked, game::Game& game) {
  game::repair_loaded_game(game, true);
  Result<game::GameSnapshot> saved = testing::save_game(game);
  if (!saved) return "the save fails: " + saved.error().message;
  Result<std::string> text = game_json_text(*saved);
  if (!text) return "the game-state JSON cannot be written: " + text.error().message;
  Result<JsonValue> tree = ziz::testing::parse_json(*text);
  if (!tree) return "the game-state JSON does not read back: " + tree.error().message;
  game::shape::Checker checker;
  game::shape::check<game::shape::Rec>(checker, *tree, *saved);
  // Looked at before the other faults, so that a NaN or an infinity is named as such, with its
  // place, rather than as a value that reads back otherwise.
  if (!checker.non_finite.empty())
    return fmt::format("the save holds a number it cannot write (NaN or an infinity) at {}{}",
                       checker.non_finite.front(),
                       checker.non_finite.size() > 1 ? fmt::format(" and {} more", checker.non_finite.size() - 1)
                                                     : std::string());
  if (!checker.faults.empty()) return "the game-state JSON reads back otherwise: " + checker.faults.front();
  Result<sim::World> world = testing::build_world(cooked.sim, cooked.world, saved->sim);
  if (!world) return "the saved world does not build: " + world.error().message;
  Result<game::Game> loaded =
      game::load_game(cooked.data, std::move(*world), game::GameConfig::verification(), *saved);
  if (!loaded) return "the saved game does not load: " + loaded.error().message;
  Result<game::GameSnapshot> again = testing::save_game(*loaded);
  if (!again) return "the loaded game does not save: " + again.error().message;
  if (Result<void> valid = game::validate_snapshot(*again); !valid)
    return "the loaded game's save does not validate: " + valid.error().message;
  Result<std::string> second = game_json_text(*again);
  if (!second) return "the loaded game's JSON cannot be written: " + second.error().message;
  // Compares the two texts byte for byte, so a mere change of order in the saved game counts as a
  // fault too.
  if (*second != *text) return "the loaded game saves to another text, " + first_difference(*text, *second);
  return std::nullopt;
}

// ---- by opcode as by name ----

namespace {

// The forms a call by opcode names through the unit's reference list.
std::vector<FormId> opcode_unit_forms(const SweepGame& pools) {
  // Duplicates may occur here, as the two receivers can also be in the pool. They do no harm,
  // because slot_of always takes the first match.
  std::vector<FormId> out;
  for (const PoolValue& p : pools.pool(ArgKind::Form)) out.push_back(p.value.as_ref()->id);
  out.push_back(sample::RAIDER_REF);
  out.push_back(sample::PISTOL_REF);
  return out;
}

// Slots count from 1. An id that is not in the list would give its size plus 1, a slot past the
// end, so ask only for forms taken from opcode_unit_forms.
std::uint16_t slot_of(const std::vector<FormId>& forms, FormId id) {
  return static_cast<std::uint16_t>(std::find(forms.begin(), forms.end(), id) - forms.begin() + 1);
}

// A call by opcode carries numbers and forms anywhere, a text only where
// the function table takes one, and no array.
bool opcode_can_carry(const SweepGame& pools, const script::FunctionEntry& fn, const SweepCall& call) {
  // Judges each argument by its value and its position. A text needs a String encoding at that
  // very position, so a surplus text beyond the declared parameters is refused as well.
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    const ScriptValue& v = call.args[i]->value;
    if (v.is_array()) return false;
    if (const auto* r = v.as_ref(); r != nullptr && r->id == pools.clone_id()) return false;
    if (v.is_str() && !(i < fn.param_encodings.size() &&
                        std::holds_alternative<script::ParamEnc::String>(fn.param_encodings[i].v)))
      return false;
  }
  return true;
}


std::string value_text(const game::Game& g, const ScriptValue& v) {
  if (const auto* n = v.as_num()) return fmt::format("{}", n->value);
  if (const auto* r = v.as_ref()) return fmt::format("ref {:#x}", r->id);
  if (const auto* s = v.as_str()) return short_text(s->text);
  const script::ArrayEntry* e = script::array_get(g.arrays, v.as_array()->id);
  return fmt::format("array #{} of {}", v.as_array()->id, e != nullptr ? e->entries.size() : 0);
}

}  // namespace

std::string opcode_command_name(const SweepGame& pools, std::uint16_t opcode) {
  const script::FunctionEntry* fn = pools.game().data.script_library.function(opcode);
  return fn != nullptr ? ascii_lowercase(fn->name) : std::string();
}

// Takes the first lists of the sweep that a call by opcode can carry, at most `lists` of them. The
// seed is fixed, so an opcode gets the same lists each time. An opcode the function table does not
// know gives none.
std::vector<SweepCall> opcode_calls(const SweepGame& pools, std::uint16_t opcode, std::size_t lists) {
  std::vector<SweepCall> out;
  const script::FunctionEntry* fn = pools.game().data.script_library.function(opcode);
  if (fn == nullptr) return out;
  const std::string name = ascii_lowercase(fn->name);
  for (SweepCall& c : sweep_calls(pools, name, command_shape(name), 0x5EED0F5EEDULL)) {
    if (out.size() >= lists) break;
    if (opcode_can_carry(pools, *fn, c)) out.push_back(std::move(c));
  }
  return out;
}

// Sets up two games from the same cooked data, one called by name and one by opcode, and a unit
// listing the forms both may name. The games live as long as the oracle, so the effects of
// successive calls add up in both.
OpcodeOracle::OpcodeOracle(const SweepGame& pools, std::uint16_t opcode)
    : opcode_(opcode),
      name_(opcode_command_name(pools, opcode)),
      by_name_(whole_new_game(pools.cooked())),
      by_opcode_(whole_new_game(pools.cooked())),
      unit_(host_unit("SweepByOpcode.esp")) {
  unit_.header.refs.clear();
  for (const FormId id : opcode_unit_forms(pools)) unit_.header.refs.push_back(script::RefSlot::Form{id});
}

// Makes the same call in both games and compares the answers; the states the games are left in are
// compared by games_differ. The call by name goes first and sets what is expected. If it is not a
// command the host takes, there is nothing to compare and the opcode game is left uncalled.
std::optional<std::string> OpcodeOracle::answers(const SweepCall& call) {
  const std::vector<FormId> forms = [&] {
    std::vector<FormId> out;
    for (const script::RefSlot& r : unit_.header.refs) out.push_back(std::get<script::RefSlot::Form>(r.v).form_id);
    return out;
  }();
  script::CallReceiver receiver;
  if (call.receiver) receiver.v = script::CallReceiver::Ref{*call.receiver};
  HostRun named(by_name_, unit_);
  named.host.self_reference = game::PLAYER_REF;
  const script::CommandResult expected = [&] {
    const WithinRun in_run(by_name_);
    return named.host.call_command(name_, receiver, call.values());
  }();
  if (std::holds_alternative<script::CommandResult::NotMine>(expected.v)) return std::nullopt;

  std::vector<XExpr> args;
  for (const PoolValue* p : call.args) {
    const ScriptValue& v = p->value;
    if (const auto* n = v.as_num()) args.push_back(XExpr::Num{n->value, ""});
    else if (const auto* r = v.as_ref()) args.push_back(x::ref(slot_of(forms, r->id)));
    else args.push_back(x::str(v.as_str()->text));
  }
  std::optional<XExpr> on;
  if (call.receiver) on = x::ref(slot_of(forms, *call.receiver));
  HostRun compiled(by_opcode_, unit_);
  compiled.host.self_reference = game::PLAYER_REF;
  const std::size_t mark = by_opcode_.event_log.size();
  const script::VmResult<ScriptValue> got = [&] {
    const WithinRun in_run(by_opcode_);
    return compiled.eval(x::call(opcode_, std::move(args), std::move(on)));
  }();
  std::optional<std::string> failed;
  // The log is searched from the mark on, so failures of earlier calls do not count. If several
  // functions failed, the last text is kept.
  for (std::size_t i = mark; i < by_opcode_.event_log.size(); ++i) {
    if (const auto* f = by_opcode_.event_log[i].event.as<game::event::FunctionFailed>()) failed = f->error;
    if (by_opcode_.event_log[i].event.as<game::event::FunctionUnhandled>() != nullptr)
      return "by opcode the call is unhandled";
  }
  if (!got) return "by opcode the script stops: " + got.error().display();

  std::optional<std::string> fault;
  if (const auto* f = std::get_if<script::CommandResult::Failed>(&expected.v)) {
    // A failure by name must show by opcode as the number 0 together with a failure event of the
    // same text. A missing event compares unequal to the text and so is a fault too.
    if (!(*got == ScriptValue::num(0)) || failed != f->text)
      fault = fmt::format("by name it fails \"{}\", by opcode it answers {}{}", f->text,
                          value_text(by_opcode_, *got), failed ? " failing \"" + *failed + "\"" : std::string());
  } else {
    const ScriptValue& v = std::get<ScriptValue>(expected.v);
    // The kinds of value must agree before the values are compared, so the number 0 and the empty
    // reference are different answers.
    if (failed) fault = fmt::format("by name it answers {}, by opcode it fails \"{}\"", value_text(by_name_, v), *failed);
    else if (v.v.index() != got->v.index() || !same_value(by_name_, v, by_opcode_, *got))
      fault = fmt::format("by name it answers {}, by opcode {}", value_text(by_name_, v), value_text(by_opcode_, *got));
  }
  // Swept only now, because the comparison and the fault text above read an answered array by its
  // id.
  script::sweep_new_arrays(by_name_.arrays);
  script::sweep_new_arrays(by_opcode_.arrays);
  return fault;
}

// Compares the games by their saved text. Two games that both fail to save count as alike here; a
// fault is found only when one of them saves or the texts differ.
std::optional<std::string> OpcodeOracle::games_differ() const {
  const Result<std::string> a = saved_game_text(by_name_);
  const Result<std::string> b = saved_game_text(by_opcode_);
  if (a && b && *a != *b) return "by opcode the call leaves another game than by name, " + first_difference(*a, *b);
  if (a.has_value() != b.has_value())
    return "only one of the games saves: " + (!a ? a.error().message : b.error().message);
  return std::nullopt;
}

std::optional<std::string> OpcodeOracle::check(const SweepCall& call) {
  if (std::optional<std::string> fault = answers(call)) return fault;
  return games_differ();
}

// ---- a form of the wrong type changes nothing ----

namespace {

// The first match is the one with the lowest id, and null means that the game has no form of these
// types.
const PoolValue* right_form(const SweepGame& pools, const std::vector<std::string>& types) {
  for (const TypedForm& f : pools.typed_forms())
    if (f.of_any(types)) return &f.value;
  return nullptr;
}

// The list with `at` given `form` (no `at`: the receiver given `form`, or,
// without a form either, every typed place given one of its own types).
// The receiver's turn leaves the optional parameters out, so that the
// command falls back to it.
std::optional<SweepCall> typed_list(const SweepGame& pools, const CommandShape& shape, std::optional<std::size_t> at,
                                    const TypedForm* form) {
  const std::size_t n = shape.kinds.size();
  SweepCall call;
  std::size_t last = 0;
  // The list ends after the last required parameter, so optional ones before it are filled and
  // those after it dropped. "FnNi" gives three arguments; with `at` = 3 it gives four, because the
  // place under test must be reached.
  for (std::size_t i = 0; i < n; ++i)
    if (shape.kinds[i] < 'a') last = i + 1;
  if (at) last = std::max(last, *at + 1);
  for (std::size_t i = 0; i < last; ++i) {
    if (at == i) {
      call.args.push_back(&form->value);
    } else if (!shape.types[i].empty()) {
      const PoolValue* right = right_form(pools, shape.types[i]);
      if (right == nullptr) return std::nullopt;
      call.args.push_back(right);
    } else {
      const ArgKind kind = kind_of(shape.kinds[i]);
      call.args.push_back(&pools.pool(kind == ArgKind::Any ? ArgKind::Number : kind).front());
    }
  }
  // A given form without a place is the receiver under test. Otherwise a shape with receiver types
  // gets a receiver of the right type, so that only one place in the list can be wrong. A type of
  // which the game has no form makes the whole list impossible.
  if (!at && form != nullptr) {
    call.receiver = form->value.value.as_ref()->id;
  } else if (!shape.receiver_types.empty()) {
    const PoolValue* right = right_form(pools, shape.receiver_types);
    if (right == nullptr) return std::nullopt;
    call.receiver = right->value.as_ref()->id;
  }
  return call;
}

}  // namespace

// For each typed parameter, and then for the receiver, makes one call with each form that has none
// of the wanted types. All the other typed places get a right form, so a command that does
// something can only have accepted the one wrong form. The results point into the typed forms of
// the pools.
std::vector<WrongTypeCall> wrong_type_calls(const SweepGame& pools, const CommandShape& shape) {
  std::vector<WrongTypeCall> out;
  if (!shape.typed()) return out;
  const auto each_wrong = [&](const std::vector<std::string>& types, std::optional<std::size_t> at) {
    for (const TypedForm& f : pools.typed_forms()) {
      if (f.of_any(types)) continue;
      if (std::optional<SweepCall> call = typed_list(pools, shape, at, &f))
        out.push_back(WrongTypeCall{std::move(*call), at, &f});
    }
  };
  for (std::size_t i = 0; i < shape.kinds.size(); ++i)
    if (!shape.types[i].empty()) each_wrong(shape.types[i], i);
  if (!shape.receiver_types.empty()) each_wrong(shape.receiver_types, std::nullopt);
  return out;
}

std::optional<SweepCall> right_type_call(const SweepGame& pools, const CommandShape& shape) {
  if (!shape.typed()) return std::nullopt;
  return typed_list(pools, shape, std::nullopt, nullptr);
}

// A shape's own failure value replaces the usual ones. With "=-1" the answer -1 is a failure,
// while 0 and an empty text are not. Without one, 0, the empty reference, an empty text and an
// empty or missing array all count. NotMine is no failure.
bool is_failure_value(const game::Game& game, const script::CommandResult& answer, const CommandShape& shape) {
  if (std::holds_alternative<script::CommandResult::Failed>(answer.v)) return true;
  const auto* v = std::get_if<ScriptValue>(&answer.v);
  if (v == nullptr) return false;
  if (const auto* n = v->as_num()) return n->value == shape.failure.value_or(0);
  if (shape.failure) return false;
  if (const auto* r = v->as_ref()) return r->id == 0;
  if (const auto* s = v->as_str()) return s->text.empty();
  const script::ArrayEntry* e = script::array_get(game.arrays, v->as_array()->id);
  return e == nullptr || e->entries.empty();
}

// ---- set, then get ----

namespace {

// The built-in functions' pairs: {setter, getter, rule, values}. Each
// setter's description says what its getter reads back: SetActorValue
// sets the base, ModActorValue the permanent modifier, ForceActorValue
// moves the current value to the one given.
struct BuiltInPair {
  // The rule says what the getter must answer: '=' the number set, '+' its earlier answer plus the
  // amount, '1' anything but 0. For '=' judge_pair works out its two values from the getter's
  // first answer; for '+' it adds the amounts listed here.
  std::string_view setter, getter;
  char rule;
  std::initializer_list<double> values;
};
const BuiltInPair BUILT_IN_PAIRS[] = {
    {"setactorvalue", "getbaseactorvalue", '=', {7, 0.5}},
    {"modactorvalue", "getpermanentactorvalue", '+', {3, -2}},
    {"forceactorvalue", "getactorvalue", '=', {9, 4}},
    {"setpos", "getpos", '=', {100, -50}},
    {"setscale", "getscale", '=', {2, 1}},
    {"setfactionrank", "getfactionrank", '=', {1, 0}},
    {"setpcsleephours", "getpcsleephours", '=', {8, 2}},
    {"setghost", "getisghost", '=', {1, 0}},
    {"setunconscious", "getunconscious", '=', {1, 0}},
    {"setrestrained", "getrestrained", '=', {1, 0}},
    {"setplayerteammate", "getplayerteammate", '=', {1, 0}},
    {"setactorrefessential", "isactorrefessential", '=', {1, 0}},
    {"setignorefriendlyhits", "getignorefriendlyhits", '=', {1, 0}},
    {"setforcesneak", "getforcesneak", '=', {1, 0}},
    {"setdestroyed", "getdestroyed", '=', {1, 0}},
    {"sethardcore", "ishardcore", '=', {1, 0}},
    {"setinchargen", "getinchargen", '=', {1, 0}},
    {"ignorecrime", "getignorecrime", '=', {1, 0}},
    {"setreputation", "getreputation", '=', {7, 0.5}},
    {"addreputationexact", "getreputation", '+', {3}},
    {"modpcmiscstat", "getpcmiscstat", '+', {2}},
    {"addtofaction", "getinfaction", '1', {0}},
    {"addperk", "hasperk", '1', {0}},
    {"addnote", "gethasnote", '1', {0}},
};

// The shape of `setter` is the getter's with one number more, at the front
// or at the end; that number's position.
std::optional<std::size_t> value_position(const CommandShape& setter, const CommandShape& getter) {
  // Setter "FN" with getter "F" gives position 1, and setter "NF" gives 0. Where both ends fit, as
  // for "NN" with "N", the end is chosen. Whether a parameter is optional does not matter, but the
  // record types of the shared parameters must be the same.
  if (setter.kinds.size() != getter.kinds.size() + 1) return std::nullopt;
  const auto upper = [](std::string_view k) {
    std::string out(k);
    for (char& c : out) c = static_cast<char>(c & ~0x20);
    return out;
  };
  const std::string g = upper(getter.kinds);
  const std::string s = upper(setter.kinds);
  const auto numeric = [](char c) { return c == 'N' || c == 'I' || c == 'X'; };
  if (numeric(s.back()) && s.substr(0, g.size()) == g &&
      std::equal(getter.types.begin(), getter.types.end(), setter.types.begin()))
    return setter.kinds.size() - 1;
  if (numeric(s.front()) && s.substr(1) == g && std::equal(getter.types.begin(), getter.types.end(), setter.types.begin() + 1))
    return 0;
  return std::nullopt;
}

}  // namespace

// Setters whose getters answer what the stored number stands for rather
// than the number: a form (a number names none), a code, a time kept in
// tens of minutes, a default for 0, a flag's number. Their values are
// not read back as given.
constexpr std::string_view NOT_READ_BACK[] = {
    "setclimatetraitnumeric", "setfacegenmodelflag", "setnpcheight", "setweaponammo", "setweaponattackanimation",
    "setweaponcriteffect",    "setweaponhandgrip",   "setweaponprojectile"};

// Lists the pairs of the built-in functions first, then those found by name among the commands:
// "setx" with "getx" or else "isx", and "modx" with "getx". The names must be lowercase, as the
// prefixes are. A pair is left out when a shape is unknown or the setter's parameters are not the
// getter's plus one number.
std::vector<SetGetPair> set_get_pairs(const std::vector<std::string>& command_names) {
  std::vector<SetGetPair> out;
  for (const BuiltInPair& b : BUILT_IN_PAIRS) {
    const std::optional<CommandShape> set = function_shape(b.setter);
    const std::optional<CommandShape> get = function_shape(b.getter);
    if (!set || !get) continue;
    const std::optional<std::size_t> at = value_position(*set, *get);
    // A pair of rule '1' passes no number, so it needs no position for one.
    if (!at && b.rule != '1') continue;
    SetGetPair pair{std::string(b.setter), std::string(b.getter), true, b.rule, *get,
                    at.value_or(set->kinds.size()), b.values, sample::RAIDER_REF};
    if (b.rule == '1') {
      // Add<X> takes the getter's parameters and options of its own.
      pair.common = *set;
      pair.value_at = set->kinds.size();
    }
    out.push_back(std::move(pair));
  }
  const std::set<std::string> names(command_names.begin(), command_names.end());
  for (const std::string& setter : command_names) {
    std::string stem;
    char rule = '=';
    std::vector<std::string> getters;
    if (setter.starts_with("set")) {
      stem = setter.substr(3);
      getters = {"get" + stem, "is" + stem};
    } else if (setter.starts_with("mod")) {
      stem = setter.substr(3);
      getters = {"get" + stem};
      rule = '+';
    } else {
      continue;
    }
    if (stem.empty() || !command_shape_known(setter)) continue;
    // These setters do have a getter that would match by name and shape, so they have to be taken
    // out before the search.
    if (std::find(std::begin(NOT_READ_BACK), std::end(NOT_READ_BACK), setter) != std::end(NOT_READ_BACK)) continue;
    for (const std::string& getter : getters) {
      if (!names.contains(getter) || !command_shape_known(getter)) continue;
      const CommandShape set = typed_command_shape(setter);
      const CommandShape get = typed_command_shape(getter);
      const std::optional<std::size_t> at = value_position(set, get);
      if (!at) continue;
      // Whole numbers, which an integer field and a float field both hold
      // as given, and 0, which a flag's getter tells from any other value; a
      // flag or an index is given 1 and 0.
      const bool integer = (set.kinds[*at] | 0x20) == 'i';
      std::vector<double> values = rule == '+' ? std::vector<double>{2} : integer ? std::vector<double>{1, 0}
                                                                                     : std::vector<double>{7, 0};
      std::optional<FormId> receiver;
      if (!set.receiver_types.empty()) receiver = std::nullopt;  // given a form of its types below
      out.push_back(SetGetPair{setter, getter, false, rule, get, *at, std::move(values), receiver});
      // At most one pair per setter: once "get" fits, "is" is not tried.
      break;
    }
  }
  return out;
}

namespace {

std::string answer_label(const game::Game& g, const script::CommandResult& r) {
  return std::visit(
      Overloaded{
          [](const script::CommandResult::Failed& f) { return "the failure \"" + f.text + "\""; },
          [](const script::CommandResult::NotMine&) -> std::string { return "not-mine"; },
          [&](const ScriptValue& v) {
            if (const auto* n = v.as_num()) return fmt::format("{}", n->value);
            if (const auto* ref = v.as_ref()) return fmt::format("ref {:#x}", ref->id);
            if (const auto* t = v.as_str()) return short_text(t->text);
            const script::ArrayEntry* e = script::array_get(g.arrays, v.as_array()->id);
            return fmt::format("an array of {}", e != nullptr ? e->entries.size() : 0);
          },
      },
      r.v);
}

// A reference counts as its form id, so a getter that answers a form can be compared as a number.
// Texts, arrays and failures give nothing.
std::optional<double> answer_number(const script::CommandResult& r) {
  const auto* v = std::get_if<ScriptValue>(&r.v);
  if (v == nullptr) return std::nullopt;
  if (const auto* n = v->as_num()) return n->value;
  if (const auto* ref = v->as_ref()) return static_cast<double>(ref->id);
  return std::nullopt;
}

// Null only when the parameter is typed and the game has no form of its types. An untyped
// parameter takes the first, plain value of its pool, and Any is served from the numbers.
const PoolValue* typed_or_plain(const SweepGame& pools, const CommandShape& shape, std::size_t i) {
  if (!shape.types[i].empty()) {
    for (const TypedForm& f : pools.typed_forms())
      if (f.of_any(shape.types[i])) return &f.value;
    return nullptr;
  }
  const ArgKind kind = kind_of(shape.kinds[i]);
  return &pools.pool(kind == ArgKind::Any ? ArgKind::Number : kind).front();
}

}  // namespace

// Stops at the first optional parameter, even if a required one follows: "FnN" gives one argument
// here, where typed_list would give three. A built-in function without receiver types is called on
// the raider, while a command gets no receiver.
std::optional<SweepCall> plain_typed_call(const SweepGame& pools, const CommandShape& shape, bool built_in) {
  SweepCall call;
  for (std::size_t i = 0; i < shape.kinds.size(); ++i) {
    if (shape.kinds[i] >= 'a') break;
    const PoolValue* v = typed_or_plain(pools, shape, i);
    if (v == nullptr) return std::nullopt;
    call.args.push_back(v);
  }
  if (!shape.receiver_types.empty()) {
    for (const TypedForm& f : pools.typed_forms())
      if (f.of_any(shape.receiver_types)) {
        call.receiver = f.value.value.as_ref()->id;
        break;
      }
    if (!call.receiver) return std::nullopt;
  } else if (built_in) {
    call.receiver = sample::RAIDER_REF;
  }
  return call;
}

namespace {

// The forms an untyped form parameter of a pair is tried with, in turn,
// until its setter stores something: a weapon, an actor base, an actor, a
// quest, a faction, a leveled list and a placed item.
constexpr FormId SET_GET_FORMS[] = {sample::PISTOL,      game_sample::GUARD,   sample::RAIDER_REF, game_sample::START_QUEST,
                                    game_sample::FACTION, sample::LOOT_LIST, sample::PISTOL_REF};

// NotStored means that this list showed nothing, so set_get_fault goes on to the next form; Agreed
// ends the search.
enum class Judged { NotStored, Agreed };

// One try of a pair with the getter's list `get`: the values set in turn on
// a fresh game, each set that changes the saved game judged by the getter's
// answer, and the last again after a save and load.
std::variant<Judged, std::string> judge_pair(const SweepGame& pools, const SetGetPair& pair, const SweepCall& get) {
  std::vector<PoolValue> values;
  values.reserve(2);
  const auto add_value = [&](double v) {
    values.push_back(PoolValue{ScriptValue::num(v), fmt::format("{}", v), ArgKind::Number});
  };
  // Each try has its own game, so what one form's sets changed cannot influence the next.
  game::Game g = whole_new_game(pools.cooked());
  // Each call gets its own host and its own run, entered before it and left after it. What passes
  // from one call to the next is the state of the game alone.
  const auto ask = [&](game::Game& on, const SweepCall& call, const std::string& name) {
    HostRun run(on, pools.unit());
    run.host.self_reference = game::PLAYER_REF;
    const WithinRun in_run(on);
    script::CommandResult r = call_swept(run, name, call, pair.built_in);
    script::sweep_new_arrays(on.arrays);
    return r;
  };
  const auto expectation = [&](double e) { return pair.rule == '1' ? std::string("a true value") : fmt::format("{}", e); };
  // The record fields a script edited on the forms of the call: the game
  // keeps them for the session only, so a set may change them alone.
  const auto field_edits = [&](const game::Game& on) {
    std::string out;
    std::vector<FormId> forms;
    if (get.receiver) forms.push_back(*get.receiver);
    for (const PoolValue* p : get.args)
      if (const auto* r = p->value.as_ref()) forms.push_back(r->id);
    for (const FormId f : forms)
      if (const std::set<std::string>* keys = on.field_edits.values.keys_of(f))
        for (const std::string& k : *keys)
          if (const ScriptValue* v = on.field_edits.find(f, k))
            out += fmt::format("{:#x} {} {}\n", f, k, value_text(on, *v));
    return out;
  };
  // A getter's first call works out what any first call does (a placed
  // reference taken live): that is no set's doing. A value is set beside
  // the one the getter reads, then that one again: whatever a field holds
  // (a code, a form, a flag), both are values of it, and a getter that
  // does not read the set answers its first answer after both. An added
  // amount is the pair's own.
  const std::optional<double> first = answer_number(ask(g, get, pair.getter));
  if (pair.rule == '=') {
    if (!first || !std::isfinite(*first)) return Judged::NotStored;
    // A first answer of 5 gives the values 6 and 5; an answer of 0 gives 1 and 0, and 1 gives 0
    // and 1, so a flag only ever meets 0 and 1.
    add_value(*first == 1 ? 0 : *first + 1);
    add_value(*first);
  } else {
    for (const double v : pair.values) add_value(v);
  }
  // The state to compare with is saved after the getter's first call, so that what that call
  // changed is not put down to the setter.
  Result<std::string> saved = saved_game_text(g);
  if (!saved) return Judged::NotStored;
  std::string edits = field_edits(g);
  std::optional<double> expected;
  double last_value = 0;
  bool kept = false;  // a set changed what the save holds, not only the session's edits
  std::string last_set;
  for (const PoolValue& value : values) {
    std::optional<double> before;
    if (pair.rule == '+') {
      // Asked anew for each amount, because the set before has already moved the value: from 10,
      // adding 3 expects 13, and adding -2 after that expects 11.
      before = answer_number(ask(g, get, pair.getter));
      if (!before) return Judged::NotStored;
    }
    // The setter's list is the getter's with the number put in at value_at. The position is
    // limited to the list's length because optional parameters may have been left out: value_at 2
    // in a list of one argument inserts at 1. With rule '1' the getter's list is passed as it is.
    SweepCall set = get;
    if (pair.rule != '1')
      set.args.insert(set.args.begin() + static_cast<std::ptrdiff_t>(std::min(pair.value_at, set.args.size())), &value);
    // A set that fails or is not taken is passed over and not judged, since there is nothing it
    // ought to have stored.
    if (!std::holds_alternative<ScriptValue>(ask(g, set, pair.setter).v)) continue;
    // A set that leaves the game's saved state and its edits as they were
    // stored nothing to read.
    Result<std::string> now = saved_game_text(g);
    std::string now_edits = field_edits(g);
    if (!now || (*now == *saved && now_edits == edits)) continue;
    kept = kept || *now != *saved;
    // The state to compare with moves on with each set that stored something. The second value of
    // an '=' pair puts back the first answer, and measured against the beginning it could look as
    // if nothing had been stored.
    saved = std::move(now);
    edits = std::move(now_edits);
    last_set = describe_call(pair.setter, set);
    const script::CommandResult got = ask(g, get, pair.getter);
    const std::optional<double> n = answer_number(got);
    if (!n) continue;
    const double v = value.value.as_num()->value;
    expected = pair.rule == '+' ? *before + v : v;
    last_value = v;
    // A flag's getter answers 1 for any value set but 0.
    const bool right = pair.rule == '1' ? *n != 0 : *n == *expected || (pair.rule == '=' && *n == (v != 0 ? 1 : 0));
    if (!right)
      return fmt::format("after {}, {} answers {}, not {}", last_set, describe_call(pair.getter, get), answer_label(g, got),
                         expectation(*expected));
  }
  // Still empty when no set both changed the game and was followed by a getter answering a number.
  if (!expected) return Judged::NotStored;
  if (!kept) return Judged::Agreed;  // edits of the session, which no save keeps
  // The game now holds the effect of the last judged set, so the getter on the loaded copy is held
  // to the same expectation.
  Result<game::Game> loaded = saved_and_loaded(pools.cooked(), g);
  if (!loaded) return Judged::Agreed;  // the whole-game rule's to report
  const script::CommandResult got = ask(*loaded, get, pair.getter);
  const std::optional<double> n = answer_number(got);
  const double v = last_value;
  if (!n || (pair.rule == '1' ? *n == 0 : (*n != *expected && !(pair.rule == '=' && *n == (v != 0 ? 1 : 0)))))
    return fmt::format("after {} and a save and load, {} answers {}, not {}", last_set, describe_call(pair.getter, get),
                       answer_label(*loaded, got), expectation(*expected));
  return Judged::Agreed;
}

}  // namespace

std::optional<std::string> set_get_fault(const SweepGame& pools, const SetGetPair& pair) {
  // An untyped form parameter may take forms the setter does nothing with, so the pair is tried
  // with each of SET_GET_FORMS until one is stored. Without such a parameter each try would be the
  // same, and one is enough.
  bool untyped_form = false;
  for (std::size_t i = 0; i < pair.common.kinds.size(); ++i)
    if ((pair.common.kinds[i] | 0x20) == 'f' && pair.common.types[i].empty()) untyped_form = true;
  std::vector<PoolValue> tried;
  tried.reserve(std::size(SET_GET_FORMS));
  for (const FormId id : SET_GET_FORMS) tried.push_back(ref(id, "a form tried"));
  for (std::size_t t = 0; t < (untyped_form ? tried.size() : 1); ++t) {
    SweepCall get;
    bool complete = true;
    for (std::size_t i = 0; i < pair.common.kinds.size() && complete; ++i) {
      const char k = pair.common.kinds[i];
      const bool form = (k | 0x20) == 'f';
      // Optional forms are filled in, unlike in plain_typed_call, and the list ends at the first
      // optional parameter of another kind.
      if (k >= 'a' && !form) break;  // the other options stay out
      const PoolValue* v = form && pair.common.types[i].empty() ? &tried[t] : typed_or_plain(pools, pair.common, i);
      if (v == nullptr) complete = false;
      else get.args.push_back(v);
    }
    // A type of which the game has no form leaves the pair unjudged, which is not a fault. The
    // same answer is given at the end when no form tried was stored.
    if (!complete) return std::nullopt;
    get.receiver = pair.receiver;
    // Receiver types in the shape take precedence over the receiver the pair brings along.
    if (!pair.common.receiver_types.empty()) {
      get.receiver.reset();
      for (const TypedForm& f : pools.typed_forms())
        if (f.of_any(pair.common.receiver_types)) {
          get.receiver = f.value.value.as_ref()->id;
          break;
        }
      if (!get.receiver) return std::nullopt;
    }
    std::variant<Judged, std::string> judged = judge_pair(pools, pair, get);
    if (auto* fault = std::get_if<std::string>(&judged)) return std::move(*fault);
    if (std::get<Judged>(judged) == Judged::Agreed) return std::nullopt;
  }
  return std::nullopt;
}

// ---- a call touches only what it was given ----

namespace {

// Base 0 reads both hexadecimal and decimal, so "0x14" and "20" are the same id. The whole text
// must be a number and fit 32 bits; "-1" wraps to a value far above that and is refused.
std::optional<FormId> id_of_key(std::string_view text) {
  const std::string t(text);
  char* end = nullptr;
  const unsigned long long v = std::strtoull(t.c_str(), &end, 0);
  if (t.empty() || end != t.c_str() + t.size() || v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<FormId>(v);
}

const JsonValue* member_of(const JsonValue& v, std::string_view key) {
  const auto* o = v.get_if<JsonObject>();
  if (o == nullptr) return nullptr;
  for (const JsonMember& m : *o)
    if (m.key.view() == key) return &m.value;
  return nullptr;
}

}  // namespace

// Sorts the saved game by the form each entry belongs to: actor entries, placed references, and
// effects under their target. All of a form's entries are joined into one text, so comparing two
// strings tells whether anything saved about that form changed. The parts are read from the saved
// JSON, so state outside these three tables does not show.
Result<std::map<FormId, std::string>> saved_entries_by_owner(const game::Game& game) {
  const std::string text = ZIZ_TRY(saved_game_text(game));
  const JsonValue tree = ZIZ_TRY(ziz::testing::parse_json(text));
  std::map<FormId, std::string> out;
  const auto add_members = [&](const JsonValue* table, std::string_view what) -> Result<void> {
    if (table == nullptr) return {};
    const auto* o = table->get_if<JsonObject>();
    if (o == nullptr) return {};
    for (const JsonMember& m : *o) {
      // A key that is no form id has no owner and is passed over.
      const std::optional<FormId> id = id_of_key(m.key.view());
      if (!id) continue;
      out[*id] += fmt::format("{}: {}\n", what, ZIZ_TRY(to_json_text(m.value)));
    }
    return {};
  };
  ZIZ_TRY(add_members(member_of(tree, "extra"), "actor entry"));
  if (const JsonValue* sim = member_of(tree, "sim")) ZIZ_TRY(add_members(member_of(*sim, "refs"), "reference"));
  if (const JsonValue* effects = member_of(tree, "effects"))
    if (const auto* list = effects->get_if<JsonArray>())
      for (const JsonValue& e : *list) {
        const JsonValue* target = member_of(e, "target");
        std::optional<FormId> id;
        if (target != nullptr) {
          // The target may be written as text or as a number; both are brought to the same id, and
          // an effect without a readable target is left out.
          if (const auto* t = target->get_if<JsonString>()) id = id_of_key(t->view());
          else if (const auto* u = target->get_if<std::uint64_t>(); u != nullptr && *u <= 0xFFFFFFFFu)
            id = static_cast<FormId>(*u);
        }
        if (id) out[*id] += fmt::format("effect: {}\n", ZIZ_TRY(to_json_text(e)));
      }
  return out;
}

// Walks both ordered maps side by side and lists the owners that were added, removed or altered,
// in ascending order. Before {1: a, 2: b} and after {2: c, 3: d} give 1, 2 and 3.
std::vector<FormId> changed_owners(const std::map<FormId, std::string>& before,
                                   const std::map<FormId, std::string>& after) {
  std::vector<FormId> out;
  auto a = before.begin();
  auto b = after.begin();
  while (a != before.end() || b != after.end()) {
    if (b == after.end() || (a != before.end() && a->first < b->first)) {
      out.push_back(a->first);
      ++a;
    } else if (a == before.end() || b->first < a->first) {
      out.push_back(b->first);
      ++b;
    } else {
      if (a->second != b->second) out.push_back(a->first);
      ++a;
      ++b;
    }
  }
  return out;
}

// The set drops names registered twice and puts them in byte order, so the result does not depend
// on the order of the modules.
std::vector<std::string> every_command_name() {
  std::set<std::string> names;
  for (const game::ModuleNames& m : game::registered_module_names())
    for (std::string_view n : m.names) names.emplace(n);
  for (const std::string& n : game::dispatcher_own_names()) names.insert(n);
  return {names.begin(), names.end()};
}

// Compares arrays by kind, keys and values, because the same array may have different ids in the
// two games. Two NaNs are equal here, which the plain comparison would deny. Two ids that both
// lead to no array count as equal.
bool same_value(const game::Game& a, const ScriptValue& x, const game::Game& b, const ScriptValue& y, int depth) {
  const auto* ax = x.as_array();
  const auto* ay = y.as_array();
  if (ax == nullptr || ay == nullptr) {
    if (x.is_num() && y.is_num() && std::isnan(x.as_num()->value)) return std::isnan(y.as_num()->value);
    return x == y;
  }
  const script::ArrayEntry* ex = script::array_get(a.arrays, ax->id);
  const script::ArrayEntry* ey = script::array_get(b.arrays, ay->id);
  if (ex == nullptr || ey == nullptr) return (ex == nullptr) == (ey == nullptr);
  // More than 16 levels of nesting counts as different, which also ends the walk for a list that
  // holds itself.
  if (ex->kind != ey->kind || ex->entries.size() != ey->entries.size() || depth > 16) return false;
  for (std::size_t i = 0; i < ex->entries.size(); ++i)
    if (!(ex->entries[i].first == ey->entries[i].first) ||
        !same_value(a, ex->entries[i].second, b, ey->entries[i].second, depth + 1))
      return false;
  return true;
}

}  // namespace ziz::testing
