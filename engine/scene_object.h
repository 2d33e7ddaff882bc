#pragma once
// Scene objects and the parts attached to them.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ref.h"

namespace pw {

class Runtime;
class SceneObject;

// Anything attached to a scene object: behaviours, shapes, renderers, sources, UI parts.
class Part : public Tracked {
public:
    virtual ~Part() = default;
    SceneObject& object() const { return *object_; }
    Runtime& runtime() const;
    bool enabled = true;

protected:
    // Called once the part sits on its object, and when it leaves the scene for good.
    virtual void attached() {}
    virtual void detached() {}

private:
    friend class SceneObject;
    friend class Runtime;
    SceneObject* object_ = nullptr;
};

class SceneObject : public Tracked {
public:
    SceneObject(Runtime& rt, std::string name);
    ~SceneObject() override;

    std::string name;
    std::string tag;

    Runtime& runtime() const { return *rt_; }

    // Active flag: own, and in the hierarchy (own and every parent's).
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    void show() { setActive(true); }
    void hide() { setActive(false); }

    // Transform. Local values are relative to the parent; world values are derived.
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 position() const;
    void setPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void setRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 forward() const;  // +z
    glm::vec3 right() const;    // +x
    glm::vec3 up() const;       // +y

    SceneObject* parent() const { return parent_; }
    // Keeps the world position and rotation unless keepWorld is false.
    void setParent(SceneObject* p, bool keepWorld = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* findChild(const std::string& childName) const;  // direct or deeper, first match
    bool isTemplateCopy() const { return !templateName.empty(); }
    std::string templateName;  // the template this object was copied from, if any

    template <class T, class... A>
    T& addPart(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        attachPart(std::move(p));
        return ref;
    }
    template <class T>
    T* getPart() const {
        for (auto& p : parts_)
            if (auto* t = dynamic_cast<T*>(p.get()); t && p->alive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getParts() const {
        std::vector<T*> out;
        for (auto& p : parts_)
            if (auto* t = dynamic_cast<T*>(p.get()); t && p->alive()) out.push_back(t);
        return out;
    }
    // This object first, then its children depth first.
    template <class T>
    T* getPartInChildren() const {
        if (auto* t = getPart<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->getPartInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Part>>& parts() const { return parts_; }

    bool destroyed() const { return !alive(); }
    // Behaviours attached and not yet gone: a cheap test for "does anybody listen here".
    int behaviourCount() const { return behaviourCount_; }

private:
    friend class Runtime;
    friend class Behaviour;
    int behaviourCount_ = 0;
    void attachPart(std::unique_ptr<Part> p);
    void activeChanged(bool wasActive);

    Runtime* rt_;
    bool active_ = true;
    bool surviveLoads_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Part>> parts_;
};

}  // namespace pw
