#pragma once

#include <initializer_list>
#include <string>

namespace pickwin {

// The name's extension with its dot, upper-cased ("" when it has none).
std::string UpperExtension(const char* name);
// True when the upper-cased extension is one of the given (".SEP" form).
bool ExtensionIn(const char* name, std::initializer_list<const char*> extensions);

}  // namespace pickwin
