// Entry point: parse the command line, then run the game in the mode it asks for.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "blockpuzzle: %s\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("%s\n", app::VersionText().c_str());
    return 0;
  }
  return app::Run(parsed.options);
}
