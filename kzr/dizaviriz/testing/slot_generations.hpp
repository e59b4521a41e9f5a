#pragma once
// The slots the kill test writes over and over: generation n's three files,
// so that a slot read back tells which write it came from and whether all of
// it did.

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kzr/dizaviriz/slots.hpp"

namespace kzr::dizaviriz::testing {

inline SlotInfo generation_info(std::uint32_t slot, std::uint32_t generation) {
  SlotInfo info;
  info.name = fmt::format("Generation {}", generation);
  info.place = "Goodsprings";
  info.kind = ManualSlot{slot};
  info.written = 1'700'000'000u + generation;
  info.level = generation % 50 + 1;
  info.hour = 12.5f;
  info.played = 3.0f;
  return info;
}

// "save.txt" and "tmr.json" of the generation; the game state is about
// `json_bytes` long, so that writing it takes a while.
inline std::vector<SlotFile> generation_files(std::uint32_t generation, std::size_t json_bytes) {
  std::string save = "quendar save 1\n";
  for (int i = 0; i < 2000; ++i) save += fmt::format("taken {:08X}\n", generation);
  std::string json = fmt::format("{{\"generation\":{},\"pad\":\"", generation);
  const std::string fill = fmt::format("{:08X}", generation);
  while (json.size() + 2 < json_bytes) json += fill;
  json += "\"}";
  return {{"save.txt", std::move(save)}, {"tmr.json", std::move(json)}};
}

}  // namespace kzr::dizaviriz::testing
