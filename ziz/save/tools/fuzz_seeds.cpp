// Seeds and dictionaries of the save library's fuzz programs: the whole-save
// and whole-co-save fixtures and their parts, checked with the readers.

#include <cstdint>
#include <string>

#include "testing/fos_fixtures.hpp"
#include "testing/fuzz_seeds.hpp"
#include "testing/nvse_fixtures.hpp"
#include "ziz/save/fos.hpp"
#include "ziz/save/nvse/cosave.hpp"

namespace {

using namespace ziz;
using testing::Bytes;
using testing::FuzzSeeds;

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

void fos(FuzzSeeds& s) {
  const testing::FosWriter w = testing::whole_save();
  testing::FosWriter copy = w;
  const Bytes file = copy.build();
  s.add("fos", "whole_save", file);
  auto save = save::read_fos_in_place(file);
  s.expect(save && !save->change_forms.empty(), "fos", "whole_save", "does not read");
  // The program's other half reads the bytes after four flag bytes as the
  // body of every change form kind.
  for (std::size_t i = 0; i < w.change_forms.size(); ++i) {
    const auto& cf = w.change_forms[i];
    std::string body;
    for (int k = 0; k < 4; ++k) body += static_cast<char>((cf.change_flags >> (8 * k)) & 0xFF);
    body += text_of(cf.data);
    s.add("fos", "body_" + std::to_string(i), body);
  }
  s.word("fos", std::string(file.begin(), file.begin() + 11));  // the magic
  for (const char* word : {"|", "FalloutNV.esm"}) s.word("fos", word);
}

void nvse(FuzzSeeds& s) {
  const testing::FullCosave full;
  const Bytes file = full.bytes();
  s.add("nvse", "every_chunk", file);
  auto cosave = save::read_nvse_cosave(file);
  s.expect(cosave && !cosave->plugins.empty(), "nvse", "every_chunk", "does not read");
  if (!cosave) return;
  // The program reads its whole input as the body of every chunk kind, too.
  int n = 0;
  for (const auto& plugin : cosave->plugins) {
    for (const auto& chunk : plugin.chunks) {
      const std::string type(chunk.chunk_type.begin(), chunk.chunk_type.end());
      s.word("nvse", type);
      if (!chunk.data.empty())
        s.add("nvse", "chunk_" + std::to_string(n++) + "_" + save::cosave_chunk_name(chunk.type_code()),
              std::string(chunk.data.begin(), chunk.data.end()));
    }
  }
  s.word("nvse", std::string(file.begin(), file.begin() + 4));  // the magic
}

void path_keys(FuzzSeeds& s) {
  for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"relative", "Saves/Slot 1.fos"},
           {"climbing", "a/./b/../../../My Games/FalloutNV/x.ini"},
           {"absolute", "/tmp/My Games/FalloutNV/Saves/"},
           {"backslashes", "C:\\Users\\Me\\Documents\\My Games\\FalloutNV"},
           {"unicode", "Sp\xC3\xA9\x63ial/\xCE\xA3\xCE\xA3/\xC3\x9F"}})
    s.add("path_keys", name, std::string(text));
  for (const char* w : {"..", ".", "/", "//", "\\", "My Games", "FalloutNV", "\xCE\xA3", "\xC4\xB0"})
    s.word("path_keys", w);
  s.word("path_keys", std::string(1, '\0'));
}

}  // namespace

int main(int argc, char** argv) {
  FuzzSeeds seeds(argc, argv);
  fos(seeds);
  nvse(seeds);
  path_keys(seeds);
  return seeds.finish();
}
