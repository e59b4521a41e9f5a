/*
 * Turns the structs of a save slot into text made of lines, each a key word, its values and a line
 * feed. `slot_text` appends to one string in a fixed order: lines that are there for every slot
 * come first, then those written only when the summary holds something for them. `slot_info_text`
 * writes the seven lines of "info.txt", whose "kind" and "written" lines slots.cpp reads back, so
 * their wording and place are a format and not just display. Floats pass through `fixed_text`, so
 * precision is chosen per field.
 */
#include "kzr/dizaviriz/slot_text.hpp"

#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "kzr/dizaviriz/text_lines.hpp"
#include "ziz/base/overloaded.hpp"
#include "ziz/base/unicode.hpp"

namespace kzr::dizaviriz {

std::string fixed_text(float value, int digits) {
  // fmt would write "nan", or "-nan" when the sign bit is set; this gives one spelling for both.
  // Infinities go on to fmt, which gives "inf" and "-inf".
  if (std::isnan(value)) return "NaN";
  // The float's exact value rounded once; fmt never goes through a shorter
  // decimal first.
  return fmt::format("{:.{}f}", value, digits);
}

std::string fixed_text(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  return fmt::format("{:.{}f}", value, digits);
}

namespace {

std::string triple(const Vec3& v) {
  return fmt::format("{} {} {}", fixed_text(v[0], 1), fixed_text(v[1], 1), fixed_text(v[2], 1));
}

// A line feed inside a name or place would begin a line of its own, and `parse_slot_info` lets the
// last "kind" line win: a place of "x\nkind auto" would turn a manual slot into an autosave.
std::string without_line_feeds(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

std::string slot_text(const SlotSummary& s) {
  std::string out = "quendar save 1\n";
  // Appends to `out` itself, so `format_to` through it and plain `out +=` can be mixed and the
  // text stays in call order.
  auto line = std::back_inserter(out);
  fmt::format_to(line, "place {}{:08X}\n", s.place_kind == PLACE_INTERIOR ? 'I' : 'W', s.place_id);
  fmt::format_to(line, "pos {}\n", triple(s.pos));
  fmt::format_to(line, "look {} {}\n", fixed_text(s.look[0], 4), fixed_text(s.look[1], 4));
  fmt::format_to(line, "outside {}\n", triple(s.outside));
  fmt::format_to(line, "hour {}\n", fixed_text(s.hour, 3));
  fmt::format_to(line, "health {}\n", fixed_text(s.health, 1));
  fmt::format_to(line, "gun {} {}\n", s.gun.first, s.gun.second);
  fmt::format_to(line, "kills {}\n", s.kills);
  if (!s.found.empty()) {
    out += "found";
    for (const auto& [x, y] : s.found) fmt::format_to(line, " {},{}", x, y);
    out += '\n';
  }
  if (s.items) fmt::format_to(line, "items {} {}\n", s.items->first, s.items->second);
  if (s.xp) fmt::format_to(line, "xp {} {}\n", s.xp->first, s.xp->second);
  if (s.radio) fmt::format_to(line, "radio {}\n", *s.radio);
  if (s.active) {
    // Text of nothing but white space counts as absent, so no bare "active" line is written.
    if (const std::string_view active = ziz::trim_white_space(*s.active); !active.empty())
      fmt::format_to(line, "active {}\n", active);
  }
  if (s.pins) fmt::format_to(line, "pins {}\n", *s.pins);
  if (s.skills) {
    fmt::format_to(line, "skills {}", s.skills->first);
    for (const std::uint32_t v : s.skills->second) fmt::format_to(line, " {}", v);
    out += '\n';
  }
  if (s.weapons) {
    fmt::format_to(line, "weapons {:08X}", s.weapons->first);
    for (const auto& [id, count] : s.weapons->second) fmt::format_to(line, " {:08X}:{}", id, count);
    out += '\n';
  }
  bool any_hotkey = false;
  for (const auto& h : s.hotkeys) any_hotkey = any_hotkey || h.has_value();
  if (any_hotkey) {
    out += "hotkeys";
    // The position names the key, so an empty one still takes its place as "0". With only index 2
    // set the line starts " 0 0 0000ABCD".
    for (const auto& h : s.hotkeys) {
      if (h)
        fmt::format_to(line, " {:08X}", *h);
      else
        out += " 0";
    }
    out += '\n';
  }
  for (const auto& [name, count] : s.ammo) fmt::format_to(line, "ammo {} {}\n", name, count);
  // At most 16 ids a line: 17 ids give a line of 16 and a line of one, and an empty list gives no
  // line.
  for (std::size_t i = 0; i < s.taken.size(); i += 16) {
    out += "taken";
    for (std::size_t j = i; j < s.taken.size() && j < i + 16; ++j) fmt::format_to(line, " {:08X}", s.taken[j]);
    out += '\n';
  }
  for (const SlotActor& a : s.actors)
    fmt::format_to(line, "actor {:08X} {} {} {} {}\n", a.id, triple(a.pos), fixed_text(a.angle, 4),
                   fixed_text(a.health, 1), a.state);
  return out;
}

namespace {

std::string kind_text(const SlotKind& kind) {
  return std::visit(ziz::Overloaded{
                        [](const AutoSlot&) -> std::string { return "auto"; },
                        [](const QuickSlot&) -> std::string { return "quick"; },
                        [](const ManualSlot& m) { return fmt::format("manual {}", m.number); },
                    },
                    kind);
}

}  // namespace

std::string slot_info_text(const SlotInfo& info) {
  // "written" has to stay last and end in a line feed: `is_complete` takes that as the sign that
  // the file is whole.
  return fmt::format("kind {}\nname {}\nlevel {}\nplace {}\nhour {}\nplayed {}\nwritten {}\n", kind_text(info.kind),
                     without_line_feeds(info.name), info.level, without_line_feeds(info.place),
                     fixed_text(info.hour, 3), fixed_text(info.played, 1), info.written);
}

std::string slot_display_name(const SlotKind& kind) {
  return std::visit(ziz::Overloaded{
                        [](const AutoSlot&) -> std::string { return "Autosave"; },
                        [](const QuickSlot&) -> std::string { return "Quicksave"; },
                        [](const ManualSlot& m) { return fmt::format("Save {}", m.number); },
                    },
                    kind);
}

std::uint64_t unix_seconds(std::chrono::system_clock::time_point when) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  // A negative count cast to unsigned would become a huge time, so anything before 1970 becomes 0.
  return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

std::uint64_t current_unix_seconds() { return unix_seconds(std::chrono::system_clock::now()); }

}  // namespace kzr::dizaviriz
