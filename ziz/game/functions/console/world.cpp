// Console commands on the references and actors of the live game.

#include <algorithm>
#include <array>
#include <memory>
#include <charconv>

#include <fmt/format.h>

#include "ziz/base/ascii.hpp"
#include "ziz/game/ai/persistence.hpp"
#include "ziz/game/data/actors.hpp"
#include "ziz/game/functions/console/handlers.hpp"
#include "ziz/game/functions/console/run_by_name.hpp"
#include "ziz/game/functions/console/words.hpp"
#include "ziz/game/functions/object_queries.hpp"
#include "ziz/game/rules/deaths.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/sim/world/enable.hpp"
#include "ziz/sim/world/locks.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::game::console {

namespace {

// Indexed by expression id, so the order matters: id 2 is Happy. mfg limits the id to 15, the
// number of entries, before it reads a name here; the two must change together.
constexpr std::string_view EXPRESSIONS[] = {"Anger",        "Fear",         "Happy",      "Sad",
                                            "Surprise",     "MoodNeutral",  "MoodAfraid", "MoodAnnoyed",
                                            "Cocky",        "MoodDrugged",  "MoodPleasant", "MoodAngry",
                                            "MoodSad",      "Pained",       "CombatAnger"};

constexpr std::string_view MFG_USAGE = "MFG Expression|Phoneme|Modifier <id> <intensity 0-100>, or MFG Reset";

// Intensity 0 is stored as the absence of an entry, which lets mfg drop a face state once nothing
// is left in it.
void set_face_intensity(std::map<std::uint8_t, float>& map, std::uint8_t id, float intensity) {
  if (intensity == 0) map.erase(id);  // NaN is kept like any other value
  else map.insert_or_assign(id, intensity);
}

}  // namespace

Result<ConsoleLines> delete_reference(Game& game, const ConsoleCall& call, ConsoleWords) {
  if (!call.selected) return fail("select a reference first, or ref.zap");
  if (*call.selected == PLAYER_REF) return fail("not the player");
  // The label is made before the deletion, while the reference is still as the user selected it.
  const std::string label = ref_label(game, *call.selected);
  // persistent_ref_count leaves out references that carry this mark. The entry is fetched for
  // whatever reference is selected, with no test that it is an actor.
  actor_entry_mut(game, *call.selected).marked_for_delete = true;
  if (auto r = sim::set_deleted(game.sim, *call.selected, true); !r) return fail_text(r.error().message());
  return ConsoleLines{fmt::format("{} deleted", label)};
}

Result<ConsoleLines> set_default_open(Game& game, const ConsoleCall& call, ConsoleWords words) {
  if (!call.selected) return fail("SetDefaultOpen requires a calling reference");
  if (words.size() != 1) return fail("SetDefaultOpen expects 1 argument (0 or 1)");
  std::string_view w = words[0];
  std::optional<std::int32_t> v = read_number<std::int32_t>(w);
  if (!v) return fail("SetDefaultOpen: {} is not an integer", quoted_text(w));
  if (auto r = sim::set_default_open(game.sim, *call.selected, *v != 0); !r) return fail_text(r.error().message());
  // Any integer other than 0 means open, and the output shows the flag rather than the word typed:
  // an argument of 5 reports default_open = 1.
  return ConsoleLines{fmt::format("SetDefaultOpen >> 0x{:08X} default_open = {}", *call.selected, *v != 0 ? 1 : 0)};
}

// Checks the words and queues a request for the host; the reference does not move here, and
// success prints no lines. Words after the second are ignored.
Result<ConsoleLines> set_velocity(Game& game, const ConsoleCall& call, ConsoleWords words) {
  if (!call.selected) return fail("select a reference first, or ref.SetVel");
  constexpr std::string_view USAGE = "[ref.]SetVel <X|Y|Z> <units per second>";
  if (words.size() < 2) return fail_text(std::string(USAGE));
  const std::string axis = ascii_uppercase(strip_quotes(words[0]));
  const std::optional<float> speed = read_number<float>(words[1]);
  // Past this test the axis is exactly one capital letter, so taking its first character below is
  // sound. A lower-case or quoted z has already become Z.
  if ((axis != "X" && axis != "Y" && axis != "Z") || !speed) return fail_text(std::string(USAGE));
  HostRequest r{HostRequest::Kind::SetVelocity};
  r.axis = axis[0];
  r.ref = *call.selected;
  r.speed = *speed;
  game.host_requests.push_back(r);
  return ConsoleLines{};
}

Result<ConsoleLines> persistent_ref_count(Game& game, const ConsoleCall&, ConsoleWords) {
  // The count starts from the player, so the answer is 1 even when no world data is loaded.
  std::size_t count = 1;  // the player
  if (game.sim.world_data != nullptr)
    for (const auto& [id, placed] : game.sim.world_data->refs) {
      if (!is_persistent_ref(game, id)) continue;
      const ActorEntry* e = actor_entry(game, id);
      // A reference without an actor entry counts; only an entry marked for deletion takes it out.
      if (e == nullptr || !e->marked_for_delete) ++count;
    }
  return ConsoleLines{fmt::format("Persistent references: {}", count)};
}

