/*
 * Drives a store of named integers through real files in a temporary folder and judges it by what
 * it reads back, which files it leaves and which warnings it sends. A test plants settings.json or
 * its backup, opens a store, writes through it, and often opens a second store on the same folder
 * to see what reached the disk. The helpers stand in for outside conditions: a lock held by
 * another copy, a limit on file size, a process without the right to read. Warnings gather in the
 * fixture, so a store opened through it must not outlive it. Where a test loops over cases, it
 * renews the folder and clears the warnings itself.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "engine/file_settings.h"
#include "tests/platform_limits.h"

using namespace pw;
namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened gives an empty string, just as an empty file does, so
// tests that must tell these apart also ask fs::exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode keeps the planted bytes exactly as given, a NUL included. The stream closes on
// return, so the text is in the file before a store opens it.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Matches only at the start of the name: "settings.json.corrupt-" does not pick up
// "settings.json.bak.corrupt-...". The order of the result is whatever the directory gives, so
// callers must not rely on which entry comes first.
std::vector<fs::path> withPrefix(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

// Files a store leaves behind that are neither progress nor its backup nor its lock.
std::vector<std::string> strayFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        // Files set aside as corrupt or reset count as strays too, so an empty result also proves
        // that nothing was moved aside.
        if (n != "settings.json" && n != "settings.json.bak" && n != "settings.json.lock") out.push_back(n);
    }
    return out;
}

// Another copy of the game, as far as the folder can tell: a lock on its lock file.
class OtherCopy {
public:
    explicit OtherCopy(const fs::path& dir) {
        // An flock belongs to the open file description, not to the process. Opening the lock file
        // afresh here therefore competes with a store in this same process, and no second process
        // is needed. LOCK_NB makes a refused lock return at once instead of hanging the test.
        fd_ = ::open((dir / "settings.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherCopy() {
        // Closing the only descriptor releases the lock. The lock file itself stays in the folder,
        // which strayFiles allows for.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time and could drop the lock early.
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

// Files beyond a few bytes cannot be written while it lives: a failing write that even
// root meets.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the store can handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again even without root's rights.
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit goes back before the signal handler does; the other way round, a write in between
    // could end the process. Both apply to the whole process, so keep the object's scope as small
    // as the writes under test.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Gives each test its own folder and a list of the warnings from stores made with open(). SetUp
// and TearDown may be called again inside a test to start a case in a new folder, but they leave
// the warnings alone, so such loops clear them by hand.
class FileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/pw-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken away the right to write to the folder, and without it the entries
        // inside could not be deleted. The error codes keep a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    FileSettings open(const fs::path& d, bool ownedElsewhere = false) {
        // The callback holds a pointer to the fixture. Stores that tests build directly as
        // FileSettings(dir.string()) have no such callback, so checking the disk with them adds
        // nothing to the warnings being counted.
        return FileSettings(d.string(), [this](const std::string& l) { warnings.push_back(l); }, ownedElsewhere);
    }
    fs::path file() const { return dir / "settings.json"; }
    fs::path bak() const { return dir / "settings.json.bak"; }

    fs::path dir;
    std::vector<std::string> warnings;
};

}  // namespace

TEST_F(FileSettingsTest, WritesThroughAndKeepsThePreviousFileAsBackup) {
    {
        auto s = open(dir);
        EXPECT_FALSE(s.hasKey("points"));
        EXPECT_EQ(s.readInt("points"), 0);
        s.writeInt("points", 130);
        s.writeInt("curHeart", -1);
        // Of the three writes, the last leaves points 140 in the file, while the backup keeps the
        // result of the second: points 130 and curHeart -1.
        s.writeInt("points", 140);
    }
    EXPECT_TRUE(strayFiles(dir).empty());
    auto back = FileSettings(dir.string());
    EXPECT_EQ(back.all(), (std::map<std::string, int32_t>{{"curHeart", -1}, {"points", 140}}));
    // The backup is the file as it stood before the last write.
    fs::remove(file());
    fs::copy_file(bak(), file());
    EXPECT_EQ(FileSettings(dir.string()).all(), (std::map<std::string, int32_t>{{"curHeart", -1}, {"points", 130}}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FileSettingsTest, DamagedFileIsSetAsideAndTheBackupUsedWithOneWarning) {
    const std::string good = R"({"version": 1, "curWordOrder": 10, "points": -20})";
    // Covers empty and cut-off text, JSON that is not an object, and values that are not 32-bit
    // integers: 3000000000 is above 2147483647, and -2147483649 is one below the lowest value. The
    // last entry gives its length, 4, because it contains a NUL that would otherwise end the
    // string after two bytes.
    const std::vector<std::string> damaged = {
        "", "  \n", "{\"points\": 1", "[1, 2]", "42", "{\"points\": 3000000000}", "{\"points\": -2147483649}",
        "{\"points\": 1.5}", "{\"points\": \"7\"}", "{\"points\": true}", "{\"version\": \"1\"}",
        std::string("\xff\xfe\0{", 4)};
    for (const auto& bad : damaged) {
        SCOPED_TRACE(bad);
        // Each case needs an empty folder, or the files set aside by earlier cases would add to
        // the count of one expected below.
        TearDown();
        SetUp();
        warnings.clear();
        spit(file(), bad);
        spit(bak(), good);
        auto s = open(dir);
        EXPECT_EQ(s.all(), (std::map<std::string, int32_t>{{"curWordOrder", 10}, {"points", -20}}));
        auto aside = withPrefix(dir, "settings.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), bad);  // never lost
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(bak().string()), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find('\n'), std::string::npos);
        // The backup's values are in place again for the next run.
        EXPECT_EQ(FileSettings(dir.string()).readInt("curWordOrder"), 10);
    }
}

TEST_F(FileSettingsTest, DamagedFileWithoutUsableBackupStartsAfresh) {
    for (bool withBadBackup : {false, true}) {
        TearDown();
        SetUp();
        warnings.clear();
        spit(file(), "{oops");
        if (withBadBackup) spit(bak(), "also bad");
        auto s = open(dir);
        EXPECT_TRUE(s.all().empty());
        // One warning covers both files even when the backup is bad as well, and the later write
        // adds none.
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(withPrefix(dir, "settings.json.corrupt-").size(), 1u);
        s.writeInt("points", 5);
        EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 5);
        EXPECT_EQ(warnings.size(), 1u);
    }
}

// Each store lives in its own block, so the first has dealt with its file before the next one is
// planted. If names differed only by the second, the later file could replace the earlier one. The
// two texts are compared with each other because the listing order is not fixed.
TEST_F(FileSettingsTest, TwoDamagedFilesInOneSecondBothKept) {
    spit(file(), "bad one");
    { auto s = open(dir); }
    spit(file(), "bad two");
    { auto s = open(dir); }
    auto aside = withPrefix(dir, "settings.json.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(slurp(aside[0]), slurp(aside[1]));
}

TEST_F(FileSettingsTest, NewerVersionIsReadButNeverWritten) {
    // Unlike the damaged samples, this file holds a value that is not an integer, the object under
    // "extra". In a newer version that must not stop the known integers from being read.
    const std::string newer = R"({"version": 2, "points": 77, "extra": {"a": 1}, "curTopLevel": 40})";
    spit(file(), newer);
    auto s = open(dir);
    EXPECT_TRUE(s.keptReadOnly());
    EXPECT_EQ(s.readInt("points"), 77);
    EXPECT_EQ(s.readInt("curTopLevel"), 40);
    s.writeInt("points", 90);
    s.writeInt("curHeart", 1);
    EXPECT_EQ(s.readInt("points"), 90);  // in memory for this run
    EXPECT_EQ(slurp(file()), newer);
    EXPECT_FALSE(fs::exists(bak()));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("newer version"), std::string::npos);
}

TEST_F(FileSettingsTest, FailedWriteKeepsOldFileWarnsOnceAndRetries) {
    if (!pw::test::kFileLocksAndLimits) GTEST_SKIP() << pw::test::kNoFileLocksAndLimits;
    {
        auto s = open(dir);
        s.writeInt("points", 10);
    }
    const std::string before = slurp(file());
    // The store opens before the limit applies, so only its saves run into it.
    auto s = open(dir);
    {
        FileSizeLimit tiny(16);
        s.writeInt("points", 20);
        s.writeInt("points", 30);
    }
    EXPECT_EQ(s.readInt("points"), 30);
    EXPECT_EQ(slurp(file()), before);
    EXPECT_TRUE(strayFiles(dir).empty());  // the failed temporary files are gone
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("could not save progress: ", 0), 0u) << warnings[0];
    // Writing a different key saves the whole set, so points 30, which had existed only in memory
    // since the failed saves, reaches the disk too.
    s.writeInt("curHeart", 2);
    EXPECT_EQ(FileSettings(dir.string()).all(), (std::map<std::string, int32_t>{{"curHeart", 2}, {"points", 30}}));
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(FileSettingsTest, DirectoryThatCannotExistWarnsOnceAndPlaysOn) {
    // A regular file stands where a parent folder is needed, so creating the path fails for root
    // as well, and the test needs no change of permissions.
    spit(dir / "plainfile", "x");
    auto s = open(dir / "plainfile" / "pondwords");
    EXPECT_TRUE(warnings.empty());  // a first run, nothing to say yet
    s.writeInt("points", 1);
    s.writeInt("points", 2);
    EXPECT_EQ(s.readInt("points"), 2);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(FileSettingsTest, ReadOnlyDirectoryKeepsOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    {
        auto s = open(dir);
        s.writeInt("points", 10);
    }
    // Without the write right, names in the folder can be neither created nor renamed, yet the
    // existing file can still be read. That is why the last check finds the old value 10 while the
    // store goes on with newer ones.
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    auto s = open(dir);
    s.writeInt("points", 20);
    s.writeInt("points", 30);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 10);
}

TEST_F(FileSettingsTest, ResetMovesProgressAsideAndSaysWhere) {
    {
        auto s = open(dir);
        s.writeInt("points", 10);
        // The second write is what brings a backup into being, so that the reset has two files to
        // move.
        s.writeInt("points", 20);
    }
    auto s = open(dir);
    const std::string line = s.resetProgress();
    EXPECT_TRUE(s.all().empty());
    auto moved = withPrefix(dir, "settings.json.reset-");
    ASSERT_EQ(moved.size(), 2u);  // the file and its backup
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(bak()));
    EXPECT_TRUE(FileSettings(dir.string()).all().empty());
    // The first store is still alive here, but stores of one process share the lock, so this one
    // answers that there is nothing to reset and does not refuse.
    EXPECT_NE(open(dir).resetProgress().find("no stored progress"), std::string::npos);
}

TEST(FileSettingsDir, FollowsXdgDataHomeThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied before setenv runs, since the pointers from getenv may no longer be
    // valid afterwards. Later the pointers are only tested for null.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/x/data", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(FileSettings::defaultDir(), "/x/data/pondwords");
    // The XDG rules accept only absolute paths, so a relative value is passed over and HOME
    // decides.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(FileSettings::defaultDir(), "/h/.local/share/pondwords");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileSettings::defaultDir(), "/h/.local/share/pondwords");
    unsetenv("HOME");
    EXPECT_EQ(FileSettings::defaultDir(), "");
    // Both variables are unset by now, so one that was unset at the start needs no restoring.
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

// Another copy holds the folder's lock, or the caller says another copy owns it (the browser's
// own lock, where the file system has none): the same store either way.
TEST_F(FileSettingsTest, AnotherCopyHoldingTheFolderIsReadButNeverWritten) {
    const std::string good = R"({"version": 1, "curWordOrder": 10, "points": 100})";
    struct Case {
        const char* name;
        std::string file;  // empty: no settings.json
        std::string backup;
        std::map<std::string, int32_t> values;
    };
    const std::vector<Case> cases = {
        {"a good file", good, "", {{"curWordOrder", 10}, {"points", 100}}},
        {"a damaged file", "{oops", good, {{"curWordOrder", 10}, {"points", 100}}},
        {"no file beside a good backup", "", good, {{"curWordOrder", 10}, {"points", 100}}},
        {"no file at all", "", "", {}},
    };
    for (const bool told : {false, true})
    for (const Case& c : cases) {
        if (!told && !pw::test::kFileLocksAndLimits) continue;  // no locks to hold here
        SCOPED_TRACE(std::string(c.name) + (told ? ", owned elsewhere by word" : ", locked by another copy"));
        TearDown();
        SetUp();
        warnings.clear();
        if (!c.file.empty()) spit(file(), c.file);
        if (!c.backup.empty()) spit(bak(), c.backup);
        // A store that owns the folder clears such leftovers when it opens. Here the file belongs
        // to a save still going on elsewhere, so it must survive.
        spit(dir / "settings.json.tmp-1-1", "a save of the other copy, under way");
        // Declared outside the store's block so that the lock is held from before the store opens
        // until after it is gone. It is released at the end of each case, before the next one
        // renews the folder.
        std::optional<OtherCopy> other;
        if (!told) {
            other.emplace(dir);
            ASSERT_TRUE(other->locked());
        }
        {
            auto s = open(dir, told);
            EXPECT_TRUE(s.usedByAnotherCopy());
            EXPECT_TRUE(s.keptReadOnly());
            EXPECT_EQ(s.all(), c.values);
            s.writeInt("points", 999);
            s.writeInt("curWordOrder", 20);
            EXPECT_EQ(s.readInt("points"), 999);  // this copy plays on with it in memory
            EXPECT_NE(s.resetProgress().find("not reset"), std::string::npos);
            // Being shut out is the only thing reported: a damaged or missing file brings no
            // further warning, since this copy repairs nothing.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], "settings: another copy of the game is using the progress in " + dir.string() +
                                       "; playing on without saving");
            EXPECT_EQ(s.usedByAnotherCopyLine(), warnings[0]);
        }
        // Nothing in the folder changed, not even the other copy's temporary file.
        EXPECT_EQ(fs::exists(file()), !c.file.empty());
        EXPECT_EQ(c.file.empty() ? "" : slurp(file()), c.file);
        EXPECT_EQ(c.backup.empty() ? "" : slurp(bak()), c.backup);
        // The exact list also shows that the damaged file was not set aside.
        EXPECT_EQ(strayFiles(dir), std::vector<std::string>{"settings.json.tmp-1-1"});
    }
}

TEST_F(FileSettingsTest, TheLockIsHeldWhileAStoreLivesAndSharedWithinTheProcess) {
    if (!pw::test::kFileLocksAndLimits) GTEST_SKIP() << pw::test::kNoFileLocksAndLimits;
    {
        auto first = open(dir);
        auto second = open(dir);  // one process is one copy of the game
        EXPECT_FALSE(first.usedByAnotherCopy());
        EXPECT_FALSE(second.usedByAnotherCopy());
        {
            // The attempt must fail although it comes from the same process, because it opens the
            // lock file on its own rather than through the stores' shared lock.
            OtherCopy other(dir);
            EXPECT_FALSE(other.locked());
        }
        // Moving a store must carry its share of the lock along, and must not leave a share behind
        // that keeps the folder locked once all three objects are gone.
        FileSettings moved(std::move(first));
        second.writeInt("points", 5);
        EXPECT_FALSE(moved.keptReadOnly());
    }
    // Every store gone: the folder is free for the next copy.
    OtherCopy next(dir);
    EXPECT_TRUE(next.locked());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(FileSettingsTest, SavesUseTemporaryNamesOfTheirOwnAndLeftoversGoAtTheNextStart) {
    // Left by a copy that was killed while it saved, under the old shared names and new ones.
    const std::vector<std::string> leftovers = {"settings.json.tmp", "settings.json.bak.tmp", "settings.json.tmp-4242-7",
                                                "settings.json.bak.tmp-4242-8"};
    for (const auto& n : leftovers) spit(dir / n, "{\"points\": ");
    spit(dir / "settings.json.corrupt-20260101T000000Z", "kept");
    // The name matches the pattern of a temporary file but belongs to a folder, so the cleanup
    // must look at the kind of entry as well as at the name.
    fs::create_directory(dir / "settings.json.tmp-folder");
    auto s = open(dir);
    EXPECT_EQ(strayFiles(dir), (std::vector<std::string>{"settings.json.corrupt-20260101T000000Z", "settings.json.tmp-folder"}))
        << "only regular temporary files are removed";

    // A file at the old shared name that appears now is someone else's: a save leaves it be.
    spit(dir / "settings.json.tmp", "not this copy's");
    s.writeInt("points", 1);
    s.writeInt("points", 2);
    EXPECT_EQ(slurp(dir / "settings.json.tmp"), "not this copy's");
    EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 2);
    EXPECT_EQ(slurp(dir / "settings.json.corrupt-20260101T000000Z"), "kept");
    EXPECT_TRUE(warnings.empty());
}

// A copy killed between its two renames leaves the file and its backup as one file under two
// names; rename onto the same file does nothing, which must not leave the new link behind.
TEST_F(FileSettingsTest, BackupThatIsTheFileItselfLeavesNoTemporaryLink) {
    spit(file(), R"({"version": 1, "points": 5})");
    if (::link(file().c_str(), bak().c_str()) != 0) GTEST_SKIP() << "this file system has no hard links";
    {
        auto s = open(dir);
        // This save meets the file and the backup as one file. The next one must find them
        // separate, which shows in the end as 7 in the file and 6 in the backup.
        s.writeInt("points", 6);
        s.writeInt("points", 7);
    }
    EXPECT_EQ(strayFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 7);
    EXPECT_NE(slurp(bak()).find("\"points\": 6"), std::string::npos) << slurp(bak());
}

TEST_F(FileSettingsTest, MissingFileBesideABackupTakesTheBackup) {
    const std::string good = R"({"version": 1, "curTopLevel": 40, "curWordOrder": 40, "points": 400})";
    const std::map<std::string, int32_t> goodValues = {{"curTopLevel", 40}, {"curWordOrder", 40}, {"points", 400}};

    // A good backup: used, put back in place, and kept through the next saves.
    spit(bak(), good);
    {
        auto s = open(dir);
        EXPECT_EQ(s.all(), goodValues);
        EXPECT_FALSE(s.keptReadOnly());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], "settings: " + file().string() + " is missing; using the backup " + bak().string());
        EXPECT_EQ(FileSettings(dir.string()).all(), goodValues);
        s.writeInt("curHeart", 2);
        // Two writes push the restored file through the backup's place. Had the store started from
        // nothing, the backup would now lack points 400.
        s.writeInt("curHeart", 1);
        EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 400);
    }
    fs::remove(file());
    fs::copy_file(bak(), file());
    EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 400) << "the backup lost the progress";

    // A damaged backup: set aside whole, never replaced by a fresh file.
    TearDown();
    SetUp();
    warnings.clear();
    spit(bak(), "{\"points\": 4");
    {
        auto s = open(dir);
        EXPECT_TRUE(s.all().empty());
        ASSERT_EQ(warnings.size(), 1u);
        auto aside = withPrefix(dir, "settings.json.bak.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), "{\"points\": 4");
        EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
        s.writeInt("points", 1);
        // The second write replaces the backup, so the damaged text survives only because it was
        // set aside under its own name.
        s.writeInt("points", 2);
    }
    EXPECT_EQ(withPrefix(dir, "settings.json.bak.corrupt-").size(), 1u);
    EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 2);

    // A backup from a newer version: its values, nothing written.
    TearDown();
    SetUp();
    warnings.clear();
    const std::string newer = R"({"version": 7, "points": 70})";
    spit(bak(), newer);
    {
        auto s = open(dir);
        EXPECT_TRUE(s.keptReadOnly());
        EXPECT_EQ(s.readInt("points"), 70);
        s.writeInt("points", 80);
        EXPECT_EQ(warnings.size(), 1u);
    }
    // A good backup of the current version is put back as settings.json, but one from a newer
    // version is only read, so the main file stays absent.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(slurp(bak()), newer);
}

namespace {

// Runs `body` in a child process that cannot read what only its owner may: as it is for
// a user, dropped to nobody for root. Returns what the child wrote, or nullopt when it
// could not drop its rights.
std::optional<std::string> runUnprivileged(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    // The child works on a copy of this process's memory. Whatever the body changes or records
    // there is lost to the parent; only the returned text comes back, through the pipe.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        // The group must go first, since after setuid the process no longer has the right to
        // change it. Status 77 tells the parent that the rights could not be dropped.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        const std::string out = body();
        size_t done = 0;
        while (done < out.size()) {
            // A write to a pipe may take only part of the data, so the loop goes on from where the
            // last one stopped.
            const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buf[4096];
    // End of file arrives only when no write end is open, which is why the parent closes its own
    // copy before reading. Reading comes before waitpid because a child with more text than the
    // pipe holds would block, and both would wait forever.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal is treated like one that reported failure: its partial text is
    // dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

}  // namespace

TEST_F(FileSettingsTest, FileThatCannotBeReadIsLeftInPlaceAndNeverWritten) {
    if (!pw::test::kFork) GTEST_SKIP() << pw::test::kNoFork;
    const std::string progress = R"({"version": 1, "curTopLevel": 40, "curWordOrder": 40, "points": 400})";
    const std::string older = R"({"version": 1, "curTopLevel": 30, "curWordOrder": 30, "points": 300})";
    for (bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "with a readable backup" : "without a backup");
        TearDown();
        SetUp();
        fs::permissions(dir, fs::perms::all);  // the unprivileged child makes its lock file here
        spit(file(), progress);
        // The folder itself stays writable, so the child could rename this unreadable file. That
        // it remains in place is therefore the store's own choice.
        fs::permissions(file(), fs::perms::none);
        if (withBackup) spit(bak(), older);
        auto out = runUnprivileged([&] {
            std::vector<std::string> lines;
            FileSettings s(dir.string(), [&](const std::string& l) { lines.push_back(l); });
            s.writeInt("points", 5);
            s.writeInt("curWordOrder", 6);
            // The report reads count|mode|curTopLevel|warnings. With the older backup a correct
            // run begins "1|read-only|30|", and without one "1|read-only|0|".
            std::string r = std::to_string(lines.size()) + "|" + (s.keptReadOnly() ? "read-only" : "writing") + "|" +
                            std::to_string(s.readInt("curTopLevel")) + "|";
            for (auto& l : lines) r += l;
            return r;
        });
        if (!out) GTEST_SKIP() << "cannot run a child without the rights to read the file";
        // A value of 40 can come only from the main file, so the permissions did not keep the
        // child out and the case proves nothing here.
        if (out->rfind("0|writing|40|", 0) == 0) GTEST_SKIP() << "this file system lets anyone read the file";
        const std::string bakTop = withBackup ? "30" : "0";
        EXPECT_EQ(out->rfind("1|read-only|" + bakTop + "|", 0), 0u) << *out;
        EXPECT_NE(out->find("settings: cannot read " + file().string() + " (Permission denied)"), std::string::npos) << *out;
        EXPECT_NE(out->find("changes are not saved"), std::string::npos) << *out;
        // The parent may be an ordinary user and needs the read right back before it can compare
        // the contents.
        fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(slurp(file()), progress);
        EXPECT_EQ(fs::exists(bak()) ? slurp(bak()) : "", withBackup ? older : "");
        EXPECT_TRUE(strayFiles(dir).empty()) << "something was moved aside or left behind";
    }
}
