/*
 * Converts single values between the forms that the game, its traces and its JSON use, and
 * searches or rewrites value trees. The functions keep no state between calls. The two tree walks
 * handle depth differently: the lambda search holds its pending nodes in a vector, while the
 * enumeration rewrite recurses and stops at esm::MAX_TYPE_DEPTH.
 */
#include "ziz/game/state/utilities.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

double canonical_float(double x) {
  if (!std::isfinite(x) || x - std::trunc(x) == 0) return x;
  if (std::fabs(x) > std::numeric_limits<float>::max()) return x;
  const float f = static_cast<float>(x);
  // Only a value that survives the round trip is exactly a float. The double 0.1 does not: it
  // narrows and widens to 0.10000000149011612, so it is returned as it was. That longer value does
  // survive, its shortest float digits read 0.1, and parsing them gives the double 0.1.
  if (static_cast<double>(f) != x) return x;
  const ShortestDecimal d = shortest_decimal(f);
  const std::string text = fmt::format("{}{}e{}", d.negative ? "-" : "", d.digits, d.exponent);
  return parse_f64(text).value_or(x);
}

std::optional<std::uint32_t> parse_local_form_id(const JsonValue& value) {
  const JsonString* s = value.get_if<JsonString>();
  if (s == nullptr) return std::nullopt;
  std::string_view t = *s;
  if (t.starts_with("0x") || t.starts_with("0X")) t.remove_prefix(2);
  const std::optional<std::uint32_t> n = parse_hex_u32(t);
  // Higher bits are refused, not masked off: "0x00FFFFFF" passes, "0x01000000" gives nothing.
  if (!n || *n >= 0x1000000) return std::nullopt;
  return n;
}

std::string trace_text(std::string_view text, std::size_t max_chars) {
  // The whole text is searched before any cutting, so a separator past `max_chars` still hides it.
  if (text.find_first_of("/:\\") != std::string_view::npos) return "<path-like text>";
  std::string out;
  std::size_t pos = 0;
  for (std::size_t n = 0; n < max_chars && pos < text.size(); ++n) {
    // A byte that starts no UTF-8 character counts as one character of its own.
    const char32_t c = next_utf8(text, pos).value_or(0xFFFD);
    switch (c) {
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'"': out += "\\\""; break;
      case U'\'': out += "\\'"; break;
      case U'\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c <= 0x7E) out += static_cast<char>(c);
        else out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    }
  }
  return out;
}

std::string normalize_event_name(std::string_view name) {
  std::string lower = ascii_lowercase(name);
  if (lower == "onunequip") return "onactorunequip";
  if (lower == "onequip") return "onactorequip";
  return lower;
}

