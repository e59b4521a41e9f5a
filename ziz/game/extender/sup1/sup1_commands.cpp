/*
 * Answers script commands about numbers, points and headings, text, dialogue topics, nearby actors
 * and the player's load. Small helpers turn a missing or wrongly typed argument into 0 or an empty
 * value, so a badly formed call still gets an answer. The arithmetic and text commands depend on
 * their arguments alone, while the others read the game's data and world, and a random search also
 * advances the game's random generator. Scripts reach the functions by name through the COMMANDS
 * table, which feeds the name list as well.
 */
#include "ziz/game/extender/sup1/sup1_commands.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ziz/base/numeric.hpp"
#include "ziz/game/data/clones.hpp"
#include "ziz/game/data/combat_style.hpp"
#include "ziz/game/extender/answers.hpp"
#include "ziz/game/rules/actor_values.hpp"
#include "ziz/game/dialogue/edits.hpp"
#include "ziz/game/extender/arguments.hpp"
#include "ziz/game/extender/cells.hpp"
#include "ziz/game/data/record_types.hpp"
#include "ziz/game/data/form_lookups.hpp"
#include "ziz/game/data/form_resolver.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/refs.hpp"
#include "ziz/sim/world/weight.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

using answers::number;
using answers::reference;

using script::CommandResult;
using script::ScriptValue;

// 180 divided by pi, which turns the radians of atan2 into degrees.
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr std::uint16_t CARRY_WEIGHT = 13;

// A number argument; any other kind, or none, reads as 0.
double number_arg(std::span<const ScriptValue> args, std::size_t i) {
  // An index past the end counts as a missing argument, so callers need not check the size first.
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? n->value : 0;
}
// Keeps a missing or wrongly typed argument apart from a real 0, which number_arg merges.
std::optional<double> number_opt(std::span<const ScriptValue> args, std::size_t i) {
  const ScriptValue::Num* n = i < args.size() ? args[i].as_num() : nullptr;
  return n != nullptr ? std::optional<double>(n->value) : std::nullopt;
}
// A number other than 0; NaN counts as set.
bool flag_arg(std::span<const ScriptValue> args, std::size_t i) {
  const std::optional<double> n = number_opt(args, i);
  return n && *n != 0;
}

// The reference's live state; none when the world refuses one.
sim::RefState* live_ref_opt(sim::World& world, FormId id) {
  auto live = sim::ref_mut(world, id);
  return live ? *live : nullptr;
}

// The turn in degrees from a heading at the first point towards the second. Passing x before y to
// atan2 puts 0 along +y and 90 along +x. From (0, 0) with heading 100 to (-5, 0), the bearing -90
// gives -190, which is corrected to 170.
double heading_between(double x1, double y1, double heading, double x2, double y2) {
  const double a = std::atan2(x2 - x1, y2 - y1) * DEGREES_PER_RADIAN - heading;
  // A NaN input or an infinite heading makes the angle non-finite, and the answer is then 0.
  if (!std::isfinite(a)) return 0;
  // One correction only, as the plugin makes it.
  if (a >= 180) return a - 360;
  // Headings from 0 to 360 end up between -180 and 180. One far outside that may not: bearing 0
  // with heading -800 gives 800, then 440.
  if (a < -180) return a + 360;
  return a;
}

