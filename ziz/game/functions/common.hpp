#pragma once
// Small rules the function families share.

#include <cmath>
#include <cstdint>
#include <string>

#include "ziz/base/numeric.hpp"
#include "ziz/base/result.hpp"
#include "ziz/game/runs/script_call.hpp"
#include "ziz/sim/world/errors.hpp"

namespace ziz::game {

// A world error becomes the function's error, its text unchanged.
[[nodiscard]] inline std::unexpected<Error> world_error(const sim::SimError& e) { return fail_text(e.message()); }

// A number as a switch: anything but 0 is on, not-a-number included.
constexpr bool is_on(double x) { return x != 0; }

// An optional number with its default; the error of a missing or wrong
// argument is dropped (its mismatch stays noted).
inline bool arg_flag_or(CallArgs args, std::size_t i, bool fallback) {
  auto v = arg_number(args, i);
  return v ? is_on(*v) : fallback;
}

inline std::int32_t to_i32(double x) { return saturate_cast<std::int32_t>(x); }
inline std::uint32_t to_u32(double x) { return saturate_cast<std::uint32_t>(x); }

inline constexpr CallValue ZERO = CallValue::num(0);

}  // namespace ziz::game

namespace ziz::snap {
struct GameData;
}

namespace ziz::game {

// Whether the game data knows the form as a record of the four-letter type.
bool has_record_type(const snap::GameData& data, FormId form, std::string_view type);
// Whether the game data knows the form's record type at all.
bool has_any_record_type(const snap::GameData& data, FormId form);

}  // namespace ziz::game
