/*
 * Turns a cooked weapon text into a WeaponInfo by starting from the general default and letting
 * each line change it in turn, so the last usable line for a key wins. Lines are split into key
 * and rest and sent to one handler per key; a handler that cannot use its line leaves the record
 * alone, falls back to a fixed value or clears the field, depending on the key. Reading a file
 * adds a size limit, a UTF-8 check and the form number, and the fists get a built-in record when
 * their own file gives none.
 */
#include "kzr/dizaviriz/weapon_file.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "kzr/dizaviriz/platform.hpp"
#include "kzr/dizaviriz/text_lines.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/base/unicode.hpp"
#include "ziz/base/windows_1252.hpp"

namespace kzr::dizaviriz {

WeaponInfo default_weapon_info() { return WeaponInfo{}; }

// The clip of 0 and the reload of 0 are set directly here; the text keys cannot give them, since
// they raise a clip to 1 and a reload to 0.2.
WeaponInfo fists_weapon_info() {
  WeaponInfo w;
  w.name = "Fists";
  w.prefix = "h2h";
  w.melee = 0.55f;
  w.damage = 6.0f;
  w.clip = 0;
  w.delay = 0.63f;
  w.reload = 0.0f;
  w.form = FISTS;
  w.vats_first = 18.0f;
  return w;
}

namespace {

using Tokens = std::vector<std::string_view>;

// Tokens that are not numbers are skipped, not counted as 0, so later numbers move up: "a 0.5 -2"
// gives 0.5 and -2. Callers that need a fixed layout check the size of the result.
std::vector<float> numbers_of(const Tokens& tokens, std::size_t from) {
  std::vector<float> out;
  for (std::size_t i = from; i < tokens.size(); ++i) {
    if (auto v = ziz::parse_f32(tokens[i])) out.push_back(*v);
  }
  return out;
}

void apply_muzzle(WeaponInfo& w, std::string_view rest) {
  const Tokens t = white_space_tokens(rest);
  if (t.size() < 2) return;
  const std::vector<float> f = numbers_of(t, 2);
  // Nine for the rotation, three for the translation and one for the scale. The record is changed
  // only at the end, so a line with any other count keeps an earlier muzzle.
  if (f.size() != 13) return;
  // A 3 by 3 rotation given row after row, a translation and a scale, into
  // a column-major 4 by 4 transform.
  const float s = f[12];
  MuzzleInfo m;
  m.node = std::string(t[0]);
  m.number = ziz::parse_f32(t[1]).value_or(0.05f);
  // Each group of four is one column. Rows 1 2 3, 4 5 6, 7 8 9 with scale 2 give the first column
  // 2, 8, 14, 0. The translation is not scaled.
  m.transform = {f[0] * s, f[3] * s, f[6] * s, 0, f[1] * s, f[4] * s, f[7] * s, 0,
                 f[2] * s, f[5] * s, f[8] * s, 0, f[9],     f[10],    f[11],    1};
  w.muzzle = std::move(m);
}

// "-" holds the model's place when there is none, so that the tokens after it keep their
// positions.
std::optional<std::string> model_token(const Tokens& t) {
  if (t.size() < 2 || t[1] == "-") return std::nullopt;
  return std::string(t[1]);
}

void apply_projectile(WeaponInfo& w, std::string_view rest) {
  const Tokens t = white_space_tokens(rest);
  if (t.empty()) return;
  const auto id = ziz::parse_hex_u32(t[0]);
  if (!id) return;
  ProjectileInfo p;
  p.form = *id;
  p.model = model_token(t);
  // A missing kind becomes "Missile", and only the exact lower-case word "billboard" in fourth
  // place sets the flag below.
  p.kind = t.size() >= 3 ? std::string(t[2]) : "Missile";
  p.billboard = t.size() >= 4 && t[3] == "billboard";
  w.projectile = std::move(p);
}

std::uint32_t explosion_count(const Tokens& t, std::size_t i) {
  if (i >= t.size()) return 1;
  const auto v = ziz::parse_f32(t[i]);
  if (!v) return 1;
  // Raised to 1 first, which also replaces a NaN, and then brought into range: 0.2 gives 1, 2.7
  // gives 2 and 1e20 gives 4294967295.
  return ziz::saturate_cast<std::uint32_t>(at_least(*v, 1.0f));
}

void apply_explosion(WeaponInfo& w, std::string_view rest) {
  const Tokens t = white_space_tokens(rest);
  if (t.empty()) return;
  const auto id = ziz::parse_hex_u32(t[0]);
  if (!id) return;
  ExplosionInfo e;
  e.form = *id;
  e.model = model_token(t);
  e.number = t.size() >= 3 ? ziz::parse_f32(t[2]).value_or(300.0f) : 300.0f;
  e.count1 = explosion_count(t, 3);
  e.count2 = explosion_count(t, 4);
  w.explosion = std::move(e);
}

void apply_ammo_ids(WeaponInfo& w, std::string_view rest) {
  // A later line replaces the whole list instead of adding to it, and a line without ids leaves it
  // empty.
  w.ammo_ids.clear();
  for (;;) {
    const std::size_t comma = rest.find(',');
    if (auto id = ziz::parse_hex_u32(ziz::trim_white_space(rest.substr(0, comma)))) w.ammo_ids.push_back(*id);
    // This check has to come before the prefix is removed: npos + 1 wraps to 0, so nothing would
    // be removed and the loop would not end.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
}

void apply_sound(WeaponInfo& w, std::string_view rest) {
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos) return;
  const std::string_view event = rest.substr(0, space);
  std::string_view list = rest.substr(space + 1);
  std::vector<std::string> sounds;
  for (;;) {
    const std::size_t comma = list.find(',');
    // Items are neither trimmed nor dropped when empty: "a.wav,,b.wav" gives "sound/a.wav",
    // "sound/" and "sound/b.wav".
    sounds.push_back(fmt::format("sound/{}", list.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  w.sounds.insert_or_assign(std::string(event), std::move(sounds));
}

void apply_vats(WeaponInfo& w, std::string_view rest) {
  const std::vector<float> v = numbers_of(white_space_tokens(rest), 0);
  if (v.size() >= 1) w.vats_first = v[0];
  if (v.size() >= 2) w.vats_second = v[1];
  // The floors come after both numbers are in: "vats a 0.5 -2" sets 0.5 and -2, which become 1 and
  // 0.
  w.vats_first = at_least(w.vats_first, 1.0f);
  w.vats_second = at_least(w.vats_second, 0.0f);
}

// Keys match by exact case, and an unknown key falls through without effect. For damage, delay and
// reload an unreadable number keeps the current value, which may come from an earlier line;
// sight_fov goes back to 0 and melee is cleared.
void apply_line(WeaponInfo& w, std::string_view key, std::string_view rest) {
  const auto number_or = [&](float current) { return ziz::parse_f32(rest).value_or(current); };
  if (key == "name") {
    w.name = std::string(rest);
  } else if (key == "ammo") {
    w.ammo = std::string(rest);
  } else if (key == "prefix") {
    w.prefix = std::string(rest);
  } else if (key == "model") {
    w.model = std::string(rest);
  } else if (key == "ammo_ids") {
    apply_ammo_ids(w, rest);
  } else if (key == "clip") {
    // An unreadable number, or one too large for 32 bits, keeps the current clip, while 0 is
    // readable and becomes 1.
    w.clip = std::max<std::uint32_t>(ziz::parse_unsigned<std::uint32_t>(rest).value_or(w.clip), 1);
  } else if (key == "damage") {
    w.damage = number_or(w.damage);
  } else if (key == "delay") {
    w.delay = at_least(number_or(w.delay), 0.05f);
  } else if (key == "reload") {
    w.reload = at_least(number_or(w.reload), 0.2f);
  } else if (key == "sight_fov") {
    w.sight_fov = ziz::parse_f32(rest).value_or(0.0f);
  } else if (key == "melee") {
    const auto v = ziz::parse_f32(rest);
    w.melee = v && std::isfinite(*v) && *v > 0 ? v : std::nullopt;
  } else if (key == "vats") {
    apply_vats(w, rest);
  } else if (key == "sighting") {
    const std::vector<float> v = numbers_of(white_space_tokens(rest), 0);
    // Exactly three numbers are needed, counted after other tokens are dropped, so "1 x 2 3" is
    // taken and "1 2 3 4" is not.
    if (v.size() == 3) w.sighting = std::array<float, 3>{v[0], v[1], v[2]};
  } else if (key == "thrown") {
    w.thrown = true;
  } else if (key == "muzzle") {
    apply_muzzle(w, rest);
  } else if (key == "impact") {
    const Tokens t = white_space_tokens(rest);
    if (t.size() >= 3)
      w.impacts.insert_or_assign(std::string(t[0]),
                                 std::pair(std::string(t[1]), ziz::parse_f32(t[2]).value_or(0.5f)));
  } else if (key == "projectile") {
    apply_projectile(w, rest);
  } else if (key == "explosion") {
    apply_explosion(w, rest);
  } else if (key.starts_with("fp_") || key.starts_with("tp_")) {
    w.fp_tp_entries.insert_or_assign(std::string(key), std::string(rest));
  } else if (key == "sound") {
    apply_sound(w, rest);
  }
}

}  // namespace

WeaponInfo parse_weapon_text(std::string_view text) {
  WeaponInfo w = default_weapon_info();
  for (const std::string_view line : text_lines(text)) {
    const auto [key, rest] = split_key(line);
    // The shortest keys that apply_line takes are "fp_" and "tp_" alone, so this skips blank lines
    // and short keys without losing a usable one.
    if (key.size() < 3) continue;
    apply_line(w, key, rest);
  }
  return w;
}

std::filesystem::path weapon_file_path(const std::filesystem::path& cooked, FormId form) {
  return cooked / "weapon" / fmt::format("{:08X}.txt", form);
}

namespace {

// A weapon file is a few dozen short lines.
constexpr ReadLimit WEAPON_FILE_LIMIT{.kind = "a weapon file", .max_bytes = 1024 * 1024};

std::optional<WeaponInfo> read_parsed(const std::filesystem::path& cooked, FormId form) {
  auto text = read_file(weapon_file_path(cooked, form), WEAPON_FILE_LIMIT);
  if (!text || !ziz::is_valid_utf8(*text)) return std::nullopt;
  WeaponInfo w = parse_weapon_text(*text);
  // No key in the text sets the form; it comes from the form that named the file.
  w.form = form;
  return w;
}

}  // namespace

std::optional<WeaponInfo> read_weapon_file(const std::filesystem::path& cooked, FormId form) {
  if (auto w = read_parsed(cooked, form)) return w;
  if (form != FISTS) return std::nullopt;
  // The fists have no file of their own in most cooks; they take the equip
  // sound of the first of the unarmed weapons that has a file.
  WeaponInfo fists = fists_weapon_info();
  for (const FormId source : FISTS_SOUND_SOURCES) {
    const auto other = read_parsed(cooked, source);
    if (!other) continue;
    if (auto equip = other->sounds.find("equip"); equip != other->sounds.end())
      fists.sounds.insert_or_assign("equip", equip->second);
    // The first source that can be read ends the search even when it has no equip sound; the next
    // one is tried only when a file gives no record.
    break;
  }
  return fists;
}

}  // namespace kzr::dizaviriz
