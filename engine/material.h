#pragma once
// Materials that renderers share: a colour and textures by property name ("_MainTex").
// Changing a shared material changes every renderer that uses it.
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace pw {

struct Material {
    std::string name;
    glm::vec4 colour{1.0f};
    std::map<std::string, std::string> textures;  // property -> texture name the platform knows

    void setTexture(const std::string& property, const std::string& texture) { textures[property] = texture; }
    std::string texture(const std::string& property) const {
        auto it = textures.find(property);
        return it == textures.end() ? std::string() : it->second;
    }
};
using MaterialRef = std::shared_ptr<Material>;

inline MaterialRef makeMaterial(std::string name, glm::vec4 colour = glm::vec4(1.0f)) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->colour = colour;
    return m;
}

// A picture: the texture it shows.
struct Sprite {
    std::string texture;
};

}  // namespace pw
