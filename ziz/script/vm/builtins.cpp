/*
 * Looks a lower-case function name up in a fixed table, which gives its family, and hands the call
 * to that family's function, wrapped with its context and name in a BuiltinCall. Arguments are
 * evaluated lazily: a family function asks for them one at a time through BuiltinCall, so the
 * order of those requests decides which error a script sees, and an argument that is not asked for
 * is not evaluated. Failures travel up through ZIZ_TRY, while a name without a match ends in
 * no_answer. Queries about forms and plugins take their facts from the ScriptHost and the two
 * constant tables.
 */
#include "ziz/script/vm/builtins.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/script/vm/builtin_args.hpp"
#include "ziz/script/vm/eval.hpp"
#include "ziz/script/vm/operators.hpp"

namespace ziz::script {

// ---- argument conventions --------------------------------------------------

VmResult<ScriptValue> BuiltinCall::value(std::size_t i) const { return required_arg_numbered(ctx, name, call, i); }

// Unlike value(), a missing argument comes back as an empty optional and not as an error; an
// argument that is there but fails to evaluate is still an error.
VmResult<std::optional<ScriptValue>> BuiltinCall::optional_value(std::size_t i) const {
  return arg_value(ctx, call, i);
}

// Goes through value(), so a missing argument fails before any conversion; a string then fails in
// value_to_number.
VmResult<double> BuiltinCall::number(std::size_t i) const {
  ScriptValue v = ZIZ_TRY(value(i));
  return value_to_number(v);
}

// Absent and wrong are kept apart: no argument gives an empty optional, a string gives the
// conversion error.
VmResult<std::optional<double>> BuiltinCall::optional_number(std::size_t i) const {
  auto v = ZIZ_TRY(optional_value(i));
  if (!v) return std::optional<double>();
  double n = ZIZ_TRY(value_to_number(*v));
  return std::optional<double>(n);
}

// A value that is not a string gives an empty text instead of an error, so (GetPluginVersion 5)
// finds no plugin and answers -1. Only a missing or failing argument is an error.
VmResult<std::string> BuiltinCall::text(std::size_t i) const {
  ScriptValue v = ZIZ_TRY(value(i));
  if (auto* s = std::get_if<ScriptValue::Str>(&v.v)) return std::move(s->text);
  return std::string();
}

// A missing argument counts as false, and the test of v comes first because value_truth needs a
// value to look at.
VmResult<bool> BuiltinCall::flag(std::size_t i) const {
  auto v = ZIZ_TRY(optional_value(i));
  return v && value_truth(*v);
}

// The absent case has to stay distinct from a size of 0, since callers choose their own default
// for it.
VmResult<std::optional<SizeArg>> BuiltinCall::optional_size(std::size_t i) const {
  auto n = ZIZ_TRY(optional_number(i));
  if (!n) return std::optional<SizeArg>();
  return std::optional<SizeArg>(size_of(*n));
}

// The sign and NaN are read from the double before the cast, because the unsigned count cannot
// carry them: -0.5 has no whole part left, yet must still be seen as negative. Values past the
// 64-bit range saturate instead of overflowing.
SizeArg size_of(double x) {
  return SizeArg{x < 0, std::isnan(x), saturate_cast<std::uint64_t>(x)};
}

// A reference carries its id; anything else must convert to a number first. An id of 0 stands for
// "no form" in the queries below, and a number with a fraction such as 2.5 ends up there too.
VmResult<FormId> form_of(const ScriptValue& v) {
  if (const auto* r = v.as_ref()) return r->id;
  double n = ZIZ_TRY(value_to_number(v));
  return form_id_of_number(n);
}

// ---- the table -------------------------------------------------------------

namespace {

// Picks which function gets the call, nothing more. That function compares the name again, so a
// new built-in needs both a table entry and a branch there; with the entry alone the call ends in
// no_answer.
enum class Family : std::uint8_t { Math, Strings, Output, Queries };

// Built once, on the first call, and shared afterwards. The keys are views of string literals,
// which live as long as the program, so the map owns no text.
const std::unordered_map<std::string_view, Family>& builtin_names() {
  static const std::unordered_map<std::string_view, Family> names = [] {
    std::unordered_map<std::string_view, Family> m;
    for (std::string_view n : {"sin", "cos", "tan", "log", "exp", "pow", "asin", "acos", "atan", "sinh", "cosh",
                               "tanh", "ceil", "sqrt", "fmod", "rand", "log10", "floor", "atan2", "datan2",
                               "numtohex", "inttohex", "v3length", "squareroot"})
      m.emplace(n, Family::Math);
    for (std::string_view n : {"sv_set", "sv_find", "sv_count", "sv_erase", "sv_split", "sv_length", "sv_insert",
                               "sv_replace", "sv_toupper", "sv_tolower", "sv_compare", "sv_getchar", "sv_destruct",
                               "sv_construct", "sv_substring", "sv_tonumeric", "sv_percentify"})
      m.emplace(n, Family::Strings);
    for (std::string_view n : {"print", "printc", "printv", "printd", "assert", "dprintv", "printvar", "getdbmode",
                               "messageex", "debugprint", "printdebug", "getdebugmode", "setdebugmode",
                               "messageboxex", "debugprintvar", "printtoconsole"})
      m.emplace(n, Family::Output);
    for (std::string_view n : {"gettype", "isformvalid", "getnumitems", "isreference", "getmodindex", "getnvsebeta",
                               "listgetcount", "getobjecttype", "getbaseobject", "getnvseversion", "getformidstring",
                               "getnvserevision", "getpluginversion", "getsourcemodindex", "isplugininstalled"})
      m.emplace(n, Family::Queries);
    return m;
  }();
  return names;
}

}  // namespace

Answer call_builtin_by_name(VmContext& ctx, std::string_view lower_name, const XCall& call) {
  // The bounds are the lengths of the shortest and longest names in the table, "sin" with 3 and
  // "isplugininstalled" with 17. They spare the hash for names that cannot match; adding a longer
  // name means raising the upper one, or it will not be found.
  if (lower_name.size() < 3 || lower_name.size() > 17) return no_answer();
  const auto& names = builtin_names();
  auto it = names.find(lower_name);
  if (it == names.end()) return no_answer();
  // No argument has been evaluated up to this point, so a name the table lacks leaves the call
  // untouched for whoever tries it next.
  BuiltinCall b{ctx, lower_name, call};
  switch (it->second) {
    case Family::Math: return math_builtin(b);
    case Family::Strings: return string_builtin(b);
    case Family::Output: return output_builtin(b);
    case Family::Queries: return query_builtin(b);
  }
  return no_answer();
}

// ---- mathematics -----------------------------------------------------------

namespace {

constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;

// Keeps floor and ceil within the 32-bit signed range: NaN and anything outside it become
// -2147483648. The floor of 3000000000 is above 2147483647 and so gives -2147483648. The result
// stays a double, so a negative zero from ceil survives.
double rounded(double r) {
  if (std::isnan(r) || r > 2147483647.0 || r < -2147483648.0) return -2147483648.0;
  return r;
}

Answer num(double x) { return answer(ScriptValue::num(x)); }

}  // namespace

// Expects the name in lower case. Each branch reads its arguments from left to right and stops at
// the first failure; surplus arguments are ignored, so (Pow 2, 3, (Sqrt "x")) is 8.
Answer math_builtin(const BuiltinCall& b) {
  const std::string_view n = b.name;
  // Angles are in degrees. A true second argument turns the function round: the first is then a
  // ratio and the result an angle, so (Sin 1, 1) is asin(1) in degrees, 90. A ratio outside -1 to
  // 1 gives NaN, not an error.
  if (n == "sin" || n == "cos" || n == "tan") {
    double x = ZIZ_TRY(b.number(0));
    bool inverse = ZIZ_TRY(b.flag(1));
    if (inverse) {
      double r = n == "sin" ? std::asin(x) : n == "cos" ? std::acos(x) : std::atan(x);
      return num(r * RAD_TO_DEG);
    }
    double a = x * DEG_TO_RAD;
    return num(n == "sin" ? std::sin(a) : n == "cos" ? std::cos(a) : std::tan(a));
  }
  if (n == "asin" || n == "acos" || n == "atan") {
    double x = ZIZ_TRY(b.number(0));
    double r = n == "asin" ? std::asin(x) : n == "acos" ? std::acos(x) : std::atan(x);
    return num(r * RAD_TO_DEG);
  }
  if (n == "sinh" || n == "cosh" || n == "tanh" || n == "log10" || n == "exp") {
    double x = ZIZ_TRY(b.number(0));
    if (n == "sinh") return num(std::sinh(x));
    if (n == "cosh") return num(std::cosh(x));
    if (n == "tanh") return num(std::tanh(x));
    if (n == "log10") return num(std::log10(x));
    return num(std::exp(x));
  }
  if (n == "log") {
    double x = ZIZ_TRY(b.number(0));
    auto base = ZIZ_TRY(b.optional_number(1));
    // Change of base: (Log 8, 2) is 2.079 / 0.693, about 3. Without a second argument the natural
    // logarithm is returned.
    return num(base ? std::log(x) / std::log(*base) : std::log(x));
  }
  if (n == "pow") {
    double x = ZIZ_TRY(b.number(0));
    double y = ZIZ_TRY(b.number(1));
    return num(std::pow(x, y));
  }
  if (n == "sqrt" || n == "squareroot") return num(std::sqrt(ZIZ_TRY(b.number(0))));
  if (n == "floor") return num(rounded(std::floor(ZIZ_TRY(b.number(0)))));
  if (n == "ceil") return num(rounded(std::ceil(ZIZ_TRY(b.number(0)))));
  if (n == "fmod") {
    double x = ZIZ_TRY(b.number(0));
    double m = ZIZ_TRY(b.number(1));
    // The offset moves the start of the range the result falls in: (Fmod 725, 360, -180) takes 905
    // modulo 360, which is 185, and adds -180 back to give 5.
    double offset = ZIZ_TRY(b.optional_number(2)).value_or(0);
    if (m == 0) return num(std::nan(""));
    double r = std::fmod(x - offset, m);
    // std::fmod takes the sign of the dividend, while the result here must take that of the
    // divisor. For -10 and 360 the remainder -10 becomes 350; for 10 and -360 the remainder 10
    // becomes -350.
    if ((m < 0 && r > 0) || (m > 0 && r < 0)) r += m;
    return num(offset + r);
  }
  if (n == "rand") {
    double low = ZIZ_TRY(b.number(0));
    double high = ZIZ_TRY(b.number(1));
    // Drawn after both bounds have been read, so a call that fails on an argument uses up no
    // random number. Bounds in reverse order work too, as high - low is then negative.
    double u = b.ctx.host.random_unit();
    return num(low + u * (high - low));
  }
  if (n == "atan2" || n == "datan2") {
    double y = ZIZ_TRY(b.number(0));
    double x = ZIZ_TRY(b.number(1));
    // Negative zeros compare equal to 0 and are caught here as well; std::atan2(0, -0.0) would be
    // pi and come out as 180.
    if (y == 0 && x == 0) return num(0);
    return num(std::atan2(y, x) * RAD_TO_DEG);
  }
  if (n == "v3length") {
    double x = ZIZ_TRY(b.number(0));
    double y = ZIZ_TRY(b.number(1));
    double z = ZIZ_TRY(b.number(2));
    return num(std::sqrt(x * x + y * y + z * z));
  }
  if (n == "numtohex" || n == "inttohex") {
    double v = ZIZ_TRY(b.number(0));
    auto width_arg = ZIZ_TRY(b.optional_number(1));
    bool prefix = ZIZ_TRY(b.flag(2));
    // Keeps the low 32 bits of the whole number: -1 gives FFFFFFFF, and 65536 * 65536, which is 2
    // to the 32nd, gives zero.
    auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(to_i64(v)));
    unsigned width = 8;
    // A least number of digits, at most 8, and not a limit: 4096 with width 2 still prints as
    // 1000. A negative width saturates to 0, which pads nothing. The "0x" prefix is not counted in
    // it.
    if (width_arg) width = std::min<unsigned>(8, saturate_cast<unsigned>(*width_arg));
    return answer(ScriptValue::str(fmt::format("{}{:0{}X}", prefix ? "0x" : "", low, width)));
  }
  return no_answer();
}

