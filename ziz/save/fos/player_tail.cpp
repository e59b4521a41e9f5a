/*
 * Finds the player's data in the back part of the reference body by looking for marker bytes and
 * for '|' separators at fixed distances. A match on shape is a candidate; the counts, form ids or
 * ranges behind it are then checked, and a search without a match gives an empty or absent result.
 * Perk lists and actor-value lists are found from their end: the code guesses a count, steps back
 * by the entry size and goes on when the stored count agrees. find_active_effects depends on the
 * end that find_teammate_perks returns.
 */
#include "ziz/save/fos/player_tail.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <numeric>

#include "ziz/base/actor_values.hpp"
#include "ziz/save/fos/fields.hpp"

namespace ziz::save {
using namespace detail;
namespace {

constexpr std::uint8_t SEP = '|';
constexpr std::array<std::uint8_t, 5> DEADDEAD = {0xAD, 0xDE, 0xAD, 0xDE, SEP};
constexpr std::array<std::uint8_t, 13> AV_MARKER = {0xFF, 0xFF, SEP, 0xFF, 0xFF, SEP, 0x00, SEP,
                                                    0x01, 0x01, 0x00, 0x00, SEP};
constexpr std::array<std::uint8_t, 25> EMPTY_MARKER = {0, 0, 0, 0, SEP, 0, 0, 0, 0, SEP, 0, 0, 0,
                                                       0, SEP, 0, 0, 0, 0, SEP, 0, 0, 0, 0, SEP};
constexpr std::array<std::uint8_t, 8> ZERO_PAIRS_4 = {0, SEP, 0, SEP, 0, SEP, 0, SEP};
constexpr std::array<std::uint8_t, 6> TEAMMATE_HEAD = {0, SEP, 1, SEP, 1, SEP};

// The fields that lead up to the equipped weapon's magazine.
constexpr std::uint8_t MAGAZINE_WIDTHS[] = {
    1, 1, 1, 1, 1, 1, 1, 1, 4, 4, 1, 1, 3, 3, 4, 4, 4, 3, 1, 4, 3, 4, 4, 4, 1, 2,
    4, 4, 3, 3, 3, 3, 3, 1, 4, 1, 1, 1, 4, 4, 4, 1, 12, 4, 1, 1, 1, 2, 12, 1, 1, 1,
    1, 4, 1, 4, 4, 1, 1, 1, 2, 4, 1, 4, 4, 1, 1, 4, 4, 4, 4, 1, 3, 3, 3, 3, 4};
static_assert(std::size(MAGAZINE_WIDTHS) == 77);
static_assert(std::accumulate(std::begin(MAGAZINE_WIDTHS), std::end(MAGAZINE_WIDTHS), 0) == 209);
// This field and the last are read as 4-byte words, so their table entries must stay 4.
constexpr std::size_t MAGAZINE_FLAG_FIELD = 70;

// Note list closings: four bytes and five words, or a counted triple list
// between two bytes and five words.
constexpr std::uint8_t NOTE_CLOSING_BYTES[] = {1, 1, 1, 1, 4, 4, 4, 4, 4};
constexpr std::uint8_t NOTE_CLOSING_TAIL[] = {1, 1, 4, 4, 4, 4, 4};
constexpr std::uint8_t NOTE_TRIPLE[] = {4, 4, 2};
constexpr std::uint8_t NOTE_LINK[] = {3, 1, 1};
constexpr std::uint8_t NOTE_PAIR[] = {3, 1};
constexpr std::uint8_t ONE_BYTE[] = {1};

bool matches_at(ByteSpan bytes, std::size_t pos, std::span<const std::uint8_t> pattern) {
  return pos <= bytes.size() && pattern.size() <= bytes.size() - pos &&
         std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos));
}

std::optional<std::size_t> find_first(ByteSpan bytes, std::span<const std::uint8_t> pattern) {
  const auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  if (it == bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - bytes.begin());
}

