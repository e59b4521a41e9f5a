#pragma once
// The ten named easing curves of the extender's easing commands, in their
// three modes: ease in, ease out, ease in and out.

#include <array>
#include <cstdint>
#include <string_view>

namespace ziz::game {

struct EasingCurve {
  std::string_view name;  // lower case
  double (*in)(double t);
};
extern const std::array<EasingCurve, 10> EASING_CURVES;

// Mode 0 eases in, 1 out, 2 (and any other value) in and out. The name is
// compared in ASCII lower case; an unknown or empty name gives -1. The
// progress is not clamped here.
double apply_easing(double t, std::string_view name, std::int64_t mode);

}  // namespace ziz::game