// ---- form, plugin and extender queries -------------------------------------

const std::array<KnownPlugin, 18> KNOWN_PLUGIN_VERSIONS{{
    {"JIP NVSE Plugin", 57.3}, {"JIP LN NVSE", 57.3}, {"ShowOffNVSE Plugin", 184}, {"kNVSE", 37},
    {"JohnnyGuitarNVSE", 528}, {"MCM Extensions", 1}, {"lStewieAl's Tweaks", 970}, {"ttw_nvse", 1},
    {"CUI", 120}, {"hNVSE", 120}, {"SUP NVSE Plugin", 9999}, {"JIP PP LN", 9999}, {"AnhNVSE", 9999},
    {"Extensions for NVSE", 9999}, {"UI Organizer Plugin", 9999}, {"Improved Console", 3},
    {"Engine Optimizations", 100}, {"HighResLocalMaps", 12},
}};

// Position is meaning here: inserting, removing or swapping an entry changes the code of every
// type behind it that moves.
const std::array<std::string_view, 120> FORM_TYPE_CODES{
    "TES4", "GRUP", "GMST", "TXST", "MICN", "GLOB", "CLAS", "FACT", "HDPT", "HAIR", "EYES", "RACE", "SOUN", "ASPC",
    "SKIL", "MGEF", "SCPT", "LTEX", "ENCH", "SPEL", "ACTI", "TACT", "TERM", "ARMO", "BOOK", "CLOT", "CONT", "DOOR",
    "INGR", "LIGH", "MISC", "STAT", "SCOL", "MSTT", "PWAT", "GRAS", "TREE", "FLOR", "FURN", "WEAP", "AMMO", "NPC_",
    "CREA", "LVLC", "LVLN", "KEYM", "ALCH", "IDLM", "NOTE", "COBJ", "PROJ", "LVLI", "WTHR", "CLMT", "REGN", "NAVI",
    "CELL", "REFR", "ACHR", "ACRE", "PMIS", "PGRE", "PBEA", "PFLA", "WRLD", "LAND", "NAVM", "TLOD", "DIAL", "INFO",
    "QUST", "IDLE", "PACK", "CSTY", "LSCR", "LVSP", "ANIO", "WATR", "EFSH", "TOFT", "EXPL", "DEBR", "IMGS", "IMAD",
    "FLST", "PERK", "BPTD", "ADDN", "AVIF", "RADS", "CAMS", "CPTH", "VTYP", "IPCT", "IPDS", "ARMA", "ECZN", "MESG",
    "RGDL", "DOBJ", "LGTM", "MUSC", "IMOD", "REPU", "PCBE", "RCPE", "RCCT", "CHIP", "CSNO", "LSCT", "MSET", "ALOC",
    "CHAL", "AMEF", "CCRD", "CMNY", "CDCK", "DEHY", "HUNG", "SLPD",
};