// The end of the occurrence that ends latest.
std::optional<std::size_t> end_of_last(ByteSpan bytes, std::span<const std::uint8_t> pattern) {
  const auto it = std::find_end(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  if (it == bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - bytes.begin()) + pattern.size();
}

bool sep_at(ByteSpan bytes, std::size_t pos) { return pos < bytes.size() && bytes[pos] == SEP; }

// Separators before and after a candidate x: seven fields before it and
// eleven 3-byte slots from it. The caller keeps x within [28, size - 44].
bool field_pattern(ByteSpan bytes, std::size_t x) {
  // With x = 28 the separators stand at 0, 5, 10, 15, 20, 22 and 27: four 4-byte fields, one of 1
  // byte, one of 4.
  for (std::size_t back : {28, 23, 18, 13, 8, 6, 1})
    if (!sep_at(bytes, x - back)) return false;
  for (std::size_t k = 0; k < 11; ++k)
    if (!sep_at(bytes, x + 3 + 4 * k)) return false;
  return true;
}

std::optional<std::uint32_t> resolved_form(const FosSave& save, PackedRefId ref) {
  auto id = resolve_ref_id(save, ref);
  return id ? *id : std::nullopt;
}

// `count` entries of RefId, '|', rank, '|' from `start`; every RefId must
// give a form and every rank lie in 1..20.
std::optional<std::vector<RankedForm>> ranked_entries(const FosSave& save, ByteSpan bytes, std::size_t start,
                                                      std::uint32_t count) {
  // The start is a guess by the caller, so one bad entry rejects the whole list instead of
  // shortening it.
  FosReader r(bytes, start);
  std::vector<RankedForm> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto ref = ref_field(r);
    if (!ref) return std::nullopt;
    auto rank = u8_field(r);
    if (!rank || *rank < 1 || *rank > 20) return std::nullopt;
    auto form = resolved_form(save, *ref);
    if (!form) return std::nullopt;
    out.push_back({form, *rank});
  }
  return out;
}

// A counted field list `count_field` ≤ `limit`, each element the widths given.
bool skip_counted(FosReader& r, std::uint32_t limit, std::span<const std::uint8_t> widths) {
  auto n = count_field(r);
  if (!n || *n > limit) return false;
  for (std::uint32_t i = 0; i < *n; ++i)
    if (!skip_fields(r, widths)) return false;
  return true;
}

bool zero_count(FosReader& r) {
  auto n = count_field(r);
  return n && *n == 0;
}

std::optional<std::vector<std::uint32_t>> notes_at(const FosSave& save, ByteSpan bytes, std::size_t pos) {
  FosReader r(bytes, pos);
  if (!zero_count(r)) return std::nullopt;
  auto e = count_field(r);
  if (!e || *e > 512) return std::nullopt;
  std::vector<std::uint32_t> notes;
  for (std::uint32_t i = 0; i < *e; ++i) {
    auto ref = ref_field(r);
    if (!ref) return std::nullopt;
    auto form = resolved_form(save, *ref);
    if (!form) return std::nullopt;
    if (std::ranges::find(notes, *form) == notes.end()) notes.push_back(*form);
  }
  if (!zero_count(r) || !skip_counted(r, 1024, NOTE_LINK) || !skip_counted(r, 512, NOTE_PAIR))
    return std::nullopt;
  // Tried on a copy, so that a failure leaves r at the start of the closing for the second form.
  FosReader closing = r;
  if (skip_fields(closing, NOTE_CLOSING_BYTES)) return notes;
  if (!skip_fields(r, ONE_BYTE) || !skip_counted(r, 64, NOTE_TRIPLE) ||
      !skip_fields(r, NOTE_CLOSING_TAIL))
    return std::nullopt;
  return notes;
}

