#pragma once
// Writer of ".nvse" co-saves: the container (header, plugin records, chunk
// records) and the bodies of every chunk kind the readers decode. Bodies are
// written from the same records the decoders give, so a fixture reads back
// to the values it was written from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/bytes.hpp"
#include "ziz/save/nvse/extender_chunks.hpp"
#include "ziz/save/nvse/plugin_chunks.hpp"

namespace ziz::testing {

struct ChunkLayout {
  std::string type;  // four characters, or four raw bytes
  std::uint32_t version = 0;
  Bytes data;
  // Forged data length; the real length when absent.
  std::optional<std::uint32_t> data_length;
};

struct PluginLayout {
  std::uint32_t opcode_base = 0;
  std::vector<ChunkLayout> chunks;
  // Forged counts; the real ones when absent.
  std::optional<std::uint32_t> chunk_count;
  std::optional<std::uint32_t> length;
  Bytes trailing;  // extra bytes inside the plugin's length
};

struct CosaveLayout {
  std::uint32_t magic = 0x4553564E;
  std::uint32_t format_version = 1;
  std::uint32_t header_word_1 = 0;
  std::uint32_t header_word_2 = 0;
  std::vector<PluginLayout> plugins;
  std::optional<std::uint32_t> plugin_count;
  Bytes trailing;  // after the last plugin record
};

Bytes write_cosave(const CosaveLayout& layout);

// A parsed chunk as the container reader gives it, for the chunk decoders.
save::CosaveChunk cosave_chunk(std::string_view type, std::uint32_t version, Bytes data);

// Text fields: the string's bytes as they are (UTF-8 or raw windows-1252).
void write_str8(ByteWriter& w, std::string_view s);
void write_str16(ByteWriter& w, std::string_view s);

// A plugin value with its tag (1 number, 2 form, 4 text). An array id has no
// plugin tag; writing one throws.
void write_plugin_value(ByteWriter& w, const save::CosaveValue& v);

// Chunk bodies. Consecutive records with the same group byte (and owner)
// share one group (owner) block, as the plugins write them.
Bytes write_jprm(const std::vector<save::JipRefMap>& maps);
Bytes write_jpav(const std::vector<save::JipAuxVar>& vars);
Bytes write_jpsv(const std::vector<save::JipAddedScriptVar>& vars);
Bytes write_jplr(const std::vector<save::JipLinkedRef>& links);
Bytes write_osms(const std::vector<save::ShowOffStringMap>& maps);
Bytes write_soat(const std::vector<save::ShowOffAuxTimer>& timers);
Bytes write_smgj(const std::vector<save::JgExtraMiscStat>& stats);
Bytes write_sdom(const std::vector<std::string>& names);
Bytes write_rvra(const save::CosaveArray& array);

}  // namespace ziz::testing
