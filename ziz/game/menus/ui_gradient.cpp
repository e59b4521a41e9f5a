/*
 * Turns script arguments into timed trait changes, applies each one's first state and keeps those
 * still pending or unfinished in the list held by the menu UI state. Two functions without side
 * effects compute the value or text for a given elapsed time. The three setters share one path:
 * too few arguments stop the changes under the key, otherwise they fill a gradient and hand it to
 * `start_gradient`, which decides what it replaces. The family is part of the key, so changes of
 * different families on one trait do not replace each other.
 */
#include "ziz/game/menus/ui_gradient.hpp"

#include <algorithm>
#include <cmath>

#include "ziz/base/ascii.hpp"
#include "ziz/base/numeric.hpp"
#include "ziz/game/menus/ui_args.hpp"
#include "ziz/game/menus/ui_state.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/ui/ops.hpp"
#include "ziz/ui/paths.hpp"
#include "ziz/ui/values.hpp"

namespace ziz::game {
namespace {

// Guards the divisions by the duration below: NaN, infinity, 0 and negative values are all
// refused.
bool usable_duration(double d) { return std::isfinite(d) && d > 0; }

std::uint8_t mode_arg(std::span<const script::ScriptValue> args, std::size_t i) {
  const double v = number_arg(args, i);
  return saturate_cast<std::uint8_t>(v);
}

// Byte offsets of the UTF-8 characters, and the end.
std::vector<std::size_t> char_starts(std::string_view text) {
  // UTF-8 continuation bytes have the top bits 10 and start no character. A one-byte letter
  // followed by a two-byte one gives 0, 1 and 3, the last being the end.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  // With the end included there is one entry more than characters, so `starts[n]` is valid even
  // for an empty text, where n is 0.
  starts.push_back(text.size());
  return starts;
}

}  // namespace

std::pair<double, bool> gradient_value_at(double a, double b, std::uint8_t mode, double c, double x) {
  // Without a usable duration the change jumps to `b`, even in modes 1 and 6, which otherwise
  // finish back at `a`.
  if (!usable_duration(c)) return {b, true};
  const double p = std::clamp(x / c, 0.0, 1.0);
  const bool done = x >= c;
  // Mode 1 rises during the first sixth, holds `b`, and falls during the last sixth. From 0 to 10
  // over 6 seconds it is 5 at 0.5, 10 from 1 to 5, and 5 again at 5.5.
  const double r = c / 6;
  switch (mode) {
    case 1:
      if (done) return {a, true};
      if (x < r) return {a + (b - a) * x / r, false};
      if (x < c - r) return {b, false};
      return {b + (a - b) * (x - (c - r)) / r, false};
    case 2: {
      // The remainder makes the rise and fall repeat without end: from 0 to 10 over 4, an elapsed
      // 5 counts as 1, a quarter of the cycle, and gives 5.
      const double q = std::fmod(x, c) / c;
      return {q < 0.5 ? a + (b - a) * 2 * q : b + (a - b) * 2 * (q - 0.5), false};
    }
    // Repeats too, but drops straight back to `a` at each full duration.
    case 3: return {a + (b - a) * std::fmod(x, c) / c, false};
    // Squared progress starts slowly: halfway through the time only a quarter of the way is done.
    case 5: return {a + (b - a) * p * p, done};
    case 6:
      if (done) return {a, true};
      // One rise and fall, as in mode 2 but without repeating.
      return {p < 0.5 ? a + (b - a) * 2 * p : b + (a - b) * 2 * (p - 0.5), false};
    default: return {a + (b - a) * p, done};
  }
}

std::pair<std::string, bool> revealed_text_at(std::string_view text, std::uint8_t mode, bool hide, double d,
                                              double x) {
  double p = usable_duration(d) ? std::clamp(x / d, 0.0, 1.0) : 1.0;
  // Modes 2 and 3 are modes 0 and 1 with squared progress, so the first characters take longest.
  if (mode == 2 || mode == 3) p *= p;
  const std::vector<std::size_t> starts = char_starts(text);
  const std::size_t n = starts.size() - 1;
  // Counts whole characters, rounded down, and never more than the text has.
  const std::size_t k = std::min<std::size_t>(saturate_cast<std::uint64_t>(std::floor(static_cast<double>(n) * p)), n);
  const bool from_start = mode == 0 || mode == 2;
  std::string_view shown;
  // Halfway through "abcd" k is 2. Revealing shows "ab" from the start or "cd" from the end;
  // hiding takes those same characters away and leaves the other two.
  if (!hide)
    shown = from_start ? text.substr(0, starts[k]) : text.substr(starts[n - k]);
  else
    shown = from_start ? text.substr(starts[k]) : text.substr(0, starts[n - k]);
  return {std::string(shown), p >= 1};
}

UiGradients::Key UiGradients::key(std::uint8_t family, ui::TileId tile, std::string_view name) {
  // Lowercasing here is what makes each lookup by trait name ignore ASCII case.
  return {family, tile, ascii_lowercase(name)};
}

const UiGradient& UiGradients::operator[](std::size_t i) const {
  for (const std::optional<UiGradient>& g : slots_)
    if (g && i-- == 0) return *g;
  static const UiGradient none;  // past the end
  return none;
}

void UiGradients::push_back(UiGradient g) {
  // The index entry comes first: the size is still the number of the slot about to be added, and
  // `g` has not been moved from yet.
  by_key_[key(g.family, g.tile, g.trait_name)].push_back(slots_.size());
  slots_.emplace_back(std::move(g));
  ++live_;
}

std::vector<const UiGradient*> UiGradients::of_key(std::uint8_t family, ui::TileId tile, std::string_view name) const {
  std::vector<const UiGradient*> out;
  if (auto it = by_key_.find(key(family, tile, name)); it != by_key_.end())
    for (std::size_t slot : it->second) out.push_back(&*slots_[slot]);
  return out;
}

void UiGradients::compact() {
  std::vector<std::optional<UiGradient>> kept;
  kept.reserve(live_);
  by_key_.clear();
  for (std::optional<UiGradient>& g : slots_) {
    if (!g) continue;
    // Moving the survivors together changes their slot numbers, so the index is rebuilt alongside.
    // The key must be read before the gradient is moved away.
    by_key_[key(g->family, g->tile, g->trait_name)].push_back(kept.size());
    kept.push_back(std::move(g));
  }
  slots_ = std::move(kept);
}

void start_gradient(UiGradients& list, ui::Ui& ui, UiGradient g) {
  // A delayed gradient replaces everything under its key. An immediate one replaces only those
  // already running and leaves the pending ones waiting.
  list.erase_of_key_if(g.family, g.tile, g.trait_name,
                       [&](const UiGradient& old) { return g.delay > 0 || old.delay <= 0; });
  // A pending gradient does not touch the trait yet, and its start value may stay empty until it
  // is first applied.
  if (g.delay > 0) {
    list.push_back(std::move(g));
    return;
  }
  bool finished = false;
  if (g.is_text) {
    auto [text, done] = revealed_text_at(g.text, g.mode, g.hide, g.duration, 0);
    ui::set_trait(ui, g.tile, g.trait_name, std::move(text));
    finished = done;
  } else {
    // With no start value given, the change begins at what the trait holds now, or at 0 if there
    // is no such trait.
    if (!g.start_value) g.start_value = ui::trait_number(ui, g.tile, g.trait_name).value_or(0.0);
    const auto [value, done] = gradient_value_at(*g.start_value, g.end_value, g.mode, g.duration, 0);
    ui::set_trait(ui, g.tile, g.trait_name, value);
    // Modes 2 and 3 stay in the list even when an unusable duration reports them as finished.
    finished = done && g.mode != 2 && g.mode != 3;
  }
  if (!finished) list.push_back(std::move(g));
}

void remove_gradients(UiGradients& list, std::uint8_t family, ui::TileId tile, std::string_view name) {
  list.erase_of_key_if(family, tile, name, [](const UiGradient&) { return true; });
}

bool has_locking_gradient(const UiGradients& list, std::uint8_t family, ui::TileId tile, std::string_view name) {
  return std::ranges::any_of(list.of_key(family, tile, name), [](const UiGradient* g) { return g->locks_trait; });
}

const UiGradient* find_running_gradient(const UiGradients& list, std::uint8_t family, ui::TileId tile,
                                        std::string_view name) {
  for (const UiGradient* g : list.of_key(family, tile, name))
    if (g->delay <= 0) return g;
  return nullptr;
}

bool tile_has_running_gradient(const UiGradients& list, ui::TileId tile) {
  // The key needs a trait name, which is not known here, so this walks the whole list.
  return list.any_of([&](const UiGradient& g) { return g.family == 0 && g.delay <= 0 && g.tile == tile; });
}

std::optional<UiGradient> running_gradient_at_path(Game& game, std::string_view path) {
  const auto r = ui::resolve_trait_path(*game.ui, path, false);
  if (!r) return std::nullopt;
  const std::string& name = ui::tile_or_empty(*game.ui, r->first).traits[r->second].name;
  // Returns a copy, which stays valid when the list changes later.
  if (const UiGradient* g = find_running_gradient(menu_ui(game).ui_gradients, 0, r->first, name)) return *g;
  return std::nullopt;
}

double gradient_mode_value(const std::optional<UiGradient>& g) { return g ? g->mode : -1; }

bool set_float_gradual(Game& game, std::uint8_t family, ui::TileId tile, std::string_view name,
                       std::span<const script::ScriptValue> args) {
  UiGradients& list = menu_ui(game).ui_gradients;
  if (args.size() <= 1) {
    // No arguments only stop the change, and a single one also sets the trait at once. This comes
    // before the lock check, so it removes a locking gradient too.
    remove_gradients(list, family, tile, name);
    if (args.size() == 1) ui::set_trait(*game.ui, tile, name, finite_number_arg(args, 0));
    return true;
  }
  std::uint8_t mode = args.size() >= 4 ? mode_arg(args, 3) : 0;
  // An unknown mode falls back to 0 in family 0, while family 1 refuses the call and changes
  // nothing.
  if (family == 0 && mode >= 4) mode = 0;
  if (family == 1 && (mode > 6 || mode == 4)) return false;
  if (has_locking_gradient(list, family, tile, name)) return false;
  UiGradient g;
  g.trait_name = std::string(name);
  g.mode = mode;
  g.start_value = finite_number_arg(args, 0);
  g.end_value = finite_number_arg(args, 1);
  g.duration = args.size() > 2 ? finite_number_arg(args, 2) : 0;
  g.tile = tile;
  g.family = family;
  start_gradient(list, *game.ui, std::move(g));
  return true;
}

void set_string_reveal(Game& game, ui::TileId tile, std::string_view name, std::span<const script::ScriptValue> args) {
  UiGradients& list = menu_ui(game).ui_gradients;
  if (args.size() <= 1) {
    remove_gradients(list, 1, tile, name);
    if (args.size() == 1) ui::set_trait(*game.ui, tile, name, text_arg(args, 0));
    return;
  }
  UiGradient g;
  g.trait_name = std::string(name);
  g.is_text = true;
  g.text = text_arg(args, 0);
  g.duration = finite_number_arg(args, 1);
  // Larger modes become 3, the last of the four ways to reveal.
  g.mode = std::min<std::uint8_t>(args.size() >= 3 ? mode_arg(args, 2) : 0, 3);
  g.hide = args.size() >= 4 && number_arg(args, 3) != 0;
  g.tile = tile;
  g.family = 1;
  start_gradient(list, *game.ui, std::move(g));
}

bool set_gradual_delay(Game& game, ui::TileId tile, std::string_view name, std::span<const script::ScriptValue> args) {
  UiGradients& list = menu_ui(game).ui_gradients;
  if (args.size() < 2) {
    remove_gradients(list, 1, tile, name);
    return true;
  }
  const std::int64_t lock = args.size() >= 4 ? saturate_cast<std::int64_t>(number_arg(args, 3)) : 0;
  const std::uint8_t mode = args.size() >= 5 ? mode_arg(args, 4) : 0;
  if (mode > 6 || mode == 4) return false;
  // Lock 2 takes over without looking at what is there. Any other value gives way to a locking
  // gradient, and 0 also gives way to one that is already running.
  if (lock != 2) {
    if (has_locking_gradient(list, 1, tile, name)) return false;
    if (lock == 0 && find_running_gradient(list, 1, tile, name)) return false;
  }
  UiGradient g;
  if (args.size() >= 6) {
    std::string source = text_arg(args, 5);
    const ui::Tile& t = ui::tile_or_empty(*game.ui, tile);
    const auto i = ui::find_trait(t, source);
    // The source trait's value is captured now, not when the delay ends; a source that is not
    // found counts as 0.
    g.source = std::pair{std::move(source), i ? t.traits[*i].value : ui::TraitValue{0.0}};
  }
  g.trait_name = std::string(name);
  // A negative delay becomes 0, so the change starts within this call.
  g.delay = std::max(finite_number_arg(args, 0), 0.0);
  g.end_value = finite_number_arg(args, 1);
  g.duration = args.size() > 2 ? finite_number_arg(args, 2) : 0;
  g.mode = mode;
  g.tile = tile;
  g.family = 1;
  g.locks_trait = lock == 2;
  g.no_overlap = lock == 0;
  start_gradient(list, *game.ui, std::move(g));
  return true;
}

}  // namespace ziz::game