// The search compares case exactly, and the + 1 turns the index from 0 into a code from 1, which
// leaves 0 free for "unknown" in type_code.
std::optional<std::uint16_t> form_type_code(std::string_view type) {
  const auto it = std::find(FORM_TYPE_CODES.begin(), FORM_TYPE_CODES.end(), type);
  if (it == FORM_TYPE_CODES.end()) return std::nullopt;
  return static_cast<std::uint16_t>(it - FORM_TYPE_CODES.begin() + 1);
}

namespace {

enum class Source : std::uint8_t { Argument, Receiver, Own };

// The form a query is about: the sources in the order given, the first that
// is there chosen and evaluated; none when none is there or it names no form.
VmResult<std::optional<FormId>> chosen_form(const BuiltinCall& b, std::initializer_list<Source> order) {
  // The first source present settles the matter even when it names no form: (GetBaseObject 0)
  // finds nothing and does not fall back to the script's own reference.
  for (Source s : order) {
    if (s == Source::Argument && b.has(0)) {
      ScriptValue v = ZIZ_TRY(b.value(0));
      FormId id = ZIZ_TRY(form_of(v));
      return id == 0 ? std::nullopt : std::optional<FormId>(id);
    }
    // The receiver is an expression, evaluated only once its turn comes; with an argument earlier
    // in the order it is left alone.
    if (s == Source::Receiver && b.call.on) {
      ScriptValue v = ZIZ_TRY(eval_expr(b.ctx, **b.call.on));
      FormId id = ZIZ_TRY(form_of(v));
      return id == 0 ? std::nullopt : std::optional<FormId>(id);
    }
    // There is nothing to evaluate for the script's own reference, and an id of 0 from the host is
    // turned into none, as for the other sources.
    if (s == Source::Own) {
      auto own = b.ctx.host.self_ref();
      if (own && *own == 0) own.reset();
      return own;
    }
  }
  return std::optional<FormId>();
}

// ARMA stands at place 96 of the list but is reported as 24, the code of ARMO. form_type_code
// itself still answers 96. Types outside the list give 0.
double type_code(std::string_view type) {
  if (type == "ARMA") return 24;
  return form_type_code(type).value_or(0);
}

}  // namespace

