/*
 * Keeps a bird sitting on a perch until its stage sequence ends or the girl comes near, then flies
 * it to another perch. Both triggers choose new places first and then raise isFlying, and from
 * then on the frame tick moves the bird. The landing clip's hasLanded event lowers the flag again
 * and restarts the sequence.
 */
#include "creatures/birds.h"

#include <string>
#include <vector>

#include "engine/maths.h"
#include "engine/runtime.h"
#include "game/globals.h"

namespace pw {

namespace {
using Group = std::vector<Ref<SceneObject>>;

// Only the first four places of a group can be chosen; a shorter group offers what it has.
int usableCount(const Group& g) { return int(g.size() < 4 ? g.size() : 4); }

// Faces the point; standing on it leaves the facing as it is.
void faceTowards(SceneObject& o, const glm::vec3& target) {
    const glm::vec3 dir = target - o.position();
    // Below a millionth of a unit there is no direction to build a rotation from.
    if (glm::dot(dir, dir) > 1e-12f) o.setRotation(lookRotation(dir));
}

// The test runs one way: "birdPlaceA12" contains "birdPlaceA1", so A1 is refused from A12, while
// A12 is still allowed from A1.
bool nameContains(const Ref<SceneObject>& whole, const Ref<SceneObject>& part) {
    if (!whole || !part) return true;  // an empty slot is never a target
    return whole->name.find(part->name) != std::string::npos;
}
}  // namespace

Bird::Bird() { expose("hasLanded", [this] { hasLanded(); }); }

void Bird::firstFrame() {
    _globals = Globals::instance;
    anim = object().getPart<AnimationController>();
    launch(flyingStages(), "flyingStages");
}

void Bird::frameTick() {
    undergroundPrevenbting();
    if (!isFlying && _globals && _globals->theGirl &&
        distance(object().position(), _globals->theGirl->position()) < kStartleDistance) {
        placesChosing();
        isFlying = true;
        setFlyingParameter(true);
        play("fly");
        runtime().log("HISHHHHHHHH");
    }
    if (isFlying) flying();
}

void Bird::undergroundPrevenbting() {
    SceneObject& o = object();
    const glm::vec3 p = o.position();
    if (double(p.y) < kFloor) o.setPosition({p.x, float(kFloor), p.z});
}

void Bird::flying() {
    if (!place2) return;
    SceneObject& o = object();
    const float dt = runtime().time().deltaTime;
    const glm::vec3 target = place2->position();
    o.setPosition(moveTowards(o.position(), target, speed * dt));
    faceTowards(o, target);
    const glm::vec3 p = o.position();
    const float d2 = distance(p, target);
    if (place1) {
        const float d1 = distance(p, place1->position());
        // Climbs while nearer the start than the target; past halfway only the straight pull
        // towards place2 acts, which brings the bird down onto its perch.
        if (d1 < d2 && double(p.y) > kFloor) o.setPosition({p.x, p.y + kClimbRate * dt, p.z});
    }
    // The parameter must drop here, or the graph's condition for "fly" would still hold during the
    // landing. The band is 0.2 wide: at speed 1 and 60 frames a second a step is about 0.017, so
    // some twelve frames fall inside it.
    if (d2 < 0.5f && d2 > 0.3f) {
        play("landing");
        setFlyingParameter(false);
    } else if (d2 < 0.01f) {
        play("Idle");
    }
}

void Bird::placesChosing() {
    if (!_globals) return;
    // A copy, so the erase below leaves the shared groups whole.
    std::vector<Group> groups = _globals->allBirsPlaces;
    Random& rnd = runtime().random();
    if (!place1) {
        // Two groups are needed, each with a place; without them the places stay as they are.
        int withPlaces = 0;
        for (const Group& g : groups) withPlaces += usableCount(g) > 0 ? 1 : 0;
        if (groups.size() < 2 || withPlaces < int(groups.size())) return;
        int g = rnd.range(0, int(groups.size() < 4 ? groups.size() : 4));
        int i = rnd.range(0, usableCount(groups[size_t(g)]));
        place1 = groups[size_t(g)][size_t(i)];
        // With the first group gone, the second draw must land in a different one.
        groups.erase(groups.begin() + g);
        g = rnd.range(0, int(groups.size() < 3 ? groups.size() : 3));
        i = rnd.range(0, usableCount(groups[size_t(g)]));
        place2 = groups[size_t(g)][size_t(i)];
        return;
    }
    // The last target becomes the new start; if nothing fits, place2 stays the same perch.
    place1 = place2;
    // The draw repeats until a fitting target comes up: make sure one exists first.
    const int groupCount = int(groups.size() < 4 ? groups.size() : 4);
    bool anyFits = false;
    for (int g = 0; g < groupCount && !anyFits; ++g)
        for (int i = 0; i < usableCount(groups[size_t(g)]) && !anyFits; ++i)
            anyFits = !nameContains(place1, groups[size_t(g)][size_t(i)]);
    if (!anyFits) return;
    for (;;) {
        const int g = rnd.range(0, groupCount);
        const Group& group = groups[size_t(g)];
        const int n = usableCount(group);
        // An empty group still draws from a range of one; the 0 it gives fails the next test and
        // the loop draws again.
        const int i = rnd.range(0, n > 0 ? n : 1);
        if (i >= n) continue;
        place2 = group[size_t(i)];
        if (!nameContains(place1, place2)) break;
    }
}

void Bird::hasLanded() {
    // Must come before the launch, since the sequence ends at once while isFlying is set.
    isFlying = false;
    launch(flyingStages(), "flyingStages");
}

Routine Bird::flyingStages() {
    if (isFlying) co_return;
    play("Idle");
    co_await wait(kStageSeconds);
    play("peck");
    co_await wait(kStageSeconds);
    play("ruffle");
    co_await wait(kStageSeconds);
    play("sing");
    co_await wait(kStageSeconds);
    placesChosing();
    isFlying = true;
    setFlyingParameter(true);
}

void Bird::play(const char* state) {
    if (anim) anim->play(state);
}

void Bird::setFlyingParameter(bool on) {
    if (anim) anim->setBool("flying", on);
}

}  // namespace pw
