/*
 * Evaluates trait programs, which are lists of steps that each apply an operator to an accumulator
 * and an operand. operator_code and parse_source turn the words of a menu into operators and tile
 * sources. eval_trait then runs the steps, calling resolve_source to find the tile that a source
 * means from where the program sits. Besides the value it gathers what the value rested on: the
 * traits read, the newest stamp among its inputs, and watches on names, child lists and absent
 * traits. A caller can compare these later to decide whether to evaluate again.
 */
#include "ziz/ui/programs.hpp"

#include <array>
#include <cmath>
#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/ui/menu_text.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::ui {
namespace {

// Pairs an operator's spelling with its code. Several spellings may share a code, as "mul" and
// "mult" do.
struct OperatorName {
  std::string_view name;
  TraitOp op;
};

constexpr std::array OPERATOR_NAMES = {
    OperatorName{"copy", TraitOp::Copy},   OperatorName{"add", TraitOp::Add},
    OperatorName{"sub", TraitOp::Sub},     OperatorName{"mul", TraitOp::Mul},
    OperatorName{"mult", TraitOp::Mul},    OperatorName{"div", TraitOp::Div},
    OperatorName{"mod", TraitOp::Mod},     OperatorName{"min", TraitOp::Min},
    OperatorName{"max", TraitOp::Max},     OperatorName{"floor", TraitOp::Floor},
    OperatorName{"ceil", TraitOp::Ceil},   OperatorName{"round", TraitOp::Round},
    OperatorName{"trunc", TraitOp::Trunc}, OperatorName{"abs", TraitOp::Abs},
    OperatorName{"neg", TraitOp::Neg},     OperatorName{"sin", TraitOp::Sin},
    OperatorName{"cos", TraitOp::Cos},     OperatorName{"log", TraitOp::Log},
    OperatorName{"pow", TraitOp::Pow},     OperatorName{"bt", TraitOp::Bt},
    OperatorName{"land", TraitOp::Land},   OperatorName{"shl", TraitOp::Shl},
    OperatorName{"shr", TraitOp::Shr},     OperatorName{"rand", TraitOp::Rand},
    OperatorName{"eq", TraitOp::Eq},       OperatorName{"neq", TraitOp::Neq},
    OperatorName{"lt", TraitOp::Lt},       OperatorName{"lte", TraitOp::Lte},
    OperatorName{"gt", TraitOp::Gt},       OperatorName{"gte", TraitOp::Gte},
    OperatorName{"and", TraitOp::And},     OperatorName{"or", TraitOp::Or},
    OperatorName{"not", TraitOp::Not},     OperatorName{"onlyif", TraitOp::OnlyIf},
    OperatorName{"onlyifnot", TraitOp::OnlyIfNot}, OperatorName{"onlynotif", TraitOp::OnlyIfNot},
    OperatorName{"ref", TraitOp::Ref},
};

// Equal watches are stored once. The comparison covers the recorded stamp and count too, so the
// same subject seen at another stamp is a separate entry.
void add_watch(std::vector<Watch>& watches, const Watch& w) {
  for (const Watch& x : watches)
    if (x == w) return;
  watches.push_back(w);
}

std::uint64_t count_of(const std::unordered_map<std::uint64_t, std::uint64_t, U64Hash>& m,
                       std::uint64_t h) {
  // An unknown name counts as 0, so a watch can be placed on a name that nothing carries yet and
  // will differ once the name is counted.
  auto it = m.find(h);
  return it == m.end() ? 0 : it->second;
}

std::uint64_t menu_name_count(const Ui& ui, TileId menu, std::uint64_t h) {
  auto it = ui.name_versions.find(menu);
  return it == ui.name_versions.end() ? 0 : count_of(it->second, h);
}

// The accumulator's number for a copy into a name ending in '_'.
std::optional<double> suffix_number(const TraitValue& acc) {
  // A number is used as it is, while text or an entity must name a builtin entity that has a
  // number. Otherwise there is no result and the trait name keeps its bare '_'.
  return std::visit(Overloaded{
                        [](double n) -> std::optional<double> { return n; },
                        [](const std::string& s) {
                          auto e = parse_entity_name(s);
                          return e ? is_builtin_entity(*e) : std::nullopt;
                        },
                        [](const Entity& e) { return is_builtin_entity(e.name); },
                    },
                    acc);
}

bool fits_i32(double x) { return x >= -2147483648.0 && x <= 2147483647.0; }

// Keeps infinities and NaN out of the accumulator: the logarithm of 0 or of a negative number
// becomes 0, as does a power that overflows.
double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

// Converts degrees to radians, so the sine of 90 is 1.
constexpr double DEGREES = 0.017453292519943295;

}  // namespace

