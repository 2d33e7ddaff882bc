#pragma once
// A behaviour is a part with the calls the runtime makes at fixed moments.
#include <functional>
#include <map>
#include <string>

#include "routine.h"
#include "scene_object.h"

namespace pw {

class Behaviour : public Part {
public:
    ~Behaviour() override = default;

    // The calls, in the words of the game: see Runtime::frame for their order.
    virtual void created() {}
    virtual void firstFrame() {}
    virtual void frameTick() {}
    virtual void lateFrameTick() {}
    virtual void physicsTick() {}
    virtual void contactBegan(SceneObject& /*other*/) {}
    virtual void contactEnded(SceneObject& /*other*/) {}
    virtual void becameVisible() {}
    virtual void becameInvisible() {}
    virtual void pointerDown() {}  // a UI element of this object was pressed
    virtual void pointerUp() {}
    virtual void applicationQuit() {}
    virtual void destroying() {}

    // Timed routines, owned by this behaviour's object unless an owner is given.
    RoutineHandle launch(Routine r, const std::string& name = {});
    RoutineHandle launchOwnedBy(SceneObject& owner, Routine r, const std::string& name = {});
    void stopAllRoutines();

    // Operations that scene data, animation events and delayed calls reach by name.
    void expose(const std::string& name, std::function<void()> fn);
    void exposeRoutine(const std::string& name, std::function<Routine()> fn);
    bool callByName(const std::string& name);  // false when this behaviour has no such operation
    bool hasOperation(const std::string& name) const { return operations_.count(name) > 0; }
    void callLater(const std::string& name, double seconds);

    // The behaviour gets calls only while enabled and its object is active in the hierarchy.
    bool live() const;
    bool hadCreation() const { return hadCreation_; }
    bool hadFirstFrame() const { return hadFirstFrame_; }

protected:
    void attached() override;
    void detached() override;

private:
    friend class Runtime;
    std::map<std::string, std::function<void()>> operations_;
    bool hadCreation_ = false;
    bool hadFirstFrame_ = false;
    bool registered_ = false;
};

}  // namespace pw
