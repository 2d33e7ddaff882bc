#pragma once
// Cameras and renderers: a renderer reports when it becomes visible to some active
// camera and when it stops being visible to all of them.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "material.h"
#include "scene_object.h"

namespace pw {

class Runtime;
class ParticleEffect;

class Camera : public Part {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float aspect = 16.0f / 9.0f;
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
    int depth = 0;              // among several active cameras the highest draws on top
    glm::mat4 view() const;
    glm::mat4 projection() const;
    // Active: enabled and its object active in the hierarchy.
    bool isActive() const;

protected:
    void attached() override;
    void detached() override;
};

// What the platform draws for an object, and what visibility is tested on.
class Renderer : public Part {
public:
    std::string mesh;             // a mesh name the platform knows ("cube", "girl", ...)
    std::string text;             // the glyph of a "letter" mesh
    std::string material;         // a material name; textures by property name live there
    MaterialRef sharedMaterial;   // shared with every renderer that holds the same one
    glm::vec4 colour{1.0f};
    glm::vec3 boundsCenter{0.0f}; // local
    float boundsRadius = 0.5f;    // times the largest axis of the object's scale
    // Kept up to date for renderers whose object has a behaviour, which hears of changes.
    bool visible() const { return visible_; }

protected:
    void attached() override;
    void detached() override;

private:
    friend class VisibilitySystem;
    bool visible_ = false;
};

class VisibilitySystem {
public:
    explicit VisibilitySystem(Runtime& rt) : rt_(rt) {}
    void update();
    void add(Camera* c) { cameras_.push_back(c); }
    void remove(Camera* c);
    void add(Renderer* r) { renderers_.push_back(r); }
    void remove(Renderer* r);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // The camera that draws on top, the one rule for the window and the state file: the
    // active camera with the highest depth, of equal depths the one that joined the scene
    // later. Null when none is active.
    Camera* topCamera() const;
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    // Effects are kept here too, so that a drawer finds what the screen shows without
    // searching every object.
    void add(ParticleEffect* e) { effects_.push_back(e); }
    void remove(ParticleEffect* e);
    const std::vector<ParticleEffect*>& effects() const { return effects_; }
    bool inView(const Camera& c, const Renderer& r) const;

private:
    Runtime& rt_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<ParticleEffect*> effects_;
};

}  // namespace pw
