#pragma once
// The small services both iteration modules share: what kind of form an
// argument names, single record fields as numbers, the bounded request
// lists for the presentation side, and a few look-ups.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ziz/game/extender/iteration/iteration_state.hpp"
#include "ziz/script/vm/value.hpp"

namespace ziz::snap {
struct GameData;
}
namespace ziz::sim {
struct Inventory;
}

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// An argument read as a reference: whether one was given, and its id.
struct FormArg {
  bool present = false;
  FormId id = 0;
  friend bool operator==(const FormArg&, const FormArg&) = default;
};
// The argument at `index` as the iteration modules read a reference: a
// reference value with any id; anything else is not present.
FormArg ref_arg(std::span<const script::ScriptValue> args, std::size_t index);

// Each answers (true, id) when the argument is present and names a form of
// its kind, else (false, id). The first five go by the record type, the
// casino test by the game data's own table.
FormArg is_npc_form(FormArg arg, const snap::GameData& data);
FormArg is_creature_form(FormArg arg, const snap::GameData& data);
FormArg is_race_form(FormArg arg, const snap::GameData& data);
FormArg is_dialogue_topic(FormArg arg, const snap::GameData& data);
FormArg is_ingestible(FormArg arg, const snap::GameData& data);
FormArg is_casino(FormArg arg, const snap::GameData& data);

// The base a form stands for (a base form itself) when it passes one of the
// kind tests above; a clone is tested as its source and answered as itself.
std::optional<FormId> base_of_kind(const Game& game, std::optional<FormId> form,
                                   FormArg (*kind)(FormArg, const snap::GameData&));

// The whole DATA subrecord of a form as one number, edits first; none for
// no value or a text. (A single field: `form_field_number`.)
std::optional<double> form_data_number(const Game& game, FormId form);

// The 16-bit flags of a dialogue info as the running game's dialogue edits
// leave them; none when no info has the id.
std::optional<std::uint16_t> dialogue_info_flags(const Game& game, FormId info);

// Appends to a presentation list, first dropping its oldest entries so that
// it keeps the latest REQUEST_LIST_LIMIT.
void push_ragdoll_request(std::vector<RagdollRequest>& list, RagdollRequest entry);
void push_forced_reload(std::vector<FormId>& list, FormId ref);
void push_fake_impact(std::vector<FakeImpact>& list, FakeImpact entry);

// The player, or a reference whose base is an NPC_ or CREA record.
bool is_actor_receiver(const Game& game, std::optional<FormId> receiver);

// The ragdoll commands (whole body and limb): with an actor receiver, the
// request made of the arguments (limb, five numbers, one whole number) is
// recorded; false when there is none.
bool record_ragdoll_request(Game& game, std::optional<FormId> receiver, std::span<const script::ScriptValue> args);
// A forced reload of an actor receiver that holds a weapon.
bool record_forced_reload(Game& game, std::optional<FormId> receiver);
// A fake impact on any receiver, with a weapon (or a reference to one) as
// argument 0 and an optional impact index 0 to 31 as argument 1.
bool record_fake_impact(Game& game, std::optional<FormId> receiver, std::span<const script::ScriptValue> args);

// The items whose stacks add up to more than 0, in id order.
std::vector<FormId> visible_item_ids(const sim::Inventory& inventory);


// A tile path as a watch key: '\' read as '/', ASCII letters lowered.
std::string normalize_path_key(std::string_view path);

}  // namespace ziz::game
