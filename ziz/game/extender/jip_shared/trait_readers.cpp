/*
 * Turns a trait index into a subrecord, a field in it and a scale, and answers a double. The small
 * helpers chain by pointer: each passes a null on, and number() turns a null or a non-number into
 * 0, so a missing record, subrecord, field or list item needs no check in the readers. The readers
 * never consult the overrides; a caller that wants a setter's value asks trait_override first.
 */
#include "ziz/game/extender/jip_shared/trait_readers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "ziz/game/extender/traits/value_readers.hpp"
#include "ziz/game/runs/shared_ops.hpp"
#include "ziz/game/state/game.hpp"

namespace ziz::game {

namespace {

// Packs the four characters with the first in the lowest byte, so "DATA" becomes 0x41544144. The
// tag must have at least four characters. The cast to an unsigned byte keeps a character above
// 0x7F from spreading its sign into the higher bytes.
constexpr std::uint32_t tag_code(std::string_view tag) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[0])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(tag[3])) << 24;
}

const esm::Value* subrecord(const Game& game, FormId form, std::string_view tag) {
  return clone_chain_subrecord(game, form, tag_code(tag));
}

// Null for a null or non-object value as well as for an absent name. The pointer leads into the
// record's own value, so it must not outlive that.
const esm::Value* member(const esm::Value* v, std::string_view name) {
  if (v == nullptr || !v->is_object()) return nullptr;
  auto it = v->find(name);
  return it == v->end() ? nullptr : &*it;
}

// The bounds check here is what lets callers pass an index computed from command arguments.
const esm::Value* item(const esm::Value* v, std::size_t i) {
  if (v == nullptr || !v->is_array() || i >= v->size()) return nullptr;
  return &(*v)[i];
}

double number(const esm::Value* v) {
  if (v == nullptr || !v->is_number()) return 0;
  // Unsigned is tested before integer so that a value above the signed 64-bit range is not read
  // through int64.
  if (v->is_number_unsigned()) return static_cast<double>(v->get<std::uint64_t>());
  if (v->is_number_integer()) return static_cast<double>(v->get<std::int64_t>());
  return v->get<double>();
}

double field(const Game& game, FormId form, std::string_view tag, std::string_view name) {
  return number(member(subrecord(game, form, tag), name));
}

// The first key frame of a list subrecord.
double first_item(const Game& game, FormId form, std::string_view tag, std::string_view name) {
  return number(member(item(subrecord(game, form, tag), 0), name));
}

double rgb(const esm::Value* color) {
  // Three decimal digits per component: red 4, green 5, blue 6 give 4005006. An absent component
  // counts as 0.
  return number(member(color, "red")) * 1000000 + number(member(color, "green")) * 1000 +
         number(member(color, "blue"));
}

}  // namespace

std::optional<double> trait_override(FormId form, const Game& game, TraitKind kind, std::uint64_t index) {
  // The kind is part of the key because the same index means a different trait in each family. An
  // override of 0 is still returned as a value, distinct from nullopt.
  auto it = game.numeric_trait_edits.find({form, static_cast<std::uint8_t>(kind), index});
  if (it == game.numeric_trait_edits.end()) return std::nullopt;
  return it->second;
}

double weather_trait_numeric(const Game& game, FormId weather, std::uint64_t index) {
  // DATA bytes 4 to 12, each a fraction of 255 except the transition delta.
  static constexpr std::array<std::string_view, 9> DATA_BYTES{
      "wind_speed",          "trans_delta",           "sun_glare",
      "sun_damage",          "precipitation_begin_fade_in", "precipitation_end_fade_out",
      "lightning_begin_fade_in", "lightning_end_fade_out", "lightning_frequency"};
  static constexpr std::array<std::string_view, 6> FOG{"day_near",  "day_far",   "night_near",
                                                       "night_far", "day_power", "night_power"};
  // The range tests run in ascending order, and each subtraction below relies on the smaller
  // indexes having returned already.
  if (index <= 3) return number(item(subrecord(game, weather, "ONAM"), index)) / 2550;
  if (index <= 12) {
    const double v = field(game, weather, "DATA", DATA_BYTES[index - 4]);
    // Index 5, the transition delta, is in thousandths: 250 gives 0.25, while a wind speed of 51
    // gives 51 / 255 = 0.2.
    return index == 5 ? v / 1000 : v / 255;
  }
  if (index == 13) {
    const esm::Value* flags = member(subrecord(game, weather, "DATA"), "flags");
    return number(member(flags, "value"));
  }
  if (index == 14) {
    // This colour is an array of three numbers, not an object with named components, so rgb()
    // cannot read it.
    const esm::Value* color = member(subrecord(game, weather, "DATA"), "lightning_color");
    return number(item(color, 0)) * 1000000 + number(item(color, 1)) * 1000 + number(item(color, 2));
  }
  if (index <= 20) return field(game, weather, "FNAM", FOG[index - 15]);
  return 0;
}

