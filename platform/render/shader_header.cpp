#include "platform/render/shaders.h"

namespace pw::shaders {

// Desktop OpenGL 3.3 core.
const char* const header = "#version 330 core\n";

}  // namespace pw::shaders