Answer query_builtin(const BuiltinCall& b) {
  const std::string_view n = b.name;
  ScriptHost& host = b.ctx.host;
  // The three version numbers are constants, and arguments given to these functions are not
  // evaluated.
  if (n == "getnvseversion") return num(6);
  if (n == "getnvserevision") return num(4);
  if (n == "getnvsebeta") return num(9);
  if (n == "getmodindex") {
    std::string plugin = ZIZ_TRY(b.text(0));
    // 255 is the answer for a plugin that the host does not know; index 0 is a valid one.
    double index = host.mod_index(plugin).transform([](std::uint32_t i) { return static_cast<double>(i); }).value_or(255);
    host.record_call("getmodindex", plugin, index);
    return num(index);
  }
  if (n == "isplugininstalled" || n == "getpluginversion") {
    std::string plugin = ZIZ_TRY(b.text(0));
    const KnownPlugin* found = nullptr;
    for (const KnownPlugin& p : KNOWN_PLUGIN_VERSIONS) {
      if (iequals(p.name, plugin)) {
        found = &p;
        break;
      }
    }
    // An unknown plugin is -1 as a version but 0 as installed. Both answers are recorded with the
    // host, misses included.
    double result = n == "getpluginversion" ? (found ? found->version : -1) : (found ? 1 : 0);
    host.record_call(n, plugin, result);
    return num(result);
  }
  if (n == "getsourcemodindex") {
    if (!b.has(0) && !b.call.on) return num(-1);
    auto id = ZIZ_TRY(chosen_form(b, {Source::Argument, Source::Receiver}));
    if (!id) return num(-1);
    // The top byte of the id is the plugin's index: 167772161 is 0x0A000001 and gives 10. Ids from
    // 0xFE000000 up all give 255, so 254 is not returned.
    return num(*id >= 0xFE000000u ? 255 : static_cast<double>(*id >> 24));
  }
  if (n == "isformvalid" || n == "isreference") {
    ScriptValue v = ZIZ_TRY(b.value(0));
    FormId id = ZIZ_TRY(form_of(v));
    // No form is an ordinary answer of 0, given before the host is asked about an id it cannot
    // hold.
    if (id == 0) return num(0);
    auto type = host.form_type(id);
    if (n == "isformvalid") return num(type ? 1 : 0);
    return num(type && is_placed_ref_type(*type) ? 1 : 0);
  }
  if (n == "gettype" || n == "getobjecttype") {
    auto id = ZIZ_TRY(chosen_form(b, {Source::Argument, Source::Receiver}));
    if (!id) return num(0);
    auto type = host.form_type(*id);
    // A placed reference is described by its base: an ACHR placed from an NPC_ reports 42. When
    // the host cannot resolve the base, the reference's own type is kept.
    if (type && is_placed_ref_type(*type)) type = host.form_type(host.resolve_form(*id).value_or(*id));
    if (!type) return num(0);
    return num(type_code(*type));
  }
  if (n == "getbaseobject") {
    // The receiver comes before the argument here, the reverse of the other queries, so
    // Player.GetBaseObject 30 answers for Player.
    auto id = ZIZ_TRY(chosen_form(b, {Source::Receiver, Source::Argument, Source::Own}));
    if (!id) return answer(ScriptValue::ref(0));
    return answer(ScriptValue::ref(host.resolve_form(*id).value_or(0)));
  }
  if (n == "getnumitems" || n == "listgetcount") {
    auto id = ZIZ_TRY(chosen_form(b, {Source::Argument, Source::Receiver, Source::Own}));
    if (!id) return num(0);
    auto items = host.items_of(*id);
    // The items are gathered one by one to be counted: the run pays for them.
    if (items) ZIZ_TRY(take_element_steps(b.ctx, items->size()));
    return num(items ? static_cast<double>(items->size()) : 0);
  }
  if (n == "getformidstring") {
    ScriptValue v = ZIZ_TRY(b.value(0));
    FormId id = ZIZ_TRY(form_of(v));
    // At least eight upper-case digits, padded with zeros: 20 gives 00000014. No form is written
    // as 00000000 and is not an error.
    return answer(ScriptValue::str(fmt::format("{:08X}", id)));
  }
  return no_answer();
}

}  // namespace ziz::script
