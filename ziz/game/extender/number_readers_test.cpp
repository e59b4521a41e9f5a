// Every reader of a number's text run over one table of texts (a text of 400
// digits, exponents of 400 either way, the words, a sign alone, an empty
// text, ...), each reader with its grammar's answer for every row. The table
// is testing/number_text_cases.hpp; a row added there needs an answer from
// every reader here.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/bytes.hpp"
#include "testing/data_fixture.hpp"
#include "testing/json_read.hpp"
#include "testing/number_text_cases.hpp"
#include "testing/script_fixture.hpp"
#include "testing/script_host_fake.hpp"
#include "testing/script_run.hpp"
#include "testing/sim_world_fixtures.hpp"
#include "ziz/base/json.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/game/extender/command_services.hpp"
#include "ziz/game/files/ini_text.hpp"
#include "ziz/game/formats/tweaks.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/decode/expression.hpp"
#include "ziz/script/decode/utilities.hpp"
#include "ziz/script/vm/operators.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace ZIZ_FILE_LOCAL {

using testing::NumberAnswers;
using testing::NumberText;
using testing::refused;
using testing::value;

constexpr double INF = std::numeric_limits<double>::infinity();

struct Reader {
  std::string name;
  testing::NumberReader read;
  NumberAnswers answers;
};

std::optional<double> widened(std::optional<float> f) {
  if (!f) return std::nullopt;
  return static_cast<double>(*f);
}

// The float text trimmed first, a text that is none giving 0: the readers of
// the game's INI files and of trait values.
NumberAnswers trimmed_or_zero() {
  return testing::with(testing::refused_as(testing::float_text_answers(), value(0)),
                       {NumberText::leading_space, NumberText::trailing_space}, value(1.5));
}

std::optional<double> json_number(std::string_view t) {
  const Result<JsonValue> v = testing::parse_json(t);
  if (!v) return std::nullopt;
  if (const double* d = v->get_if<double>()) return *d;
  if (const std::uint64_t* u = v->get_if<std::uint64_t>()) return static_cast<double>(*u);
  if (const std::int64_t* i = v->get_if<std::int64_t>()) return static_cast<double>(*i);
  return std::nullopt;
}

// A word of a compiled expression, alone after its space.
std::optional<double> decoded_number_word(std::string_view t) {
  script::DecodeContext ctx(testing::script_fixture());
  const std::vector<script::Token> tokens = script::decode_expression(ctx, testing::bytes_of(" " + std::string(t)));
  if (tokens.size() != 1) return std::nullopt;
  const auto* n = std::get_if<script::Token::Num>(&tokens[0].v);
  if (n == nullptr) return std::nullopt;
  EXPECT_EQ(n->text, t) << "the word's text is kept";
  return n->value;
}

std::optional<double> number_operand(std::string_view t) {
  const script::XExpr e = script::operand_to_xexpr(script::ResolvedOperand::NumberText{std::string(t)});
  const auto* n = std::get_if<script::XExpr::Num>(&e.v);
  if (n == nullptr) return std::nullopt;
  return n->value;
}

std::optional<double> sv_tonumeric(std::string_view t) {
  static const script::ScriptLibrary library = testing::vm_test_library();
  testing::FakeHost host;
  const testing::ExprOutcome out = testing::eval_script_expr("Sv_ToNumeric \"" + std::string(t) + "\"", host, library);
  EXPECT_TRUE(out.compile_errors.empty() && !out.error);
  if (!out.value || !out.value->is_num()) return std::nullopt;
  return out.value->as_num()->value;
}

// A position text's x: the float text truncated toward zero and held to the
// float range; a coordinate that is not finite names no place.
std::optional<double> position_x(std::string_view t) {
  static const auto g = [] {
    testing::DataParts p;
    p.set_type(testing::sample::INTERIOR, "CELL");
    return std::make_unique<testing::DataGame>(p);
  }();
  const std::optional<PositionText> p = parse_pos_text(g->game, "2002 " + std::string(t) + " 0 0");
  if (!p) return std::nullopt;
  return static_cast<double>(p->pos[0]);
}

