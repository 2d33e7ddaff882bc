/*
 * Describes the state of a running game as JSON and puts it in a file. captureState reads the
 * runtime and the controller and fills the same keys whether or not a controller exists, with null
 * for what is missing. checkStateFile tries the path at the start of a run and leaves existing
 * contents alone, so that a bad path is found early; writeStateFile does the real writing at the
 * end.
 */
#include "state_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/audio.h"
#include "engine/ui.h"
#include "engine/visibility.h"
#include "game/globals.h"
#include "game/singltons.h"
#include "ui/ui_manager.h"

namespace pw {

namespace {

using nlohmann::json;

bool shown(const SceneObject* o) { return o && o->alive() && o->activeInHierarchy(); }

template <class T>
json textOf(const Ref<T>& label) {
    return label ? json(label->text) : json(nullptr);
}

// Three answers: null for an object that is missing, false for one that is hidden, true for one
// that is active.
json shownOrNull(const Ref<SceneObject>& o) { return o ? json(shown(o.get())) : json(nullptr); }

json vec3(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

}  // namespace

json captureState(Runtime& rt) {
    json s = json::object();
    const GameTime& t = rt.time();
    s["time"] = t.unscaledTime;
    s["frames"] = t.frameCount;
    s["sceneLoads"] = rt.sceneLoads();
    json stored = json::object();
    for (auto& [k, v] : rt.settings().all()) stored[k] = v;
    s["stored"] = stored;
    s["timeScale"] = t.timeScale;
    s["masterVolume"] = rt.audio().masterVolume;

    Globals* g = Globals::instance.get();
    const std::vector<const char*> controllerKeys = {
        "curWordOrder", "curTopLevel",  "points",       "curHeart",        "heartsShown",
        "isGameOver",   "chosenWordStr", "writtenHolder", "wordText",        "meaningText",
        "chosenWordText", "wordPanelShown", "winAllPanelShown", "pickupsShown", "levelButtonsEnabled"};
    // Filled first, so that a reader finds every key even with no controller; levelButtonsEnabled
    // also stays null when the controller has no menu.
    for (const char* k : controllerKeys) s[k] = nullptr;
    if (g) {
        s["curWordOrder"] = g->curWordOrder;
        s["curTopLevel"] = g->curTopLevel;
        s["points"] = g->points;
        s["curHeart"] = GlobalsProbe::curHeart(*g);
        json hearts = json::array();
        // Always three entries, padded with null if the controller has fewer hearts.
        for (size_t i = 0; i < 3; ++i) hearts.push_back(i < g->hearts.size() ? shownOrNull(g->hearts[i]) : json(nullptr));
        s["heartsShown"] = hearts;
        s["isGameOver"] = g->isGameOver;
        s["chosenWordStr"] = GlobalsProbe::chosenWordStr(*g);
        s["writtenHolder"] = GlobalsProbe::writtenHolder(*g);
        s["wordText"] = textOf(g->word_txt);
        s["meaningText"] = textOf(g->meaningText);
        s["chosenWordText"] = textOf(g->chosenWord_txt);
        s["wordPanelShown"] = shownOrNull(g->chosenWord_bg);
        s["winAllPanelShown"] = shownOrNull(g->winAllPannel);
        json pickups = json::array();
        for (const auto& p : g->sceneLetters) {
            // The name test guards name[0] below, which supplies the letter.
            if (!shown(p.get()) || p->name.empty()) continue;
            const glm::vec3 pos = p->position();
            pickups.push_back({{"letter", std::string(1, p->name[0])}, {"x", pos.x}, {"z", pos.z}});
        }
        s["pickupsShown"] = pickups;
        UIManager* menu = g->UIManager ? g->UIManager->getPart<UIManager>() : nullptr;
        if (menu) {
            json enabled = json::array();
            // Entry i stands for level i + 1. null means that there is no such button, false that
            // it is disabled or not interactable.
            for (size_t i = 0; i < 100; ++i) {
                UiButton* b = i < menu->levelBtns.size() && menu->levelBtns[i] ? menu->levelBtns[i]->getPart<UiButton>()
                                                                               : nullptr;
                enabled.push_back(b ? json(b->enabled && b->interactable) : json(nullptr));
            }
            s["levelButtonsEnabled"] = enabled;
        }
    }
    s["holderCurWord"] = Singltons::instance ? json(Singltons::instance->curWord) : json(nullptr);

    // The camera the window draws.
    Camera* best = rt.visibility().topCamera();
    s["activeCamera"] = best ? json(best->object().name) : json(nullptr);
    s["cameraPosition"] = best ? vec3(best->object().position()) : json(nullptr);
    return s;
}

bool checkStateFile(const std::string& path, std::string& error) {
    struct stat st;
    // lstat does not follow links, so a dangling link counts as present: nothing is created
    // through it, and the open fails instead.
    const bool present = ::lstat(path.c_str(), &st) == 0;
    // Not blocking: a pipe that nobody reads yet must not hold up the start.
    const int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | (present ? 0 : O_CREAT | O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        if (errno == ENXIO) return true;  // that pipe: the end will tell
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Writing nothing changes nothing, yet the full device refuses even that.
    const bool ok = ::write(fd, "", 0) == 0;
    // Saved at once, as close and unlink may change errno.
    const int err = errno;
    ::close(fd);
    if (!present) ::unlink(path.c_str());  // made only to try; written at the end
    if (!ok) {
        error = path + ": " + std::strerror(err);
        return false;
    }
    return true;
}

bool writeStateFile(const std::string& path, const json& state, std::string& error) {
    // Written in place, so that /dev/stdout and pipes work too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw instead, and the state would be lost.
    out << state.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    // Without the flush a full disk might show only when the stream closes, after the test below.
    out.flush();
    if (!out) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pw