double weather_color(const Game& game, FormId weather, std::int64_t color_type, std::int64_t time,
                     std::int64_t cloud_layer) {
  const bool cloud = color_type == 2;
  // Both lists are flat, six times of day per group. Cloud layer 7 is clamped to 3, so time 1
  // reads item 1 + 3 × 6 = 19 of PNAM. Colour types are not clamped.
  const std::int64_t group = cloud ? std::clamp<std::int64_t>(cloud_layer, 0, 3) : color_type;
  const std::int64_t at = time + group * 6;
  // Must come before the cast to size_t, which would turn a negative into a huge index. Positions
  // past the end are left to item().
  if (at < 0) return 0;
  return rgb(item(subrecord(game, weather, cloud ? "PNAM" : "NAM0"), static_cast<std::size_t>(at)));
}

double imagespace_trait(const Game& game, FormId imagespace, std::uint64_t index) {
  static constexpr std::array<std::string_view, 14> DNAM_FIELDS{
      "eye_adapt_speed", "blur_radius",     "blur_passes",   "emissive_mult",  "target_lum",
      "upper_lum_clamp", "bright_scale",    "bright_clamp",  "lum_ramp_no_tex", "lum_ramp_min",
      "lum_ramp_max",    "sunlight_dimmer", "grass_dimmer",  "tree_dimmer"};
  const esm::Value* dnam = subrecord(game, imagespace, "DNAM");
  if (index < DNAM_FIELDS.size()) return number(member(dnam, DNAM_FIELDS[index]));
  // From index 14 on, the value is the float at index - 14 of the unnamed remainder. The min keeps
  // a large index from wrapping where size_t is narrower than 64 bits.
  const double v = rest_float_field(dnam, static_cast<std::size_t>(std::min<std::uint64_t>(index - 14, SIZE_MAX)));
  // The tint and fade colours are stored as fractions; the commands answer bytes.
  const bool color = (index >= 21 && index <= 23) || (index >= 29 && index <= 31);
  // Rounding goes half away from zero: 0.5 is 127.5 and answers 128, -0.5 answers -128.
  return color ? std::round(v * 255) : v;
}

double imagespace_modifier_trait(const Game& game, FormId modifier, std::uint64_t index) {
  static constexpr std::array<std::string_view, 9> VALUE_LISTS{"RNAM", "SNAM", "UNAM", "NAM1", "NAM2",
                                                              "WNAM", "XNAM", "YNAM", "NAM4"};
  static constexpr std::array<std::string_view, 4> RGBA{"red", "green", "blue", "alpha"};
  if (index == 0) return field(game, modifier, "DNAM", "duration");
  // Indexes 1 and 2 are floats 49 and 50 of the remainder.
  if (index == 1 || index == 2) return rest_float_field(subrecord(game, modifier, "DNAM"), 48 + index);
  if (index <= 44) {
    // The key-frame lists "\0IAD" to "\x14IAD" and "@IAD" to "TIAD".
    const std::uint64_t first = index % 2 == 1 ? (index - 3) / 2 : 64 + (index - 4) / 2;
    const char tag[4] = {static_cast<char>(first), 'I', 'A', 'D'};
    // The length is given explicitly: the array has no terminator, and at index 3 its first byte
    // is itself a zero.
    return first_item(game, modifier, std::string_view(tag, 4), "value");
  }
  if (index == 45) return first_item(game, modifier, "BNAM", "value");
  if (index == 46) return first_item(game, modifier, "VNAM", "value");
  // Colour components are scaled to bytes without rounding, so 0.5 answers 127.5; the alpha at 50
  // is scaled too, but the one at 54 is not.
  if (index <= 50) return first_item(game, modifier, "TNAM", RGBA[index - 47]) * 255;
  if (index <= 53) return first_item(game, modifier, "NAM3", RGBA[index - 51]) * 255;
  if (index == 54) return first_item(game, modifier, "NAM3", "alpha");
  if (index <= 63) return first_item(game, modifier, VALUE_LISTS[index - 55], "value");
  if (index == 64) return field(game, modifier, "DNAM", "animatable");
  return 0;
}

double sound_trait_numeric(const Game& game, FormId sound, std::uint64_t index) {
  // Looked up once and shared by the cases; when it is null, each field reads as 0.
  const esm::Value* sndd = subrecord(game, sound, "SNDD");
  const auto f = [&](std::string_view name) { return number(member(sndd, name)); };
  switch (index) {
    case 0: return f("min_attenuation_distance") * 5;
    case 1: return f("max_attenuation_distance") * 100;
    case 2: return f("frequency_adjustment_percent");
    case 3: return f("static_attenuation_cdb") / -100;  // a missing value so gives -0.0
    case 4: return f("stop_time");
    case 5: return f("start_time");
    case 6: case 7: case 8: case 9: case 10:
      // Indexes 6 to 10 are the five points of the curve.
      return number(item(member(sndd, "attenuation_curve"), index - 6));
    case 11: return f("reverb_attenuation_control");
    case 12: return f("priority");
    default: return 0;
  }
}

std::string sound_source_file(const Game& game, FormId sound) {
  const esm::Value* v = subrecord(game, sound, "FNAM");
  // A value that is not text, such as a number, also gives the empty string.
  return v != nullptr && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace ziz::game
