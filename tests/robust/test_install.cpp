// An install puts the binary, the menu entry, the icons and the AppStream data where
// desktops look, and the desktop tools accept them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "tests/robust/robust_util.h"

namespace {

using robust::TempDir;

// The shell exits with 0 only when it finds the command. A shell that cannot be started gives -2
// from `run`, which also counts as missing. The name goes into the command line unquoted, so it
// must be a plain word.
bool haveTool(const std::string& name) {
    return robust::run({"/bin/sh", "-c", "command -v " + name + " >/dev/null 2>&1"}) == 0;
}

// The install runs once for the whole suite and the tests share its result. Each test asserts the
// exit code first, since without an installed tree its own checks would say nothing useful.
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir("pw-install");
        // The log lies beside the prefix, not in it, so the installed tree holds no extra file.
        // TempDir does not remove it for that reason, and the teardown has to.
        code_ = robust::run({PW_CMAKE_COMMAND, "--install", PW_BINARY_DIR, "--prefix", prefix_->path()},
                            prefix_->path() + ".log", prefix_->path() + ".log");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The log's path is built from the prefix, so this must come before the delete.
        robust::fs::remove(prefix_->path() + ".log", ec);
        delete prefix_;
        prefix_ = nullptr;
    }
    static std::string at(const std::string& rel) { return prefix_->path() + "/" + rel; }
    static std::string installLog() { return robust::readAll(prefix_->path() + ".log"); }

    static inline TempDir* prefix_ = nullptr;
    static inline int code_ = -1;
};

TEST_F(Install, PutsEveryFileInPlace) {
    ASSERT_EQ(code_, 0) << installLog();
    // Starting the installed binary shows that it runs from its new place, which a check for
    // existence would not.
    EXPECT_EQ(robust::run({at("bin/pondwords"), "--version"}), 0);
    // A missing file reads as an empty string, so every search below then fails. The trailing
    // newlines pin the end of each value, while Comment is only required to start a line, with its
    // text left free.
    const std::string desktop = robust::readAll(at("share/applications/pondwords.desktop"));
    for (const char* line : {"Name=Pond Words\n", "Exec=pondwords\n", "Icon=pondwords\n", "Terminal=false\n",
                             "Type=Application\n", "Categories=Education;Game;\n", "\nComment="})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;
    EXPECT_TRUE(robust::fs::exists(at("share/metainfo/io.github.pondwords.metainfo.xml")));

    std::stringstream sizes(PW_ICON_SIZES);
    for (std::string size; std::getline(sizes, size, ',');) {
        const std::string png = robust::readAll(at("share/icons/hicolor/" + size + "x" + size + "/apps/pondwords.png"));
        // Has to stop the test here, because the header reads below index up to byte 23.
        ASSERT_GT(png.size(), 24u) << size;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
        // The header's width and height, big-endian at bytes 16 and 20.
        auto be32 = [&](size_t at) {
            // Each byte goes through uint8_t first, since a signed char of 0x80 or more would
            // spread its sign over the higher bits. Bytes 00 00 01 00 give 256.
            return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                   (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), uint32_t(std::stoul(size)));
        EXPECT_EQ(be32(20), uint32_t(std::stoul(size)));
    }
}

// Each tool is optional by itself: a missing one is reported and passed over, and the test counts
// as skipped only when neither could run.
TEST_F(Install, DesktopToolsAcceptTheMetadata) {
    ASSERT_EQ(code_, 0) << installLog();
    const struct {
        const char* tool;
        std::vector<std::string> args;
    } checks[] = {
        {"desktop-file-validate", {at("share/applications/pondwords.desktop")}},
        {"appstreamcli", {"validate", "--no-net", at("share/metainfo/io.github.pondwords.metainfo.xml")}},
    };
    int ran = 0;
    for (const auto& c : checks) {
        if (!haveTool(c.tool)) {
            std::printf("install: %s is missing, not run\n", c.tool);
            continue;
        }
        // posix_spawn does not search PATH, so env is started by its full path and finds the tool.
        std::vector<std::string> cmd = {"/usr/bin/env", c.tool};
        cmd.insert(cmd.end(), c.args.begin(), c.args.end());
        const std::string out = prefix_->path() + "." + c.tool;
        EXPECT_EQ(robust::run(cmd, out, out), 0) << c.tool << ":\n" << robust::readAll(out);
        std::error_code ec;
        robust::fs::remove(out, ec);
        ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "desktop-file-validate and appstreamcli are missing (Debian: desktop-file-utils, appstream)";
}

TEST_F(Install, PngsAreWholeImages) {
    // Decoded by an independent reader where one is on the machine; the PNG header checks
    // above stand on their own otherwise.
    ASSERT_EQ(code_, 0) << installLog();
    if (!haveTool("python3")) GTEST_SKIP() << "python3 is missing: no independent PNG check";
    // Walks the chunks, each being 12 bytes of length, type and checksum around its body, and
    // unpacks the joined IDAT data. A row is one filter byte plus four bytes per pixel, so a 16 by
    // 16 icon unpacks to 16 * 65 = 1040 bytes. Alpha is read from the rows as stored, which
    // presumes unfiltered RGBA. The middle index for that size is 128 + 8 = 136, row 8, column 8.
    const std::string check = R"(
import sys, zlib, struct
data = open(sys.argv[1], 'rb').read()
pos, idat, size = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    crc = struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]
    assert zlib.crc32(kind + body) == crc, 'bad crc in ' + kind.decode()
    if kind == b'IHDR': size = struct.unpack('>II', body[:8])
    if kind == b'IDAT': idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
assert len(raw) == size[1] * (size[0] * 4 + 1), 'wrong amount of pixels'
alpha = [raw[r * (size[0] * 4 + 1) + 1 + c * 4 + 3] for r in range(size[1]) for c in range(size[0])]
assert alpha[0] == 0 and alpha[len(alpha) // 2 + size[0] // 2] == 255, 'corners clear, middle solid'
)";
    robust::writeAll(at("check_png.py"), check);
    std::stringstream sizes(PW_ICON_SIZES);
    for (std::string size; std::getline(sizes, size, ',');) {
        const std::string out = at("check.out");
        // A failed Python assert ends the script with a nonzero code and leaves its text in the
        // output file. That file is truncated for each size, so the message shows only the icon at
        // hand.
        EXPECT_EQ(robust::run({"/usr/bin/env", "python3", at("check_png.py"),
                               at("share/icons/hicolor/" + size + "x" + size + "/apps/pondwords.png")},
                              out, out),
                  0)
            << size << ": " << robust::readAll(out);
    }
}

}  // namespace
