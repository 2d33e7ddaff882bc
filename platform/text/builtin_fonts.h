#pragma once
// Two fonts carried in the binary, so that the game shows its letters on a machine where
// fontconfig finds none: Noto Sans Bold for Latin text and Noto Naskh Arabic for Arabic.
#include <cstddef>

namespace pw {

struct FontBytes {
    const unsigned char* data = nullptr;
    size_t size = 0;
    const char* name = "";
};

FontBytes builtinLatinFont();
FontBytes builtinArabicFont();

}  // namespace pw
