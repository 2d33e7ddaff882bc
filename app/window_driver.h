#pragma once
// The windowed driver: a window, drawing, sound and input around one Session.
#include "app/options.h"

namespace pw {

// Runs the game in a window until it ends; returns the exit code.
int runWindowed(const Options& options);

}  // namespace pw