std::uint8_t operator_code(std::string_view name) {
  for (const OperatorName& o : OPERATOR_NAMES)
    if (iequals(o.name, name)) return static_cast<std::uint8_t>(o.op);
  // This value marks a word that is no operator, so callers must test for it before using the
  // result as a TraitOp.
  return NOT_AN_OPERATOR;
}

TraitSource parse_source(std::string_view text) {
  using K = TraitSource::Kind;
  const std::string_view t = trim_white_space(text);
  const std::size_t open = t.find('(');
  if (open == std::string_view::npos) return {K::Name, std::string(t)};
  const std::string fn = ascii_lowercase(t.substr(0, open));
  std::string_view raw = t.substr(open + 1);
  // Trailing white space first, then every ')', then both ends.
  {
    // White space at the end has to go first, or it would hide the closing parenthesis from the
    // loop below. For "child( row ) " the text after '(' becomes " row )", then " row ", and the
    // last trim leaves "row".
    const std::string_view inner = trim_white_space(raw);
    raw = inner.empty() ? std::string_view{} : raw.substr(0, inner.data() - raw.data() + inner.size());
  }
  while (!raw.empty() && raw.back() == ')') raw.remove_suffix(1);
  const std::string a(trim_white_space(raw));

  if (fn == "me") return {K::Me, {}};
  if (fn == "io") return {K::Io, {}};
  if (fn == "child") return {K::Child, a};
  // An empty argument means the direct parent, while a name means the nearest ancestor that
  // carries it.
  if (fn == "parent") return a.empty() ? TraitSource{K::Parent, {}} : TraitSource{K::ParentNamed, a};
  if (fn == "screen") return {K::Screen, {}};
  if (fn == "sibling") return {K::Sibling, a};
  if (fn == "globals" || fn == "gloabls") return {K::Globals, {}};
  if (fn == "strings") return {K::Strings, {}};
  if (fn == "grandparent") return {K::Grandparent, {}};
  // An unknown function word is no error: the whole text, parentheses included, becomes a plain
  // name.
  return {K::Name, std::string(t)};
}

