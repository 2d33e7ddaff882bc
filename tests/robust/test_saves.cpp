// Saves that survive: a game killed at random moments while it writes progress, a full
// disk, and a save file from a newer version of the game.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/robust/robust_util.h"
#include "tests/platform_limits.h"

namespace {

using nlohmann::json;
using robust::Child;
using robust::TempDir;

const char* const kSeeded = R"({"curHeart": -1, "curTopLevel": 100, "curWordOrder": 1, "points": 0, "version": 1})";

// A script that stores a new level choice several times a frame (every level is unlocked by
// the seeded file), so that progress is being written at almost any moment of the run.
std::string levelClickScript(uint32_t seed, int clicks) {
    std::mt19937 rng(seed);
    std::ostringstream s;
    s.precision(4);
    s << std::fixed;
    double t = 0.05;
    for (int i = 0; i < clicks; ++i) {
        s << t << " click level " << std::uniform_int_distribution<int>(1, 100)(rng) << "\n";
        if (i % 3 == 2) t += 1.0 / 60.0;
    }
    s << t + 0.05 << " quit\n";
    return s.str();
}

// Empty when `text` is a whole settings file as the seeded game writes it; else what is wrong.
std::string checkSettings(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return "not JSON: " + text;
    if (!j.is_object()) return "not an object: " + text;
    static const std::set<std::string> keys = {"curHeart", "curTopLevel", "curWordOrder", "points", "version"};
    for (auto& [k, v] : j.items()) {
        if (!keys.count(k)) return "an unexpected key " + k;
        if (!v.is_number_integer()) return "the value of " + k + " is not an integer";
    }
    if (j.value("version", 0) != 1) return "version is not 1";
    if (j.value("curTopLevel", 0) != 100) return "curTopLevel is not 100";
    const int order = j.value("curWordOrder", 0);
    if (order < 1 || order > 100) return "curWordOrder out of 1..100";
    return {};
}

TEST(Saves, SurviveBeingKilledWhileWriting) {
    if (!pw::test::kSpawnAndSignals) GTEST_SKIP() << pw::test::kNoSpawnAndSignals;
    TempDir dir("pw-kill");
    ASSERT_TRUE(dir.ok());
    const std::string data = dir / "data", settings = data + "/settings.json";
    robust::fs::create_directories(data);
    robust::writeAll(settings, kSeeded);
    robust::writeAll(dir / "script.txt", levelClickScript(7, 240));
    const std::vector<std::string> game = {robust::gameBinary(), "--headless", "--data-dir", data, "--script",
                                           dir / "script.txt", "--seed", "1", "--log", "/dev/null"};

    // One whole run tells how long the writing lasts on this build and machine; the kills
    // fall anywhere within it.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(robust::run(game), 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    ASSERT_EQ(checkSettings(robust::readAll(settings)), "");

    // Hundreds of rounds, fewer on a slow build so the test stays within about 30 s.
    const char* roundsEnv = std::getenv("PW_KILL_ROUNDS");
    const int rounds = roundsEnv ? std::max(1, std::atoi(roundsEnv))
                                 : int(std::clamp<int64_t>(30'000'000 / std::max<int64_t>(whole.count() / 2, 1), 100, 300));
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("kill delays from seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Within the first two thirds: on a loaded machine a later run may be quicker than the
    // measured one, and a kill after the exit proves nothing.
    std::uniform_int_distribution<int64_t> delayUs(500, std::max<int64_t>(whole.count() * 2 / 3, 1000));

    std::string previous = robust::readAll(settings);
    int changed = 0, killed = 0;
    for (int round = 0; round < rounds; ++round) {
        const int64_t us = delayUs(rng);
        {
            Child child(game);
            ASSERT_TRUE(child.started());
            std::this_thread::sleep_for(std::chrono::microseconds(us));
            child.kill(SIGKILL);
            const int status = child.wait();
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;
        }
        std::string now;
        ASSERT_TRUE(robust::readAll(settings, now)) << "settings.json missing after round " << round << " (killed after "
                                                    << us << " us)";
        const std::string why = checkSettings(now);
        ASSERT_EQ(why, "") << "round " << round << ", killed after " << us << " us";
        std::string backup;
        if (robust::readAll(settings + ".bak", backup)) {
            ASSERT_EQ(checkSettings(backup), "") << "the backup, round " << round;
        }
        for (auto& e : robust::fs::directory_iterator(data)) {
            ASSERT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos)
                << "the game found a damaged file after round " << round << ": " << e.path();
        }
        if (now != previous) ++changed;
        previous = now;
    }
    std::printf("kill rounds %d (a whole run %.3f s): %d killed, %d changed the saved file\n", rounds,
                double(whole.count()) / 1e6, killed, changed);
    // Otherwise the kills missed the writing and the test proved nothing.
    EXPECT_GT(killed, rounds / 4);
    EXPECT_GT(changed, rounds / 8);
}

// A file system of 64 KiB filled to the last byte, mounted for the test.
class FullDisk {
public:
    explicit FullDisk(const std::string& at) : at_(at) {
        robust::fs::create_directories(at_);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
            error_ = std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Writes filler until the file system refuses; true when it is full.
    bool fill() {
        int fd = ::open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        char block[4096] = {};
        size_t chunk = sizeof block;
        while (chunk > 0) {
            if (::write(fd, block, chunk) < 0) {
                if (errno != ENOSPC) break;
                chunk /= 2;
            }
        }
        ::close(fd);
        return chunk == 0;
    }

private:
    std::string at_, error_;
    bool mounted_ = false;
};

TEST(Saves, FullDiskKeepsThePreviousSaveAndSaysSoOnce) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system for the full disk";
    TempDir dir("pw-full");
    ASSERT_TRUE(dir.ok());
    FullDisk disk(dir / "data");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << ")";
    const std::string settings = dir / "data/settings.json";
    robust::writeAll(settings, kSeeded);
    const std::string before = robust::readAll(settings);
    ASSERT_TRUE(disk.fill());