std::optional<ActiveEffect> active_effect(const FosSave& save, FosReader& r) {
  auto step = [&]() -> Result<ActiveEffect> {
    ActiveEffect e;
    e.source = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
    e.effect_index = ZIZ_TRY(u8_field(r));
    ZIZ_TRY(count_field(r));
    const std::uint32_t size = ZIZ_TRY(count_field(r));
    // The fields from here on take 46 bytes with their separators: 5 + 10 + 5 + 5 + 5 + 4 + 4 + 4
    // + 4. A smaller size would make size - 46 wrap.
    if (size < 46 || size > 4096) return fail("effect block size");
    e.elapsed = ZIZ_TRY(f32_field(r));
    static constexpr std::uint8_t FIVE_BYTES[] = {1, 1, 1, 1, 1};
    ZIZ_TRY(skip_fields(r, FIVE_BYTES));
    e.magnitude = ZIZ_TRY(f32_field(r));
    e.duration = ZIZ_TRY(f32_field(r));
    ZIZ_TRY(u32_field(r));
    e.ref_1 = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
    ZIZ_TRY(ref_field(r));
    static constexpr std::uint8_t THREE[] = {3};
    ZIZ_TRY(skip_fields(r, THREE));
    e.ref_3 = form_id_or_none(save, ZIZ_TRY(ref_field(r)));
    ZIZ_TRY(r.skip(size - 46));
    return e;
  };
  auto e = step();
  if (!e) return std::nullopt;
  return *e;
}

std::optional<std::vector<ActiveEffect>> effects_at(const FosSave& save, ByteSpan bytes, std::size_t start) {
  FosReader r(bytes, start);
  auto c = count_field(r);
  if (!c || *c < 1 || *c > 512) return std::nullopt;
  std::vector<ActiveEffect> out;
  out.reserve(std::min<std::uint32_t>(*c, 64));
  for (std::uint32_t i = 0; i < *c; ++i) {
    auto e = active_effect(save, r);
    if (!e) return std::nullopt;
    out.push_back(*e);
  }
  // The list must end exactly at the end of the span; this is what rejects a start that merely
  // happens to parse.
  if (r.position() != bytes.size()) return std::nullopt;
  return out;
}

}  // namespace

// Checks for an encoded count and its '|' right before pos and gives the offset where they start.
// Below 64 the count is one byte, count × 4; up to 0x3FFF it is two, low byte first, holding count
// × 4 + 1. So 5 is stored as 20, and 100 as 401, the bytes 0x91 0x01.
std::optional<std::size_t> vsval_count_before(ByteSpan bytes, std::size_t pos, std::uint32_t count) {
  if (pos > bytes.size()) return std::nullopt;
  if (count < 64) {
    if (pos < 2 || bytes[pos - 2] != count * 4 || bytes[pos - 1] != SEP) return std::nullopt;
    return pos - 2;
  }
  if (count > 0x3FFF) return std::nullopt;
  if (pos < 3 || bytes[pos - 3] != ((count * 4 + 1) & 0xFF) || bytes[pos - 2] != (count >> 6) ||
      bytes[pos - 1] != SEP)
    return std::nullopt;
  return pos - 3;
}

std::optional<std::size_t> find_av_marker(ByteSpan bytes) { return find_first(bytes, AV_MARKER); }

