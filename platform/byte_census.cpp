#include "platform/byte_census.hpp"

#include <algorithm>

namespace qb {
namespace {

// A control byte no text holds. TAB, LF, VT, FF and CR are text's own white
// space, Ctrl-Z ends the text of old systems and ESC begins a terminal's
// colour codes; text may hold each of them.
bool is_stray_control(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A && c != 0x1B;
}

// A binary file holds a control byte in about one byte of ten (compressed
// streams, pictures and programs alike) and a small PDF still some in a
// thousand; a damaged text file holds one here and there. At least this many,
// and at least one in every kBytesPerStray bytes, make a file no text.
constexpr std::size_t kFewestStrays = 3;
constexpr std::size_t kBytesPerStray = 1000;

}  // namespace

ByteCensus take_census(std::string_view bytes) {
  ByteCensus census;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    census.kind = TextBytes::kUtf16ByteOrderMark;
    return census;
  }
  std::size_t nuls = 0;
  std::size_t strays = 0;
  std::size_t first_nul = 0;
  std::size_t first_stray = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) {
      if (nuls++ == 0) first_nul = i;
    } else if (is_stray_control(c)) {
      if (strays++ == 0) first_stray = i;
    }
  }
  census.non_text = nuls + strays;
  if (census.non_text == 0) return census;
  if (nuls > 0) {
    // UTF-16 code units of ASCII text hold their NUL on one side: after the
    // character (little-endian) or before it (big-endian).
    std::size_t little = 0;
    std::size_t big = 0;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t u = 0; u < units; ++u) {
      const bool low_nul = bytes[2 * u] == '\0';
      const bool high_nul = bytes[2 * u + 1] == '\0';
      little += !low_nul && high_nul;
      big += low_nul && !high_nul;
    }
    const std::size_t one_side = std::max(little, big);
    if (one_side > 0 && one_side * 10 >= units * 9) {
      census.kind = TextBytes::kUtf16NulBytes;
      return census;
    }
  }
  if (strays >= kFewestStrays && strays * kBytesPerStray >= bytes.size()) {
    census.kind = TextBytes::kBinary;
    census.first = nuls > 0 ? std::min(first_nul, first_stray) : first_stray;
  } else if (nuls > 0) {
    census.kind = TextBytes::kNulByte;
    census.first = first_nul;
  }
  return census;
}

}  // namespace qb
