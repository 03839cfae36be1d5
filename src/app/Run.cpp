#include "app/Run.h"

#include <cstdio>

namespace app {

int Run(const Options& options) {
  (void)options;
  std::fprintf(stderr, "blockpuzzle: the game's screens are not built yet\n");
  return 0;
}

}  // namespace app
