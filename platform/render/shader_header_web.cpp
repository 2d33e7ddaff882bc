#include "platform/render/shaders.h"

namespace pw::shaders {

// WebGL2 is GL ES 3.0: its own version line, and fragment shaders have no default float
// precision. highp everywhere: the fog and the atlas coordinates need it on phones. It has no
// texture swizzles: a grey texture comes as its red channel alone, made grey by the shader.
const char* const header = "#version 300 es\nprecision highp float;\nprecision highp int;\n#define NO_SWIZZLE\n";

}  // namespace pw::shaders
