#pragma once
// The scene runtime: headless, deterministic, one thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "behaviour.h"
#include "input.h"
#include "log.h"
#include "random.h"
#include "ref.h"
#include "routine.h"
#include "scene_object.h"
#include "settings.h"

namespace pw {

class PhysicsWorld;
class AnimationSystem;
class AudioSystem;
class UiSystem;
class VisibilitySystem;

// A named object tree kept out of the running scene. Copying runs its builder again on a
// fresh root, so every reference the builder makes points inside the copy.
struct Template {
    std::string name;
    std::function<void(SceneObject& root)> build;
};
using TemplateRef = std::shared_ptr<const Template>;
inline TemplateRef makeTemplate(std::string name, std::function<void(SceneObject&)> build) {
    return std::make_shared<const Template>(Template{std::move(name), std::move(build)});
}

// Game time is a sum of frame durations; times this close count as equal, so that
// 60 x (1/60) makes 1 second.
inline constexpr double kTimeEpsilon = 1e-6;

struct GameTime {
    double time = 0.0;             // scaled game seconds since the runtime started
    double unscaledTime = 0.0;     // frames times their (capped) duration, unscaled
    float deltaTime = 0.0f;        // this frame's scaled duration
    float unscaledDeltaTime = 0.0f;
    float tickDuration = 0.0f;     // the current tick: the physics step inside physics ticks, else deltaTime
    float timeScale = 1.0f;
    float maxFrameDuration = 1.0f / 3.0f;
    float physicsStep = 0.02f;
    int targetFrameRate = -1;
    int64_t frameCount = 0;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- scene objects ---
    // A new object enters the scene; its behaviours get their creation call when it is
    // complete: at the end of a scene load or a copy, else when the part is added.
    SceneObject& create(const std::string& name, SceneObject* parent = nullptr);
    void destroy(SceneObject* obj);  // ends its calls now; freed at the end of the frame
    void destroy(Part* part);
    Ref<SceneObject> copy(const Template& t, std::optional<glm::vec3> position = std::nullopt,
                          SceneObject* parent = nullptr);
    Ref<SceneObject> copy(const TemplateRef& t, std::optional<glm::vec3> position = std::nullopt,
                          SceneObject* parent = nullptr);
    void surviveLoads(SceneObject& obj);

    SceneObject* findWithTag(const std::string& tag) const;
    std::vector<SceneObject*> findAllWithTag(const std::string& tag) const;
    SceneObject* findByName(const std::string& name) const;
    template <class T>
    T* findFirst() const {
        for (auto& o : objects_) {
            if (!o->alive() || !o->activeInHierarchy()) continue;
            if (auto* t = o->getPart<T>()) return t;
        }
        return nullptr;
    }
    size_t objectCount() const { return objects_.size(); }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

    // --- scenes ---
    void setSceneBuilder(std::function<void(Runtime&)> builder) { builder_ = std::move(builder); }
    void loadScene();      // runs the builder now (first load)
    void requestReload();  // at the end of this frame
    int sceneLoads() const { return sceneLoads_; }

    // --- the frame ---
    void frame(double dt);

    // --- time, quitting ---
    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    double now() const { return time_.time; }
    void setTimeScale(float s) { time_.timeScale = s < 0.0f ? 0.0f : s; }
    void setTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
    void requestQuit();
    // Application quit calls, then every object is destroyed and freed. Idempotent.
    void shutdown();
    bool quitRequested() const { return quit_; }

    // --- services ---
    Input& input() { return input_; }
    DebugLog& log() { return log_; }
    void log(const std::string& text) { log_.write(time_.unscaledTime, text); }
    Random& random() { return random_; }
    SettingsStore& settings() { return *settings_; }
    void setSettings(std::unique_ptr<SettingsStore> s) { settings_ = std::move(s); }
    PhysicsWorld& physics() { return *physics_; }
    AnimationSystem& animation() { return *animation_; }
    AudioSystem& audio() { return *audio_; }
    UiSystem& ui() { return *ui_; }
    const UiSystem& ui() const { return *ui_; }
    VisibilitySystem& visibility() { return *visibility_; }
    const VisibilitySystem& visibility() const { return *visibility_; }

    // --- timed routines (behaviours call these through their own helpers) ---
    RoutineHandle launch(Routine r, SceneObject* owner, Behaviour* launcher, const std::string& name);
    void stopRoutinesOf(Behaviour* launcher);
    size_t routineCount() const { return routines_.size(); }
    void callLater(Behaviour* b, const std::string& name, double seconds);
    void scheduleWait(RoutineState& s, double seconds);

    // Hooks for parts: behaviours register so that calls are cheap to make.
    void behaviourAttached(Behaviour* b);
    void objectHidden(SceneObject* obj);
    void objectShown(SceneObject* obj);

    // Called by the systems to deliver contact and visibility calls to behaviours.
    static void eachBehaviour(SceneObject& obj, const std::function<void(Behaviour&)>& fn);

private:
    void flushCreationCalls();
    void runFirstFrameCalls();
    void runRoutines();
    void freeEndedRoutines();
    void runDelayedCalls();
    void freeDestroyed();
    void doReload();
    void destroyTree(SceneObject* obj);

    GameTime time_;
    Input input_;
    DebugLog log_;
    Random random_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<VisibilitySystem> visibility_;

    std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order
    std::vector<Behaviour*> behaviours_;                  // creation order
    std::vector<Behaviour*> pendingCreation_;
    std::vector<Behaviour*> dormant_;  // created while hidden: creation call when shown
    bool shutDown_ = false;
    int buildDepth_ = 0;
    bool anyDestroyed_ = false;

    struct DelayedCall {
        Ref<Behaviour> target;
        std::string name;
        double due;
        int64_t frame;
    };
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<DelayedCall> delayed_;
    uint64_t nextRoutineId_ = 1;

    std::function<void(Runtime&)> builder_;
    bool reloadRequested_ = false;
    int sceneLoads_ = 0;
    bool quit_ = false;
    double physicsAccumulator_ = 0.0;
};

// The runtime a part belongs to.
inline Runtime& Part::runtime() const { return object_->runtime(); }

}  // namespace pw
