/*
 * Converts trait values between their three kinds (number, text and entity) and compares them
 * across kinds. Text counts as a number where it parses as one, and an entity where
 * is_builtin_entity gives it one. Comparison is therefore loose: the number 3 equals the text "3".
 */
#include "ziz/ui/values.hpp"

#include <cmath>

#include <fmt/format.h>

#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"
#include "ziz/ui/menu_text.hpp"

namespace ziz::ui {

std::optional<double> parse_number(std::string_view text) { return parse_f64(trim_white_space(text)); }

// Yields 0 for text that does not parse and for entities that are not built in. Text that spells
// an entity is not looked up here, unlike in value_is_true.
double value_to_number(const TraitValue& v) {
  return std::visit(Overloaded{
                        [](double n) { return n; },
                        [](const std::string& s) { return parse_number(s).value_or(0.0); },
                        [](const Entity& e) { return is_builtin_entity(e.name).value_or(0.0); },
                    },
                    v);
}

bool value_is_true(const TraitValue& v) {
  return std::visit(Overloaded{
                        [](double n) { return n != 0; },
                        [](const std::string& s) {
                          // The order matters: "0" is non-blank text but must be false, so a
                          // number is tried first, then an entity, and what is left is true unless
                          // blank.
                          if (auto n = parse_number(s)) return *n != 0;
                          if (auto e = parse_entity_name(s)) return is_builtin_entity(*e).value_or(0.0) != 0;
                          return !trim_white_space(s).empty();
                        },
                        [](const Entity& e) { return is_builtin_entity(e.name).value_or(0.0) != 0; },
                    },
                    v);
}

namespace {

bool text_equals_entity(const std::string& text, const Entity& e) {
  // Text spelling an entity is settled by name alone; other text can match only a built-in entity
  // of equal number.
  if (auto name = parse_entity_name(text)) return *name == e.name;
  auto built_in = is_builtin_entity(e.name);
  auto n = parse_number(text);
  return built_in && n && *built_in == *n;
}

}  // namespace

// The overload for two numbers is needed: without it both half-generic ones would fit equally well
// and the call would be ambiguous. Against a number, unparsable text counts as 0, so 0 equals
// "abc", though the texts "abc" and "0" differ.
bool values_equal(const TraitValue& a, const TraitValue& b) {
  // A number on either side compares as numbers.
  return std::visit(Overloaded{
                        [&](double x, double) { return x == value_to_number(b); },
                        [&](double x, const auto&) { return x == value_to_number(b); },
                        [&](const auto&, double y) { return value_to_number(a) == y; },
                        [](const std::string& x, const std::string& y) {
                          if (x == y) return true;
                          auto ex = parse_entity_name(x);
                          auto ey = parse_entity_name(y);
                          if (ex && ey) return *ex == *ey;
                          // Both sides must parse, so "1" equals "1.0" but two different words are
                          // not both taken as 0.
                          auto nx = parse_number(x);
                          auto ny = parse_number(y);
                          return nx && ny && *nx == *ny;
                        },
                        [](const std::string& x, const Entity& y) { return text_equals_entity(x, y); },
                        [](const Entity& x, const std::string& y) { return text_equals_entity(y, x); },
                        [](const Entity& x, const Entity& y) { return x.name == y.name; },
                    },
                    a, b);
}

std::string value_to_text(const TraitValue& v) {
  return std::visit(Overloaded{
                        [](double x) {
                          // Whole numbers below 1e15 print without a decimal point, 3.0 as 3, and
                          // fit an int64 exactly.
                          if (std::fabs(x) < 1e15 && x == std::trunc(x))
                            return fmt::format("{}", saturate_cast<std::int64_t>(x));
                          // Narrowing drops double rounding noise: 0.30000000000000004 becomes the
                          // same float as 0.3. Values outside float range, such as 1e300 or 1e-60,
                          // are printed from the double.
                          const float f = static_cast<float>(x);
                          if (std::isfinite(f) && f != 0.0f) return shortest_text(f);
                          return shortest_text(x);
                        },
                        [](const std::string& s) { return s; },
                        [](const Entity& e) { return "&" + e.name + ";"; },
                    },
                    v);
}

}  // namespace ziz::ui
