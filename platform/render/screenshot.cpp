/*
 * Reads the back buffer through OpenGL and hands it to libpng as a picture. saveScreenshot drives
 * the path: it reads the pixels, makes them opaque, turns the rows over with flipRows and passes
 * them to writePng. Failures come back as false with one line in error.
 */
#include "platform/render/screenshot.h"

#include <algorithm>

#include <png.h>

#include "platform/render/gl.h"

namespace pw {

// A buffer too small for the size given is left untouched. Sizes are multiplied as size_t so that
// large pictures don't overflow int.
void flipRows(std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return;
    const size_t row = size_t(width) * 4;
    // Rows are swapped in pairs from the outside in: with height 5, rows 0 and 4 and then 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(size_t(y) * row), rgba.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
}

bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        error = "screenshot: no picture to write";
        return false;
    }
    // libpng is in the process already (the font library reads PNG glyphs with it).
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The stride is in bytes here, and positive because the first row is the top one.
    const bool ok = png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), width * 4, nullptr) != 0;
    if (!ok) error = "screenshot: cannot write " + file + " (" + image.message + ")";
    png_image_free(&image);
    return ok;
}

bool saveScreenshot(const std::string& file, int width, int height, std::string& error) {
    if (!gl::loaded() || width <= 0 || height <= 0) {
        error = "screenshot: no picture to write";
        return false;
    }
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    gl::ReadBuffer(GL_BACK);
    // This setting and the read buffer stay changed in the context afterwards.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The picture is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    flipRows(px, width, height);
    return writePng(file, px, width, height, error);
}

}  // namespace pw
