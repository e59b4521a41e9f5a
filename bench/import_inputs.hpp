#pragma once
// The inputs of a whole synthetic import, at any size: a cooked world of
// placed references in cells (every tenth an actor), and a PC save that
// moves, scales and owns references holding caps until it reaches its size.
// The import benchmarks share them, so that their sizes compare.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "kzr/dizaviriz/driver.hpp"
#include "testing/fos_writer.hpp"
#include "testing/snap_game_data_writer.hpp"
#include "testing/snap_world_fixtures.hpp"
#include "testing/snap_world_writer.hpp"
#include "testing/snap_writer.hpp"
#include "ziz/save/fos/save.hpp"
#include "ziz/snap/game_data.hpp"
#include "ziz/snap/reader.hpp"
#include "ziz/snap/sim_data.hpp"
#include "ziz/snap/world_data.hpp"

namespace ziz::bench {

namespace import_inputs {

using namespace ziz::testing;
namespace fs = std::filesystem;

constexpr std::uint32_t FIRST_CELL = 0x00100000;  // the synthetic world's cells and references
constexpr std::uint32_t FIRST_REF = 0x00200000;
constexpr std::uint32_t PLAYER_BASE = 0x7;
constexpr std::uint32_t CAPS = 0x0000000F;
constexpr std::uint32_t GAME_HOUR = 0x00300000;

// 600,000 references in 30,000 cells and a 10 MB save are the reference size;
// other sizes keep the references per cell and the save bytes per reference.
struct ImportSize {
  std::size_t refs = 600'000;
  std::size_t cells = 30'000;
  std::size_t save_bytes = 10'000'000;
};

inline ImportSize scaled_size(std::size_t refs) {
  return {refs, refs / 20, static_cast<std::size_t>(static_cast<double>(refs) * (10'000'000.0 / 600'000.0))};
}

inline ziz::snap::Signature sig(const char (&four)[5]) {
  return {std::uint8_t(four[0]), std::uint8_t(four[1]), std::uint8_t(four[2]), std::uint8_t(four[3])};
}

inline void add_base(ziz::snap::SimData& sim, std::uint32_t id, const char (&s)[5], ziz::snap::BaseData data) {
  ziz::snap::BaseRecord b;
  b.form_id = id;
  b.signature = sig(s);
  b.data = std::move(data);
  sim.bases.emplace(id, std::move(b));
  sim.form_types.emplace(id, sig(s));
}

// The bases the synthetic world places (every tenth an actor), the player,
// caps and the clock.
inline ziz::snap::SimData sim_data() {
  ziz::snap::SimData sim;
  add_base(sim, PLAYER_BASE, "NPC_", ziz::snap::BaseActor{});
  for (std::uint32_t i = 0; i < 5000; ++i) {
    if (i % 10 == 0)
      add_base(sim, 0x1000 + i, "NPC_", ziz::snap::BaseActor{});
    else
      add_base(sim, 0x1000 + i, "STAT", ziz::snap::BasePlain{});
  }
  ziz::snap::BaseItem caps;
  caps.kind = ziz::snap::ItemKind::Kind5;
  caps.value = 1;
  add_base(sim, CAPS, "MISC", caps);
  sim.global_ids.emplace("gamehour", GAME_HOUR);
  sim.global_values.emplace(GAME_HOUR, 9.5f);
  sim.form_types.emplace(GAME_HOUR, sig("GLOB"));
  return sim;
}

inline ziz::snap::WorldData world_data(const ImportSize& size) {
  ziz::snap::WorldData world = synthetic_world_data(size.refs, size.cells);
  ziz::snap::PlacedRef player;
  player.signature = sig("ACHR");
  player.base = PLAYER_BASE;
  player.set_cell(FIRST_CELL);
  player.set_persistent(true);
  world.refs.emplace(0x14, player);
  world.cell_refs.append(FIRST_CELL, 0x14);
  return world;
}

// The player, and moved, scaled and owned references holding caps until the
// save has its size.
inline Bytes pc_save(const ImportSize& size) {
  FosWriter w;
  w.player_name = "Bench Courier";
  w.location = "Synthetic Flats";
  w.level = 12;
  const auto entry = [](std::uint8_t code, FosBody b) { return FosBody().extra(code).body(b); };
  FosPlayerTail tail;
  w.change_form(1, ziz::save::PLAYER_REF, 0x10 | 0x20,
                FosBody()
                    .body(fos_player_place(FosRef::form(FIRST_CELL), {10, 20, 30, 0, 0, 0.5f}))
                    .body(fos_actor_values({{16, 95.0f}}))
                    .u8s(0)
                    .f32s(1.0f)
                    .extra_list({})
                    .body(fos_inventory({{FosRef::form(CAPS), 250, {}}}))
                    .body(fos_player_tail(tail))
                    .take());
  const std::size_t cells = size.cells == 0 ? 1 : size.cells;
  std::uint32_t i = 1;
  const auto add = [&](std::size_t forms) {
    for (std::size_t n = 0; n < forms && i < size.refs; ++i) {
      if (i % 10 == 0) continue;  // the actors
      const FosRef cell = FosRef::form(static_cast<std::uint32_t>(FIRST_CELL + (i * 7) % cells));
      w.change_form(0, FIRST_REF + i, 0x02 | 0x10 | 0x40 | 0x20,
                    FosBody()
                        .body(fos_move_block(0x02, cell, {float(i % 4000), float(i % 3000), 1, 0, 0, 1}))
                        .f32s(1.5f)
                        .extra_list({entry(0x21, FosBody().refs(FosRef::form(0x14)))})
                        .body(fos_inventory({{FosRef::form(CAPS), std::int32_t(i % 50 + 1), {}}}))
                        .take());
      ++n;
    }
  };
  // At the reference size: 100,000 change forms, then 5,000 at a time.
  add(size.refs / 6);
  Bytes bytes = w.build();
  const std::size_t step = std::max<std::size_t>(size.refs / 120, 1);
  while (bytes.size() < size.save_bytes && i < size.refs) {
    add(step);
    bytes = w.build();
  }
  return bytes;
}

struct Inputs {
  Bytes snap;
  Bytes save;
  fs::path folder;
};

inline Inputs make_inputs(const ImportSize& size, const std::string& tag) {
  Inputs i;
  SnapWriter w;
  write_snap_part1(w, sim_data());
  write_snap_part2(w, world_data(size));
  write_snap_part3(w, ziz::snap::GameData{});
  i.snap = w.take();
  i.save = pc_save(size);
  i.folder = fs::temp_directory_path() / ("bench-import-" + tag + std::to_string(::getpid()));
  fs::create_directories(i.folder / "cooked" / "weapon");
  return i;
}

struct Parsed {
  ziz::snap::SimData sim;
  ziz::snap::WorldData world;
  ziz::snap::GameData game;
  ziz::save::FosSave save;
};

template <class R>
auto need(R result, const char* what) {
  if (!result) {
    std::fprintf(stderr, "%s does not read: %s\n", what, result.error().message.c_str());
    std::abort();
  }
  return std::move(*result);
}

// What the import starts with, as the program reads it: the three parts of
// "game.snap" parsed; the save stays bytes, which the import parses itself.
inline Parsed read_game_snap(const Inputs& in) {
  ziz::snap::MemorySource src(in.snap);
  ziz::snap::SnapReader r(src);
  Parsed p;
  p.sim = need(ziz::snap::read_snap_part1(r), "part 1");
  p.world = need(ziz::snap::read_snap_part2(r), "part 2");
  p.game = need(ziz::snap::read_snap_part3(r), "part 3");
  return p;
}

// The baseline: "game.snap" and the save, parsed.
inline Parsed read_inputs(const Inputs& in) {
  Parsed p = read_game_snap(in);
  p.save = need(ziz::testing::read_fos_copy(in.save), "the save");
  return p;
}

// Into slot 1 of the inputs' own folder, each time over the one before.
inline kzr::dizaviriz::ImportResult import_parsed(const Inputs& in, const Parsed& parsed) {
  kzr::dizaviriz::ImportRequest request;
  request.save = in.save;
  request.sim = &parsed.sim;
  request.world = &parsed.world;
  request.game_data = &parsed.game;
  request.cooked = in.folder / "cooked";
  request.saves = in.folder / "saves";
  request.slot = 1;
  auto imported = kzr::dizaviriz::import_save(request);
  if (!imported) {
    std::fprintf(stderr, "the import failed: %s\n", imported.error().message.c_str());
    std::abort();
  }
  benchmark::DoNotOptimize(imported->lines.size());
  return std::move(*imported);
}

// As the program ends an import: "game.snap"'s tables go while the slot it
// replaced is removed, and the import is done once that removal is.
inline void import_once(const Inputs& in) {
  std::optional<const Parsed> parsed(read_game_snap(in));
  const kzr::dizaviriz::ImportResult imported = import_parsed(in, *parsed);
  parsed.reset();
}

// A field of /proc/self/status in KiB, -1 where there is none.
inline long status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::strtol(line.c_str() + field.size(), nullptr, 10);
  return -1;
}

// The peak resident memory, in KiB, since the last reset.
inline long peak_kib() { return status_kib("VmHWM:"); }

inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace import_inputs

}  // namespace ziz::bench
