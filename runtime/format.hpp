// Bounded formatting shared by Output_Printf, Error, Warning and Fatal.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zarn {

constexpr int kMessageSize = 1024;

// Formats into buf (kMessageSize bytes): at most kMessageSize - 1
// characters and the NUL; a null format gives the empty text. A text cut at
// the bound still ends with the newline its format closes with, so that the
// next message starts on a line of its own.
inline void format_message(char *buf, const char *format, va_list ap) {
  buf[0] = '\0';
  if (format == nullptr) return;
  if (std::vsnprintf(buf, kMessageSize, format, ap) < kMessageSize) return;
  const std::size_t length = std::strlen(format);
  if (length > 0 && format[length - 1] == '\n') buf[kMessageSize - 2] = '\n';
}

}  // namespace zarn
