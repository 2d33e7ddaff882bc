/*
 * Command lines are built as argv arrays and handed to parseOptions, whose result is either ok()
 * with its options filled in or an error text. The good lines check defaults, both ways of giving
 * a value, and the edges of the ranges. The bad lines check that the error names the trouble and
 * stays on one line.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/options.h"

using namespace pw;

namespace {

OptionsResult parse(std::initializer_list<const char*> args) {
    // The program's name takes argv[0], so callers list only the arguments after it.
    std::vector<const char*> argv = {"pondwords"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parseOptions(int(argv.size()), argv.data());
}

}  // namespace

TEST(Options, DefaultsWithNoArguments) {
    auto r = parse({});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.headless);
    // These test whether a value is present, not whether it is zero: "--seed 0" below gives a seed
    // that is set and equal to 0.
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.seed);
    EXPECT_FALSE(r.options.words);
    EXPECT_TRUE(r.options.scriptFile.empty());
}

TEST(Options, GoodValuesInBothForms) {
    // The seed is 2^64 - 1, the largest that fits; one more is refused in the next test. A lone
    // "-" counts as a value, while an option such as "--headless" after "--log" does not.
    auto r = parse({"--headless", "--seconds", "2.5", "--seed=18446744073709551615", "--data-dir", "/d", "--log=l.txt",
                    "--script", "-", "--autoplay", "--words=3", "--state", "s.json", "--screenshot=p.png", "--at", "0",
                    "--fullscreen", "--mute", "--reset-progress", "--help", "--version"});
    // Stops the test on failure, since the lines below dereference optionals that might then be
    // empty.
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_TRUE(o.headless && o.autoplay && o.fullscreen && o.mute && o.resetProgress && o.help && o.version);
    EXPECT_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.scriptFile, "-");
    EXPECT_EQ(*o.words, 3);
    EXPECT_EQ(o.stateFile, "s.json");
    EXPECT_EQ(o.screenshotFile, "p.png");
    // Zero is a good value for --at but not for --seconds, which must be above 0.
    EXPECT_EQ(*o.at, 0.0);
    EXPECT_EQ(*parse({"--seconds=1e1"}).options.seconds, 10.0);
    EXPECT_EQ(*parse({"--seed", "0"}).options.seed, 0u);
    EXPECT_TRUE(parse({"--windowed"}).options.windowed);
    EXPECT_EQ(parse({"--log", "-"}).options.logFile, "-");
    EXPECT_FALSE(parse({}).options.realPace);
    EXPECT_TRUE(parse({"--pace", "real"}).options.realPace);
    // When an option is repeated, the later value wins.
    EXPECT_FALSE(parse({"--pace=real", "--pace=fast"}).options.realPace);
    // A window's size in logical pixels, with the pixel ratio of the screen it stands for.
    struct Size {
        const char* arg;
        int width, height;
        // 0 when the argument has no "@" part, as with "1280x720".
        double ratio;
    };
    // The last size sits on the accepted edge: a side of 16 is taken and 15 is refused among the
    // bad lines.
    for (const Size& c : {Size{"412x915@2.625", 412, 915, 2.625}, Size{"1280x720", 1280, 720, 0.0},
                          Size{"16x8192@0.5", 16, 8192, 0.5}}) {
        const Options o2 = parse({"--size", c.arg}).options;
        EXPECT_EQ(o2.width, c.width) << c.arg;
        EXPECT_EQ(o2.height, c.height) << c.arg;
        EXPECT_EQ(o2.pixelRatio, c.ratio) << c.arg;
    }
    // A width of 0 means no size was asked for.
    EXPECT_EQ(parse({}).options.width, 0);
}

TEST(Options, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<const char*> args;
        // A piece to look for anywhere in the error; many rows give just the option's name and
        // leave the rest of the wording free.
        const char* inError;
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds="}, "--seconds needs a value"},
        {{"--log", "--headless"}, "--log needs a value"},
        {{"--seconds", "abc"}, "--seconds wants"},
        {{"--seconds", "0"}, "above 0"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "2s"}, "'2s'"},
        {{"--seconds", " 2"}, "--seconds"},
        {{"--at", "-0.5"}, "--at"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "+1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--words", "0"}, "--words"},
        {{"--words", "2x"}, "--words"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fullscreen", "--windowed"}, "cannot go together"},
        {{"--pace", "slow"}, "--pace wants real or fast, not 'slow'"},
        {{"--pace", "Real"}, "--pace wants"},
        {{"--pace"}, "--pace needs a value"},
        {{"--size", "412"}, "--size wants WxH"},
        {{"--size", "412x"}, "--size wants"},
        {{"--size", "x915"}, "--size wants"},
        {{"--size", "15x915"}, "--size wants"},
        {{"--size", "412x9000"}, "--size wants"},
        {{"--size", "412x915@"}, "--size wants"},
        {{"--size", "412x915@9"}, "--size wants"},
        {{"--size", "412x915@nan"}, "--size wants"},
        {{"--size", "-412x915"}, "--size wants"},
        {{"--size", "412X915"}, "--size wants"},
    };
    for (const auto& c : cases) {
        // Built by hand because parse() takes an initializer_list, which cannot be made from the
        // row's vector.
        std::vector<const char*> argv = {"pondwords"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = parseOptions(int(argv.size()), argv.data());
        // Reads the first argument, so a row must have at least one.
        SCOPED_TRACE(c.args[0]);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.inError), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}
