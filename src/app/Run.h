// Runs the game with parsed options: a window, a headless run, or the automation protocol.
#pragma once

#include "app/CommandLine.h"

namespace app {
int Run(const Options& options);
}
