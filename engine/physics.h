#pragma once
// Physics kept small: box, sphere and capsule shapes, triggers, a character mover and a
// rigid body. Contacts are reported for pairs where at least one shape is a trigger and
// at least one object has a mover or a body (on itself or a parent object).
//
// Contacts are between shapes: a mover's own capsule only stops it against solid shapes,
// so an object that must touch triggers carries a shape too. A disabled shape or a hidden
// object ends its contacts at the next step with contactEnded on both objects' live
// behaviours; a destroyed object's contacts end without calls.
#include <cstdint>
#include <functional>
#include <memory>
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

private:
    friend class PhysicsWorld;
    uint64_t physicsId_ = 0;  // registration order: keeps contact reports deterministic
};

// Moves a character under gravity against the ground and solid static shapes.
class CharacterMover : public Part {
public:
    float radius = 0.3f;  // world units, not scaled by the object
    float height = 1.6f;  // the capsule stands on the object's position (its feet)
    bool grounded = true;
    glm::vec3 velocity{0.0f};  // what the last move achieved, per second
    // Horizontal speed in units per second over the current tick's scaled duration (the
    // frame's, or the physics step's inside physics ticks); the vertical part is ignored
    // and gravity applies. Does nothing while the mover is off or its object hidden.
    void simpleMove(const glm::vec3& speed);
    // A displacement as it is, then pushed out of solid shapes and kept above the ground.
    void move(const glm::vec3& displacement);
    float fallSpeed() const { return fallSpeed_; }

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
    // A body beside a character mover on the same object is moved by the mover alone.
    // The ground holds a body up while it has no shapes or one enabled solid shape;
    // with all its solid shapes switched off it falls through.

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
    bool inContact(const Shape& a, const Shape& b) const;
    // Enabled, alive and on an active object.
    static bool isActive(const Shape& s);

    // Where a standing capsule (feet at `feet`) ends up once pushed horizontally out of
    // solid shapes that have no mover or body. Such shapes count as static: they are
    // taken where they stood at the last step (or when a part came or went); switching
    // one off or on counts at once.
    glm::vec3 pushOut(const glm::vec3& feet, float radius, float height);

private:
    struct Impl;
    Runtime& rt_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pw
