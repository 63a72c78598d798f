#pragma once

// Gives the hosting program the registry key (the profile store's application
// key) when it has none; a null or empty key clears it.
void SetAppRegistryKey(const char* key);
// The profile store exists on every system this runs on.
inline bool IsRegistryKeySupported() { return true; }

// The application key every library sets for itself.
inline constexpr const char* kOrvRegistryKey = "VeldmarkOrv";
