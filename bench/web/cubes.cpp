// The benchmark's reference for a frame: 200 lit cubes, one draw call each with its own
// model matrix, turning, at the canvas's full pixel size, in WebGL2. A frame of the game in play
// should cost no more than this.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

// Draws a grid of 200 turning cubes, each with its own uniforms and draw call, lit per vertex by
// one fixed light. main() makes the context, setUp() builds the program and a single cube mesh,
// and frame() is then called by the browser for each picture. The window, program, vertex array
// and uniform locations are globals because they pass from setUp() to frame(), which goes on
// running after main() has returned.
const char* kVertex = R"(#version 300 es
in vec3 aPosition;
in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uColour;
out vec3 vColour;
void main() {
    vec3 n = normalize(mat3(uModel) * aNormal);
    float diffuse = max(dot(n, normalize(vec3(0.4, 0.8, 0.3))), 0.0);
    vColour = uColour * (0.3 + 0.7 * diffuse);
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)";
// GLSL ES has no default float precision in fragment shaders, so without the precision line this
// would not compile.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vColour;
out vec4 colour;
void main() { colour = vec4(vColour, 1.0); }
)";

SDL_Window* window = nullptr;
GLuint program = 0, vao = 0;
GLint uModel = -1, uViewProj = -1, uColour = -1;
bool shown = false;

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

void setUp() {
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    // Locations take effect at the link, so they are bound before it; 0 and 1 must match the
    // attribute pointers set below.
    glBindAttribLocation(program, 0, "aPosition");
    glBindAttribLocation(program, 1, "aNormal");
    glLinkProgram(program);
    // Uniform locations exist only once the program is linked.
    uModel = glGetUniformLocation(program, "uModel");
    uViewProj = glGetUniformLocation(program, "uViewProj");
    uColour = glGetUniformLocation(program, "uColour");
    // 24 vertices: each face its own four, with the face's normal.
    std::vector<float> v;
    std::vector<unsigned short> idx;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = -1; side <= 1; side += 2) {
            glm::vec3 n(0.0f);
            n[axis] = float(side);
            // Any axis at right angles to n will do: Y for the two X faces, X for the others. With
            // w = n x u, the cross product u x w gives n again, which fixes the winding below for
            // both sides of an axis.
            const glm::vec3 u = axis == 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
            const glm::vec3 w = glm::cross(n, u);
            // Six floats make a vertex, so after two faces v holds 48 floats and the third face
            // starts at vertex 8.
            const auto base = static_cast<unsigned short>(v.size() / 6);
            // Bit 0 of k picks the side along u and bit 1 the side along w: corner 0 is (-,-), 1
            // is (+,-), 2 is (-,+) and 3 is (+,+).
            for (int k = 0; k < 4; ++k) {
                const glm::vec3 p = n * 0.5f + u * ((k & 1) ? 0.5f : -0.5f) + w * ((k & 2) ? 0.5f : -0.5f);
                v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            }
            // Triangles 0-1-3 and 0-3-2 both run counter-clockwise seen from outside. Another
            // order would have face culling drop the outer sides.
            idx.insert(idx.end(), {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 3),
                                   base, static_cast<unsigned short>(base + 3), static_cast<unsigned short>(base + 2)});
        }
    GLuint vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    // The vertex array remembers this binding, so it must be bound first; frame() then needs to
    // bind only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned short)), idx.data(), GL_STATIC_DRAW);
    // 24 bytes is one vertex of six floats, with the normal 12 bytes in. Each call also records
    // the array buffer bound at that moment.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void frame() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.55f, 0.75f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float t = float(emscripten_get_now() / 1000.0);
    // A canvas of height 0 counts as 1 here, which avoids a division by zero.
    const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), float(w) / float(h > 0 ? h : 1), 0.1f, 100.0f) *
                               glm::lookAt(glm::vec3(0, 6, 18), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    // glUniform calls act on the program in use, so this comes before them.
    glUseProgram(program);
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(vao);
    for (int i = 0; i < 200; ++i) {
        // Twenty columns by ten rows: cube 0 stands at x -12.35 (after the 1.3 spacing), z -8, and
        // cube 199 at x 12.35, z 6.4, still in front of the camera at z 18.
        const float x = float(i % 20) - 9.5f, z = float(i / 20) * 1.6f - 8.0f;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x * 1.3f, std::sin(t + float(i)) * 0.5f, z));
        // The matrix only turns and moves, which is why the shader can use its 3x3 part for
        // normals; uneven scaling would need the inverse transpose.
        m = glm::rotate(m, t + float(i) * 0.1f, glm::vec3(0.3f, 1.0f, 0.2f));
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(m));
        glUniform3f(uColour, 0.4f + 0.3f * std::sin(float(i)), 0.6f, 0.4f + 0.3f * std::cos(float(i)));
        // 36 indices: six faces of two triangles each.
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
    }
    SDL_GL_SwapWindow(window);
    if (!shown) {
        shown = true;
        std::printf("first frame %dx%d at %.1f ms\n", w, h, emscripten_get_now());
    }
}

}  // namespace

int main() {
    SDL_Init(SDL_INIT_VIDEO);
    // OpenGL ES 3 is what Emscripten provides as WebGL2. The attributes must be set before the
    // window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("cubes", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::printf("no WebGL2\n");
        return 1;
    }
    // Needs the context made just above to be current.
    setUp();
    // A rate of 0 leaves the pace to the browser's animation frames; the last 0 lets this call
    // return instead of looping here.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
