#pragma once
// The wandering frog, its spawner, the lake circle that hides spawning, and the splash.
#include <vector>

#include "engine/animation.h"
#include "engine/effects.h"
#include "engine/runtime.h"
#include "engine/visibility.h"

namespace pw {

class Globals;

// Whether the lake circle is seen by some camera; counts as seen until told otherwise.
class FrogPlace : public Behaviour {
public:
    bool isThisVisible = true;

    void becameVisible() override { isThisVisible = true; }
    void becameInvisible() override { isThisVisible = false; }
};

class Splasher : public Behaviour {
public:
    // Private to the game's design but set by the scene.
    Ref<ParticleEffect> splasher;

    void firstFrame() override;
    void splishing(SceneObject& frog);
};

class FrogMine : public Behaviour {
public:
    // ---- fields, in declared order ----
    Ref<SceneObject> frog;
    Ref<SceneObject> frogsBody;
    int frogNum = 0;

private:
    Ref<Renderer> skinnedMeshRenderer;
    Ref<AnimationController> anim;
    bool isFrogMoving = false;
    Ref<Globals> _globals;

public:
    Ref<SceneObject> lake;

private:
    float speed = 0.0f;
    int cntr = 0;
    std::vector<RoutineHandle> moveRoutines_;  // every move chain of this frog, to stop them

public:
    void created() override;
    void firstFrame() override;
    void frameTick() override;
    void contactBegan(SceneObject& other) override;

    // Animations.
    void Idle();
    void Jump();
    void Crawl();
    void Swim();
    void TurnLeft();
    void TurnRight();

private:
    // Animation events.
    void frogJumping();
    void frogMoving();
    void frogStopping();

    Routine moveRotine();
    Routine frogSinging();
    Routine diving();
    void RootMotion();
    void animate(const char* trigger, bool turning);
    void stepToLake();

    friend struct FrogMineProbe;
};

class FrogMaker : public Behaviour {
public:
    // Private to the game's design but set by the scene.
    TemplateRef frog;
    Ref<SceneObject> frog2;
    Ref<SceneObject> frogP1;
    Ref<SceneObject> lake1;
    Ref<SceneObject> lakeCircle;

private:
    Ref<Globals> _globals;

public:
    void firstFrame() override;
    void frameTick() override;

private:
    void makeFrog1();
};

// Read access to a frog's private state for the tests.
struct FrogMineProbe {
    static bool isFrogMoving(const FrogMine& f) { return f.isFrogMoving; }
    static float speed(const FrogMine& f) { return f.speed; }
    static int cntr(const FrogMine& f) { return f.cntr; }
    static void setCntr(FrogMine& f, int c) { f.cntr = c; }
};

}  // namespace pw
