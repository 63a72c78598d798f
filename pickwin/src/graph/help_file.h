#pragma once

// The library's help file path, which a dialog replaces by its caller's for
// as long as it is up.

namespace pickwin {

char* HelpFilePath();
void SetHelpFilePath(char* path);

}  // namespace pickwin
