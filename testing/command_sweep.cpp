#include "testing/command_sweep.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>

#include <fmt/format.h>

#include "testing/command_calls.hpp"
#include "testing/host_fixture.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/ascii.hpp"
#include "ziz/game/extender/dispatch.hpp"
#include "ziz/game/functions/opcodes.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::testing {

namespace {

using script::ArrayElement;
using script::ArrayKind;
using script::ScriptValue;

struct ShapeEntry {
  std::string_view name;
  std::string_view shape;
};

// What each command reads, by its documented parameters; sorted by name.
constexpr ShapeEntry COMMAND_SHAPES[] = {
#include "testing/command_shapes.inc"
};

std::optional<std::string_view> table_shape(std::string_view name) {
  const auto* end = std::end(COMMAND_SHAPES);
  const auto* it = std::lower_bound(std::begin(COMMAND_SHAPES), end, name,
                                    [](const ShapeEntry& e, std::string_view n) { return e.name < n; });
  if (it == end || it->name != name) return std::nullopt;
  return it->shape;
}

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
  if (has(name, "matrix") || name.starts_with("mat_") || name.starts_with("quat")) return "ATax";
  if (name.starts_with("ar_") || has(name, "array") || name.starts_with("refmap")) return "Axxx";
  if (name.starts_with("sv_") || has(name, "string") || has(name, "file") || has(name, "ini") || has(name, "path") ||
      has(name, "json") || has(name, "text") || has(name, "name"))
    return "Txxx";
  if (has(name, "nth")) return "Ifxx";
  if (has(name, "form") || has(name, "ref") || has(name, "actor") || has(name, "item")) return "Fxxx";
  return "xxxx";
}

ArgKind kind_of(char letter) {
  switch (letter | 0x20) {
    case 'n': return ArgKind::Number;
    case 'i': return ArgKind::Index;
    case 'f': return ArgKind::Form;
    case 't': return ArgKind::Text;
    case 'a': return ArgKind::Array;
    default: return ArgKind::Any;
  }
}

std::size_t kind_index(ArgKind kind) {
  switch (kind) {
    case ArgKind::Number: return 0;
    case ArgKind::Index: return 1;
    case ArgKind::Form: return 2;
    case ArgKind::Text: return 3;
    case ArgKind::Array: return 4;
    case ArgKind::Any: break;
  }
  return 0;
}

constexpr ArgKind ANY_KINDS[] = {ArgKind::Number, ArgKind::Form, ArgKind::Text, ArgKind::Array, ArgKind::Index};

PoolValue num(double x, std::string label = {}) {
  if (label.empty()) label = fmt::format("{}", x);
  return {ScriptValue::num(x), std::move(label)};
}
PoolValue ref(FormId id, std::string what) { return {ScriptValue::ref(id), fmt::format("ref {:#x} ({})", id, what)}; }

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

std::string command_shape(std::string_view name) {
  if (auto known = alias_shape(name)) return std::string(*known);
  return guessed_shape(name);
}

bool command_shape_known(std::string_view name) { return alias_shape(name).has_value(); }

std::uint32_t SweepGame::list(std::vector<ArrayElement> elements, ArrayKind kind) {
  const std::uint32_t id = script::new_array(game_.arrays, kind, std::move(elements));
  script::retain_array(game_.arrays, ScriptValue::array(id));
  return id;
}

SweepGame::SweepGame(const std::vector<std::string>& names)
    : cooked_(host_cooked_game()), game_(cooked_->new_game(game::GameConfig::verification())) {
  const double inf = std::numeric_limits<double>::infinity();
  // The first value of each pool is the plain one a seed calls with.
  pools_[0] = {num(1), num(0), num(-1), num(0.5), num(std::nan(""), "NaN"), num(inf, "inf"), num(-inf, "-inf"),
               num(1e300), num(-9.3e18), num(4294967296.0), num(1e12)};
  pools_[1] = {num(0), num(1), num(2), num(-1), num(3.7), num(2147483648.0), num(65536), num(1e7), num(1e12),
               num(4294967296.0), num(9.3e18)};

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
  for (PoolValue& p : pools_[3]) p.label = short_text(p.value.as_str()->text);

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
  script::array_get(game_.arrays, itself)->entries.emplace_back(2.0, ScriptValue::array(itself));
  script::retain_array(game_.arrays, ScriptValue::array(itself));
  const std::uint32_t text_map = list({{"a", ScriptValue::num(1)}, {"b", ScriptValue::str("x")}}, ArrayKind::StringMap);
  const std::uint32_t number_map =
      list({{-1.0, ScriptValue::num(2)}, {0.5, ScriptValue::ref(game::PLAYER_REF)}}, ArrayKind::Map);
  std::vector<ArrayElement> square;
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
  for (const auto& p : pools_)
    for (const PoolValue& v : p) any_.push_back(v);
  // What the setup made is no part of any call: it is kept, not swept.
  script::sweep_new_arrays(game_.arrays);
}

