#include "autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game/globals.h"
#include "player/girl_controller.h"
#include "ui/ui_manager.h"

namespace pw {

namespace {

glm::vec2 flat(const glm::vec3& p) { return {p.x, p.z}; }

bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

bool hasBodyOrMover(const SceneObject* o) {
    for (; o; o = o->parent())
        if (o->getPart<CharacterMover>() || o->getPart<RigidBody>()) return true;
    return false;
}

constexpr float kPlanMargin = 0.35f;  // kept between the girl and what she must not touch

}  // namespace

void Autopilot::setAutoplay(bool on) {
    autoplay_ = on;
    if (!on) {
        if (auto* g = Globals::instance.get()) setStick(*g, {0, 0});
    }
}

void Autopilot::steer(char letter) {
    steerLetter_ = letter;
    path_.clear();
    pathTarget_.reset();
}

void Autopilot::stopSteering() {
    steerLetter_ = 0;
    if (auto* g = Globals::instance.get()) setStick(*g, {0, 0});
}

UiJoystick* Autopilot::joystick(Globals& g) const {
    if (!g.joyStick) return nullptr;
    if (auto* j = g.joyStick->getPart<UiJoystick>()) return j;
    return g.joyStick->getPartInChildren<UiJoystick>();
}

void Autopilot::setStick(Globals& g, glm::vec2 h) {
    if (auto* j = joystick(g)) j->set(h.x, h.y);
}

float Autopilot::walkSign(Globals& g) const {
    if (g.theGirl)
        if (auto* gc = g.theGirl->getPart<GirlController>()) return gc->walkDirection < 0.0f ? -1.0f : 1.0f;
    return -1.0f;
}

// After a won word the running flag is cleared while the footsteps go on; it is set again
// only once she has stood still, so stand still first or her letters would not count.
bool Autopilot::needsRest(Globals& g) const {
    if (!g.theGirl) return false;
    auto* anim = g.theGirl->getPart<AnimationController>();
    auto* gc = g.theGirl->getPart<GirlController>();
    if (!anim || !gc) return false;
    const auto& steps = GirlControllerProbe::steps(*gc);
    return steps && steps->isPlaying() && !anim->getBool("isRunning");
}

SceneObject* Autopilot::nearestPickup(Globals& g, char letter, const glm::vec2& from) const {
    SceneObject* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    for (auto& l : g.sceneLetters) {
        if (!shown(l) || l->name.empty() || l->name[0] != letter) continue;
        float d = glm::distance(flat(l->position()), from);
        if (d < bestD) {
            bestD = d;
            best = l.get();
        }
    }
    return best;
}

std::vector<Disc> Autopilot::pickupDiscs(Globals& g, const SceneObject* except) const {
    std::vector<Disc> out;
    for (auto& l : g.sceneLetters) {
        if (!shown(l) || l.get() == except) continue;
        float half = 0.3f;
        if (auto* s = l->getPart<Shape>()) {
            glm::vec3 sc = l->lossyScale();
            if (s->kind == ShapeKind::Box)
                half = 0.5f * std::hypot(s->size.x * sc.x, s->size.z * sc.z);
            else
                half = s->radius * std::max(sc.x, sc.z);
        }
        out.push_back({flat(l->position()), half + girlRadius_ + kPlanMargin});
    }
    return out;
}

void Autopilot::buildGrid(Globals& g) {
    gridFor_ = Ref<Globals>(&g);
    gridLoad_ = rt_.sceneLoads();
    haveSafe_ = false;
    if (g.theGirl)
        if (auto* m = g.theGirl->getPart<CharacterMover>()) girlRadius_ = m->radius;

    // Bounds: every letter place and the girl, with room to walk round them.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    auto grow = [&](glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    for (auto& p : g.LettersPlaces)
        if (p) grow(flat(p->position()));
    if (g.theGirl) grow(flat(g.theGirl->position()));
    if (lo.x > hi.x) lo = hi = glm::vec2(0.0f);
    lo -= glm::vec2(3.0f);
    hi += glm::vec2(3.0f);
    grid_ = PathGrid(lo, hi, 0.35f, 400);

    // Solid scenery: shapes that are not triggers, on objects nobody moves.
    const float clear = girlRadius_ + 0.15f;
    for (auto& up : rt_.objects()) {
        SceneObject* o = up.get();
        if (!o->alive() || !o->activeInHierarchy() || hasBodyOrMover(o)) continue;
        for (auto* s : o->getParts<Shape>()) {
            if (!s->enabled || s->isTrigger) continue;
            glm::vec3 sc = o->lossyScale();
            glm::quat rot = o->rotation();
            glm::vec3 c = o->position() + rot * (s->center * sc);
            float halfY = s->kind == ShapeKind::Box ? 0.5f * s->size.y * std::abs(sc.y)
                          : s->kind == ShapeKind::Sphere ? s->radius * std::abs(sc.y)
                                                         : 0.5f * s->height * std::abs(sc.y);
            if (c.y + halfY < 0.15f || c.y - halfY > 1.8f) continue;  // the ground, or overhead
            if (s->kind == ShapeKind::Box)
                grid_.blockBox(c, rot, 0.5f * s->size.x * std::abs(sc.x), 0.5f * s->size.z * std::abs(sc.z), clear);
            else
                grid_.blockRound(flat(c), s->radius * std::max(std::abs(sc.x), std::abs(sc.z)), clear);
        }
    }
}

// A standing place far from every letter place, so that no new pickup lands on her.
glm::vec2 Autopilot::safeSpot(Globals& g) {
    if (haveSafe_) return safe_;
    glm::vec2 girl = g.theGirl ? flat(g.theGirl->position()) : glm::vec2(0.0f);
    float bestScore = -std::numeric_limits<float>::infinity();
    glm::vec2 best = girl;
    // The places are looked up once: a place's position walks its parents, and the search
    // below asks for every place at every square, which held the game up for a frame of
    // 15-30 ms each time a word was won.
    std::vector<glm::vec2> places;
    places.reserve(g.LettersPlaces.size());
    for (auto& pl : g.LettersPlaces)
        if (pl) places.push_back(flat(pl->position()));
    for (int y = 0; y < grid_.height(); y += 2)
        for (int x = 0; x < grid_.width(); x += 2) {
            glm::vec2 p = grid_.point(x, y);
            if (grid_.blocked(x, y)) continue;
            // Squared distances, one root at the end: the same nearest distance.
            float nearest2 = 1e18f;
            for (const glm::vec2& q : places) {
                const glm::vec2 d = p - q;
                nearest2 = std::min(nearest2, glm::dot(d, d));
            }
            const float nearest = places.empty() ? 1e9f : std::sqrt(nearest2);
            float score = std::min(nearest, 2.5f) * 10.0f - glm::distance(p, girl) * 0.1f;
            if (score > bestScore) {
                bestScore = score;
                best = p;
            }
        }
    safe_ = best;
    haveSafe_ = true;
    return safe_;
}

void Autopilot::walkTo(Globals& g, glm::vec2 goal, SceneObject* target) {
    SceneObject* girl = g.theGirl.get();
    if (!girl) return;
    const double now = rt_.now();
    glm::vec2 pos = flat(girl->position());
    auto discs = pickupDiscs(g, target);

    // Stuck against something the plan did not know: a short step in a clear direction,
    // then replan. Time spent standing still on purpose does not count.
    const int64_t frame = rt_.time().frameCount;
    if (frame != lastWalkFrame_ + 1) lastProgress_ = now;
    lastWalkFrame_ = frame;
    if (glm::distance(pos, lastPos_) > 0.05f) {
        lastPos_ = pos;
        lastProgress_ = now;
    } else if (now - lastProgress_ > 1.0 && unstickUntil_ < now) {
        // The run's one generator, so that a seed replays the run.
        const int k0 = rt_.random().range(0, 8);
        unstickDir_ = glm::vec2(0.0f);
        for (int k = 0; k < 8; ++k) {
            float a = float(k0 + k) * 0.7853982f;
            glm::vec2 d(std::cos(a), std::sin(a));
            if (grid_.clearLine(pos, pos + d * 0.8f, discs)) {
                unstickDir_ = d;
                break;
            }
        }
        unstickUntil_ = now + 0.2;
        lastProgress_ = now;
        path_.clear();
    }
    // Setting out for a new goal too close to a pickup she must not touch (one may be laid
    // beside her): step straight away from it first, or the plan would lead through it.
    const bool newGoal = pathTarget_.get() != target || glm::distance(pathGoal_, goal) > 0.3f;
    if (newGoal) {
        escaping_ = true;
        escapeUntil_ = now + 0.5;  // short: the way out may be walled (the pond's stones)
    }
    if (now > escapeUntil_) escaping_ = false;
    glm::vec2 away(0.0f);
    if (escaping_) {
        for (auto& d : discs) {
            glm::vec2 off = pos - d.centre;
            float len = glm::length(off);
            if (len < d.radius) away += (len > 1e-4f ? off / len : glm::vec2(1.0f, 0.0f)) * (d.radius - len);
        }
        if (glm::length(away) <= 1e-4f) escaping_ = false;
    }
    // A pickup laid under her stays untouchable until she has stepped clear of it.
    bool stepOff = false;
    if (target && glm::distance(pos, goal) < 1.2f) {
        bool armed = false;
        for (auto* sh : target->getParts<Shape>())
            if (sh->isTrigger && sh->enabled) armed = true;
        stepOff = !armed;
    }
    glm::vec2 dir;
    if (stepOff) {
        glm::vec2 off = pos - goal;
        if (glm::length(off) < 1e-3f) off = glm::vec2(1.0f, 0.0f);
        off = glm::normalize(off);
        dir = off + glm::vec2(-off.y, off.x) * 0.5f;  // sideways too, in case a wall is behind
        path_.clear();
    } else if (escaping_) {
        dir = away;
        path_.clear();
        pathTarget_ = target;
        pathGoal_ = goal;
    } else if (unstickUntil_ >= now) {
        dir = unstickDir_;
    } else {
        if (path_.empty() || newGoal) {
            path_ = grid_.plan(pos, goal, discs);
            pathTarget_ = target;
            pathGoal_ = goal;
        }
        // Aim at the farthest waypoint in plain sight.
        size_t aim = 0;
        size_t limit = std::min(path_.size(), size_t(16));
        for (size_t k = limit; k-- > 0;)
            if (grid_.clearLine(pos, path_[k], discs)) {
                aim = k;
                break;
            }
        path_.erase(path_.begin(), path_.begin() + long(aim));
        glm::vec2 to = path_.empty() ? goal : path_.front();
        if (glm::distance(pos, to) < 0.2f && path_.size() > 1) {
            path_.erase(path_.begin());
            to = path_.front();
        }
        dir = to - pos;
    }
    float len = glm::length(dir);
    if (len < 1e-4f) {
        setStick(g, {0, 0});
        return;
    }
    dir /= len;
    float s = walkSign(g);
    setStick(g, {dir.x * s, dir.y * s});
}

void Autopilot::waitAtSafeSpot(Globals& g, glm::vec2 pos) {
    glm::vec2 spot = safeSpot(g);
    if (glm::distance(pos, spot) > 0.4f)
        walkTo(g, spot, nullptr);
    else
        setStick(g, {0, 0});
}

void Autopilot::pressStartOrLevel(Globals& g) {
    const double now = rt_.time().unscaledTime;
    if (now - lastPress_ < 1.0) return;
    if (g.startingButton && g.startingButton->usable()) {
        rt_.ui().queueClick(g.startingButton.get());
        lastPress_ = now;
        ++startPresses_;
        return;
    }
    // The start button appears once a level is chosen: choose the stored one.
    if (!g.UIManager) return;
    auto* menu = g.UIManager->getPart<pw::UIManager>();
    if (!menu) return;
    int level = rt_.settings().readInt("curWordOrder");
    level = std::clamp(level, 1, std::max(1, g.curTopLevel));
    size_t idx = size_t(level - 1);
    if (idx >= menu->levelBtns.size() || !menu->levelBtns[idx]) return;
    auto* b = menu->levelBtns[idx]->getPart<UiButton>();
    if (!b || !b->usable()) return;
    rt_.ui().queueClick(b);
    lastPress_ = now;
    ++levelPresses_;
}

void Autopilot::tick() {
    Globals* g = Globals::instance.get();
    if (!g || !g->theGirl) return;
    if (gridFor_.get() != g || gridLoad_ != rt_.sceneLoads()) {
        buildGrid(*g);
        path_.clear();
        pathTarget_.reset();
    }
    glm::vec2 pos = flat(g->theGirl->position());

    // A steer command: walk to that letter until she touches it.
    if (steerLetter_) {
        if (pathTarget_.gone() || (pathTarget_ && !pathTarget_->activeInHierarchy())) {
            steerLetter_ = 0;  // touched (or gone): the command is done
            pathTarget_.reset();
            setStick(*g, {0, 0});
            return;
        }
        SceneObject* t = nearestPickup(*g, steerLetter_, pos);
        if (!t) {
            steerLetter_ = 0;
            return;
        }
        if (needsRest(*g)) {
            setStick(*g, {0, 0});
            return;
        }
        walkTo(*g, flat(t->position()), t);
        return;
    }
    if (!autoplay_) return;

    if (shown(g->winAllPannel)) {
        setStick(*g, {0, 0});
        return;
    }
    const std::string& word = GlobalsProbe::chosenWordStr(*g);
    const std::string& written = GlobalsProbe::writtenHolder(*g);
    if (word.empty() || (g->isGameOver && g->startingButton && g->startingButton->usable())) {
        setStick(*g, {0, 0});
        pressStartOrLevel(*g);
        return;
    }
    // The preview, a lost game waiting for its reload, or the second before a following
    // word's preview: stand still until its blanks are up.
    if (g->isGameOver || (written.empty() && GlobalsProbe::linesHolder(*g).empty())) {
        setStick(*g, {0, 0});
        return;
    }
    if (written.size() >= word.size()) {
        // Won: wait for the next word where no pickup will be laid.
        waitAtSafeSpot(*g, pos);
        return;
    }
    if (needsRest(*g)) {
        setStick(*g, {0, 0});
        return;
    }
    SceneObject* t = nearestPickup(*g, word[written.size()], pos);
    if (!t) {  // that letter is not on the ground: nothing to win here
        waitAtSafeSpot(*g, pos);
        return;
    }
    walkTo(*g, flat(t->position()), t);
}

}  // namespace pw
