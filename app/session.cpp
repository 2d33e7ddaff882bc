/*
 * Runs one play of the game on behalf of a driver: start prepares files, settings, seed and scene,
 * step advances one frame at a time until it returns false, and finish closes the runtime and
 * reports. Within a step, input from the script and the built-in player is fed in before the
 * runtime's frame, and the outcome is read from the game controller after it. The reason for
 * ending is one shared string: once it is set, by a script command or a limit, further steps do
 * nothing. The driver may replace the say callback between construction and start.
 */
#include "session.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/camera_switch.h"
#include "app/state_dump.h"
#include "content/play_scene.h"
#include "content/scene_names.h"
#include "engine/audio.h"
#include "engine/file_settings.h"
#include "engine/ui.h"
#include "game/globals.h"
#include "ui/ui_manager.h"

namespace pw {

namespace {

// A small line at the foot of the screen, kept across scene loads.
// Two small lines at the foot of the screen, the Arabic one above, each across the whole
// width so that a narrow phone shrinks the text rather than cutting it.
void showNotice(Runtime& rt, const std::string& arabic, const std::string& english) {
    SceneObject& canvas = rt.create("notice canvas");
    canvas.addPart<UiCanvas>().order = 100;
    canvas.addPart<UiRect>();
    rt.surviveLoads(canvas);
    // The unnamed last parameter carries no value: callers pass a null pointer of the wanted label
    // type, from which Label is deduced, so one body builds both kinds of text.
    auto line = [&]<class Label>(const std::string& name, const std::string& text, float y, Label*) {
        SceneObject& o = rt.create(name, &canvas);
        auto& r = o.addPart<UiRect>();
        r.anchorMin = glm::vec2(0.0f, 0.0f);
        r.anchorMax = glm::vec2(1.0f, 0.0f);
        r.pivot = glm::vec2(0.5f, 0.0f);
        // The anchors span the full width, so the negative x is a margin: the line is 16 narrower
        // than the canvas, 8 on each side.
        r.sizeDelta = glm::vec2(-16.0f, 40.0f);
        r.anchoredPosition = glm::vec2(0.0f, y);
        auto& l = o.addPart<Label>();
        l.text = text;
        l.fontSize = 24.0f;
        l.minFontSize = 12.0f;
    };
    line("notice", english, 8.0f, static_cast<UiLabel*>(nullptr));
    // The English line starts at 8 and is 40 high, so 48 puts this one directly on top of it
    // without overlap.
    line("notice arabic", arabic, 48.0f, static_cast<UiRtlLabel*>(nullptr));
}

uint64_t clockSeed() {
    auto ns = std::chrono::system_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(ns).count());
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)), rt_(std::make_unique<Runtime>()) {
    say = [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    };
}

Session::~Session() {
    // The listener captures this session, so it is detached before the members are destroyed; a
    // line logged while the runtime goes down would otherwise call into a session being torn down.
    if (rt_) rt_->log().listener = nullptr;
}

void Session::note(const std::string& text) { rt_->log(text); }

// Returns true at once if already started. On failure error holds the reason and started_ stays
// false, so step refuses to run and finish returns 2.
bool Session::start(std::string& error) {
    if (started_) return true;
    // A bad script stops the run before anything runs or is stored.
    if (!options_.scriptFile.empty()) {
        ScriptResult s = loadScript(options_.scriptFile);
        if (!s.ok()) {
            error = s.error;
            return false;
        }
        script_ = std::move(s.commands);
    }

    Runtime& rt = *rt_;
    if (!options_.logFile.empty() && options_.logFile != "-") {
        if (!rt.log().toFile(options_.logFile)) {
            error = "cannot write the log file " + options_.logFile + ": " + std::strerror(errno);
            return false;
        }
    } else {
        rt.log().toStandardError();
    }
    // Found out now, not after the whole run.
    if (!options_.stateFile.empty() && !checkStateFile(options_.stateFile, error)) {
        error = "cannot write the state file " + error;
        return false;
    }
    rt.log().listener = [this](const LogLine& line) {
        if (line.text == "Game Over") say("game over: the pond starts again");
    };

    const std::string dir = options_.dataDir.empty() ? FileSettings::defaultDir() : options_.dataDir;
    bool savingElsewhere = false;
    if (dir.empty()) {
        note("settings: no data directory (neither XDG_DATA_HOME nor HOME is set); progress lasts this run only");
    } else {
        auto store = std::make_unique<FileSettings>(
            dir, [this](const std::string& line) { note(line); }, options_.progressOwnedElsewhere);
        // The reset is done before the store is handed over and the scene is loaded, so the scene
        // never sees the old progress through these settings.
        if (options_.resetProgress) {
            const std::string line = store->resetProgress();
            note(line);
            say(line);
        }
        if (store->usedByAnotherCopy()) {
            savingElsewhere = true;
            say(store->usedByAnotherCopyLine());
        }
        // Ownership passes to the runtime here and store is empty afterwards, which is why
        // savingElsewhere was noted beforehand for the notice below.
        rt.setSettings(std::move(store));
    }

    seed_ = options_.seed ? *options_.seed : clockSeed();
    // Seeded before the scene is loaded, so that whatever is drawn from this generator while
    // building it already follows the seed.
    rt.random().reseed(seed_);
    note("seed " + std::to_string(seed_) + " (replay with --seed " + std::to_string(seed_) + ")");

    loadPlayScene(rt);
    if (savingElsewhere) showNotice(rt, "نسخة أخرى من اللعبة تستخدم هذا التقدم: لن يُحفظ شيء",
                                     "Another copy of the game is using this progress: nothing is saved");
    if (options_.mute) rt.audio().masterVolume = 0.0f;

    pilot_ = std::make_unique<Autopilot>(rt);
    pilot_->setAutoplay(options_.autoplay);
    started_ = true;
    afterFrame();  // the controller as it stands after its creation call
    return true;
}

