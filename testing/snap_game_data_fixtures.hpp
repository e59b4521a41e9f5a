#pragma once
// A whole third "game.snap" part in which every field holds something, and
// fields of one type hold different things, so that a field read in
// another's place shows; for the part's tests and fuzz seeds.

#include <vector>

#include "testing/snap_game_data_writer.hpp"
#include "ziz/snap/game_data.hpp"

namespace ziz::testing {

snap::GameData full_game_data();
// The plugin record store written with it.
std::vector<StoredRecord> full_record_store();

}  // namespace ziz::testing
