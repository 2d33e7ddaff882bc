#pragma once
// Pictures of the back buffer.
#include <cstdint>
#include <string>
#include <vector>

namespace pw {

// OpenGL rows run bottom up; pictures run top down.
void flipRows(std::vector<uint8_t>& rgba, int width, int height);
// Writes RGBA pixels (rows top down) as a PNG; one line in error on failure.
bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height, std::string& error);
// Reads the back buffer of the current context and writes it.
bool saveScreenshot(const std::string& file, int width, int height, std::string& error);

}  // namespace pw
