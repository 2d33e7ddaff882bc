#pragma once
// Butterfly swarms: a maker releases two swarms of six, one from each side of the meadow
// towards the other, at the start and about every 50 seconds; catchers remove them.
#include "engine/behaviour.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/runtime.h"

namespace pw {

class Globals;

class ButterfliesMaker : public Behaviour {
public:
    void firstFrame() override;
    void frameTick() override;

    void newGroupStarting();

    static constexpr int kPerSwarm = 6;
    static constexpr float kReleaseSeconds = 50.0f;
    static constexpr float kScatter = 1.2f;
    static constexpr float kScale = 0.1f;

private:
    Ref<Globals> _globals;

public:
    TemplateRef butterfly;
    Ref<SceneObject> outt;

private:
    float cntr = 0.0f;
    Ref<SceneObject> inn;

    void releaseSwarm(const std::vector<Ref<SceneObject>>& from, const std::vector<Ref<SceneObject>>& to);

    friend struct ButterfliesMakerProbe;
};

struct ButterfliesMakerProbe {
    static float cntr(const ButterfliesMaker& m) { return m.cntr; }
};

class Butterfly : public Behaviour {
public:
    void firstFrame() override;
    void frameTick() override;

    float speed = 0.5f;
    float height = 0.5f;

private:
    Ref<Globals> _globals;

public:
    Ref<SceneObject> outt;

private:
    float cntr = 0.0f;

    friend struct ButterflyProbe;
};

struct ButterflyProbe {
    static float cntr(const Butterfly& b) { return b.cntr; }
};

// Two settings for a rising butterfly; it moves nothing.
class ButterflyUp : public Behaviour {
public:
    void firstFrame() override;

    float speed = 0.1f;
    float height = 0.5f;
};

// A catcher: whatever begins touching it is removed.
class butterflyKiller : public Behaviour {
public:
    void contactBegan(SceneObject& other) override;
};

}  // namespace pw