// Returns true while the run should go on. A limit reached during a frame is noticed after that
// frame has run, while a scripted quit returns before the frame.
bool Session::step(double dt) {
    if (!started_ || finished_ || !endReason_.empty()) return false;
    runScript();
    if (!endReason_.empty()) return false;
    // The camera key, the window's C or a script's `key c`: the same switch as its button.
    if (rt_->input().fedDown("c")) switchCamera(*rt_);
    // Set before the pilot's tick, so when autoplay is on as well, a stick position the pilot sets
    // replaces the held one for this frame.
    holdJoystick();
    // Idle, the built-in player would only plan paths round the pond: on the first frame
    // that is time before anything is on screen, for nothing.
    if (pilot_->autoplay() || pilot_->steering()) pilot_->tick();
    rt_->frame(dt);
    // Scripted keys and pointer buttons are held for one frame.
    for (auto& k : releaseKeys_) rt_->input().releaseKey(k);
    releaseKeys_.clear();
    for (int b : releaseButtons_) rt_->input().setButton(b, false);
    releaseButtons_.clear();
    afterFrame();
    return !shouldEnd();
}

void Session::runScript() {
    // Unscaled time, so that a script can resume a paused game.
    const double now = rt_->time().unscaledTime;
    // The index only moves forward: each command runs once, and none overtakes an earlier entry in
    // the list. The tolerance keeps a command for 1.0 from slipping a frame when the summed frame
    // times come to a hair under 1.0.
    while (nextCommand_ < script_.size() && script_[nextCommand_].time <= now + kTimeEpsilon) {
        runCommand(script_[nextCommand_++]);
        if (!endReason_.empty()) return;
    }
}

void Session::clickNamed(const char* objectName) {
    SceneObject* o = rt_->findByName(objectName);
    UiButton* b = o ? o->getPart<UiButton>() : nullptr;
    if (!b) {
        note(std::string("script: no ") + objectName + " in the scene");
        return;
    }
    rt_->ui().queueClick(b);
}

void Session::runCommand(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    Runtime& rt = *rt_;
    Globals* g = Globals::instance.get();
    // Tells a missing controller from a missing button in the log. The calls below pass an empty
    // reference when g is null, so that g is not dereferenced before this check.
    auto clickButton = [&](const Ref<UiButton>& b, const char* what) {
        if (!g) {
            note(std::string("script: no game controller for the ") + what + " button");
        } else if (!b) {
            note(std::string("script: no ") + what + " button in the scene");
        } else {
            rt.ui().queueClick(b.get());
        }
    };
    switch (c.kind) {
        case K::Click:
            if (c.name == "start") clickButton(g ? g->startingButton : Ref<UiButton>(), "start");
            else if (c.name == "hint") clickButton(g ? g->showWordBtn : Ref<UiButton>(), "hint");
            else if (c.name == "playsound") clickButton(g ? g->playBtn : Ref<UiButton>(), "playsound");
            else if (c.name == "camera") clickNamed(names::kCameraButton);
            else if (c.name == "sound") clickNamed(names::kSoundButton);
            else if (c.name == "pause") clickNamed(names::kPauseButton);
            else if (c.name == "up") clickNamed(names::kUpButton);
            else if (c.name == "down") clickNamed(names::kDownButton);
            break;
        case K::ClickLevel: {
            UIManager* menu = g && g->UIManager ? g->UIManager->getPart<UIManager>() : nullptr;
            // Levels count from 1 and the list from 0: level 1 gives index 0. Level 0 would wrap
            // to the largest size_t, which the bounds test on the next line turns away.
            const size_t i = size_t(c.level - 1);
            SceneObject* o = menu && i < menu->levelBtns.size() ? menu->levelBtns[i].get() : nullptr;
            UiButton* b = o ? o->getPart<UiButton>() : nullptr;
            if (!b) {
                note("script: no level " + std::to_string(c.level) + " button in the scene");
                break;
            }
            rt.ui().queueClick(b);
            break;
        }
        case K::Joystick:
            // Held until a steer command clears it; a joystick command of 0 0 therefore keeps the
            // stick centred rather than letting go of it. stopSteering centres the stick, but
            // holdJoystick puts this value back later in the same step.
            heldStick_ = std::make_pair(c.x, c.y);
            pilot_->stopSteering();
            break;
        case K::Key:
            rt.input().pressKey(c.name);
            // Released only after the coming frame, so both the camera key check in step and the
            // game see the key down.
            releaseKeys_.push_back(c.name);
            break;
        case K::Steer:
            heldStick_.reset();
            pilot_->steer(c.letter);
            break;
        case K::Autoplay: pilot_->setAutoplay(c.on); break;
        case K::Pointer:
            // The button and the movement are fed together, so one command is one frame of
            // dragging; a longer drag takes several commands.
            rt.input().setButton(c.button, true);
            rt.input().addAxis("Mouse X", c.x);
            rt.input().addAxis("Mouse Y", c.y);
            releaseButtons_.push_back(c.button);
            break;
        case K::Wheel: rt.input().addAxis("Mouse ScrollWheel", c.x); break;
        case K::Press:
        case K::Release: {
            SceneObject* o = rt.findByName(names::kJumpButton);
            if (!o) {
                note(std::string("script: no ") + names::kJumpButton + " in the scene");
                break;
            }
            // Unlike keys and pointer buttons, nothing is put on a release list: the jump button
            // is let go by a separate release command, so a script decides how long it is held.
            if (c.kind == K::Press) rt.ui().queuePointerDown(o);
            else rt.ui().queuePointerUp(o);
            break;
        }
        case K::Quit: endReason_ = "script"; break;
    }
}

