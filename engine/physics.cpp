// (placeholder until the physics model lands)
#include "physics.h"

#include "runtime.h"

namespace pw {
struct PhysicsWorld::Impl {};
void Shape::attached() {}
void Shape::detached() {}
void CharacterMover::attached() {}
void CharacterMover::detached() {}
void CharacterMover::simpleMove(const glm::vec3&) {}
void CharacterMover::move(const glm::vec3&) {}
void RigidBody::attached() {}
void RigidBody::detached() {}
PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), impl_(nullptr) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}
void PhysicsWorld::add(Shape*) {}
void PhysicsWorld::remove(Shape*) {}
void PhysicsWorld::add(CharacterMover*) {}
void PhysicsWorld::remove(CharacterMover*) {}
void PhysicsWorld::add(RigidBody*) {}
void PhysicsWorld::remove(RigidBody*) {}
bool PhysicsWorld::overlaps(const Shape&, const Shape&) const { return false; }
size_t PhysicsWorld::contactCount() const { return 0; }
}  // namespace pw
