// Plugin files through the logic-copy passes. The input is one or two
// plugins: the first byte says where the second begins. A copy is never
// larger than its plugin.
//
// fuzz limits: -max_len=65536 -- the logic step's input files
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kzr/cooker/logic.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t cut = std::min<size_t>(size_t(data[0]) * 16, bytes.size());
  std::vector<std::string> files{bytes.substr(0, cut), bytes.substr(cut)};
  if (files[0].empty()) files.erase(files.begin());
  std::vector<std::string> names{"FalloutNV.esm", "Mod.esp"};
  names.resize(files.size());
  kzr::cooker::logic::Trimmer trimmer(names);
  for (auto& f : files)
    if (!trimmer.add(f)) return 0;
  trimmer.scan();
  (void)trimmer.summary();
  for (size_t i = 0; i < trimmer.size(); ++i)
    if (trimmer.copy(i).bytes.size() > files[i].size()) std::abort();
  return 0;
}
