#include "ziz/ui/values.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/ui/menu_text.hpp"

namespace ziz::ui {

std::optional<double> parse_number(std::string_view text) { return parse_f64(trim_white_space(text)); }

double value_to_number(const TraitValue& v) {
  if (const double* n = std::get_if<double>(&v)) return *n;
  if (const std::string* s = std::get_if<std::string>(&v)) return parse_number(*s).value_or(0.0);
  return is_builtin_entity(std::get<Entity>(v).name).value_or(0.0);
}

bool value_is_true(const TraitValue& v) {
  if (const double* n = std::get_if<double>(&v)) return *n != 0;
  if (const std::string* s = std::get_if<std::string>(&v)) {
    if (auto n = parse_number(*s)) return *n != 0;
    if (auto e = parse_entity_name(*s)) return is_builtin_entity(*e).value_or(0.0) != 0;
    return !trim_white_space(*s).empty();
  }
  return is_builtin_entity(std::get<Entity>(v).name).value_or(0.0) != 0;
}

namespace {

bool text_equals_entity(const std::string& text, const Entity& e) {
  if (auto name = parse_entity_name(text)) return *name == e.name;
  auto built_in = is_builtin_entity(e.name);
  auto n = parse_number(text);
  return built_in && n && *built_in == *n;
}

}  // namespace

bool values_equal(const TraitValue& a, const TraitValue& b) {
  if (const double* x = std::get_if<double>(&a)) return *x == value_to_number(b);
  if (const double* y = std::get_if<double>(&b)) return value_to_number(a) == *y;
  const std::string* sa = std::get_if<std::string>(&a);
  const std::string* sb = std::get_if<std::string>(&b);
  if (sa && sb) {
    if (*sa == *sb) return true;
    auto ea = parse_entity_name(*sa);
    auto eb = parse_entity_name(*sb);
    if (ea && eb) return *ea == *eb;
    auto na = parse_number(*sa);
    auto nb = parse_number(*sb);
    return na && nb && *na == *nb;
  }
  if (sa) return text_equals_entity(*sa, std::get<Entity>(b));
  if (sb) return text_equals_entity(*sb, std::get<Entity>(a));
  return std::get<Entity>(a).name == std::get<Entity>(b).name;
}

std::string value_to_text(const TraitValue& v) {
  if (const double* n = std::get_if<double>(&v)) {
    const double x = *n;
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) return fmt::format("{}", saturate_cast<std::int64_t>(x));
    const float f = static_cast<float>(x);
    if (std::isfinite(f) && f != 0.0f) return shortest_text(f);
    return shortest_text(x);
  }
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return "&" + std::get<Entity>(v).name + ";";
}

}  // namespace ziz::ui
