/*
 * Turns GLSL text into linked programs and holds the sources of the lit and interface shaders.
 * ShaderProgram::build puts the build's header and the caller's defines in front of each source,
 * then tries the program cache, and compiles and links only when that gives nothing. The defines
 * choose between variants inside one source, so both stages get the same ones and their outputs
 * and inputs match. After a build, use() makes the program current, and the set calls that follow
 * write its uniforms through remembered locations. All of it needs a current GL context.
 */
#include "platform/render/shaders.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl.h"
#include "platform/render/program_cache.h"

namespace pw {

namespace {
// Gives back a shader the caller must delete, or 0 with the driver's log in error; a shader that
// failed is already deleted here.
unsigned compile(GLenum kind, const char* source, std::string& error) {
    unsigned s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &source, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The length counts the closing zero. A driver with nothing to say may report 0, and the
        // buffer still gets one zero byte, so it reads as an empty string.
        std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
        gl::GetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Locations bound here take effect only at the next link, so this must run before LinkProgram. One
// list serves every program: binding a name that a vertex shader doesn't declare does no harm, as
// with aNormal in the interface's shader.
void bindAttributes(unsigned program) {
    gl::BindAttribLocation(program, AttrPosition, "aPosition");
    gl::BindAttribLocation(program, AttrNormal, "aNormal");
    gl::BindAttribLocation(program, AttrColour, "aColour");
    gl::BindAttribLocation(program, AttrUv, "aUv");
    gl::BindAttribLocation(program, AttrShade, "aShade");
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    // A program never built has id 0 and needs no GL. The loaded check keeps the destructor from
    // calling through GL functions that aren't there.
    if (id_ && gl::loaded()) gl::DeleteProgram(id_);
}

// Can be called again on the same object: the old program is dropped before the new one is tried,
// so after a failure id_ is 0 rather than the earlier program. error is written only on failure.
bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, std::string& error,
                          const std::string& defines, ProgramCache* cache) {
    // The sources' own version line gives way to the build's header (the desktop's is the same
    // line; GL ES wants its own, and precisions), followed by the defines.
    auto withDefines = [&](const char* source) {
        std::string text = source;
        const size_t eol = text.find('\n');
        // For a source starting "#version 330 core\n" the line end is at 17, so 18 characters are
        // replaced. The defines have to end in a line break themselves, or the source's next line
        // would join them. A source without any line break is replaced whole.
        text.replace(0, eol == std::string::npos ? text.size() : eol + 1, std::string(shaders::header) + defines);
        return text;
    };
    const std::string vertex = withDefines(vertexSource), fragment = withDefines(fragmentSource);
    if (id_) {
        gl::DeleteProgram(id_);
        id_ = 0;
        // Uniform locations belong to one linked program; the next one may number them
        // differently.
        locations_.clear();
    }
    const bool cached = cache && cache->usable();
    // The key is made from the final texts, header and defines included, so variants of one source
    // don't share an entry.
    const std::string key = cached ? ProgramCache::keyFor(vertex, fragment) : std::string();
    if (cached) {
        id_ = gl::CreateProgram();
        bindAttributes(id_);
        if (cache->load(id_, key)) return true;
        // A refused binary leaves the program unlinked: start from a fresh one.
        gl::DeleteProgram(id_);
        id_ = 0;
    }
    unsigned vs = compile(GL_VERTEX_SHADER, vertex.c_str(), error);
    if (!vs) return false;
    unsigned fs = compile(GL_FRAGMENT_SHADER, fragment.c_str(), error);
    if (!fs) {
        gl::DeleteShader(vs);
        return false;
    }
    id_ = gl::CreateProgram();
    gl::AttachShader(id_, vs);
    gl::AttachShader(id_, fs);
    bindAttributes(id_);
    // The hint counts only if set before linking. The function may be absent from the driver,
    // hence the test of its pointer.
    if (cached && gl::ProgramParameteri) gl::ProgramParameteri(id_, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    gl::LinkProgram(id_);
    // An attached shader is only marked for deletion and goes when its program does, so this is
    // right whether or not the link worked.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A longer log is cut to fit, closing zero included.
        char log[1024] = {0};
        gl::GetProgramInfoLog(id_, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        gl::DeleteProgram(id_);
        id_ = 0;
        return false;
    }
    // Stored only once the link is known to have worked, so a failed program never reaches the
    // cache.
    if (cached) cache->store(id_, key);
    return true;
}

void ShaderProgram::use() const { gl::UseProgram(id_); }
// A name the program doesn't use gives -1, which is remembered like any other location; GL
// silently ignores writes to it, so callers may set uniforms that a variant lacks. Equal names at
// two addresses merely take two entries.
int ShaderProgram::location(const char* name) const {
    // Names are string literals: their address finds them again without asking the driver.
    for (const auto& [key, where] : locations_)
        if (key == name) return where;
    const int where = gl::GetUniformLocation(id_, name);
    locations_.emplace_back(name, where);
    return where;
}
// The glUniform calls write to the current program, not to id_, so use() must come before any set.
void ShaderProgram::set(const char* name, int v) const { gl::Uniform1i(location(name), v); }
void ShaderProgram::set(const char* name, float v) const { gl::Uniform1f(location(name), v); }
void ShaderProgram::set(const char* name, const glm::vec2& v) const { gl::Uniform2f(location(name), v.x, v.y); }
void ShaderProgram::set(const char* name, const glm::vec3& v) const { gl::Uniform3f(location(name), v.x, v.y, v.z); }
void ShaderProgram::set(const char* name, const glm::vec4& v) const {
    gl::Uniform4f(location(name), v.x, v.y, v.z, v.w);
}
void ShaderProgram::set(const char* name, const glm::mat3& v) const {
    // GL_FALSE means no transposing: glm stores matrices column by column, as GL expects.
    gl::UniformMatrix3fv(location(name), 1, GL_FALSE, glm::value_ptr(v));
}
void ShaderProgram::set(const char* name, const glm::mat4& v) const {
    gl::UniformMatrix4fv(location(name), 1, GL_FALSE, glm::value_ptr(v));
}

namespace shaders {

// Light and fog are worked out per vertex and folded into one colour: llvmpipe's time goes
// into pixels, and every value carried to a pixel costs there.
const char* const litVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColour;
in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uTint;
uniform vec3 uLightDir;       // towards the light
uniform vec3 uLightColour;
uniform vec3 uAmbient;        // from the sky, on faces turned up
uniform vec3 uGroundAmbient;  // bounced from the grass, on faces turned down
uniform vec3 uCameraPos;
uniform vec3 uFogColour;
uniform vec2 uFog;            // start, end
uniform float uEmissive;
#if defined(TEXTURED) || defined(GLYPH_CARD)
out vec2 vUv;
#endif
#ifdef GLYPH_CARD
out vec3 vTint;
out vec3 vLight;
out float vFog;
#elif defined(FOGGED_ONLY)
flat out vec4 vColour;        // lit, not fogged; one colour across the level meadow
out float vDistance;
#else
out vec4 vColour;             // lit and fogged; a textured pixel multiplies it, then adds vFogAdd
#ifdef TEXTURED
out vec3 vFogAdd;
#endif
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    // Alpha 1 marks the parts of a model that take the renderer's colour.
    vec3 tint = mix(aColour.rgb, aColour.rgb * uTint.rgb, aColour.a);
    // Slightly wrapped light so that faces turned from the sun keep their shape.
    float diffuse = max(dot(n, normalize(uLightDir)) * 0.8 + 0.2, 0.0);
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    vec3 light = mix(ambient + uLightColour * diffuse, vec3(1.0), uEmissive);
    float d = length(world.xyz - uCameraPos);
    float fog = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * 0.85;
#ifdef GLYPH_CARD
    vTint = tint;
    vLight = light;
    vFog = fog;
    vUv = aUv;
#elif defined(FOGGED_ONLY)
    // Nearer than the fog the meadow is one colour, the one the screen was cleared to: that
    // part comes cut away, with each corner's distance in aUv.x, taken linearly along the cut
    // edges. The fog is worked out per pixel from it, so it is exactly 0 along the cut.
    vColour = vec4(tint * light, uTint.a);
    vDistance = aUv.x;
#elif defined(TEXTURED)
    vColour = vec4(tint * light * (1.0 - fog), uTint.a);
    vFogAdd = uFogColour * fog;
    vUv = aUv;
#else
    vColour = vec4(mix(tint * light, uFogColour, fog), uTint.a);
#endif
    gl_Position = uViewProj * world;
}
)";

// Four variants, tested in the same order as in litVertex: GLYPH_CARD, FOGGED_ONLY, then TEXTURED
// or plain. Fog stops at 0.85, so 15% of the lit colour remains at any distance; with uFog (10,
// 50), a distance of 30 gives 0.5 * 0.85 = 0.425. The textured variant gets its colour already
// scaled by 1 - fog and adds vFogAdd, which equals mixing towards the fog colour after texturing.
// In a glyph card, fill 0.5 over ring 1 gives 0.5 / (0.5 + 0.5), half tint and half outline.
const char* const litFragment = R"(#version 330 core
#if defined(TEXTURED) || defined(GLYPH_CARD)
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 fragColour;
#ifdef GLYPH_CARD
in vec3 vTint;
in vec3 vLight;
in float vFog;
uniform vec3 uFogColour;
uniform vec3 uOutline;
void main() {
    // Only this program may discard: discarding anywhere costs every draw its early depth test.
    vec4 t = texture(uTexture, vUv);
    // Red: glyph fill, green: outline ring.
    float fill = t.r, ring = t.g;
    if (max(fill, ring) < 0.35) discard;
    vec3 base = mix(uOutline, vTint, fill / max(fill + ring * (1.0 - fill), 0.001));
    fragColour = vec4(mix(base * vLight, uFogColour, vFog), 1.0);
}
#elif defined(FOGGED_ONLY)
flat in vec4 vColour;
in float vDistance;
uniform vec3 uFogColour;
uniform vec2 uFog;
void main() {
    float fog = clamp((vDistance - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0) * 0.85;
    fragColour = vec4(mix(vColour.rgb, uFogColour, fog), vColour.a);
}
#else
in vec4 vColour;
#ifdef TEXTURED
in vec3 vFogAdd;
#ifdef NO_SWIZZLE
uniform bool uRedIsGrey;  // the ripples: one channel, a quarter of the bytes a pixel reads
#endif
void main() {
    vec4 t = texture(uTexture, vUv);
#ifdef NO_SWIZZLE
    if (uRedIsGrey) t = vec4(t.rrr, 1.0);
#endif
    fragColour = vec4(t.rgb * vColour.rgb + vFogAdd, t.a * vColour.a);
}
#else
void main() { fragColour = vColour; }
#endif
#endif
)";

// The interface: quads from one atlas, red the shape's cover, green its shadow's.
const char* const uiVertex = R"(#version 330 core
in vec2 aPosition;      // window pixels, y down
in vec2 aUv;            // atlas texels
in vec4 aColour;
in vec4 aShade;         // the colour of what green covers, its strength in alpha
uniform vec2 uViewport;
uniform vec2 uAtlasSize;
out vec2 vUv;
flat out vec4 vColour;  // one colour a quad: nothing to blend across it
flat out vec4 vShade;
void main() {
    vUv = aUv / uAtlasSize;
    vColour = aColour;
    vShade = aShade;
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// On a soft edge with both colours opaque, cover 0.25 and shadow 1 give a = 0.25 and g = 1: a
// quarter of the shape's colour plus three quarters of the shade's, with alpha 1. Where the shape
// covers fully and is opaque, the shade adds nothing.
const char* const uiFragment = R"(#version 330 core
in vec2 vUv;
flat in vec4 vColour;
flat in vec4 vShade;
uniform sampler2D uAtlas;
out vec4 fragColour;
void main() {
    // Quads map texels to pixels one to one (a nine-slice box's stretched middle repeats one
    // texel), so every pixel's centre falls on a texel's: the nearest texel is the one filtering
    // would give, and the software renderer reads it faster than a fetch by index.
    vec2 t = texture(uAtlas, vUv).rg;
    // Premultiplied alpha, blended with ONE, ONE_MINUS_SRC_ALPHA; what green covers (a shadow,
    // a fill under a ring) sits under the shape.
    float a = vColour.a * t.r, g = vShade.a * t.g;
    fragColour = vec4(vColour.rgb * a, a) + vec4(vShade.rgb * g, g) * (1.0 - a);
}
)";

}  // namespace shaders
}  // namespace pw
