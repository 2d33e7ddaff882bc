#include <gtest/gtest.h>

#include <random>

#include "app/script.h"

using namespace pw;
using K = ScriptCommand::Kind;

TEST(Script, ReadsEveryCommand) {
    const char* text =
        "# a morning at the pond\n"
        "\n"
        "0 click start\n"
        "0.5 click level 100   # the last level\n"
        "1 joystick -1 0.25\n"
        "1 key escape\r\n"
        "1.5\tkey f11\n"
        "2 steer q\n"
        "2 autoplay on\n"
        "2 autoplay off\n"
        "3 pointer 1 -4.5 2\n"
        "3 wheel -0.1\n"
        "4 press jump-button\n"
        "4 release jump-button\n"
        "4 click pause\n"
        "9 quit";
    auto r = parseScript(text);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.commands.size(), 14u);
    const auto& c = r.commands;
    EXPECT_EQ(c[0].kind, K::Click);
    EXPECT_EQ(c[0].name, "start");
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].kind, K::ClickLevel);
    EXPECT_EQ(c[1].level, 100);
    EXPECT_EQ(c[1].time, 0.5);
    EXPECT_EQ(c[2].kind, K::Joystick);
    EXPECT_FLOAT_EQ(c[2].x, -1.0f);
    EXPECT_FLOAT_EQ(c[2].y, 0.25f);
    EXPECT_EQ(c[3].kind, K::Key);
    EXPECT_EQ(c[3].name, "escape");
    EXPECT_EQ(c[4].name, "f11");
    EXPECT_EQ(c[5].kind, K::Steer);
    EXPECT_EQ(c[5].letter, 'q');
    EXPECT_TRUE(c[6].on);
    EXPECT_FALSE(c[7].on);
    EXPECT_EQ(c[8].kind, K::Pointer);
    EXPECT_EQ(c[8].button, 1);
    EXPECT_FLOAT_EQ(c[8].x, -4.5f);
    EXPECT_FLOAT_EQ(c[9].x, -0.1f);
    EXPECT_EQ(c[10].kind, K::Press);
    EXPECT_EQ(c[11].kind, K::Release);
    EXPECT_EQ(c[12].name, "pause");
    EXPECT_EQ(c[13].kind, K::Quit);
    EXPECT_EQ(c[13].line, 16);
    EXPECT_TRUE(parseScript("").ok());
    EXPECT_TRUE(parseScript("\n\n# only words\n").ok());
}

TEST(Script, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"click start", "script:1: the time 'click'"},
        {"\n\n-1 quit", "script:3: the time '-1'"},
        {"nan quit", "script:1:"},
        {"inf quit", "script:1:"},
        {"1x quit", "script:1: the time '1x'"},
        {"1", "script:1: a command is missing"},
        {"2 quit\n1 quit", "script:2: the time goes back ('1' after '2')"},
        {"0 dance", "script:1: unknown command 'dance'"},
        {"0 click", "script:1: 'click' takes"},
        {"0 click fire", "script:1: no button 'fire'"},
        {"0 click level 0", "script:1: level '0'"},
        {"0 click level 101", "script:1: level '101'"},
        {"0 click level 5 6", "script:1: 'click' takes"},
        {"0 click level five", "script:1: level 'five'"},
        {"0 joystick 1", "script:1: 'joystick' takes"},
        {"0 joystick 1.5 0", "script:1: joystick values"},
        {"0 joystick 0 -1.01", "script:1: joystick values"},
        {"0 joystick nan 0", "script:1: joystick values"},
        {"0 key", "script:1: 'key' takes"},
        {"0 key tab", "script:1: no key 'tab'"},
        {"0 steer A", "script:1: steer wants"},
        {"0 steer ab", "script:1: steer wants"},
        {"0 autoplay maybe", "script:1: autoplay wants"},
        {"0 pointer 2 0 0", "script:1: pointer button"},
        {"0 pointer 0 x 0", "script:1: pointer movement"},
        {"0 pointer 0 1e39 0", "script:1: pointer movement"},
        {"0 wheel", "script:1: 'wheel' takes"},
        {"0 wheel 1e300", "script:1: wheel wants"},
        {"0 press start", "script:1: only the jump-button"},
        {"0 quit now", "script:1: 'quit' takes"},
        {"0 quit\n0 key \x01\xff", "script:2: no key '?" "?'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parseScript(c.text);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.commands.empty());
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
}

TEST(Script, EqualTimesKeepTheirOrder) {
    auto r = parseScript("1 click start\n1 click hint\n1.0 quit\n");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[1].name, "hint");
}

TEST(Script, AnyBytesGiveAResultNotACrash) {
    std::mt19937 gen(7);
    const char raw[] = "0123456789.-e# \t\n\r\x00\xff" "clickstartlevelquitjoystick";
    const std::string alphabet(raw, sizeof raw - 1);
    for (int i = 0; i < 2000; ++i) {
        std::string text(gen() % 80, '\0');
        for (auto& ch : text) ch = alphabet[gen() % alphabet.size()];
        auto r = parseScript(text);
        EXPECT_TRUE(r.ok() || r.error.rfind("script:", 0) == 0);
        EXPECT_TRUE(r.ok() || r.commands.empty());
    }
}
