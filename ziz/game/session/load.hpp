#pragma once
// Loading a saved game state into a new game, and the steps that loading
// takes beside restoring the saved keys.

#include <span>

#include "ziz/base/result.hpp"
#include "ziz/game/state/game.hpp"
#include "ziz/game/state/snapshot.hpp"
#include "ziz/sim/world/lookups.hpp"

namespace ziz::game {

// Validates the state, builds a fresh game with `new_game` and restores the
// saved keys into it in a fixed order. On any failure the partly restored
// game is dropped and only the error text comes back. The world's placed
// actors, when the caller has found them already, serve as in `new_game`.
Result<Game> load_game(const snap::GameData& data, sim::World world, const GameConfig& config,
                       const GameSnapshot& snapshot, const sim::PlacedActors* placed_actors = nullptr);

// ---- steps of the load, in the order `load_game` takes them ----

// Saved lambdas back under their handles, with their sites matched against
// the game data's compiled units.
Result<void> restore_lambdas(Game& game, std::span<const SavedLambda> saved);
// The handle of the saved lambda at `position`: its own, else the first
// handle plus its position.
Result<std::uint32_t> saved_lambda_handle(const std::optional<std::uint32_t>& handle, std::uint64_t position);

// Quests that start with the game and that the save does not know yet.
void start_quests_new_to_save(Game& game);
// The actors' furniture uses move into `furniture_users`.
void rebuild_furniture_users(Game& game);
// The world's current player level for leveled lists, from the player's.
void set_leveled_player_level(Game& game);
// Queued message boxes in line with the boxes shown, and their serials.
void repair_message_serials(Game& game);
void rebuild_said_counts(Game& game);
void restore_form_instances(Game& game, std::span<const std::pair<FormId, FormInstance>> saved);
void rebuild_scripted_targets(Game& game, const std::optional<FormPairSet>& scripted_combat);

// The repairs at the end of loading.
void enable_player_again(Game& game);
void repair_active_effects(Game& game);
void date_crime_enemies(Game& game);
void repair_faction_flags(Game& game);
void queue_template_onloads(Game& game);
// The repairs above, in the order the load makes them; the template OnLoad
// runs are queued only when the game has not run them yet.
void repair_loaded_game(Game& game, bool template_onloads_run);

// A saved word position as a 128-bit number; "bad rng_word_pos {}" otherwise.
Result<Uint128> read_rng_word_pos(std::string_view text);

}  // namespace ziz::game
