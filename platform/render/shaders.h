#pragma once
// The few shader programs of the game, and a small helper that builds them.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace pw {

class ProgramCache;

// Vertex layout shared by every mesh: position, normal, colour (alpha 1 = takes the tint), uv.
enum VertexAttribute { AttrPosition = 0, AttrNormal = 1, AttrColour = 2, AttrUv = 3, AttrShade = 4 };

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // defines: lines put after each stage's #version line ("#define X\n"). With a cache, a
    // program linked before is loaded from it, and one built from source is kept in it.
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error,
               const std::string& defines = {}, ProgramCache* cache = nullptr);
    void use() const;
    // name must outlive the program (the callers pass string literals).
    int location(const char* name) const;
    void set(const char* name, int v) const;
    void set(const char* name, float v) const;
    void set(const char* name, const glm::vec2& v) const;
    void set(const char* name, const glm::vec3& v) const;
    void set(const char* name, const glm::vec4& v) const;
    void set(const char* name, const glm::mat3& v) const;
    void set(const char* name, const glm::mat4& v) const;
    unsigned id() const { return id_; }

private:
    unsigned id_ = 0;
    mutable std::vector<std::pair<const char*, int>> locations_;
};

namespace shaders {
// What every stage starts with in this build, in place of the sources' first line: the GLSL
// version line, and what that version also needs (GL ES: default precisions). Ends in '\n'.
extern const char* const header;
extern const char* const litVertex;
extern const char* const litFragment;
extern const char* const uiVertex;
extern const char* const uiFragment;
}  // namespace shaders

}  // namespace pw
