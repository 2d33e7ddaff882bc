#pragma once
// Text to bitmaps for the labels: English in a Latin UI font, Arabic joined and laid out
// right to left in an Arabic font, mixed lines split into runs of each.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pw {

// Straight (not premultiplied) alpha: every pixel is white (255, 255, 255) and its alpha is
// the glyph coverage, so the renderer tints by multiplying. Rows top to bottom, 4 bytes a pixel.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Font files; an empty path means none was found.
struct FontFiles {
    std::string latin;
    std::string arabic;
};
using FontLocator = std::function<FontFiles()>;

// Asks fontconfig for a bold Latin UI font and a font that has Arabic letters, then lets
// fontconfig go. From any thread, but one call at a time.
FontFiles findSystemFonts();

// Splits a line into runs in visual order, left to right. Exposed for the tests.
struct TextRun {
    std::string utf8;
    bool arabic = false;  // drawn with the Arabic font
    bool rtl = false;     // shaped right to left
};
std::vector<TextRun> visualRuns(const std::string& utf8Line);

// Invalid UTF-8 becomes U+FFFD; control characters other than '\n' are dropped.
std::string sanitiseUtf8(const std::string& s);

// One thread at a time; the two fonts stay open for the shaper's life, resized as asked.
class TextShaper {
public:
    TextShaper();
    explicit TextShaper(FontLocator locate);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // A font that is not found or cannot be opened is replaced by the built-in one; `message`
    // is then one line naming what is missing and what is used instead (empty when all was
    // found). False, with the reason, only when text cannot be drawn at all.
    bool open(std::string& message);
    // Empty text, a size below 1 or no font gives a 0x0 bitmap. maxWidth > 0 wraps at
    // spaces (a single longer word keeps its width); '\n' breaks a line.
    TextBitmap render(const std::string& utf8, int pixelSize, int maxWidth = 0);
    bool hasArabicFont() const;
    // The characters of a text that render() would draw without a glyph (as a box), each once.
    std::u32string missingGlyphs(const std::string& utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pw
