/*
 * Reads and edits single fields of casino and challenge records for scripts, with the record's
 * form as argument 0. The functions in the lutana namespace pick a field, by a lambda for reading
 * or a member pointer for writing, and the helpers above them find the record and convert the
 * value. Getters go through the read-only lookups and setters through the _mut ones. A setter
 * answers 0 whether or not it wrote, so a script learns the outcome only by reading the field
 * back.
 */
#include <bit>
#include <limits>

#include "ziz/game/data/casinos.hpp"
#include "ziz/game/extender/nvse_lutana/lutana_call.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/utilities.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::game {

namespace {

// The CSNO and CHAL counts are signed to scripts.
double signed_count(std::uint32_t x) { return std::bit_cast<std::int32_t>(x); }
// The inverse of signed_count: the bits are kept, so -1 is stored as 0xFFFFFFFF and reads back as
// -1.
std::uint32_t count_bits(std::int32_t x) { return std::bit_cast<std::uint32_t>(x); }

using script::CommandResult;

// This hands out a copy, so a change made to it would not reach the game; edits have to go through
// casino_mut.
std::optional<snap::CasinoData> casino_of(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  return id ? casino_record(c.game, *id) : std::nullopt;
}
// Null covers both a missing form and an id for which casino_record_mut has no record, so callers
// need only one test.
snap::CasinoData* casino_mut(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  return id ? casino_record_mut(c.game, *id) : nullptr;
}
// Unlike casino_of this is a pointer to the record, not a copy, and null where casino_of has no
// value.
const snap::ChallengeData* challenge_of(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  return id ? challenge_record(c.game, *id) : nullptr;
}
snap::ChallengeData* challenge_mut(const LutanaCall& c) {
  const std::optional<FormId> id = c.form(0);
  return id ? challenge_record_mut(c.game, *id) : nullptr;
}

// A missing record answers 0, the same as a field that holds 0.
template <typename F>
CommandResult casino_get(const LutanaCall& c, F read) {
  const std::optional<snap::CasinoData> record = casino_of(c);
  return lutana_number(record ? read(*record) : 0);
}
template <typename F>
CommandResult challenge_get(const LutanaCall& c, F read) {
  const snap::ChallengeData* record = challenge_of(c);
  return lutana_number(record != nullptr ? read(*record) : 0);
}

// The member pointer lets one body serve several fields. If bounded_real gives nothing, the field
// keeps its value; otherwise the double is narrowed to the float the record stores.
CommandResult set_casino_real(const LutanaCall& c, float snap::CasinoData::* field) {
  if (snap::CasinoData* record = casino_mut(c))
    if (const std::optional<double> x = c.bounded_real(1)) record->*field = static_cast<float>(*x);
  return lutana_number(0);
}
// The argument is taken as a signed 32-bit number although the field is unsigned, so that whatever
// signed_count answers can be written back.
CommandResult set_casino_count(const LutanaCall& c, std::uint32_t snap::CasinoData::* field) {
  if (snap::CasinoData* record = casino_mut(c))
    if (const std::optional<std::int32_t> x = c.bounded_i32(1)) record->*field = count_bits(*x);
  return lutana_number(0);
}
CommandResult set_challenge_count(const LutanaCall& c, std::uint32_t snap::ChallengeData::* field) {
  if (snap::ChallengeData* record = challenge_mut(c))
    if (const std::optional<std::int32_t> x = c.bounded_i32(1)) record->*field = count_bits(*x);
  return lutana_number(0);
}
// Argument 1 is stored even when it holds no form, so leaving it out clears the field; the number
// setters keep the old value in that case.
CommandResult set_challenge_form(const LutanaCall& c, std::optional<FormId> snap::ChallengeData::* field) {
  if (snap::ChallengeData* record = challenge_mut(c)) record->*field = c.form(1);
  return lutana_number(0);
}

// The index into reel_stops is checked only against this number, so it must not exceed the size of
// that array.
constexpr std::int64_t REELS = 7;

}  // namespace

