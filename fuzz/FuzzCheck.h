#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzzer with a message when something that must hold for every input does not.
inline void fuzzCheck(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}
