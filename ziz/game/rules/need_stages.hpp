#pragma once
// The stages of the player's Rad Level and hardcore needs: past a stage's
// threshold the player carries the stage's spell.

#include <cstdint>
#include <string_view>

namespace ziz::game {

struct Game;

inline constexpr std::string_view DEHYDRATION_ICON =
    "Interface\\Icons\\PipboyImages_small\\Items_small\\glow_items_water.dds";
inline constexpr std::string_view SLEEP_DEPRIVATION_ICON =
    "Interface\\Icons\\PipboyImages_small\\Derived Statistics_small\\glow_healing_rate.dds";

// Moves the player between stages where the values crossed a threshold:
// the old stage's spells and effects go, the new stage's spell is added,
// and the change is recorded with its notice.
void update_need_stages(Game& game);

}  // namespace ziz::game
