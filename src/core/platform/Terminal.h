#pragma once

#include <cstdio>

// Whether a standard stream is a terminal (a person watching) rather than a file or a pipe.
namespace Terminal {

bool isTerminal(std::FILE *stream);

} // namespace Terminal
