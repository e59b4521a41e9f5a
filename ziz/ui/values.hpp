#pragma once
// A trait value read as a number, a truth value or text, and compared.

#include <string>

#include "ziz/ui/tree.hpp"

namespace ziz::ui {

double value_to_number(const TraitValue& v);
bool value_is_true(const TraitValue& v);
bool values_equal(const TraitValue& a, const TraitValue& b);
std::string value_to_text(const TraitValue& v);

// Trimmed of Unicode white space and read as a decimal float; none otherwise.
std::optional<double> parse_number(std::string_view text);

}  // namespace ziz::ui
