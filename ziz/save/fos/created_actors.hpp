#pragma once
// Actors created while playing (types 1 and 2, form ids 0xFF000000 and up),
// whose body opens with a fixed header instead of the position block, and
// changed actor base forms (types 10 and 11).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ziz/save/fos/actors.hpp"
#include "ziz/save/fos/save.hpp"

namespace ziz::save {

struct CreatedActor {
  std::uint32_t form_id = 0;
  std::uint32_t change_flags = 0;
  std::uint8_t change_type = 0;
  std::optional<std::uint32_t> base;
  std::array<float, 3> position{};
  std::array<float, 3> rotation{};
  std::uint8_t header_byte = 0;
  std::optional<std::uint32_t> cell;
  std::optional<ActorBody> body;  // absent when it could not be read
};

// A failure item is "created actor: {}"; only a broken header makes one.
std::vector<Result<CreatedActor>> read_created_actors(const FosSave& save);

struct ActorBaseChange {
  std::uint32_t form_id = 0;
  std::uint32_t change_flags = 0;
  std::uint8_t change_type = 0;
  std::optional<bool> sex;
  std::optional<bool> essential;
  std::vector<std::optional<std::uint32_t>> spells;
  std::optional<std::string> name;
};

// A failure item is "actor base: {}"; the body must be read to its end.
// It reads the save's change forms, or only `forms`, those of them that a
// pass gathered once for several readers, in file order.
std::vector<Result<ActorBaseChange>> read_actor_bases(const FosSave& save, std::span<const ChangeForm> forms);
inline std::vector<Result<ActorBaseChange>> read_actor_bases(const FosSave& save) {
  return read_actor_bases(save, save.change_forms);
}

// '|', then `n` bytes skipped.
Result<void> skip_counted_bytes(FosReader& r, std::uint64_t n);

namespace detail {
// An actor base's spell block: vsval n, '|', n × (RefId, '|'), then vsval m,
// '|', m × (3 bytes, '|') skipped. The spells are given once both are read.
Result<std::vector<std::optional<std::uint32_t>>> read_base_spells(const FosSave& save, FosReader& r);
}  // namespace detail

}  // namespace ziz::save
