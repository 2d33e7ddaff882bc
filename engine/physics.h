#pragma once
// Physics kept small: box, sphere and capsule shapes, triggers, a character mover and a
// rigid body. Contacts are reported for pairs where at least one shape is a trigger and
// at least one object has a mover or a body.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "scene_object.h"

namespace pw {

class Runtime;

enum class ShapeKind { Box, Sphere, Capsule };

class Shape : public Part {
public:
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.0f};     // local offset
    glm::vec3 size{1.0f};       // box: full size on each local axis, times the object's scale
    float radius = 0.5f;        // sphere and capsule
    float height = 2.0f;        // capsule, along local y, end to end
    bool isTrigger = false;     // `enabled` (from Part) switches the shape on and off

protected:
    void attached() override;
    void detached() override;
};

// Moves a character under gravity against the ground and solid static shapes.
class CharacterMover : public Part {
public:
    float radius = 0.3f;
    float height = 1.6f;
    bool grounded = true;
    glm::vec3 velocity{0.0f};  // what the last move achieved, per second
    // Horizontal speed in units per second over this frame's scaled duration; gravity applies.
    void simpleMove(const glm::vec3& speed);
    // A displacement as it is, then pushed out of solid shapes and kept above the ground.
    void move(const glm::vec3& displacement);

protected:
    void attached() override;
    void detached() override;

private:
    friend class PhysicsWorld;
    float fallSpeed_ = 0.0f;
};

class RigidBody : public Part {
public:
    glm::vec3 velocity{0.0f};
    bool useGravity = true;
    bool kinematic = false;  // kinematic bodies are moved by the game only

protected:
    void attached() override;
    void detached() override;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld();
    // One fixed step: integrate bodies, then report contacts that began or ended.
    void step(float dt);

    float gravity = -9.81f;
    // Ground height under a point; flat at 0 unless the scene says otherwise.
    std::function<float(float x, float z)> groundHeight = [](float, float) { return 0.0f; };

    void add(Shape* s);
    void remove(Shape* s);
    void add(CharacterMover* m);
    void remove(CharacterMover* m);
    void add(RigidBody* b);
    void remove(RigidBody* b);

    // True when the two shapes overlap now (both enabled, both objects active).
    bool overlaps(const Shape& a, const Shape& b) const;
    size_t contactCount() const;

private:
    struct Impl;
    Runtime& rt_;
    Impl* impl_;
};

}  // namespace pw