// Kept out of line so that the address is that of a frame of its own; inlined, it would be the
// caller's.
[[gnu::noinline]] std::uintptr_t stack_position() {
  // The frame address, not a local's: under AddressSanitizer's use-after-return
  // checks locals live on a fake stack in the heap.
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

namespace {

JsonValue finite_or_null(double x) { return std::isfinite(x) ? JsonValue(x) : JsonValue(nullptr); }

}  // namespace

JsonValue call_arg_value(const snap::GameData& data, const script::CallArg& arg) {
  using script::CallArg;
  return std::visit(
      [&]<class T>(const T& a) -> JsonValue {
        if constexpr (std::is_same_v<T, CallArg::Number>) {
          if (!a.is_ref) return finite_or_null(a.value);
          std::string text = fmt::format("0x{:08X}", a.form_id);
          if (auto it = data.editor_ids.find(a.form_id); it != data.editor_ids.end())
            text += fmt::format(" ({})", it->second);
          return text;
        } else if constexpr (std::is_same_v<T, CallArg::Code>) {
          return JsonObject{{"enum", JsonValue(std::uint64_t{a.value})}};
        } else if constexpr (std::is_same_v<T, CallArg::Axis>) {
          std::string letter;
          append_utf8(letter, a.letter);
          return letter;
        } else if constexpr (std::is_same_v<T, CallArg::Text>) {
          return a.text;
        } else if constexpr (std::is_same_v<T, CallArg::List>) {
          JsonArray values;
          values.reserve(a.values.size());
          // References inside a list lose their hexadecimal form: form id 0x14 is shown as the
          // number 20.
          for (const script::Value& v : a.values)
            values.push_back(finite_or_null(v.is_ref() ? static_cast<double>(v.form_id) : v.number));
          return values;
        } else {
          // JsonValue keeps signed and unsigned integers apart, so the sign picks the type: -7 is
          // stored as int64, 7 as uint64.
          if (a.value < 0) return JsonValue(std::int64_t{a.value});
          return JsonValue(static_cast<std::uint64_t>(a.value));
        }
      },
      arg.v);
}

namespace {

// The index of an object that is a lambda (tag "x" = "lambda"); a lambda
// without a proper index counts as index 0.
std::optional<std::uint64_t> lambda_index(const JsonObject& obj) {
  bool is_lambda = false;
  const JsonValue* idx = nullptr;
  for (const JsonMember& m : obj) {
    if (m.key == "x" && m.value.is_string() && *m.value.get_if<JsonString>() == "lambda") is_lambda = true;
    if (m.key == "index" && idx == nullptr) idx = &m.value;
  }
  if (!is_lambda) return std::nullopt;
  // An index held as a negative number, a fraction or a text is not a uint64, so it falls to 0.
  const std::uint64_t* u = idx ? idx->get_if<std::uint64_t>() : nullptr;
  return u ? *u : 0;
}

// Calls `visit` on each lambda object, depth first, each node before its
// children, until it answers true. A stack of our own: the tree may be deep.
template <class F>
void walk_lambda_values(const JsonValue& root, F&& visit) {
  std::vector<const JsonValue*> stack{&root};
  while (!stack.empty()) {
    const JsonValue* v = stack.back();
    stack.pop_back();
    if (const JsonObject* obj = v->get_if<JsonObject>()) {
      if (const std::optional<std::uint64_t> index = lambda_index(*obj); index && visit(*index, v)) return;
      // Pushed in reverse so that the first child is popped first, and its whole subtree is done
      // before its next sibling.
      for (auto it = obj->rbegin(); it != obj->rend(); ++it) stack.push_back(&it->value);
    } else if (const JsonArray* arr = v->get_if<JsonArray>()) {
      for (auto it = arr->rbegin(); it != arr->rend(); ++it) stack.push_back(&*it);
    }
  }
}

}  // namespace

// The pointers lead into `root`, which must outlive the map and stay unchanged while they are
// used.
HashMap<std::uint64_t, const JsonValue*> first_lambda_values(const JsonValue& root) {
  HashMap<std::uint64_t, const JsonValue*> out;
  walk_lambda_values(root, [&](std::uint64_t i, const JsonValue* v) {
    // try_emplace leaves an index already present alone, which keeps the first; answering false
    // lets the walk cover the rest of the tree.
    out.try_emplace(i, v);
    return false;
  });
  return out;
}

namespace {

void enum_names_at(const esm::Schema& schema, const esm::TypeDef& type, esm::Value& value, int depth) {
  if (depth > esm::MAX_TYPE_DEPTH) return;
  auto resolved = esm::resolve_type(schema, type);
  if (!resolved) return;
  const esm::TypeDef& t = **resolved;
  if (const esm::Array* a = t.as<esm::Array>()) {
    if (!value.is_array()) return;
    for (esm::Value& element : value) enum_names_at(schema, *a->element, element, depth + 1);
  } else if (const esm::Enum* e = t.as<esm::Enum>()) {
    if (!value.is_string()) return;
    const std::string& name = value.get_ref<const std::string&>();
    for (const esm::EnumValue& entry : e->values) {
      if (entry.name == name) {
        // This overwrites the string that `name` refers to, so nothing may read `name` afterwards;
        // hence the return at once. A name the enumeration lacks runs through the loop and stays
        // text.
        value = entry.value;
        return;
      }
    }
  } else if (const esm::Struct* s = t.as<esm::Struct>()) {
    if (!value.is_object()) return;
    // Members are looked up from the schema's side, so those without a field in it are not
    // touched.
    for (const esm::FieldDef& field : s->fields) {
      auto it = value.find(field.name);
      if (it != value.end()) enum_names_at(schema, *field.ty, *it, depth + 1);
    }
  }
}

}  // namespace

void enum_names_to_numbers(const esm::Schema& schema, const esm::TypeDef& type, esm::Value& value) {
  enum_names_at(schema, type, value, 0);
}

}  // namespace ziz::game
