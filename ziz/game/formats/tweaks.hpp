#pragma once
// The tweaks plugin's settings that a game takes over from the plugin's INI
// files each time it is built; never saved. Fields are named after their
// INI keys. Only the keys that the game's rules read are held so far.

#include <cstdint>

namespace ziz::game {

struct TweaksSettings {
  std::uint64_t iPerksPerLevel = 1;
  double fCriticalDamageMult = 1.0;
  std::uint32_t iMaxCharacterLevel = 0;  // 0: no cap of its own
  float fCraftedItemHealthPct = 0;
  bool bHardcoreTweaks = false;
  bool bAmmoWeight = true;
  bool bEssentialCompanions = false;
  bool bSleepingHeals = false;
  bool bRemoveChemWarnOffIMOD = false;
  friend bool operator==(const TweaksSettings&, const TweaksSettings&) = default;
};

}  // namespace ziz::game
