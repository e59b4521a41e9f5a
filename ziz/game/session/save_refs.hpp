#pragma once
// Whether a saved reference of a base cloned at run time blocks saving.

#include <cstdint>
#include <map>

#include "ziz/game/state/saved_records.hpp"
#include "ziz/sim/world/records.hpp"
#include "ziz/sim/world/saved_refs.hpp"

namespace ziz::game {

struct Game;

enum class SaveRefAnswer : std::uint8_t { Keep, Refuse };

// A base is a temporary clone when the game's clone map, the world's scene
// descriptors or the game's retired scene bases hold it. Such a base blocks
// the save for a live reference always, and for a deleted one unless the
// base is among the saved retired scene bases.
SaveRefAnswer save_ref_lookup(const Game& game, const sim::SavedRefs& refs,
                              const std::map<FormId, SceneDescriptor>& retired_scene_bases, FormId reference, FormId base);

bool is_temporary_clone_base(const Game& game, FormId base);
// Whether any base is a temporary clone: none, and no reference can be one's.
bool has_temporary_clone_bases(const Game& game);

}  // namespace ziz::game
