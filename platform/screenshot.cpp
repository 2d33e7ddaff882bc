/*
 * Saves the picture in the GL back buffer as a PNG: saveScreenshot reads the pixels, makes them
 * opaque, turns them top row first with flipRows and hands them to writePng. Failures come back as
 * false with a message in error.
 */
#include "platform/screenshot.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/gl.h"

namespace pw {

// Swaps rows from both ends inwards; with an odd height the middle row stays put. A buffer too
// short for the size is left unchanged.
void flipRows(std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return;
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + std::ptrdiff_t(size_t(y) * row), rgba.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                         rgba.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
}

bool writePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        error = "screenshot: no picture to write";
        return false;
    }
    // The surface borrows rgba's memory without copying it, so rgba must outlive it; freeing the
    // surface leaves the pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) error = "screenshot: cannot write " + file + " (" + SDL_GetError() + ")";
    SDL_FreeSurface(s);
    return ok;
}

bool saveScreenshot(const std::string& file, int width, int height, std::string& error) {
    if (!gl::loaded() || width <= 0 || height <= 0) {
        error = "screenshot: no picture to write";
        return false;
    }
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    // Call this after drawing and before the buffers are swapped, as the back buffer's content is
    // undefined after a swap.
    gl::ReadBuffer(GL_BACK);
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The picture is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    // GL returns the bottom row first, while PNG starts at the top.
    flipRows(px, width, height);
    return writePng(file, px, width, height, error);
}

}  // namespace pw
