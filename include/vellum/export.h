// The one export macro: libraries build with -fvisibility=hidden and mark only the
// names of their export tables.
#pragma once

#ifdef __cplusplus
#define VELLUM_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VELLUM_EXPORT __attribute__((visibility("default")))
#endif
