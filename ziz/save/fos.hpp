#pragma once
// The PC save reader and every reader of its change forms and global data.

#include "ziz/save/fos/actors.hpp"
#include "ziz/save/fos/created_actors.hpp"
#include "ziz/save/fos/extra_data.hpp"
#include "ziz/save/fos/form_changes.hpp"
#include "ziz/save/fos/global_data.hpp"
#include "ziz/save/fos/mod_index.hpp"
#include "ziz/save/fos/player.hpp"
#include "ziz/save/fos/player_tail.hpp"
#include "ziz/save/fos/reader.hpp"
#include "ziz/save/fos/references.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/save/fos/world_records.hpp"