constexpr std::array<std::string_view, 20> ONES{
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
    "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit, which is 2 to 9 here: smaller remainders take their word from ONES,
// so indexes 0 and 1 are not read.
constexpr std::array<std::string_view, 10> TENS{
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Expects n below 1000, as the hundreds digit indexes ONES. 342 adds three, hundred, forty and
// two, while 0 adds nothing, so a caller can pass an empty rest.
void number_words_below_thousand(std::uint64_t n, std::vector<std::string_view>& words) {
  if (n >= 100) {
    words.push_back(ONES[n / 100]);
    words.push_back("hundred");
  }
  const std::uint64_t r = n % 100;
  if (r == 0) return;
  if (r < 20) {
    words.push_back(ONES[r]);
    return;
  }
  words.push_back(TENS[r / 10]);
  if (r % 10 != 0) words.push_back(ONES[r % 10]);
}

// A base cloned from an NPC or a creature is one as its source is.
bool is_actor_base(const Game& game, FormId reference) {
  const std::optional<FormId> base = resolve_form_id(game, reference);
  if (!base) return false;
  const std::optional<std::string> type = record_type(game.data, clone_source(game, *base));
  return type && (*type == "NPC_" || *type == "CREA");
}

// The actor near a point, or near the receiver for the "fromref" forms: a
// random one, or the closest.
template <bool Closest, bool FromRef>
CommandResult find_actor(Game& game, const DispatchCall& call) {
  // With the two choices as template arguments, one body serves four commands, each a plain
  // function that fits the command table.
  constexpr bool from_ref = FromRef;
  constexpr bool closest = Closest;
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> receiver = call.receiver;
  std::array<double, 3> origin{};
  // The index of the first option. The point forms have three coordinates before it, and the
  // receiver forms have none. From there on come the dead flag, the teammate flag and the radius.
  std::size_t options = 3;
  if (from_ref) {
    if (!receiver) return reference(0);
    // The receiver's live position is the origin, so a receiver without a live state ends the
    // search with the null reference.
    const sim::RefState* live = live_ref_opt(game.sim, *receiver);
    if (live == nullptr) return reference(0);
    origin = {live->pos[0], live->pos[1], live->pos[2]};
    options = 0;
  } else {
    origin = {number_arg(args, 0), number_arg(args, 1), number_arg(args, 2)};
  }
  // Flags that are left out read as false, so dead actors and teammates are skipped unless a
  // script asks for them.
  const bool include_dead = flag_arg(args, options);
  const bool include_teammates = flag_arg(args, options + 1);
  // A radius that is missing, NaN, 0 or negative sets no limit, because the distance test applies
  // only above 0.
  const double radius = number_arg(args, options + 2);

  struct Candidate {
    FormId id;
    double distance;
  };
  std::vector<Candidate> candidates;
  // The loop runs over a copy, so a change to the loaded cells during the search cannot upset the
  // iteration.
  const std::set<FormId> cells = game.loaded_cells;
  for (const FormId cell : cells)
    for (const FormId r : cell_references(game, cell, false)) {
      // The receiver must be left out, or it would be its own closest actor at distance 0.
      if (r == PLAYER_REF || (from_ref && r == *receiver)) continue;
      if (!is_actor_base(game, r)) continue;
      // An actor without an entry here passes both filters, since nothing marks it as dead or as a
      // teammate.
      if (auto entry = game.extra.find(r); entry != game.extra.end()) {
        if (!include_dead && entry->second.dead) continue;
        if (!include_teammates && is_living_teammate(game, r)) continue;
      }
      // A failed lookup is treated like a disabled reference.
      const sim::SimResult<bool> enabled = sim::ref_enabled(game.sim, r);
      if (!enabled || !*enabled) continue;
      // Only a reference the running game has touched stands somewhere of its
      // own: the search looks without making live states.
      const sim::RefState* live = game.sim.live_ref(r);
      if (live == nullptr || live->deleted) continue;
      const double dx = double{live->pos[0]} - origin[0], dy = double{live->pos[1]} - origin[1],
                   dz = double{live->pos[2]} - origin[2];
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // A distance that is no number is within no radius.
      if (radius > 0 && !(d <= radius)) continue;
      candidates.push_back({r, d});
    }
  if (candidates.empty()) return reference(0);
  // The generator is drawn on only when there are candidates, so an empty search leaves its
  // sequence unchanged. The remainder keeps the index in range.
  if (!closest) return reference(candidates[game.rng.next_u32() % candidates.size()].id);
  // Equal distances go to the lower id and not to the first one visited. If all distances are NaN,
  // the first candidate stays. The pointer is valid because the vector no longer grows.
  const Candidate* best = &candidates.front();
  for (const Candidate& c : candidates)
    // A distance that is no number loses to any that is one.
    if (c.distance < best->distance || (c.distance == best->distance && c.id < best->id) ||
        (std::isnan(best->distance) && !std::isnan(c.distance)))
      best = &c;
  return reference(best->id);
}

CommandResult refs_array(Game& game, const std::vector<FormId>& ids) {
  std::vector<ScriptValue> values;
  values.reserve(ids.size());
  for (const FormId id : ids) values.push_back(ScriptValue::ref(id));
  return CommandResult{new_array_from_values(game, std::move(values))};
}

CommandResult topic_infos(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> topic = arg_form_id(args, 0);
  if (!topic) return refs_array(game, {});
  const std::span<const FormId> listed = topic_info_ids(game.data, *topic);
  // Copied, because the span only views the game's data and the quest filter erases entries.
  std::vector<FormId> infos(listed.begin(), listed.end());
  // Without a quest all infos stay. A second argument that names some other kind of form gives an
  // empty array instead of an unfiltered one.
  if (const std::optional<FormId> quest = arg_form_id(args, 1)) {
    if (record_type(game.data, *quest) != "QUST") return refs_array(game, {});
    // The infos the given quest owns.
    std::erase_if(infos, [&](FormId info) {
      const InfoView record = dialogue_info_lookup(game, info);
      // An info whose record is not found has no known owner, so the filter drops it, though an
      // unfiltered list keeps it.
      return !record || record->link_a != *quest;
    });
  }
  return refs_array(game, infos);
}

CommandResult topic_get_type(Game& game, const DispatchCall& call) {
  const std::optional<FormId> topic = arg_form_id(call.args, 0);
  const TopicView record = topic ? topic_record_lookup(game, *topic) : TopicView{};
  // 0 is also the answer for a missing or unknown topic.
  return number(record ? record->kind_byte : 0);
}

CommandResult topic_get_all_topic_infos(Game& game, const DispatchCall& call) { return topic_infos(game, call.args); }

// The choices of the topic info the first argument names.
std::vector<std::uint32_t> info_choices(Game& game, std::span<const ScriptValue> args) {
  const std::optional<FormId> info = arg_form_id(args, 0);
  const InfoView record = info ? dialogue_info_lookup(game, *info) : InfoView{};
  // No argument, an unknown info and an info without choices all come back empty, and callers
  // treat them alike.
  if (!record) return {};
  return *related_list(*record, CHOICES);
}

// Has three answers: -1 when there are no choices to search, 0 when the topic is not given or not
// among them, and 1 when it is.
CommandResult topic_info_has_choice(Game& game, const DispatchCall& call) {
  if (call.args.empty()) return number(-1);
  const std::vector<std::uint32_t> choices = info_choices(game, call.args);
  if (choices.empty()) return number(-1);
  const std::optional<FormId> topic = arg_form_id(call.args, 1);
  if (!topic) return number(0);
  return number(std::ranges::find(choices, *topic) != choices.end() ? 1 : 0);
}

CommandResult topic_info_get_all_choices(Game& game, const DispatchCall& call) {
  const std::vector<std::uint32_t> choices = info_choices(game, call.args);
  return refs_array(game, {choices.begin(), choices.end()});
}

CommandResult topic_info_get_choice_count(Game& game, const DispatchCall& call) {
  const std::vector<std::uint32_t> choices = info_choices(game, call.args);
  // An empty list answers -1 and not 0, in line with topic_info_has_choice.
  return number(choices.empty() ? -1 : static_cast<double>(choices.size()));
}

// English words, joined by spaces, without "and" or hyphens: 115 is
// "one hundred fifteen", -42 "negative forty two".
std::string number_to_words(std::int64_t n) {
  // Zero needs its own case, because number_words_below_thousand adds no word for it.
  if (n == 0) return "zero";
  std::vector<std::string_view> words;
  if (n < 0) words.push_back("negative");
  // The magnitude as unsigned, so the most negative number has one too.
  std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // The scales must run from largest to smallest, as each step leaves m below its scale. 2000015
  // gives two million, skips thousand and ends with fifteen. The largest magnitude is below ten
  // quintillion, so each quotient stays under 1000.
  constexpr std::array<std::pair<std::uint64_t, std::string_view>, 6> SCALES{{
      {1'000'000'000'000'000'000ull, "quintillion"}, {1'000'000'000'000'000ull, "quadrillion"},
      {1'000'000'000'000ull, "trillion"}, {1'000'000'000ull, "billion"}, {1'000'000ull, "million"},
      {1'000ull, "thousand"}}};
  for (const auto& [scale, word] : SCALES)
    if (m >= scale) {
      number_words_below_thousand(m / scale, words);
      words.push_back(word);
      m %= scale;
    }
  number_words_below_thousand(m, words);
  std::string out;
  for (const std::string_view w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// Whether the UTF-8 text holds a character from U+0400 to U+04FF.
bool contains_cyrillic(std::string_view text) {
  // U+0400 to U+04FF are the two-byte sequences led by 0xD0 to 0xD3.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // Plain char may be signed, and a negative value would never reach 0xD0, so both bytes are
    // converted first.
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    // The second byte must be a continuation byte: 0xD0 0x9F is U+041F and counts, while 0xD0
    // before a plain ASCII letter does not.
    if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80) return true;
  }
  return false;
}

// The value rounded to `places` decimals the way the plugin does it, in
// 32-bit integer and float steps.
double round_to_places(double value, std::optional<double> places, bool add_half) {
  constexpr std::int32_t INT32_LOW = std::numeric_limits<std::int32_t>::min();
  // Places that are missing, NaN or beyond 32 bits keep -64, a power so small that k becomes 0
  // below.
  std::int32_t n = -64;
  if (places && !std::isnan(*places) && *places > -2147483649.0 && *places < 2147483648.0)
    n = saturate_cast<std::int32_t>(std::clamp(std::trunc(*places), -64.0, 64.0));
  const double f = std::pow(10.0, n);
  // Negative places also give k = 0, since 0.1 truncates to 0. From 10 places on the power no
  // longer fits in 32 bits, and k becomes the lowest integer.
  const std::int32_t k = f >= 2147483648.0 ? INT32_LOW : saturate_cast<std::int32_t>(std::trunc(f));
  float x = static_cast<float>(value * k);
  // 2.75 at one place scales to 27.5 and is cut to 27, giving 2.7. With the half it reaches 28 and
  // gives 2.8. The half is added to negative values as well, so -2.75 gives -2.7.
  if (add_half) x = x + 0.5f;
  // A scaled value that is NaN or does not fit in 32 bits keeps the lowest integer: 30000000 at
  // two places scales to 3000000000 and comes out near -21474836.
  std::int32_t y = INT32_LOW;
  if (!std::isnan(x) && x < 2147483648.0f && x > -2147483649.0f) y = saturate_cast<std::int32_t>(std::trunc(x));
  // Integer k cannot stand for a tiny power, so its zero is handled apart. A finite value scales
  // to 0 and answers NaN, while a NaN or infinite one leaves y at the lowest integer and answers
  // minus infinity.
  if (k == 0) {
    if (y == 0) return std::numeric_limits<double>::quiet_NaN();
    return y > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  }
  // The quotient passes through float, so about seven significant digits survive.
  return static_cast<double>(static_cast<float>(static_cast<double>(y) / k));
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
CommandResult round_command(Game&, const DispatchCall& call) { return number(std::round(number_arg(call.args, 0))); }

CommandResult round_alt(Game&, const DispatchCall& call) {
  const std::optional<double> third = number_opt(call.args, 2);
  // The third argument is truncated first, so 1.9 also asks for the half, while 2 does not.
  const bool add_half = third && std::trunc(*third) == 1;
  // A missing places argument reads as 0 like every number argument.
  return number(round_to_places(number_arg(call.args, 0), number_arg(call.args, 1), add_half));
}

CommandResult is_number_nan(Game&, const DispatchCall& call) {
  const std::optional<double> v = number_opt(call.args, 0);
  // An argument that is no number gets NaN as its answer, which keeps it apart from both yes and
  // no.
  return number(!v ? std::numeric_limits<double>::quiet_NaN() : std::isnan(*v) ? 1 : 0);
}

CommandResult number_to_words_command(Game&, const DispatchCall& call) {
  return CommandResult{ScriptValue::str(number_to_words(saturate_cast<std::int64_t>(number_arg(call.args, 0))))};
}

CommandResult get_sup_version(Game&, const DispatchCall&) { return number(-1); }

CommandResult get_distance_between_points(Game&, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  // Arguments 0 to 2 are the first point and 3 to 5 the second. Missing ones read as 0, so three
  // numbers alone give the distance to the origin.
  const double dx = number_arg(args, 3) - number_arg(args, 0), dy = number_arg(args, 4) - number_arg(args, 1),
               dz = number_arg(args, 5) - number_arg(args, 2);
  return number(std::sqrt(dx * dx + dy * dy + dz * dz));
}

CommandResult get_heading_angle_between_points(Game&, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  return number(heading_between(number_arg(args, 0), number_arg(args, 1), number_arg(args, 2), number_arg(args, 3),
                                number_arg(args, 4)));
}

// Takes the second point from a reference's live position. Without such a reference the answer is
// 0, the same as for a point straight ahead.
CommandResult get_heading_angle_alt(Game& game, const DispatchCall& call) {
  const std::span<const ScriptValue> args = call.args;
  const std::optional<FormId> to = args.size() >= 4 ? arg_form_id(args, 3) : std::nullopt;
  const sim::RefState* live = to ? live_ref_opt(game.sim, *to) : nullptr;
  if (live == nullptr) return number(0);
  return number(heading_between(number_arg(args, 0), number_arg(args, 1), number_arg(args, 2), live->pos[0],
                                live->pos[1]));
}

CommandResult string_contains_cyrillic(Game&, const DispatchCall& call) {
  const ScriptValue::Str* s = call.args.empty() ? nullptr : call.args[0].as_str();
  return number(s != nullptr && contains_cyrillic(s->text) ? 1 : 0);
}

CommandResult is_player_over_encumbered(Game& game, const DispatchCall&) {
  const double carried = sim::inventory_weight(game.sim, PLAYER_REF).value_or(0);
  const double carry = actor_value(game, PLAYER_REF, CARRY_WEIGHT).value_or(0);
  // Carrying exactly the limit does not count as over. A weight or limit that cannot be read was
  // taken as 0 above.
  return number(carry < carried ? 1 : 0);
}

constexpr ModuleCommand COMMANDS[] = {
    {"round", round_command},
    {"roundalt", round_alt},
    {"isnumbernan", is_number_nan},
    {"numbertowords", number_to_words_command},
    {"getsupversion", get_sup_version},
    {"getdistancebetweenpoints", get_distance_between_points},
    {"getheadinganglebetweenpoints", get_heading_angle_between_points},
    {"getheadinganglealt", get_heading_angle_alt},
    {"findrandomactor", find_actor<false, false>},
    {"findclosestactor", find_actor<true, false>},
    {"findrandomactorfromref", find_actor<false, true>},
    {"findclosestactorfromref", find_actor<true, true>},
    {"stringcontainscyrillic", string_contains_cyrillic},
    {"isplayeroverencumbered", is_player_over_encumbered},
    {"topicgettype", topic_get_type},
    {"topicgetalltopicinfos", topic_get_all_topic_infos},
    {"topicinfohaschoice", topic_info_has_choice},
    {"topicinfogetallchoices", topic_info_get_all_choices},
    {"topicinfogetchoicecount", topic_info_get_choice_count},
};
constexpr auto PACKED = pack_command_names<packed_names_size(COMMANDS)>(COMMANDS);
// Adding or removing a row in COMMANDS means changing this count too, or the build stops.
static_assert(PACKED.names().well_formed() && PACKED.names().size() == 19);

}  // namespace

constinit const CommandNames NVSE_SUP1_NAMES = PACKED.names();

std::span<const ModuleCommand> nvse_sup1_command_list() { return COMMANDS; }

CommandResult nvse_sup1_commands(Game& game, const DispatchCall& call) {
  return run_listed_command(COMMANDS, game, call);
}

}  // namespace ziz::game