// Changes one expression, phoneme or modifier of the selected reference's face, or forgets the
// whole face state on Reset. All checks come before the state is touched, so a refused command
// leaves the face as it was.
Result<ConsoleLines> mfg(Game& game, const ConsoleCall& call, ConsoleWords words) {
  if (!call.selected) return fail("select an actor first, or ref.MFG");
  const std::string label = ref_label(game, *call.selected);
  if (words.empty()) return fail_text(std::string(MFG_USAGE));
  const std::string kind = ascii_lowercase(words[0]);
  if (kind == "reset") {
    // Reset needs no further words, which is why it is handled before the word count is checked.
    // Erasing a state that does not exist does nothing.
    game.face_states.erase(*call.selected);
    return ConsoleLines{fmt::format("{}: MFG reset", label)};
  }
  if (words.size() < 3 || words[1].empty()) return fail_text(std::string(MFG_USAGE));
  // The id is read as an 8-bit number, so 256 or -1 fails here and gets the usage text, while 20
  // is read and then gets the message with the valid range.
  const std::optional<std::uint8_t> id = read_number<std::uint8_t>(words[1]);
  const std::optional<float> value = read_number<float>(words[2]);
  if (!id || !value) return fail_text(std::string(MFG_USAGE));
  std::uint8_t limit = 0;
  if (kind == "expression") limit = 15;
  else if (kind == "phoneme") limit = 16;
  else if (kind == "modifier") limit = 17;
  else return fail_text(std::string(MFG_USAGE));
  if (*id >= limit) {
    if (kind == "expression") return fail("expression IDs are 0 to 14");
    if (kind == "phoneme") return fail("phoneme IDs are 0 to 15");
    return fail("modifier IDs are 0 to 16");
  }
  // Modifiers 14 to 16 run from -100 to 100, everything else from 0 to 100. Modifier 15 at -250
  // becomes -100; modifier 3 at -250 becomes 0, which removes its entry.
  const float lower = (kind == "modifier" && *id >= 14) ? -100.0f : 0.0f;
  const float intensity = std::clamp(*value, lower, 100.0f);
  // The lookup creates a face state if there is none, so the emptiness test below has to follow
  // the change: setting an absent phoneme to 0 would otherwise leave an empty state behind.
  FaceState& face = game.face_states[*call.selected];
  if (kind == "expression") {
    // A face has one expression, so a new one replaces the last. At intensity 0 the id is still
    // stored, but the expression is switched off.
    face.expression_on = intensity > 0;
    face.expression = *id;
    face.expression_intensity = intensity;
  } else if (kind == "phoneme") {
    set_face_intensity(face.phonemes, *id, intensity);
  } else {
    set_face_intensity(face.modifiers, *id, intensity);
  }
  if (face.empty()) game.face_states.erase(*call.selected);
  const std::string name = kind == "expression" ? std::string(EXPRESSIONS[*id]) : std::to_string(*id);
  return ConsoleLines{fmt::format("{}: MFG {} {} at {:.0f}", label, kind, name, intensity)};
}

Result<ConsoleLines> kill_all_actors_command(Game& game, const ConsoleCall&, ConsoleWords words) {
  std::optional<FormId> killer;
  // A word that names no form ends the command here, before anyone is killed. Without a word the
  // killer stays empty.
  if (!words.empty()) killer = ZIZ_TRY(form_from_text(game, words[0]));
  const KillAllCounts counts = kill_all_actors(game, killer);
  return ConsoleLines{fmt::format("KillAllActors >> {} killed, {} essential knocked out", counts.killed, counts.knocked_out)};
}

Result<ConsoleLines> mod_scale(Game& game, const ConsoleCall& call, ConsoleWords words) {
  if (!call.selected) return fail("ModScale requires a calling reference");
  if (words.size() != 1) return fail("ModScale expects 1 argument (delta)");
  const std::optional<double> delta = read_number<double>(words[0]);
  if (!delta) return fail("ModScale: {} is not a number", quoted_text(words[0]));
  // The command runs the script function of the same name: it builds a call with the selected
  // reference as receiver and the delta as the one numeric argument.
  ScriptCall scale_call;
  scale_call.receiver = *call.selected;
  scale_call.unit_name = std::make_shared<const std::string>("console");
  const std::array<CallArg, 1> args{CallArg{CallArg::Number{false, 0, *delta}}};
  // The qualified name selects the script function in the enclosing namespace, not this command.
  // The scale reported afterwards is read back from the game, not worked out from the delta.
  if (auto r = game::mod_scale(game, scale_call, args); !r) return fail_text(r.error().message);
  return ConsoleLines{
      fmt::format("ModScale >> 0x{:08X} scale = {:.2f}", *call.selected, reference_scale(game, *call.selected))};
}

}  // namespace ziz::game::console
