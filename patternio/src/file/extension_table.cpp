/*
 * Derives a file's type and depth from the end of its name, with the row number in the extension
 * table serving as the type value.
 */
#include "file/extension_table.h"

#include <cstring>

std::string_view NameTail(std::string_view name, char (&upper)[5]) {
  std::string_view tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
  // At most four characters are copied, so the terminator fits the fifth byte.
  size_t n = 0;
  for (char c : tail) upper[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  upper[n] = '\0';
  return std::string_view(upper, n);
}

ExtensionMatch MatchExtension(std::string_view name) {
  char buf[5];
  std::string_view tail = NameTail(name, buf);
  ExtensionMatch match;
  for (int row = 0; std::strcmp(kExtensionTable[row].extension, "#") != 0; ++row) {
    if (tail == kExtensionTable[row].extension) {
      match.known = true;
      match.type = static_cast<FILETYPE>(row);
      match.bitsPerPixel = kExtensionTable[row].bitsPerPixel;
    }
  }
  return match;
}
