// PNG output of RGBA pixel rows (top row first): screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);
}
