// Pictures read back from GL: rows flipped, and a file that cannot be written fails in one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/render/screenshot.h"

namespace pw {
namespace {

TEST(Pictures, RowsFlipAndBadFilesFailInOneLine) {
    std::vector<uint8_t> px = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};  // 1 x 3
    flipRows(px, 1, 3);
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
    std::vector<uint8_t> odd = {9, 9, 9, 9};
    flipRows(odd, 5, 5);  // too small for its size: left alone
    EXPECT_EQ(odd, (std::vector<uint8_t>{9, 9, 9, 9}));

    std::string error;
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", std::vector<uint8_t>(16, 255), 2, 2, error));
    EXPECT_NE(error.find("screenshot"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(writePng("/tmp/never.png", {}, 2, 2, error));

    const std::string file = ::testing::TempDir() + "pw_flip.png";
    ASSERT_TRUE(writePng(file, std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4, error)) << error;
    std::remove(file.c_str());
}

}  // namespace
}  // namespace pw
