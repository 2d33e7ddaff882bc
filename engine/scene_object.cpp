/*
 * Answers questions about activity and transforms by walking the parent chain at each call;
 * nothing is cached, so a changed local value or parent shows in the next query. Changes to the
 * active flag or the parent end in activeChanged, which compares the hierarchy state from before
 * and after and tells the runtime only when it flipped. Links between objects are plain pointers,
 * while each object owns its parts.
 */
#include "scene_object.h"

#include <algorithm>

#include "runtime.h"

namespace pw {

SceneObject::SceneObject(Runtime& rt, std::string n) : name(std::move(n)), rt_(&rt) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    bool was = activeInHierarchy();
    active_ = on;
    activeChanged(was);
}

// The caller must read was before it makes the change. Showing an object under a hidden parent
// gives false both times, so the runtime hears nothing.
void SceneObject::activeChanged(bool was) {
    bool now = activeInHierarchy();
    if (was && !now) rt_->objectHidden(this);
    if (!was && now) rt_->objectShown(this);
}

glm::mat4 SceneObject::worldMatrix() const {
    glm::mat4 m(1.0f);
    m = glm::translate(m, localPosition) * glm::mat4_cast(localRotation) * glm::scale(glm::mat4(1.0f), localScale);
    return parent_ ? parent_->worldMatrix() * m : m;
}

glm::vec3 SceneObject::position() const {
    if (!parent_) return localPosition;
    return glm::vec3(parent_->worldMatrix() * glm::vec4(localPosition, 1.0f));
}

void SceneObject::setPosition(const glm::vec3& world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    localPosition = glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(world, 1.0f));
}

glm::quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void SceneObject::setRotation(const glm::quat& world) {
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 SceneObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale : localScale;
}

glm::vec3 SceneObject::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 SceneObject::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 SceneObject::up() const { return rotation() * glm::vec3(0, 1, 0); }

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
    if (p == parent_ || p == this) return;
    for (SceneObject* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    bool was = activeInHierarchy();
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = p ? p->lossyScale() : glm::vec3(1.0f);
        // Dividing by the new parent's scale keeps the world scale: 6 under a parent of 2 becomes
        // 3. A parent scale of zero cannot be divided out, so the world value is stored as it is.
        for (int i = 0; i < 3; ++i) localScale[i] = ps[i] != 0.0f ? ws[i] / ps[i] : ws[i];
    }
    activeChanged(was);
}

// A direct child wins over a deeper match, even one below an earlier sibling.
SceneObject* SceneObject::findChild(const std::string& childName) const {
    for (auto* c : children_)
        if (c->alive() && c->name == childName) return c;
    for (auto* c : children_)
        if (auto* f = c->findChild(childName)) return f;
    return nullptr;
}

// The part is linked and stored before attached() runs, because that hook may already need its
// object and runtime.
void SceneObject::attachPart(std::unique_ptr<Part> p) {
    Part* raw = p.get();
    raw->object_ = this;
    parts_.push_back(std::move(p));
    raw->attached();
}

}  // namespace pw