    // Three level choices: three writes that cannot be made.
    robust::writeAll(dir / "script.txt", "0.1 click level 5\n0.2 click level 6\n0.3 click level 7\n1 quit\n");
    const int code = robust::run({robust::gameBinary(), "--headless", "--data-dir", dir / "data", "--script",
                                  dir / "script.txt", "--seed", "1", "--log", dir / "log.txt", "--state", dir / "state.json"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(robust::readAll(settings), before);
    const std::string log = robust::readAll(dir / "log.txt");
    EXPECT_EQ(robust::countOf(log, "could not save progress: "), 1u) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    EXPECT_FALSE(robust::fs::exists(settings + ".tmp")) << "a failed write left its temporary file";
    // The game played on with the choice in memory.
    json state = json::parse(robust::readAll(dir / "state.json"), nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["curWordOrder"], 7);
}

TEST(Saves, FileFromANewerVersionIsLeftUntouched) {
    if (!pw::test::kSpawnAndSignals) GTEST_SKIP() << pw::test::kNoSpawnAndSignals;
    TempDir dir("pw-newer");
    ASSERT_TRUE(dir.ok());
    const std::string data = dir / "data", settings = data + "/settings.json";
    robust::fs::create_directories(data);
    // Odd spacing and a key this game does not know: the bytes must stay as they are.
    const std::string newer = "{ \"version\": 99,\n\"curWordOrder\": 4, \"curTopLevel\": 100,\n \"futureKey\": [1, 2] }\n";
    robust::writeAll(settings, newer);
    robust::writeAll(dir / "script.txt", "0.1 click level 2\n0.2 click level 3\n1 quit\n");
    const int code = robust::run({robust::gameBinary(), "--headless", "--data-dir", data, "--script", dir / "script.txt",
                                  "--seed", "1", "--log", dir / "log.txt", "--state", dir / "state.json"});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(robust::readAll(settings), newer);
    size_t files = 0;
    for (auto& e : robust::fs::directory_iterator(data)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "a backup, temporary or moved-aside file appeared";
    const std::string log = robust::readAll(dir / "log.txt");
    EXPECT_NE(log.find("settings: " + settings + " was written by a newer version (99); playing with its values, changes are not saved"),
              std::string::npos)
        << log;
    // Its values were used: every level unlocked, the choice held in memory.
    json state = json::parse(robust::readAll(dir / "state.json"), nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["curTopLevel"], 100);
    EXPECT_EQ(state["curWordOrder"], 3);
}

}  // namespace