std::optional<TileId> resolve_source(const Ui& ui, TileId tile, const TraitSource& source,
                                     std::vector<Watch>& watches) {
  using K = TraitSource::Kind;
  // A stale id gives an empty tile here, so the cases below find no parent and no children instead
  // of failing.
  const Tile& t = tile_or_empty(ui, tile);
  switch (source.kind) {
    case K::Me:
      return tile;
    case K::Parent:
      return t.parent;
    case K::Grandparent:
      if (!t.parent) return std::nullopt;
      return tile_or_empty(ui, *t.parent).parent;
    case K::ParentNamed: {
      // Bounded by the number of slots, whatever the parent links hold.
      std::optional<TileId> up = t.parent;
      for (std::size_t steps = 0; up && steps <= ui.tiles.size(); ++steps) {
        const Tile& a = tile_or_empty(ui, *up);
        // The climb starts at the parent, so a tile is not its own named ancestor.
        if (names_match(a.name, source.arg)) return up;
        up = a.parent;
      }
      return std::nullopt;
    }
    case K::Child: {
      // The watch is added before the search, so a miss is recorded as well and a later change to
      // the child list can bring a new evaluation.
      add_watch(watches, {Watch::Kind::ChildrenOf, tile, t.children_stamp, 0, 0});
      if (source.arg.empty()) {
        if (t.children.empty()) return std::nullopt;
        return t.children.front();
      }
      for (TileId c : t.children)
        if (names_match(tile_or_empty(ui, c).name, source.arg)) return c;
      return std::nullopt;
    }
    case K::Sibling: {
      // A tile without a parent has the other roots as siblings, and these can be asked for by
      // name but not by position.
      if (!t.parent) {
        if (source.arg.empty()) return std::nullopt;
        const std::uint64_t h = name_hash(source.arg);
        add_watch(watches, {Watch::Kind::RootName, {}, 0, h, count_of(ui.menu_name_versions, h)});
        auto root = find_root(ui, source.arg);
        // The first root of that name may be the tile itself, and a tile is not its own sibling.
        if (root && *root == tile) return std::nullopt;
        return root;
      }
      const Tile& p = tile_or_empty(ui, *t.parent);
      add_watch(watches, {Watch::Kind::ChildrenOf, *t.parent, p.children_stamp, 0, 0});
      if (source.arg.empty()) {
        // Without a name the sibling meant is the one just before: among a, b, c the tile c gets
        // b, and a gets none.
        for (std::size_t i = 0; i < p.children.size(); ++i)
          if (p.children[i] == tile) return i == 0 ? std::nullopt : std::optional(p.children[i - 1]);
        return std::nullopt;
      }
      return find_named_among(ui, p.children, tile, source.arg);
    }
    case K::Screen:
      return ui.screen_tile;
    case K::Globals:
      return ui.globals_tile;
    case K::Strings:
      return ui.strings_tile;
    case K::Io:
      return t.loaded ? t.menu : tile;
    case K::Name: {
      // A bare name is tried in three steps: a tile within the same menu, then a root, then the
      // name as a function without its parentheses. The earlier steps win, so a tile called
      // "parent" hides the parent.
      const TileId menu = t.loaded ? t.menu : tile;
      const std::uint64_t h = name_hash(source.arg);
      add_watch(watches, {Watch::Kind::MenuName, menu, 0, h, menu_name_count(ui, menu, h)});
      const NameIndex& index = build_menu_name_index(ui, menu);
      if (auto it = index.find(ascii_lowercase(source.arg)); it != index.end()) return it->second;
      // The second watch is needed once the menu has no such tile, because from here on the answer
      // also depends on which roots exist.
      add_watch(watches, {Watch::Kind::RootName, {}, 0, h, count_of(ui.menu_name_versions, h)});
      if (auto root = find_root(ui, source.arg)) return root;
      // "parent" is read again as "parent()". The kinds accepted below exclude Name, so a word
      // that still means nothing ends here and cannot recurse without end.
      const TraitSource as_call = parse_source(fmt::format("{}()", source.arg));
      switch (as_call.kind) {
        case K::Me: case K::Parent: case K::Grandparent: case K::Screen:
        case K::Globals: case K::Io: case K::Strings:
          return resolve_source(ui, tile, as_call, watches);
        case K::Child: case K::Sibling:
          if (as_call.arg.empty()) return resolve_source(ui, tile, as_call, watches);
          return std::nullopt;
        default:
          return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

TraitValue eval_trait(const Ui& ui, TileId tile, std::span<const TraitStep> steps,
                      std::uint64_t& input_stamp, std::vector<TraitRead>& reads,
                      std::vector<Watch>& watches) {
  // The accumulator starts at 0, so a program without steps gives 0 and a leading "add" simply
  // takes its operand.
  TraitValue acc = 0.0;
  std::uint64_t k = 0;
  for (const TraitStep& step : steps) {
    // The operand stays 0 when a source finds no tile or the tile lacks the trait, so missing
    // inputs do not stop the program.
    TraitValue operand = 0.0;
    if (const TraitValue* lit = std::get_if<TraitValue>(&step.operand)) {
      operand = *lit;
    } else if (const NestedOperand* nested = std::get_if<NestedOperand>(&step.operand)) {
      // A nested program has its own accumulator and step count but shares the stamp, reads and
      // watches, so the outer value also depends on what the inner one used.
      operand = eval_trait(ui, tile, nested->steps, input_stamp, reads, watches);
    } else if (const SourceOperand* src = std::get_if<SourceOperand>(&step.operand)) {
      std::string name = src->trait;
      // A copy through a name ending in '_' picks the trait by the accumulator: with 3 in it,
      // "item_" reads "item_3". The trait read can thus differ between evaluations.
      if (step.op == TraitOp::Copy && !name.empty() && name.back() == '_') {
        if (auto n = suffix_number(acc)) name += fmt::format("{}", saturate_cast<std::int64_t>(*n));
      }
      if (auto resolved = resolve_source(ui, tile, src->source, watches)) {
        const Tile& r = tile_or_empty(ui, *resolved);
        if (auto i = find_trait(r, name)) {
          const Trait& tr = r.traits[*i];
          // The stamp is raised and not set, so it ends as the newest among the inputs and
          // whatever the caller passed in.
          input_stamp = std::max(input_stamp, tr.changed_at);
          reads.push_back({*resolved, *i});
          operand = tr.value;
        } else if (iequals(name, "childcount")) {
          add_watch(watches, {Watch::Kind::ChildCountOf, *resolved, 0, 0, 0});
          input_stamp = std::max(input_stamp, r.children_stamp);
          operand = static_cast<double>(r.children.size());
        } else {
          // The version of the tile's trait set is recorded, so the absence can be checked again
          // once that set changes.
          add_watch(watches, {Watch::Kind::TraitMissing, *resolved, r.trait_set_version, 0, 0});
        }
      }
    }

    // Both numbers are taken before the switch because a copy moves the operand away. The
    // operators on text and truth use the original values instead.
    const double a = value_to_number(acc);
    const double b = value_to_number(operand);
    switch (step.op) {
      case TraitOp::Copy: case TraitOp::Ref: acc = std::move(operand); break;
      case TraitOp::Add: acc = a + b; break;
      case TraitOp::Sub: acc = a - b; break;
      case TraitOp::Mul: acc = a * b; break;
      // A zero divisor leaves the accumulator's number: 6 div 0 is 6, and mod follows the same
      // rule.
      case TraitOp::Div: acc = b == 0 ? a : a / b; break;
      case TraitOp::Mod: acc = b == 0 ? a : std::fmod(a, b); break;
      case TraitOp::Min: acc = std::fmin(a, b); break;
      case TraitOp::Max: acc = std::fmax(a, b); break;
      // From floor to abs the steps work on the accumulator and ignore the operand, whereas neg,
      // sin, cos, log and not use the operand and discard the accumulator.
      case TraitOp::Floor: acc = std::floor(a); break;
      case TraitOp::Ceil: acc = std::ceil(a); break;
      case TraitOp::Round: acc = std::round(a); break;
      case TraitOp::Trunc: acc = std::trunc(a); break;
      case TraitOp::Abs: acc = std::fabs(a); break;
      case TraitOp::Neg: acc = -b; break;
      case TraitOp::Sin: acc = finite_or_zero(std::sin(b * DEGREES)); break;
      case TraitOp::Cos: acc = finite_or_zero(std::cos(b * DEGREES)); break;
      case TraitOp::Log: acc = finite_or_zero(std::log(b)); break;
      case TraitOp::Pow: acc = finite_or_zero(std::pow(a, b)); break;
      case TraitOp::Bt: {
        // Whole numbers up to 2^53 are exact in a double, so the bits are meaningful within these
        // limits; outside them the answer is 0. For 5, bit 2 gives 1 and bit 1 gives 0.
        const bool ok = a == std::trunc(a) && a >= 0 && a <= 9007199254740992.0 &&
                        b == std::trunc(b) && b >= 0 && b <= 53;
        acc = ok && ((saturate_cast<std::uint64_t>(a) >> saturate_cast<unsigned>(b)) & 1) ? 1.0 : 0.0;
        break;
      }
      case TraitOp::Land: case TraitOp::Shl: case TraitOp::Shr: {
        // Both sides must hold numbers that round into 32 bits. Otherwise the step leaves the
        // accumulator untouched, text included.
        if (!std::isfinite(a) || !std::isfinite(b) || !std::holds_alternative<double>(acc) ||
            !std::holds_alternative<double>(operand) || !fits_i32(std::round(a)) ||
            !fits_i32(std::round(b)))
          break;
        // The operands are rounded and not cut off, so 2.6 counts as 3. As an example, 6 land 3 is
        // 2.
        const auto A = round_saturate<std::int32_t>(a);
        const auto B = round_saturate<std::int32_t>(b);
        if (step.op == TraitOp::Land) {
          acc = static_cast<double>(A & B);
        } else if (B < 0) {
          // a negative shift leaves the accumulator as it is
        } else if (B >= 32) {
          acc = 0.0;
        } else if (step.op == TraitOp::Shl) {
          // The shift is done unsigned so that bits may move into or past the sign: 1 shl 31 gives
          // -2147483648. The right shift keeps the sign, so -8 shr 1 is -4.
          acc = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(A) << B));
        } else {
          acc = static_cast<double>(A >> B);
        }
        break;
      }
      case TraitOp::Rand: {
        // The number depends on the tile's slot and the step's position alone, so evaluating again
        // gives the same result and does not look like a change.
        const std::uint64_t s = tile.slot;
        const std::uint64_t r = ((k * 0xC2B2AE3D27D4EB4Full) ^ (s * 0x9E3779B97F4A7C15ull)) >> 33;
        // The bound is at least 1, which keeps the remainder below from dividing by zero; a bound
        // of 10 gives 0 to 9.
        const double m = std::isnan(b) ? 1.0 : std::max(b, 1.0);
        const std::uint64_t n = saturate_cast<std::uint64_t>(m);
        acc = static_cast<double>(r % n);
        break;
      }
      case TraitOp::Eq: acc = values_equal(acc, operand) ? 1.0 : 0.0; break;
      case TraitOp::Neq: acc = values_equal(acc, operand) ? 0.0 : 1.0; break;
      case TraitOp::Lt: acc = a < b ? 1.0 : 0.0; break;
      case TraitOp::Lte: acc = a <= b ? 1.0 : 0.0; break;
      case TraitOp::Gt: acc = a > b ? 1.0 : 0.0; break;
      case TraitOp::Gte: acc = a >= b ? 1.0 : 0.0; break;
      case TraitOp::And: acc = value_is_true(acc) && value_is_true(operand) ? 1.0 : 0.0; break;
      case TraitOp::Or: acc = value_is_true(acc) || value_is_true(operand) ? 1.0 : 0.0; break;
      case TraitOp::Not: acc = value_is_true(operand) ? 0.0 : 1.0; break;
      case TraitOp::OnlyIf: if (!value_is_true(operand)) acc = 0.0; break;
      case TraitOp::OnlyIfNot: if (value_is_true(operand)) acc = 0.0; break;
    }
    // Counts each step whatever its operator, so two rand steps in one program start from
    // different positions.
    ++k;
  }
  return acc;
}

}  // namespace ziz::ui
