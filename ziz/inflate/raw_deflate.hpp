#pragma once
// A raw deflate decoder that is sure only of success: it inflates a stream
// that zlib would inflate to exactly the bytes it is given room for, and
// gives up on everything else (a fault, a stream cut short, too little or
// too much output), leaving the report to zlib.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ziz::inflate {

// Inflates `deflate` into all of `out`. Returns how many bytes of
// `deflate` the stream took (the last one possibly in part) when the
// final block ends with `out` exactly full, as zlib would count them;
// std::nullopt when zlib would refuse the stream or report another size.
std::optional<std::size_t> inflate_filling(std::span<const std::uint8_t> deflate, std::span<std::uint8_t> out);

// Whether the dynamic block that starts `deflate` has a header zlib takes
// and codes of two symbols or more. zlib refuses the unused half of a code
// of one symbol, and any code of an empty one, where libdeflate may read
// them as a symbol; zlib's own deflate always sends two codes or more.
// Past the header nothing is read.
bool codes_of_two_or_more(std::span<const std::uint8_t> deflate);

}  // namespace ziz::inflate
