#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/file_settings.h"

using namespace pw;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<fs::path> withPrefix(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    return out;
}

class FileSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pw-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    FileSettings open(const fs::path& d) {
        return FileSettings(d.string(), [this](const std::string& l) { warnings.push_back(l); });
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
        s.writeInt("points", 140);
    }
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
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
    const std::vector<std::string> damaged = {
        "", "  \n", "{\"points\": 1", "[1, 2]", "42", "{\"points\": 3000000000}", "{\"points\": -2147483649}",
        "{\"points\": 1.5}", "{\"points\": \"7\"}", "{\"points\": true}", "{\"version\": \"1\"}",
        std::string("\xff\xfe\0{", 4)};
    for (const auto& bad : damaged) {
        SCOPED_TRACE(bad);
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
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(withPrefix(dir, "settings.json.corrupt-").size(), 1u);
        s.writeInt("points", 5);
        EXPECT_EQ(FileSettings(dir.string()).readInt("points"), 5);
        EXPECT_EQ(warnings.size(), 1u);
    }
}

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
    {
        auto s = open(dir);
        s.writeInt("points", 10);
    }
    const std::string before = slurp(file());
    // A directory where the temporary file goes makes every write fail, even for root.
    fs::create_directory(dir / "settings.json.tmp");
    auto s = open(dir);
    s.writeInt("points", 20);
    s.writeInt("points", 30);
    EXPECT_EQ(s.readInt("points"), 30);
    EXPECT_EQ(slurp(file()), before);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("could not save progress: ", 0), 0u) << warnings[0];
    fs::remove(dir / "settings.json.tmp");
    s.writeInt("curHeart", 2);
    EXPECT_EQ(FileSettings(dir.string()).all(), (std::map<std::string, int32_t>{{"curHeart", 2}, {"points", 30}}));
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(FileSettingsTest, DirectoryThatCannotExistWarnsOnceAndPlaysOn) {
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
    EXPECT_NE(open(dir).resetProgress().find("no stored progress"), std::string::npos);
}

TEST(FileSettingsDir, FollowsXdgDataHomeThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/x/data", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(FileSettings::defaultDir(), "/x/data/pondwords");
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(FileSettings::defaultDir(), "/h/.local/share/pondwords");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileSettings::defaultDir(), "/h/.local/share/pondwords");
    unsetenv("HOME");
    EXPECT_EQ(FileSettings::defaultDir(), "");
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}