std::vector<Reader> readers() {
  std::vector<Reader> r;
  // The float text of settings and console words, in 64 and 32 bits.
  r.push_back({"float_text", [](std::string_view t) { return parse_f64(t); }, testing::float_text_answers()});
  r.push_back({"float_text_32_bits", [](std::string_view t) { return widened(parse_f32(t)); },
               testing::float_text_answers_f32()});
  // The decimal form alone: no words.
  r.push_back({"decimal_form", [](std::string_view t) { return parse_decimal<double>(t); },
               testing::with(testing::float_text_answers(), testing::WORD_ROWS, refused())});
  // A script literal's value: the decimal form with a finite value.
  r.push_back({"script_literal", [](std::string_view t) { return parse_finite_decimal<double>(t); },
               testing::with(testing::float_text_answers(), testing::NOT_FINITE_ROWS, refused())});

  // JSON's number: no '+', no point at either end, no words, white space
  // around it is the document's; past the largest double it is refused.
  NumberAnswers json =
      testing::with(testing::float_text_answers(),
                    {NumberText::digits_400, NumberText::mantissa_overflow, NumberText::exponent_plus_400,
                     NumberText::negative_overflow, NumberText::past_largest_double, NumberText::nan, NumberText::inf,
                     NumberText::infinity, NumberText::negative_inf, NumberText::plus_sign, NumberText::point_first,
                     NumberText::point_last},
                    refused());
  json[NumberText::leading_space] = json[NumberText::trailing_space] = value(1.5);
  r.push_back({"json", json_number, json});

  r.push_back({"trait_value", [](std::string_view t) { return ui::value_to_number(std::string(t)); },
               trimmed_or_zero()});
  r.push_back({"ini_file_value", [](std::string_view t) { return text_to_number(t); }, trimmed_or_zero()});

  // The tweaks INI: trimmed and unquoted, then the float text.
  NumberAnswers tweaks =
      testing::with(testing::float_text_answers(), {NumberText::leading_space, NumberText::trailing_space}, value(1.5));
  r.push_back({"tweaks_ini_value", [](std::string_view t) { return parse_ini_real(t); }, tweaks});

  NumberAnswers position = testing::with(testing::float_text_answers(), testing::NOT_FINITE_ROWS, refused());
  for (NumberText small : {NumberText::smallest_subnormal, NumberText::smallest_float, NumberText::point_first})
    position[small] = value(0);
  position[NumberText::leading_space] = position[NumberText::trailing_space] = value(1);
  position[NumberText::plus_sign] = value(2);
  position[NumberText::largest_double] = position[NumberText::past_largest_float] =
      value(static_cast<double>(static_cast<float>(3.4e38)));
  r.push_back({"position_text", position_x, position});

  // A compiled expression's number word: digits with at most one point, its
  // nearest double; a word past the largest double is no number.
  NumberAnswers decoded;
  for (const testing::NumberTextRow& row : testing::number_text_rows()) decoded[row.id] = refused();
  decoded[NumberText::fraction_400] = value(0);
  decoded[NumberText::point_first] = value(0.5);
  decoded[NumberText::point_last] = value(5);
  r.push_back({"compiled_number_word", decoded_number_word, decoded});

  // A number operand: 0 when it does not read, or reads as no finite value.
  r.push_back({"number_operand", number_operand,
               testing::with(testing::refused_as(testing::float_text_answers(), value(0)), testing::NOT_FINITE_ROWS,
                             value(0))});

  // A script's text taken as a number: trimmed, "0x" hexadecimal, else the
  // longest finite prefix in the decimal form, so a text past the largest
  // double gives the prefix before its last digits.
  NumberAnswers script_text = testing::with(testing::float_text_answers(), testing::WORD_ROWS, refused());
  script_text[NumberText::digits_400] = script_text[NumberText::mantissa_overflow] = value(1e308);
  script_text[NumberText::exponent_plus_400] = value(1e40);
  script_text[NumberText::negative_overflow] = value(-1e40);
  script_text[NumberText::past_largest_double] = value(1.7976931348623159e30);
  script_text[NumberText::leading_space] = script_text[NumberText::trailing_space] = value(1.5);
  script_text[NumberText::hexadecimal] = value(16);
  script_text[NumberText::trailing_junk] = value(1.5);
  script_text[NumberText::exponent_without_digits] = value(1);
  r.push_back({"script_text", [](std::string_view t) { return script::text_to_number(t); }, script_text});

  // Sv_ToNumeric: the trimmed text's longest leading run that looks like a
  // number, read as its nearest double; the words, a sign alone and a point
  // alone give 0.
  NumberAnswers tonumeric = testing::refused_as(testing::float_text_answers(), value(0));
  for (NumberText word : testing::WORD_ROWS) tonumeric[word] = value(0);
  tonumeric[NumberText::leading_space] = tonumeric[NumberText::trailing_space] = value(1.5);
  tonumeric[NumberText::trailing_junk] = value(1.5);
  tonumeric[NumberText::exponent_without_digits] = value(1);
  tonumeric[NumberText::hexadecimal] = value(16);
  tonumeric[NumberText::past_largest_double] = value(INF);
  r.push_back({"sv_tonumeric", sv_tonumeric, tonumeric});
  return r;
}

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }

class NumberReaders : public ::testing::TestWithParam<Reader> {};

TEST_P(NumberReaders, AnswerEveryNumberText) {
  testing::expect_number_answers(GetParam().name, GetParam().read, GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(EachGrammar, NumberReaders, ::testing::ValuesIn(readers()),
                         [](const ::testing::TestParamInfo<Reader>& each) { return each.param.name; });

}  // namespace ZIZ_FILE_LOCAL
}  // namespace ziz::game
