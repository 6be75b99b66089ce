#pragma once
// Marks what Velquor exports; everything else stays hidden in the .so.
#if defined(VELQUOR_BUILDING)
#define VELQUOR_API __attribute__((visibility("default")))
#else
#define VELQUOR_API
#endif
