#pragma once
// Map markers and radio transmitters as scripts changed them over the
// placed data: the effective flags (1 visible, 2 fast travel, 4 hidden) and
// type, whether a marker can be travelled to, the bits a script set
// explicitly, and a reference's radio data.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ziz/base/hash.hpp"
#include "ziz/snap/placed_ref.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

inline constexpr std::uint8_t MARKER_VISIBLE = 0x01, MARKER_TRAVEL = 0x02, MARKER_HIDDEN = 0x04;

// The map marker types and whole radio data scripts set, by reference. Not
// saved.
struct MapMarkerEdits {
  HashMap<FormId, std::uint8_t> marker_type_overrides;
  HashMap<FormId, snap::RefRadio> radio_overrides;
};

// The edits in a game, made on first use; a game where no command touched
// them reads as none.
MapMarkerEdits& map_marker_edits(Game& game);
const MapMarkerEdits& map_marker_edits(const Game& game);

// None for a reference without a placed record or without marker data;
// else the script's flags when set, else the placed ones.
std::optional<std::uint8_t> map_marker_flags(const Game& game, FormId reference);
std::optional<std::uint8_t> map_marker_type(const Game& game, FormId reference);

bool map_marker_can_travel(const Game& game, FormId reference);

// Clears bits of the reference's explicit bits; an entry left empty goes.
void clear_marker_explicit_bits(Game& game, FormId reference, std::uint8_t bits);

// Sets or clears one flag bit of a marker and records it as explicit; off
// for the visible or travel bit also takes the marker out of the player's
// shown or travel set. Nothing for a reference that is no marker.
void set_marker_bit(Game& game, FormId reference, std::uint8_t bit, bool on);

// The script's radio data of the reference, else its placed record's.
std::optional<snap::RefRadio> radio_data_of(const Game& game, FormId reference);

// One field of the reference's radio data by the setter's lower-case name
// ("setradioradius", "setradiostatic", "setradiobroadcasttype",
// "setradioposref"); a value out of range keeps the field, yet the whole
// data becomes the script's. Nothing without radio data.
void set_radio_value(Game& game, FormId reference, std::string_view command, double value,
                     std::optional<FormId> form);

}  // namespace ziz::game
