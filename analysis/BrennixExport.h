#pragma once
// Marks what Brennix exports; everything else stays hidden in the .so.
#if defined(BRENNIX_BUILDING)
#define BRENNIX_API __attribute__((visibility("default")))
#else
#define BRENNIX_API
#endif
