// What the bytes of a file say about it being text that the readers here can
// take line by line: UTF-16 text, text holding a NUL byte, or no text at all.
#pragma once

#include <cstddef>
#include <string_view>

namespace qb {

enum class TextBytes {
  kText,
  // UTF-16 text, which no reader here takes: it begins with the byte order
  // mark of UTF-16, or holds a NUL beside nearly every character, on one side
  // (ASCII text saved as UTF-16 without the mark).
  kUtf16ByteOrderMark,
  kUtf16NulBytes,
  // Text that holds a NUL byte (a damaged file): `first` is the first one.
  kNulByte,
  // No text: control bytes that no text holds, in a quantity that damage
  // does not leave in text (a PDF, a workbook, a picture saved under the
  // name of a data file). `first` is the first byte no text holds.
  kBinary,
};

struct ByteCensus {
  TextBytes kind = TextBytes::kText;
  std::size_t first = 0;
  // The bytes no text holds: NUL and the control bytes other than the white
  // space of text (TAB, LF, VT, FF, CR), ESC and the end-of-file mark Ctrl-Z.
  std::size_t non_text = 0;
};

ByteCensus take_census(std::string_view bytes);

}  // namespace qb
