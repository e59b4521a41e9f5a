#pragma once
// Saves that hold a little of everything, for whole-save tests and fuzz seeds.

#include "testing/fos_writer.hpp"

namespace ziz::testing {

// One save with a change form of every kind the readers take (a placed and a
// created reference, an actor, a changed base, the player with its tail) and
// every global data entry they read.
FosWriter whole_save();

}  // namespace ziz::testing