void Session::holdJoystick() {
    if (!heldStick_) return;
    Globals* g = Globals::instance.get();
    if (!g || !g->joyStick) return;
    UiJoystick* j = g->joyStick->getPart<UiJoystick>();
    if (!j) j = g->joyStick->getPartInChildren<UiJoystick>();
    if (j) j->set(heldStick_->first, heldStick_->second);
}

// Turns the controller's state into running totals and messages. The controller's win count
// restarts with each new controller while wordsWon_ runs on: three wins, a reload and one more win
// add 3 and then 1, giving 4.
void Session::afterFrame() {
    Globals* g = Globals::instance.get();
    if (!g) return;
    if (watched_.get() != g) {  // a new controller: a new load of the scene, counting from 0
        watched_ = Ref<Globals>(g);
        winsSeen_ = 0;
    }
    // Only a spelled word is a win; the controller counts them as they happen, so neither
    // a word step nor a level chosen mid-word passes for one.
    const int wins = GlobalsProbe::wordsWon(*g);
    if (wins > winsSeen_) {
        wordsWon_ += wins - winsSeen_;
        winsSeen_ = wins;
        const WonWord& w = GlobalsProbe::lastWon(*g);
        say("won word " + std::to_string(w.order) + " \"" + w.word + "\" points " + std::to_string(w.points));
    }
    if (!sawAllWon_ && g->winAllPannel && g->winAllPannel->activeInHierarchy()) {
        // The panel can stay up for many frames; this flag makes the announcement happen once and
        // also lets shouldEnd stop an autoplay run.
        sawAllWon_ = true;
        say("all words won: final score " + std::to_string(g->points));
    }
}

// The first reason that applies is kept, in the order tested: if the time limit and the word limit
// are met on the same frame, the reason is "seconds". Winning all words ends the run only under
// autoplay, so a person can carry on playing.
bool Session::shouldEnd() {
    if (!endReason_.empty()) return true;
    const double now = rt_->time().unscaledTime;
    if (rt_->quitRequested()) endReason_ = "quit";
    else if (options_.seconds && now + kTimeEpsilon >= *options_.seconds) endReason_ = "seconds";
    else if (options_.words && wordsWon_ >= *options_.words) endReason_ = "words";
    else if (sawAllWon_ && pilot_->autoplay()) endReason_ = "all words won";
    return !endReason_.empty();
}

// Returns the exit code: 2 if the session never started, 1 if the state file could not be written,
// otherwise 0. A second call returns 0 and does nothing more.
int Session::finish() {
    if (!started_) return 2;
    if (finished_) return 0;
    finished_ = true;
    // Captured before shutdown, while the scene is still as the last frame left it; the stored
    // settings are added after it.
    nlohmann::json state = captureState(*rt_);
    rt_->shutdown();
    // Application quit calls may store settings; the file shows what is stored at the end.
    nlohmann::json stored = nlohmann::json::object();
    for (auto& [k, v] : rt_->settings().all()) stored[k] = v;
    state["stored"] = stored;
    // Null when the driver stopped stepping by itself, as the headless loop does on a signal; the
    // summary then says "ended".
    state["endReason"] = endReason_.empty() ? nlohmann::json(nullptr) : nlohmann::json(endReason_);
    state["wordsWon"] = wordsWon_;
    state["seed"] = seed_;

    char summary[160];
    std::snprintf(summary, sizeof summary, "stopped after %.3f game seconds (%s): %d word%s won", rt_->time().unscaledTime,
                  endReason_.empty() ? "ended" : endReason_.c_str(), wordsWon_, wordsWon_ == 1 ? "" : "s");
    say(summary);

    if (!options_.stateFile.empty()) {
        std::string error;
        if (!writeStateFile(options_.stateFile, state, error)) {
            std::fprintf(stderr, "pondwords: cannot write the state file %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace pw