namespace lutana {

CommandResult casino_shuffle_percent(const LutanaCall& c) {
  return casino_get(c, [](const snap::CasinoData& r) { return canonical_float(r.shuffle_percent); });
}
CommandResult casino_bj_payout(const LutanaCall& c) {
  return casino_get(c, [](const snap::CasinoData& r) { return canonical_float(r.blackjack_payout); });
}
CommandResult casino_num_decks(const LutanaCall& c) {
  return casino_get(c, [](const snap::CasinoData& r) { return signed_count(r.num_decks); });
}
CommandResult casino_max_winnings(const LutanaCall& c) {
  return casino_get(c, [](const snap::CasinoData& r) { return signed_count(r.max_winnings); });
}
CommandResult casino_bj17_stand(const LutanaCall& c) {
  return casino_get(c, [](const snap::CasinoData& r) { return r.blackjack_stand_17 ? 1.0 : 0.0; });
}
// The casino is looked up before the reel is judged: reel 9 of an unknown casino answers 0, reel 9
// of a known one -1.
CommandResult casino_reel_stops(const LutanaCall& c) {
  const std::optional<snap::CasinoData> record = casino_of(c);
  if (!record) return lutana_number(0);
  const std::optional<std::int64_t> reel = c.whole(1);
  // The range test has to come before the index is made: reel 0 would turn into a huge unsigned
  // index, while reels 1 to 7 become 0 to 6.
  if (!reel || *reel < 1 || *reel > REELS) return lutana_number(-1);
  return lutana_number(signed_count(record->reel_stops[static_cast<std::size_t>(*reel - 1)]));
}

CommandResult set_casino_shuffle_percent(const LutanaCall& c) {
  return set_casino_real(c, &snap::CasinoData::shuffle_percent);
}
CommandResult set_casino_bj_payout(const LutanaCall& c) {
  return set_casino_real(c, &snap::CasinoData::blackjack_payout);
}
CommandResult set_casino_num_decks(const LutanaCall& c) { return set_casino_count(c, &snap::CasinoData::num_decks); }
CommandResult set_casino_max_winnings(const LutanaCall& c) {
  return set_casino_count(c, &snap::CasinoData::max_winnings);
}
// There is no number to refuse here, so the flag is written whenever the casino is found.
CommandResult set_casino_bj17_stand(const LutanaCall& c) {
  if (snap::CasinoData* record = casino_mut(c)) record->blackjack_stand_17 = c.switch_on(1);
  return lutana_number(0);
}
// Only a whole call edits: the copy is not made for a bad reel or count.
CommandResult set_casino_reel_stops(const LutanaCall& c) {
  // All three arguments are needed. Reel 7 with 20 stops writes 20 to index 6.
  if (c.args.size() < 3) return lutana_number(0);
  const std::optional<std::int64_t> reel = c.whole(1);
  const std::optional<std::int32_t> stops = c.bounded_i32(2);
  if (!reel || *reel < 1 || *reel > REELS || !stops) return lutana_number(0);
  if (snap::CasinoData* record = casino_mut(c))
    record->reel_stops[static_cast<std::size_t>(*reel - 1)] = count_bits(*stops);
  return lutana_number(0);
}

// The kind is converted as it stands, without the signed reading that the counts get.
CommandResult challenge_type(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return static_cast<double>(r.kind); });
}
// No record and a record without this form both answer reference 0.
CommandResult challenge_form1(const LutanaCall& c) {
  const snap::ChallengeData* record = challenge_of(c);
  return lutana_reference(record != nullptr ? record->form_a.value_or(0) : 0);
}
CommandResult challenge_form2(const LutanaCall& c) {
  const snap::ChallengeData* record = challenge_of(c);
  return lutana_reference(record != nullptr ? record->form_b.value_or(0) : 0);
}
CommandResult challenge_flags(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return signed_count(r.flags); });
}
// Values 1, 2 and 3 of the commands are data_a, data_b and data_c, for reading and writing alike.
CommandResult challenge_value1(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return signed_count(r.data_a); });
}
CommandResult challenge_value2(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return signed_count(r.data_b); });
}
CommandResult challenge_value3(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return signed_count(r.data_c); });
}
CommandResult challenge_interval(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return signed_count(r.interval); });
}
CommandResult challenge_threshold(const LutanaCall& c) {
  return challenge_get(c, [](const snap::ChallengeData& r) { return signed_count(r.threshold); });
}
CommandResult set_challenge_form1(const LutanaCall& c) { return set_challenge_form(c, &snap::ChallengeData::form_a); }
CommandResult set_challenge_form2(const LutanaCall& c) { return set_challenge_form(c, &snap::ChallengeData::form_b); }
// This replaces the whole word: with flags 5 stored, setting 2 leaves 2, not 7. To change one bit
// a script has to read the flags first and combine them itself.
CommandResult set_challenge_flags(const LutanaCall& c) { return set_challenge_count(c, &snap::ChallengeData::flags); }
CommandResult set_challenge_value1(const LutanaCall& c) {
  return set_challenge_count(c, &snap::ChallengeData::data_a);
}
CommandResult set_challenge_value2(const LutanaCall& c) {
  return set_challenge_count(c, &snap::ChallengeData::data_b);
}
CommandResult set_challenge_value3(const LutanaCall& c) {
  return set_challenge_count(c, &snap::ChallengeData::data_c);
}
CommandResult set_challenge_interval(const LutanaCall& c) {
  return set_challenge_count(c, &snap::ChallengeData::interval);
}
CommandResult set_challenge_threshold(const LutanaCall& c) {
  return set_challenge_count(c, &snap::ChallengeData::threshold);
}

}  // namespace lutana

}  // namespace ziz::game