std::optional<AvEntryList> find_av_entry_list(ByteSpan bytes, std::size_t end) {
  if (end > bytes.size()) return std::nullopt;
  // Longest first, 7 bytes an entry. With end = 100 and c = 3 the entries start at 79 and the
  // count, byte 12 and '|', at 77.
  for (std::uint32_t c = ACTOR_VALUE_COUNT; c >= 1; --c) {
    if (end < 7 * std::size_t{c}) continue;
    const std::size_t s = end - 7 * std::size_t{c};
    const auto start = vsval_count_before(bytes, s, c);
    // A count that does not open the span must follow a separator, or it could be the last byte of
    // a wider field.
    if (!start || (*start > 0 && bytes[*start - 1] != SEP)) continue;
    AvEntryList list{{}, *start};
    std::bitset<ACTOR_VALUE_COUNT> seen;
    for (std::uint32_t i = 0; i < c; ++i) {
      const std::size_t p = s + 7 * std::size_t{i};
      const std::uint8_t index = bytes[p];
      if (index >= ACTOR_VALUE_COUNT || seen[index] || bytes[p + 1] != SEP || bytes[p + 6] != SEP) break;
      const float value = *FosReader(bytes, p + 2).read_f32();
      if (!std::isfinite(value)) break;
      seen.set(index);
      list.entries.push_back({index, value});
    }
    if (list.entries.size() == c) return list;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> find_weapon_magazine(ByteSpan tail) {
  FosReader r(tail);
  std::uint32_t flag = 0, magazine = 0;
  for (std::size_t i = 0; i < std::size(MAGAZINE_WIDTHS); ++i) {
    // The walk is by position: fields other than the flag and the last are stepped over, and a
    // tail that ends early gives nothing.
    if (i == MAGAZINE_FLAG_FIELD || i + 1 == std::size(MAGAZINE_WIDTHS)) {
      const auto word = u32_field(r);
      if (!word) return std::nullopt;
      (i == MAGAZINE_FLAG_FIELD ? flag : magazine) = *word;
    } else if (!skip_fields(r, std::span(&MAGAZINE_WIDTHS[i], 1))) {
      return std::nullopt;
    }
  }
  if (flag == 0xFFFFFFFF) return std::nullopt;
  return magazine;
}

std::vector<AvEntry> find_base_av_overrides(ByteSpan tail) {
  if (tail.size() <= 12) return {};
  const auto marker = find_av_marker(tail);
  if (!marker) return {};
  auto list = find_av_entry_list(tail, *marker);
  return list ? std::move(list->entries) : std::vector<AvEntry>{};
}

std::vector<std::uint32_t> find_notes(const FosSave& save, ByteSpan bytes) {
  const auto i = end_of_last(bytes, DEADDEAD);
  if (!i || bytes.size() < *i + 107) return {};
  // Starting 28 past the marker keeps the separators that field_pattern looks for behind x from
  // falling before the marker's end.
  for (std::size_t x = *i + 28; x + 44 < bytes.size(); ++x) {
    if (!field_pattern(bytes, x)) continue;
    if (auto notes = notes_at(save, bytes, x + 44)) return std::move(*notes);
  }
  return {};
}

std::optional<bool> find_power_armor_flag(const FosSave& save, ByteSpan bytes) {
  const auto i = end_of_last(bytes, DEADDEAD);
  if (!i || bytes.size() < *i + 104) return std::nullopt;
  std::optional<bool> found;
  for (std::size_t q = *i + 60; q + 44 <= bytes.size(); ++q) {
    bool shape = true;
    // Offsets 47 and 45 enclose the one-byte flag read below at q - 46; 60 is the farthest, which
    // is why q starts 60 past the marker.
    for (std::size_t back : {33, 38, 43, 45, 47, 49, 51, 53, 55, 60}) shape = shape && sep_at(bytes, q - back);
    if (!shape || !field_pattern(bytes, q)) continue;
    bool slots = true;
    for (std::size_t k = 0; k < 11 && slots; ++k)
      slots = resolve_ref_id(save, *FosReader(bytes, q + 4 * k).read_ref_id()).has_value();
    if (!slots) continue;
    const std::uint8_t flag = bytes[q - 46];
    if (found || flag > 1) return std::nullopt;  // a second match or a flag of no meaning
    found = flag == 1;
  }
  return found;
}

std::vector<RankedForm> find_perks(const FosSave& save, ByteSpan tail) {
  const std::size_t len = tail.size();
  if (len < 85) return {};
  const std::size_t j = find_first(tail, DEADDEAD).value_or(0);
  std::size_t b = len - 60;
  if (j >= b) return {};
  // b is the latest place the empty marker may end, so it may start no later than b - 25; the
  // condition also keeps that from dropping below j.
  while (b >= j + 25) {
    // The empty marker that ends latest, no later than b.
    std::optional<std::size_t> found;
    for (std::size_t e = b - 25;; --e) {
      if (matches_at(tail, e, EMPTY_MARKER)) {
        found = e;
        break;
      }
      if (e == j) break;
    }
    if (!found) return {};
    const std::size_t e = *found;

    // Offsets at which the perk list may end. What lies between it and the marker is either four
    // zero fields, or a zero field, a counted list of 13-byte entries and two zero fields.
    std::vector<std::size_t> ends;
    if (e >= 8 && matches_at(tail, e - 8, ZERO_PAIRS_4)) ends.push_back(e - 8);
    if (e >= 4 && matches_at(tail, e - 4, std::span(ZERO_PAIRS_4).first(4))) {
      const std::size_t p = e - 4;
      for (std::size_t k = 1; k <= 16 && 13 * k <= p; ++k) {
        // With e = 100 and k = 2 the entries start at 96 - 26 = 70 and the head at 66, which
        // becomes a candidate end of the perks.
        const std::size_t m = p - 13 * k;
        if (m < 4) continue;
        const std::array<std::uint8_t, 4> head = {0, SEP, static_cast<std::uint8_t>(k * 4), SEP};
        if (!matches_at(tail, m - 4, head)) continue;
        bool entries = true;
        for (std::size_t n = 0; n < k && entries; ++n) {
          const std::size_t at = m + 13 * n;
          entries = tail[at + 4] == SEP && tail[at + 9] == SEP && tail[at + 12] == SEP;
        }
        if (entries) ends.push_back(m - 4);
      }
    }
    for (std::size_t f : ends) {
      // A perk is 6 bytes: RefId, '|', rank, '|'. Counts are tried from 1 up, and the stored count
      // must agree with the distance stepped back.
      for (std::uint32_t k = 1; k <= 512 && 6 * std::size_t{k} <= f; ++k) {
        const std::size_t first = f - 6 * std::size_t{k};
        const auto s = vsval_count_before(tail, first, k);
        if (!s) continue;
        // Two one-byte fields and the separators around them must stand before the count, unless
        // it lies too near the front for that.
        if (*s > 4 && !(tail[*s - 1] == SEP && tail[*s - 3] == SEP && tail[*s - 5] == SEP)) continue;
        if (auto perks = ranked_entries(save, tail, first, k)) return std::move(*perks);
      }
    }
    // The next marker may start at e - 1 at the latest, so the loop moves down and ends after e =
    // j.
    b = e + 24;
  }
  return {};
}

std::optional<TeammatePerks> find_teammate_perks(const FosSave& save, ByteSpan tail) {
  const std::size_t len = tail.size();
  // The block closes with 54 bytes, separators included: this 6-byte head, eight 4-byte fields and
  // four 1-byte fields, 6 + 40 + 8.
  if (len < 56 || !matches_at(tail, len - 54, TEAMMATE_HEAD)) return std::nullopt;
  for (std::size_t back : {44, 39, 34, 29, 24, 19, 14, 9, 7, 5, 3, 1})
    if (!sep_at(tail, len - back)) return std::nullopt;
  // A zero count at len - 56 is an empty list. Three 4-byte fields stand before it, 15 bytes with
  // separators, so the end given is len - 71.
  if (len >= 71 && tail[len - 56] == 0 && sep_at(tail, len - 55) && sep_at(tail, len - 57) &&
      sep_at(tail, len - 62) && sep_at(tail, len - 67))
    return TeammatePerks{len - 71, {}};
  for (std::uint32_t i = 1; i <= 64 && 6 * std::size_t{i} <= len - 54; ++i) {
    const std::size_t first = len - 54 - 6 * std::size_t{i};
    const auto s = vsval_count_before(tail, first, i);
    // The same three fields are needed before a filled list, which is why the end given is *s -
    // 15.
    if (!s || *s <= 14 || !sep_at(tail, *s - 1) || !sep_at(tail, *s - 6) || !sep_at(tail, *s - 11)) continue;
    if (auto perks = ranked_entries(save, tail, first, i)) return TeammatePerks{*s - 15, std::move(*perks)};
  }
  return std::nullopt;
}

std::vector<ActiveEffect> find_active_effects(const FosSave& save, ByteSpan tail, std::size_t end) {
  if (end < 2 || end > tail.size()) return {};
  const ByteSpan view = tail.first(end);
  // The search goes back at most 32768 bytes, and the earliest start whose list runs exactly to
  // end wins.
  for (std::size_t s = end > 32768 ? end - 32768 : 0; s < end; ++s) {
    // A count up to 512 takes one or two bytes, so its '|' is at s + 1 or s + 2; other starts are
    // passed over before the costlier parse.
    if (!sep_at(view, s + 1) && !sep_at(view, s + 2)) continue;
    if (auto effects = effects_at(save, view, s)) return std::move(*effects);
  }
  return {};
}

}  // namespace ziz::save
