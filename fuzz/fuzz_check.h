#pragma once

// What the fuzz targets share: a check that stops the run with a message, so
// that the fuzzer (or the replay program) reports the input that broke a
// round trip.

#include <cstdio>
#include <cstdlib>

#define ORV_FUZZ_CHECK(condition)                                                        \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
