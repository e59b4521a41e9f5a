#pragma once
// Matrices and quaternions held in script arrays: a flat list of numbers is
// one row, a list of number lists is one row per inner list. Nothing is
// cached; every command reads its matrices from the array store again.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

struct Matrix {
  std::vector<std::vector<double>> rows;  // at least one, all of one non-zero length
  bool from_flat = false;                 // read from a flat list (then one row)
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// None when the value is no list array of numbers or of equal-length number
// lists. `walked` rises by the elements read on the way, for the step budget.
std::optional<Matrix> parse_matrix(const Game& game, const script::ScriptValue& value, std::uint64_t& walked);
// Rows times columns.
std::uint64_t matrix_elements(const Matrix& m);
// A flat one-row matrix as one new list, anything else as new row lists in a new list.
script::ScriptValue matrix_to_array(Game& game, const Matrix& m);
Matrix transpose_matrix(const Matrix& m);
// Operators "*", "+", "-", "/" with the element on the left; none for any other.
std::optional<Matrix> matrix_scalar_op(const Matrix& m, std::string_view op, double s);
// "+", "-", "/", "%" element by element ("%" multiplies), "*" the matrix product.
std::optional<Matrix> matrix_matrix_op(const Matrix& a, const Matrix& b, std::string_view op);
// The multiply-adds of the product A*B; none when there is no product, the
// shapes not fitting or the product holding more elements than an array may.
std::optional<std::uint64_t> matrix_product_work(const Matrix& a, const Matrix& b);
// Rows of the rotation the quaternion (q0, q1, q2, q3) gives, worked in f32;
// none when a component is not finite.
std::optional<std::array<double, 9>> quaternion_to_matrix(const std::array<double, 4>& q);
// (w, x, y, z) of a 3 by 3 rotation given row by row.
std::array<double, 4> matrix_to_quaternion(const std::array<double, 9>& m);
// The console lines that show the array as a matrix, or say it is none.
std::vector<std::string> matrix_dump_lines(std::uint32_t array_id, const std::optional<Matrix>& m);

}  // namespace ziz::game
