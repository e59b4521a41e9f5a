#pragma once
// The pattern of the boolean actor-entry functions: a Get reads the flag of
// the receiver's entry without making one, a Set writes it (on by default)
// through an entry it makes when missing.

#include <cstddef>

#include "ziz/game/data/actors.hpp"
#include "ziz/game/runs/script_call.hpp"
#include "ziz/game/state/actor_entry.hpp"

namespace ziz::game {

// The Set functions' flag: a readable number other than 0 (NaN too) sets
// it; a missing or unreadable argument sets it as well.
bool set_flag_arg(CallArgs args, std::size_t i);

// The actor's entry for a change, filing the actor among the changed ones
// while change recording is on.
ActorEntry& changed_entry(Game& game, FormId actor);

template <bool ActorEntry::*Flag>
CallResult get_entry_flag(Game& game, const ScriptCall& call, CallArgs) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const ActorEntry* e = actor_entry(game, receiver);
  return CallValue::yes_no(e != nullptr && e->*Flag);
}

template <bool ActorEntry::*Flag>
CallResult set_entry_flag(Game& game, const ScriptCall& call, CallArgs args) {
  const FormId receiver = ZIZ_TRY(required_calling_ref(call));
  const bool on = set_flag_arg(args, 0);
  changed_entry(game, receiver).*Flag = on;
  return CallValue::num(0);
}

}  // namespace ziz::game
