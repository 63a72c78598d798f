#pragma once

// The one export macro: everything else in a library stays hidden.
#define ORV_EXPORT __attribute__((visibility("default")))
