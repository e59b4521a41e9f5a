#pragma once
// Hardcore needs: Dehydration, Hunger and Sleep Deprivation of the player,
// grown by game hours that pass, with the effects aged over the same span,
// the need and radiation stages re-evaluated and a sleeper healed.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

struct NeedRate {
  std::string_view setting;
  std::uint16_t code;
  double default_rate;  // real seconds per point of need
};
inline constexpr NeedRate NEED_RATES[] = {
    {"fHCDehydrationRate", 73, 10.0},
    {"fHCStarvationRate", 74, 25.0},
    {"fHCSleepDeprivationRate", 75, 50.0},
};

struct NeedChange {
  double before = 0;
  std::uint16_t code = 0;
  double after = 0;
  friend bool operator==(const NeedChange&, const NeedChange&) = default;
};

struct PassTimeReport {
  std::vector<NeedChange> needs;  // one per need in hardcore mode, else none
  std::vector<std::uint16_t> healed_limbs;
  double seconds = 0;
  std::uint64_t ended_player_effects = 0;
  double health_restored = 0;
};

// A span longer than this many game hours has its remainder taken as one
// step, so that no span, however long, keeps the game busy.
inline constexpr std::uint32_t MAX_NEED_STEPS = 100'000;

PassTimeReport update_needs(Game& game, double hours, bool sleeping, bool healing_allowed);

bool hardcore_on(const Game& game);
void set_hardcore(Game& game, bool on);

// The crippled limb conditions (codes 25 to 31), then all limb damage gone.
std::vector<std::uint16_t> heal_crippled_limbs(Game& game, FormId actor);
// Removes the actor's Health damage; the damage there was.
double restore_health(Game& game, FormId actor);

}  // namespace ziz::game
