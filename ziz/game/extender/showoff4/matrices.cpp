/*
 * Turns script arrays into matrices of doubles, computes on them, and turns the results back into
 * new script arrays. Parsing is the gate: it lets through only matrices with at least one row and
 * rows of one non-zero length, and the other functions read the first row without checking because
 * of that. The from_flat mark travels with a matrix so that a flat list given by a script comes
 * back flat. Quaternion conversions work on plain fixed-size arrays and leave the shape checks to
 * the caller.
 */
#include "ziz/game/extender/showoff4/matrices.hpp"

#include <cmath>
#include <cstdint>
#include <fmt/format.h>

#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/script/vm/arrays.hpp"

namespace ziz::game {

namespace {

using script::ScriptValue;

// Gives a borrowed pointer into the game's array store, or null when the value is no array, its id
// is not found, or the array is of another kind than a list.
const script::ArrayEntry* list_array(const Game& game, const ScriptValue& value) {
  const ScriptValue::Array* a = value.as_array();
  if (!a) return nullptr;
  const script::ArrayEntry* entry = script::array_get(game.arrays, a->id);
  return entry != nullptr && entry->kind == script::ArrayKind::List ? entry : nullptr;
}

// Every value a number, and at least one.
std::optional<std::vector<double>> number_row(const script::ArrayEntry& entry, std::uint64_t& walked) {
  if (entry.entries.empty()) return std::nullopt;
  std::vector<double> row;
  row.reserve(entry.entries.size());
  for (const auto& [key, value] : entry.entries) {
    // Counted before the type check, so the element that ends the walk is paid for too: a number,
    // a text and a number count 2.
    ++walked;
    const ScriptValue::Num* n = value.as_num();
    if (!n) return std::nullopt;
    row.push_back(n->value);
  }
  return row;
}

template <class F>
Matrix map_elements(const Matrix& m, F f) {
  Matrix out{m.rows, m.from_flat};
  for (auto& row : out.rows)
    for (double& e : row) e = f(e);
  return out;
}

}  // namespace

std::optional<Matrix> parse_matrix(const Game& game, const ScriptValue& value, std::uint64_t& walked) {
  const script::ArrayEntry* outer = list_array(game, value);
  if (!outer || outer->entries.empty()) return std::nullopt;
  // The flat reading is tried first, and its failed attempt still adds to the count. Two inner
  // lists of 3 numbers count 1 for the first outer element and 6 for the rows, 7 in all.
  if (std::optional<std::vector<double>> flat = number_row(*outer, walked)) return Matrix{{std::move(*flat)}, true};
  Matrix m;
  m.rows.reserve(outer->entries.size());
  for (const auto& [key, element] : outer->entries) {
    const script::ArrayEntry* inner = list_array(game, element);
    if (!inner) return std::nullopt;
    std::optional<std::vector<double>> row = number_row(*inner, walked);
    // The first row sets the width for the rest. An empty inner list already fails in number_row,
    // so a width of 0 cannot get in.
    if (!row || (!m.rows.empty() && row->size() != m.rows.front().size())) return std::nullopt;
    m.rows.push_back(std::move(*row));
  }
  return m;
}

std::uint64_t matrix_elements(const Matrix& m) {
  // Widened before multiplying, so the product is worked in 64 bits whatever the size of size_t.
  return static_cast<std::uint64_t>(m.rows.size()) * m.rows.front().size();
}

ScriptValue matrix_to_array(Game& game, const Matrix& m) {
  auto row_values = [](const std::vector<double>& row) {
    std::vector<ScriptValue> values;
    values.reserve(row.size());
    for (double e : row) values.push_back(ScriptValue::num(e));
    return values;
  };
  // Both conditions matter: a one-row matrix read from a nested list goes back as a list holding
  // one list.
  if (m.from_flat && m.rows.size() == 1) return new_array_from_values(game, row_values(m.rows.front()));
  std::vector<ScriptValue> rows;
  rows.reserve(m.rows.size());
  for (const auto& row : m.rows) rows.push_back(new_array_from_values(game, row_values(row)));
  return new_array_from_values(game, std::move(rows));
}

Matrix transpose_matrix(const Matrix& m) {
  const std::size_t cols = m.rows.front().size();
  // The from_flat mark is left unset on purpose of shape: the flat list 1, 2, 3 becomes three rows
  // of one number, and transposing again gives a nested single row, not the flat list.
  Matrix t;
  t.rows.assign(cols, std::vector<double>(m.rows.size()));
  for (std::size_t i = 0; i < m.rows.size(); ++i)
    for (std::size_t j = 0; j < cols; ++j) t.rows[j][i] = m.rows[i][j];
  return t;
}

// An operator other than the four gives none. Division follows floating-point rules, so 1 / 0
// gives infinity and not a failure.
std::optional<Matrix> matrix_scalar_op(const Matrix& m, std::string_view op, double s) {
  if (op == "*") return map_elements(m, [s](double e) { return e * s; });
  if (op == "+") return map_elements(m, [s](double e) { return e + s; });
  if (op == "-") return map_elements(m, [s](double e) { return e - s; });
  if (op == "/") return map_elements(m, [s](double e) { return e / s; });
  return std::nullopt;
}

std::optional<Matrix> matrix_matrix_op(const Matrix& a, const Matrix& b, std::string_view op) {
  if (op.size() != 1) return std::nullopt;
  const char c = op.front();
  if (c == '*') {
    // Checks that the shapes fit and that the result stays within the element cap, before the
    // result is allocated.
    if (!matrix_product_work(a, b)) return std::nullopt;
    const std::size_t inner = a.rows.front().size();
    const std::size_t cols = b.rows.front().size();
    Matrix p;
    p.from_flat = a.from_flat;
    p.rows.assign(a.rows.size(), std::vector<double>(cols));
    for (std::size_t i = 0; i < a.rows.size(); ++i)
      for (std::size_t j = 0; j < cols; ++j) {
        // Negative zero is the true neutral start of a floating-point sum: -0.0 + -0.0 stays -0.0,
        // while starting from +0.0 would lose the sign.
        double sum = -0.0;
        for (std::size_t k = 0; k < inner; ++k) sum += a.rows[i][k] * b.rows[k][j];
        p.rows[i][j] = sum;
      }
    return p;
  }
  if (c != '+' && c != '-' && c != '/' && c != '%') return std::nullopt;
  if (a.rows.size() != b.rows.size() || a.rows.front().size() != b.rows.front().size()) return std::nullopt;
  // Copies A for its shape and from_flat mark; the loop overwrites every element.
  Matrix r{a.rows, a.from_flat};
  for (std::size_t i = 0; i < r.rows.size(); ++i)
    for (std::size_t j = 0; j < r.rows[i].size(); ++j) {
      const double x = a.rows[i][j], y = b.rows[i][j];
      // The last case is "%", since other operators have been turned away above.
      r.rows[i][j] = c == '+' ? x + y : c == '-' ? x - y : c == '/' ? x / y : x * y;
    }
  return r;
}

std::optional<std::uint64_t> matrix_product_work(const Matrix& a, const Matrix& b) {
  const std::uint64_t rows = a.rows.size(), inner = a.rows.front().size(), cols = b.rows.front().size();
  // This comparison by division cannot overflow as rows * cols might. With a cap of 100 and 30
  // rows, 100 / 30 is 3, so 4 columns (120 elements) are refused. Rows is at least 1 in a parsed
  // matrix.
  if (inner != b.rows.size()) return std::nullopt;
  // An n by 1 column times a 1 by n row has n squared elements.
  if (cols > script::ARRAY_ELEMENT_CAP / rows) return std::nullopt;
  const std::uint64_t elements = rows * cols;
  // A count too large for 64 bits is answered as the largest value, so it reads as very expensive
  // work instead of wrapping to a small number.
  if (inner > UINT64_MAX / elements) return UINT64_MAX;
  return elements * inner;
}

std::optional<std::array<double, 9>> quaternion_to_matrix(const std::array<double, 4>& q) {
  for (double x : q)
    if (!std::isfinite(x)) return std::nullopt;
  const float q0 = static_cast<float>(q[0]), q1 = static_cast<float>(q[1]), q2 = static_cast<float>(q[2]),
              q3 = static_cast<float>(q[3]);
  const float two = 2.0f, one = 1.0f;
  // The products are rounded as floats and only then widened, so results carry f32 precision. The
  // quaternion (1, 0, 0, 0) gives 2 * 1 - 1 = 1 on the diagonal and 0 elsewhere.
  const std::array<float, 9> m{
      two * (q0 * q0 + q1 * q1) - one, two * (q1 * q2 + q0 * q3),        two * (q1 * q3 - q0 * q2),
      two * (q1 * q2 - q0 * q3),        two * (q0 * q0 + q2 * q2) - one, two * (q0 * q1 + q2 * q3),
      two * (q1 * q3 + q0 * q2),        two * (q2 * q3 - q0 * q1),        two * (q0 * q0 + q3 * q3) - one,
  };
  std::array<double, 9> out{};
  for (std::size_t i = 0; i < 9; ++i) out[i] = m[i];
  return out;
}

std::array<double, 4> matrix_to_quaternion(const std::array<double, 9>& m) {
  auto at = [&m](int r, int c) { return m[static_cast<std::size_t>(r * 3 + c)]; };
  const double t = at(0, 0) + at(1, 1) + at(2, 2);
  std::array<double, 4> q{};
  // A positive trace means w is large enough to divide by, as s is 4w. The identity has t = 3, s =
  // 4 and gives (1, 0, 0, 0).
  if (t > 0) {
    const double s = 2 * std::sqrt(t + 1);
    return {s / 4, (at(2, 1) - at(1, 2)) / s, (at(0, 2) - at(2, 0)) / s, (at(1, 0) - at(0, 1)) / s};
  }
  // Otherwise the largest diagonal element picks the component to solve first, which keeps s away
  // from zero. A diagonal of 1, -1, -1 has t = -1 and s = 4, giving (0, 1, 0, 0).
  if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) {
    const double s = 2 * std::sqrt(1 + at(0, 0) - at(1, 1) - at(2, 2));
    q = {(at(2, 1) - at(1, 2)) / s, s / 4, (at(0, 1) + at(1, 0)) / s, (at(0, 2) + at(2, 0)) / s};
  } else if (at(1, 1) > at(2, 2)) {
    const double s = 2 * std::sqrt(1 + at(1, 1) - at(0, 0) - at(2, 2));
    q = {(at(0, 2) - at(2, 0)) / s, (at(0, 1) + at(1, 0)) / s, s / 4, (at(1, 2) + at(2, 1)) / s};
  } else {
    const double s = 2 * std::sqrt(1 + at(2, 2) - at(0, 0) - at(1, 1));
    q = {(at(1, 0) - at(0, 1)) / s, (at(0, 2) + at(2, 0)) / s, (at(1, 2) + at(2, 1)) / s, s / 4};
  }
  // A quaternion and its negative describe the same rotation, so the one with w not below 0 is
  // chosen.
  if (q[0] < 0)
    for (double& x : q) x = -x;
  return q;
}

std::vector<std::string> matrix_dump_lines(std::uint32_t array_id, const std::optional<Matrix>& m) {
  if (!m) return {fmt::format("Array {} is not a matrix", array_id)};
  std::vector<std::string> lines;
  lines.reserve(m->rows.size() + 1);
  lines.push_back(fmt::format("Matrix of array {}, {} by {}:", array_id, m->rows.size(), m->rows.front().size()));
  for (const auto& row : m->rows) {
    std::string line;
    // Right-aligned in 11 characters with 4 decimals, so columns line up until a number needs more
    // room: 1.5 takes five spaces and "1.5000".
    for (double e : row) line += fmt::format("{:11.4f}", e);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace ziz::game
