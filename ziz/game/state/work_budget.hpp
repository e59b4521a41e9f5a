#pragma once
// A command's share of the running script's step budget: the work it does
// beside its call (elements built or walked, members of a form list,
// characters of a text, bytes of a file, entries of a folder) is charged
// to the step counter the game's runs share, at the array functions' rate.

#include <cstdint>

#include "ziz/script/vm/value.hpp"

namespace ziz::game {

struct Game;

// Charges `elements` of work. Inside a run, false when that passes what the
// run has left: nothing is charged, the counter stands at the limit so that
// the run ends at its next step, and the command does none of the work and
// answers what it answers on a failure. Outside a run (the console) there
// is no budget to pass: the work is counted and always allowed.
bool charge_work(Game& game, std::uint64_t elements);

// The elements of the array a value names; 0 for any other value.
std::uint64_t array_work(const Game& game, const script::ScriptValue& value);
// The members of a form list, the running game's and the data's; 0 for a
// form that is no form list.
std::uint64_t form_list_work(const Game& game, std::uint32_t list);

}  // namespace ziz::game
