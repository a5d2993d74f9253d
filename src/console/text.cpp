/*
 * Byte-string helpers with positions counted from 1. VisibleEscapes walks its input front to back
 * and asks Utf8Printable, at a byte of 0x80 or more, whether a whole character starts there or the
 * byte must be spelled in hex.
 */
#include "console/text.h"

#include <cstdio>

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int TextPos(std::string_view part, std::string_view whole) {
  // find puts an empty part at 0 even in an empty whole, which would come out as position 1.
  if (whole.empty()) return 0;
  auto at = whole.find(part);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string SubText(std::string_view whole, int start, int count) {
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  auto from = static_cast<std::size_t>(start - 1);
  // substr throws when from is beyond the end.
  if (from >= whole.size()) return {};
  return std::string(whole.substr(from, static_cast<std::size_t>(count)));
}

std::string NumberText(long n) {
  return std::to_string(n);
}

namespace {

// The length of the UTF-8 character at the start of text, 0 when it is not
// one, or when it is a C1 control (U+0080 to U+009F), which some terminals
// obey as they obey ESC sequences.
std::size_t Utf8Printable(std::string_view text) {
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t len = (lead & 0xE0) == 0xC0   ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 0;
  if (len == 0 || len > text.size()) return 0;
  // Keeps the lead byte's payload bits: for len 2, 0xFF >> 3 is 0x1F, so C3 gives 3.
  char32_t cp = lead & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  // Smallest code point by length, against overlong forms: C0 AF decodes to 0x2F, below 0x80.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return cp <= 0x9F ? 0 : len;
}

}  // namespace

std::string VisibleEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    auto c = static_cast<unsigned char>(text[0]);
    std::size_t len = 1;
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x80 && (len = Utf8Printable(text)) > 0) {
      out += text.substr(0, len);
    } else {
      // Utf8Printable may have left 0 here, and removing nothing would loop for ever.
      len = 1;
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
    text.remove_prefix(len);
  }
  return out;
}
