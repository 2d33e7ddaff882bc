// The page carries its fonts in the data package, which is all it can read them from, so
// nothing is built into the wasm: the desktop's copies would add 0.7 MB to the download.
// A font the package lacks then fails to open and the page says so.
#include "platform/text/builtin_fonts.h"

namespace pw {

FontBytes builtinLatinFont() { return {nullptr, 0, "Noto Sans Bold"}; }
FontBytes builtinArabicFont() { return {nullptr, 0, "Noto Naskh Arabic"}; }

}  // namespace pw
