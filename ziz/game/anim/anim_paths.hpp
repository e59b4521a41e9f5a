#pragma once
// Animation paths scripts name (".kf" files below "meshes"), the animations
// activated on actors by path, and where such an animation is in its
// playback. Paths are compared by their key: '/' read as '\', ASCII case
// ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Minus the largest single-precision value: a position nobody tracks.
inline constexpr double UNTRACKED_ANIM_TIME = -3.4028234663852886e38;
inline constexpr double MAX_BLEND_TIME = 3.4028234663852886e38;

std::string anim_path_key(std::string_view path);
bool anim_paths_equal(std::string_view a, std::string_view b);
// A finite, non-negative (-0 too) time that fits a float.
bool valid_blend_time(double t);

// The player's current view; every other actor has only view 0.
std::uint8_t player_view(const Game& game);
std::uint8_t current_view(const Game& game, FormId actor);

// Whether the path names a file below "meshes"; no drive, no "..", no
// leading separator.
bool anim_path_exists(std::string_view path);
// The file itself, else the ".kf" files of the folder it names, sorted
// without ASCII case.
std::vector<std::string> expand_anim_path(std::string_view path);

// The actor's animation clock in a view, starting nothing.
double peek_anim_clock(const Game& game, FormId actor, std::uint8_t view);
double anim_path_time(const Game& game, FormId actor, std::string_view path, std::uint8_t view);

// Saves the position and weight reached and switches an active record to
// deactivating; false for a bad blend-out time or nothing active.
bool deactivate_anim(Game& game, FormId actor, std::uint8_t view, std::string_view path, double blend_out);

// The current sequence path (not for the player's other view), then the
// active records of (actor, view) by activation order.
std::vector<std::string> active_anim_paths(const Game& game, FormId actor, std::uint8_t view);
std::vector<std::string> active_anim_paths_current_view(const Game& game, FormId actor);

}  // namespace ziz::game
