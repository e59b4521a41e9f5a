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

// Inflates `deflate` into the first `size` bytes of `buffer`; the bytes
// after them are room the decoder may scribble on, so that it copies by
// whole words up to the last byte. Returns how many bytes of `deflate` the
// stream took (the last one possibly in part) when the final block ends
// with those `size` bytes exactly full, as zlib would count them;
// std::nullopt when zlib would refuse the stream or report another size.
std::optional<std::size_t> inflate_filling(std::span<const std::uint8_t> deflate, std::span<std::uint8_t> buffer,
                                           std::size_t size);

namespace detail {
// The same decoder as built for any processor of the family, which
// `inflate_filling` runs only where the processor lacks the instructions of
// its faster build: the tests run it beside the chosen one.
std::optional<std::size_t> inflate_filling_plain(std::span<const std::uint8_t> deflate, std::span<std::uint8_t> buffer,
                                                 std::size_t size);
}  // namespace detail

}  // namespace ziz::inflate
