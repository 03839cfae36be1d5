// The command line: arguments (the input split at NUL bytes) either give options within their
// documented ranges or one error line of bounded length without control characters.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back().push_back(static_cast<char>(data[i]));
  }
  app::ParseResult r = app::ParseCommandLine(args);
  if (!r.error.empty()) {
    FUZZ_CHECK(r.error.size() < 600, "the error line is bounded");
    for (char c : r.error) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20, "no control characters");
    return 0;
  }
  const app::Options& o = r.options;
  FUZZ_CHECK(o.width >= 64 && o.width <= 8192 && o.height >= 64 && o.height <= 8192, "size");
  FUZZ_CHECK(o.frames >= -1 && o.frames <= 100000000, "frames");
  FUZZ_CHECK(o.adFill >= 0 && o.adFill <= 100, "ad fill");
  FUZZ_CHECK(o.lang.empty() || (o.lang.size() >= 2 && o.lang.size() <= 8), "language code");
  FUZZ_CHECK(o.screenshot.empty() || o.headless || o.automation, "screenshots only headless");
  return 0;
}