const std::vector<PoolValue>& SweepGame::pool(ArgKind kind) const {
  if (kind == ArgKind::Any) return any_;
  return pools_[kind_index(kind)];
}

std::vector<ScriptValue> SweepCall::values() const {
  std::vector<ScriptValue> out;
  out.reserve(args.size());
  for (const PoolValue* p : args) out.push_back(p->value);
  return out;
}

std::vector<SweepCall> sweep_calls(const SweepGame& pools, std::string_view name, std::string_view shape,
                                   std::uint64_t seed) {
  std::vector<SweepCall> calls;
  std::set<std::pair<std::vector<const PoolValue*>, std::optional<FormId>>> seen;
  const auto add = [&](SweepCall call) {
    if (seen.emplace(call.args, call.receiver).second) calls.push_back(std::move(call));
  };
  const std::size_t n = shape.size();
  // Anything takes the pool of another kind from list to list, so that the
  // design's values reach every kind.
  const auto pick = [&](std::size_t position, std::size_t index, std::size_t turn) {
    const ArgKind kind = kind_of(shape[position]);
    if (kind == ArgKind::Any) {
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
  if (plain.args.empty() && n > 0) plain.args.push_back(pick(0, 0, 0));
  add(plain);

  // Every three values of any three parameters meet: position i takes
  // (a + b i + c i^2) mod P, P prime (the rows of a Vandermonde system are
  // independent for distinct positions below P). A command of fewer
  // parameters repeats lists, which are dropped.
  // Triples are drawn for commands known to take three parameters or more
  // and for those that take an array; the others meet every pair.
  const std::size_t p = SWEEP_DESIGN_VALUES;
  const bool triples = n > 2 && (command_shape_known(name) || shape.find_first_of("Aa") != std::string_view::npos);
  if (n > 0)
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t b = 0; b < (n > 1 ? p : 1); ++b)
        for (std::size_t c = 0; c < (triples ? p : 1); ++c) {
          SweepCall call;
          for (std::size_t i = 0; i < n; ++i) call.args.push_back(pick(i, (a + b * i + c * i * i) % p, b + c));
          call.receiver = receivers[(a + b + c) % std::size(receivers)];
          add(std::move(call));
        }

  // Other lengths, from a seed of the name's own.
  std::uint64_t h = seed;
  for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211u;
  std::mt19937_64 rng(h);
  for (std::size_t r = 0; r < SWEEP_RANDOM_LISTS; ++r) {
    SweepCall call;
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

snap::CompiledScript command_fuzz_unit() {
  snap::CompiledScript u = host_unit("CommandFuzz.esp");
  using script::RefSlot;
  u.header.refs = {RefSlot::Form{game::PLAYER_REF}, RefSlot::Form{sample::RAIDER_REF},
                   RefSlot::Form{sample::PISTOL},   RefSlot::Form{sample::PISTOL_REF},
                   RefSlot::Form{game_sample::START_QUEST}, RefSlot::Form{game_sample::FACTION},
                   RefSlot::Form{game_sample::GUARD}, RefSlot::Form{sample::LOOT_LIST},
                   RefSlot::Form{0x00FFFFFF}};
  return u;
}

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
      if (!(shape[i] >= 'A' && shape[i] <= 'Z') && !(args.empty() && i == 0)) continue;
      switch (kind_of(shape[i])) {
        case ArgKind::Number: args.push_back(number(1, "1")); break;
        case ArgKind::Index: args.push_back(number(0, "0")); break;
        case ArgKind::Form: args.push_back(XExpr{XExpr::Ref{1}}); break;
        case ArgKind::Text: args.push_back(XExpr{XExpr::Str{"Health"}}); break;
        case ArgKind::Array:
          args.push_back(by_name("ar_list", {number(1, "1"), number(2, "2"), number(3, "3")}));
          break;
        case ArgKind::Any: args.push_back(number(1, "1")); break;
      }
    }
    out.push_back(script::Stmt{script::Stmt::Eval{by_name(name, std::move(args))}});
  }
  return out;
}

void check_array_store(const script::ArrayStore& store) {
  const auto fail = [](std::string_view what, std::uint32_t id) {
    std::fprintf(stderr, "array store: %.*s (array %u)\n", static_cast<int>(what.size()), what.data(), id);
    std::abort();
  };
  if (store.arrays.contains(0)) fail("an array under id 0", 0);
  for (const auto& [id, entry] : store.arrays)
    for (std::size_t i = 0; i < entry.entries.size(); ++i) {
      const script::ArrayKey& k = entry.entries[i].first;
      if (entry.kind == ArrayKind::List && !(k.as_num() != nullptr && *k.as_num() == static_cast<double>(i)))
        fail("a list whose keys are not 0 to n-1", id);
      if (entry.kind != ArrayKind::List && i > 0 && !(script::compare_array_keys(entry.entries[i - 1].first, k) < 0))
        fail("a map whose keys do not ascend", id);
    }
}

}  // namespace ziz::testing
