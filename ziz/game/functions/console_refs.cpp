/*
 * Turns a console text into a form or reference id by trying its readings in a fixed order: the
 * player's names, 0x ids, the three prefixes, then reference names, editor ids and globals. A
 * prefix resolves the text after it through the same function, so prefixes nest, and then searches
 * the references for a match. console_form_text tries plain hexadecimal digits only after all of
 * that has failed.
 */
#include "ziz/game/functions/console_refs.hpp"


#include "ziz/base/ascii.hpp"
#include "ziz/base/number_text.hpp"
#include "ziz/game/data/scripts.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/lookups.hpp"
#include "ziz/sim/world/queries.hpp"
#include "ziz/snap/form_text.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game {

namespace {

// Nested forms ("placed:scripted:...") recurse once per prefix; a text
// bounds its own depth, but a limit keeps the stack safe from odd input.
constexpr int MAX_NESTING = 32;

// A 1-based index: digits with an optional "+", not 0, within 64 bits.
std::optional<std::uint64_t> one_based_index(std::string_view s) {
  const std::optional<std::uint64_t> v = parse_unsigned<std::uint64_t>(s);
  // An empty result does not equal 0, so text that is no number falls through and is returned as
  // empty as well.
  if (v == 0u) return std::nullopt;
  return v;
}

Result<FormId> resolve(const Game& game, std::string_view text, int depth) {
  // The depth starts at 0, so 32 prefixes are accepted and a 33rd fails.
  if (depth > MAX_NESTING) return fail("more than {} nested prefixes before {}", MAX_NESTING, text);
  if ((text.size() == 6 && iequals(text, "player")) || (text.size() == 9 && iequals(text, "playerref"))) return PLAYER_REF;
  // The parser's answer is final: a malformed 0x text is an error and is not tried as a name.
  if (text.starts_with("0x") || text.starts_with("0X")) return snap::parse_hex_form_id(text);
  const snap::WorldData* wd = game.sim.world_data;
  if (text.starts_with("scripted:")) {
    std::string_view rest = text.substr(9);
    std::string_view name = rest;
    std::uint64_t index = 1;
    // scripted:Name#2 asks for the second match in the order of the world's references; without a
    // # the first is taken.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
      name = rest.substr(0, hash);
      auto i = one_based_index(rest.substr(hash + 1));
      if (!i) return fail("bad index in {} (1-based)", name);
      index = *i;
    }
    const FormId script = ZIZ_TRY(resolve(game, name, depth + 1));
    std::uint64_t seen = 0;
    if (wd != nullptr)
      for (const auto& [id, placed] : wd->refs)
        if (base_script(game.data, placed.base) == script && ++seen == index) return id;
    return fail("no placed reference number {} runs {}", index, name);
  }
  if (text.starts_with("placed:")) {
    const std::string_view rest = text.substr(7);
    const FormId base = ZIZ_TRY(resolve(game, rest, depth + 1));
    if (wd != nullptr)
      for (const auto& [id, placed] : wd->refs)
        if (placed.base == base) return id;
    return fail("no placed reference of {}", rest);
  }
  if (text.starts_with("created:")) {
    const std::string_view rest = text.substr(8);
    const FormId base = ZIZ_TRY(resolve(game, rest, depth + 1));
    auto created = sim::dynamic_ref_ids(game.sim);
    // Walks from the end of the list, so of several created references with this base the last
    // listed one that is still live is returned.
    for (auto it = created.end(); it != created.begin();) {
      --it;
      const sim::RefState* s = game.sim.live_ref(*it);
      if (s != nullptr && s->base == base) return *it;
    }
    return fail("no reference of {} was created", rest);
  }
  if (wd != nullptr)
    if (const std::uint32_t* id = wd->ref_id(text)) return *id;
  if (auto id = form_by_editor_id(game.data, text)) return *id;
  if (auto id = sim::global_by_name(*game.sim.sim, text)) return *id;
  return fail("no form named {}", text);
}

}  // namespace

Result<FormId> resolve_console_ref(const Game& game, std::string_view text) { return resolve(game, text, 0); }

Result<FormId> console_form_text(const Game& game, std::string_view text) {
  auto r = resolve_console_ref(game, text);
  if (r) return r;
  // A form named BEEF is found by name first; only without one is the text read as 0xBEEF. If this
  // fails too, the caller gets the first error, about the name.
  if (auto id = parse_hex_id(text)) return *id;
  return r;
}

}  // namespace ziz::game
