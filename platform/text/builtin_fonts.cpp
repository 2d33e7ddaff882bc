/*
 * Places two font files in the program's read-only data through an assembler block and hands each
 * one out as a pointer, a byte count and a display name. The accessors get the size by subtracting
 * the label before the bytes from the label after them, so nothing is copied and the pointers hold
 * for the whole run.
 */
#include "platform/text/builtin_fonts.h"

// The build names the two font files (from Debian's fonts-noto-core); the assembler copies
// them in as they are, which costs the compiler nothing.
#if !defined(PW_BUILTIN_LATIN_FONT) || !defined(PW_BUILTIN_ARABIC_FONT)
#error "the build must name the built-in font files"
#endif

// Without the closing .previous, whatever the compiler emits next would land in the font section.
asm(".section .rodata.pw_builtin_fonts,\"a\",@progbits\n"
    ".balign 16\n"
    ".globl pw_builtin_latin_font\n.hidden pw_builtin_latin_font\n"
    ".globl pw_builtin_latin_font_end\n.hidden pw_builtin_latin_font_end\n"
    "pw_builtin_latin_font:\n"
    ".incbin \"" PW_BUILTIN_LATIN_FONT "\"\n"
    "pw_builtin_latin_font_end:\n"
    ".balign 16\n"
    ".globl pw_builtin_arabic_font\n.hidden pw_builtin_arabic_font\n"
    ".globl pw_builtin_arabic_font_end\n.hidden pw_builtin_arabic_font_end\n"
    "pw_builtin_arabic_font:\n"
    ".incbin \"" PW_BUILTIN_ARABIC_FONT "\"\n"
    "pw_builtin_arabic_font_end:\n"
    ".previous\n");

extern "C" {
extern const unsigned char pw_builtin_latin_font[], pw_builtin_latin_font_end[];
extern const unsigned char pw_builtin_arabic_font[], pw_builtin_arabic_font_end[];
}

namespace pw {

FontBytes builtinLatinFont() {
    return {pw_builtin_latin_font, size_t(pw_builtin_latin_font_end - pw_builtin_latin_font), "Noto Sans Bold"};
}

FontBytes builtinArabicFont() {
    return {pw_builtin_arabic_font, size_t(pw_builtin_arabic_font_end - pw_builtin_arabic_font), "Noto Naskh Arabic"};
}

}  // namespace pw
