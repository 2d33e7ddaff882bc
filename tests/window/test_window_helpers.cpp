// The window's pure helpers: canvas fitting, joystick and touch mapping, water frames,
// sparkles, the girl's pose, letter cards, meshes and picture rows. No window needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <set>
#include <thread>

#include <SDL.h>

#include "engine/animation.h"
#include "engine/maths.h"
#include "engine/runtime.h"
#include "engine/visibility.h"
#include "platform/render/creature_poses.h"
#include "platform/window/input_map.h"
#include "platform/render/meshes.h"
#include "platform/render/program_cache.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/screenshot.h"
#include "platform/render/still_batch.h"
#include "platform/window/thread_policy.h"
#include "platform/render/ui_shapes.h"
#include "platform/render/ui_renderer.h"

namespace pw {
namespace {

// The decoder is first shown to accept the whole bytes. Without that, the list of refusals further
// down would pass just as well for a decoder that refuses everything.
TEST(ProgramFile, RoundTripsAndRefusesWhatIsNotWhole) {
    pw::ProgramFile file;
    file.driver = 0x1234abcd5678ef00ull;
    file.format = 0x8741;
    file.binary = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<uint8_t> good = pw::encodeProgramFile(file);
    pw::ProgramFile back;
    ASSERT_TRUE(pw::decodeProgramFile(good, back));
    EXPECT_EQ(back.driver, file.driver);
    EXPECT_EQ(back.format, file.format);
    EXPECT_EQ(back.binary, file.binary);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Gives each case its own copy of the good bytes, so a case differs from a decodable file in
    // just the one way its change makes.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // The flipped bit in the last byte leaves the size and everything before it as they were, so
    // checks on size alone can't refuse that case; the content itself has to be verified. The last
    // case shows that an empty binary can be encoded but is refused on the way back.
    const Case bad[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 32)},
        {"cut short", with([](auto& b) { b.pop_back(); })},
        {"a byte too many", with([](auto& b) { b.push_back(0); })},
        {"another magic", with([](auto& b) { b[0] = 'X'; })},
        {"a changed byte of the binary", with([](auto& b) { b.back() ^= 0x40; })},
        {"a length past the end", with([](auto& b) { b[20] = 0xff; })},
        {"no binary", pw::encodeProgramFile(pw::ProgramFile{})},
    };
    for (const Case& c : bad) EXPECT_FALSE(pw::decodeProgramFile(c.bytes, back)) << c.what;
}

// A key has 16 characters, whatever the length of the sources here, and repeats for the same pair.
// "ab" + "c" and "a" + "bc" both join to "abc", so a key taken from the plain joined text would
// give two different programs one cache entry. The last two checks change one stage at a time.
TEST(ProgramFile, KeyTellsEitherStageAndWhereTheyMeet) {
    const std::string k = pw::ProgramCache::keyFor("ab", "c");
    EXPECT_EQ(k.size(), 16u);
    EXPECT_EQ(k, pw::ProgramCache::keyFor("ab", "c"));
    EXPECT_NE(k, pw::ProgramCache::keyFor("a", "bc"));
    EXPECT_NE(k, pw::ProgramCache::keyFor("ab", "d"));
    EXPECT_NE(k, pw::ProgramCache::keyFor("xb", "c"));
}

TEST(BatchThreads, ThreadsStartedMeanwhileRunAsBatchAndTheMakerGetsItsPolicyBack) {
    // Asks from inside a fresh thread, because runsAsBatch() answers for the thread that calls it.
    // The scope isn't handed to the new thread, so a yes there can come only through the thread
    // that started it. The result travels through the promise, and the join ends the thread before
    // the next check.
    auto startedThreadRunsAsBatch = [] {
        std::promise<bool> seen;
        std::thread t([&seen] { seen.set_value(runsAsBatch()); });
        t.join();
        return seen.get_future().get();
    };
    // A process that is already under the batch policy would fail the two checks after the scope,
    // which expect ordinary scheduling again.
    if (runsAsBatch()) GTEST_SKIP() << "the tests run as batch work already";
    {
        // The braces set the scope's lifetime: its end is what gives the policy back, so the two
        // checks after the closing brace must stay outside.
        BatchThreadsScope scope;
        if (!scope.active()) GTEST_SKIP() << "no batch policy here, or the tests run under a policy of their own";
        EXPECT_TRUE(runsAsBatch());
        EXPECT_TRUE(startedThreadRunsAsBatch());
        {
            // Nested: the outer scope's policy is the one chosen; the inner leaves it alone.
            BatchThreadsScope inner;
            EXPECT_FALSE(inner.active());
        }
        // The inner scope has ended here. Had its end restored a policy although it never took
        // effect, the thread would already have lost the outer scope's batch policy.
        EXPECT_TRUE(runsAsBatch());
    }
    EXPECT_FALSE(runsAsBatch());
    EXPECT_FALSE(startedThreadRunsAsBatch());
}

// The set of allowed CPUs belongs to a thread, and a new thread starts with its maker's set. So
// the order counts: startingOthers() narrows this thread before others are started,
// holdThisThread(true) then moves it to the kept CPU, and holdThisThread(false) opens the full set
// again.
TEST(KeptCpu, ThreadsStartedMeanwhileStayOffItAndTheMakerHoldsItThenGetsAllBack) {
    const std::vector<int> all = allowedCpus();
    if (all.size() < 2) GTEST_SKIP() << "one CPU here: none can be kept";
    // No KeptCpu is passed to the new thread, so the list it reports shows what it took over from
    // the calling thread at the moment it was started.
    auto startedThreadCpus = [] {
        std::promise<std::vector<int>> seen;
        std::thread t([&seen] { seen.set_value(allowedCpus()); });
        t.join();
        return seen.get_future().get();
    };
    {
        // Too few CPUs for the asked minimum: nothing is kept and nothing changes.
        KeptCpu none(int(all.size()) + 1);
        // The minimum is one more than the CPUs there are, so this object keeps none. Its methods
        // may still be called in the usual order and must leave the thread's set as it was;
        // callers need not ask kept() first.
        EXPECT_FALSE(none.kept());
        EXPECT_EQ(none.shadingThreads(), 0);
        none.startingOthers();
        none.holdThisThread(true);
        EXPECT_EQ(allowedCpus(), all);
    }
    {
        KeptCpu gone(2);
        // The object goes out of scope while the thread is still held to one CPU. Its end has to
        // undo that, or the rest of this process would stay on a single CPU.
        gone.holdThisThread(true);
    }
    EXPECT_EQ(allowedCpus(), all);
    KeptCpu kept(2);
    ASSERT_TRUE(kept.kept());
    // One CPU is set aside and the rest are for shading: with 8 allowed CPUs this is 7, with the
    // smallest case of 2 it is 1.
    EXPECT_EQ(kept.shadingThreads(), int(all.size()) - 1);
    EXPECT_NE(std::find(all.begin(), all.end(), kept.cpu()), all.end());
    std::vector<int> others = all;
    // The expected set is the full list less the kept CPU, with the order unchanged, since the
    // vectors are compared element by element.
    others.erase(std::find(others.begin(), others.end(), kept.cpu()));
    kept.startingOthers();
    EXPECT_EQ(startedThreadCpus(), others);
    kept.holdThisThread(true);
    EXPECT_EQ(allowedCpus(), std::vector<int>{kept.cpu()});
    // Letting go returns the full set, not the narrowed one that startingOthers() left. Threads
    // started from now on may therefore use the kept CPU too, though the KeptCpu object still
    // exists.
    kept.holdThisThread(false);
    EXPECT_EQ(allowedCpus(), all);
    EXPECT_EQ(startedThreadCpus(), all);
}

TEST(CanvasMapping, FitsKeepsAspectAndRoundTrips) {
    struct Case {
        glm::vec2 reference, screen;
        float scale;
        glm::vec2 offset;
    };
    // The scale is the smaller of the two ratios of screen to reference, and the offset is half of
    // what is left over. For the tall screen: 1080 / 1920 = 0.5625, the picture is 1080 * 0.5625 =
    // 607.5 high, and (1920 - 607.5) / 2 = 656.25 goes above and below.
    const Case cases[] = {
        {{1920, 1080}, {1280, 720}, 2.0f / 3.0f, {0, 0}},   // same shape
        {{1920, 1080}, {2560, 1080}, 1.0f, {320, 0}},        // wider: bars at the sides
        {{1920, 1080}, {1080, 1920}, 0.5625f, {0, 656.25f}}, // taller: bars above and below
        {{1920, 1080}, {40, 30}, 40.0f / 1920.0f, {0, 3.75f}},
    };
    for (const auto& c : cases) {
        const CanvasMapping m = canvasMapping(c.reference, c.screen);
        EXPECT_NEAR(m.scale, c.scale, 1e-5f);
        EXPECT_NEAR(m.offset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(m.offset.y, c.offset.y, 1e-3f);
        // Canvas y runs up from the bottom, the screen's down from the top.
        const glm::vec2 bottomLeft = m.toScreen({0, 0});
        // Canvas height 0 lies at the lower edge of the picture, one bar above the screen's
        // bottom: in the tall case 1920 - 656.25 = 1263.75.
        EXPECT_NEAR(bottomLeft.y, c.screen.y - c.offset.y, 1e-3f);
        const glm::vec2 p{300, 700};
        // Going there and back must return the same point. The tolerance is wider than for the
        // scale because the way back divides by it: at 40 / 1920 a rounding error on screen grows
        // 48 times on the canvas.
        const glm::vec2 back = m.toCanvas(m.toScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }
    // A minimised window or an empty canvas must not divide by zero.
    for (auto [ref, scr] : {std::pair{glm::vec2(1920, 1080), glm::vec2(0, 0)}, {glm::vec2(0, 0), glm::vec2(800, 600)}}) {
        // No particular value is asked for in these two cases, just a finite one, so that a zero
        // size can't spread infinities or NaN into hit tests.
        const CanvasMapping m = canvasMapping(ref, scr);
        const glm::vec2 q = m.toCanvas({10, 10});
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
}

TEST(JoystickMapping, OffsetOverRadiusInsideTheUnitCircle) {
    const glm::vec2 centre{200, 500};
    struct Case {
        glm::vec2 point, expected;
    };
    // The stick is (point - centre) / radius with y turned over, shortened to length 1 when
    // longer. {500, 200} gives (3, 3), length 4.24, so 0.70711 each. {130, 570} gives (-0.7,
    // -0.7), length 0.99, and stays as it is; clamping each axis by itself would pass that case
    // but fail the one before.
    const Case cases[] = {
        {{200, 500}, {0, 0}},
        {{250, 500}, {0.5f, 0}},
        {{200, 400}, {0, 1}},    // up the screen is up on the stick
        {{200, 650}, {0, -1}},   // past the rim: clamped
        {{500, 200}, {0.70711f, 0.70711f}},
        {{130, 570}, {-0.7f, -0.7f}},  // inside the rim: linear, not pushed out
    };
    for (const auto& c : cases) {
        const glm::vec2 v = joystickFromPoint(centre, 100.0f, c.point);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.point.x << "," << c.point.y;
    }
    // A radius of zero or NaN, as from a control with no size, means the stick is at rest.
    // Dividing by it would send NaN or infinity on as a direction to walk in.
    EXPECT_EQ(joystickFromPoint(centre, 0.0f, {300, 300}), glm::vec2(0.0f));
    EXPECT_EQ(joystickFromPoint(centre, std::nanf(""), {300, 300}), glm::vec2(0.0f));
}

// The flags are up, down, left, right. Opposite keys cancel, so up + down + left is plain left.
// Two keys at right angles would add up to a length of 1.414; the result is brought back to 1 so
// that walking diagonally is no faster.
TEST(KeyboardStick, ArrowsAndOppositesAndDiagonals) {
    EXPECT_EQ(keyboardStick(false, false, false, false), glm::vec2(0, 0));
    EXPECT_EQ(keyboardStick(true, false, false, false), glm::vec2(0, 1));
    EXPECT_EQ(keyboardStick(true, true, true, false), glm::vec2(-1, 0));
    const glm::vec2 d = keyboardStick(true, false, false, true);
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    EXPECT_GT(d.x, 0.0f);
    EXPECT_GT(d.y, 0.0f);
}

TEST(KeyNames, TheKeysTheGameReads) {
    // A key with no name here gives an empty string, not null. Keypad digits share the names of
    // the digits in the top row, so a reader of the name can't tell the two apart.
    const std::pair<int, const char*> keys[] = {
        {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_UP, "up"},   {SDLK_DOWN, "down"},
        {SDLK_LEFT, "left"},     {SDLK_RIGHT, "right"}, {SDLK_w, "w"},     {SDLK_a, "a"},
        {SDLK_s, "s"},           {SDLK_d, "d"},         {SDLK_c, "c"},     {SDLK_F11, "f11"},
        {SDLK_RETURN, "return"}, {SDLK_q, ""},          {SDLK_F1, ""},     {SDLK_0, "0"},
        {SDLK_5, "5"},           {SDLK_9, "9"},         {SDLK_KP_0, "0"},  {SDLK_KP_1, "1"},
        {SDLK_KP_9, "9"},
    };
    for (auto [code, name] : keys) EXPECT_EQ(keyName(code), name) << code;
}

// The steps build on one another: each take() returns what gathered since the one before and
// starts the sums again, while finger positions carry over. Ids such as 7 and 9 are arbitrary and
// need not start at 0 or follow each other.
TEST(TouchGestures, OneFingerDragsTwoFingersPanAndPinch) {
    TouchGestures t;
    t.down(7, {100, 100});
    t.move(7, {120, 90});
    auto e = t.take();
    // Ten pixels make one unit of axis: 100 to 120 across is 2.0, and 100 to 90 up the screen is
    // 1.0.
    EXPECT_NEAR(e.axes.x, 2.0f, 1e-5f);
    EXPECT_NEAR(e.axes.y, 1.0f, 1e-5f);  // up the screen is positive
    EXPECT_TRUE(e.button0);
    EXPECT_FALSE(e.button1);
    EXPECT_EQ(t.take().axes, glm::vec2(0.0f));  // taken once

    // A second finger: moving both apart by 20 px pinches out, no drag.
    t.down(9, {220, 90});
    // The fingers go from 100 px apart to 120 px, and 20 px of spread is 0.2 on the wheel. Their
    // movements of -10 and +10 cancel, so the axes stay at 0 although both fingers moved.
    t.move(7, {110, 90});
    t.move(9, {230, 90});
    e = t.take();
    EXPECT_FALSE(e.button0);
    EXPECT_TRUE(e.button1);
    EXPECT_NEAR(e.wheel, 0.2f, 1e-4f);
    EXPECT_NEAR(e.axes.x, 0.0f, 1e-4f);
    // Both fingers down the screen by 30 px: a pan, no zoom.
    t.move(7, {110, 120});
    // The fingers are reported one after the other. After the first move the gap is about 123.7
    // px, after the second 120 px again, so the wheel's two changes cancel. The pan is the mean of
    // the fingers, 30 px or 3.0; their sum would give 6.0.
    t.move(9, {230, 120});
    e = t.take();
    EXPECT_NEAR(e.axes.y, -3.0f, 1e-4f);
    EXPECT_NEAR(e.wheel, 0.0f, 1e-4f);

    // The first finger lifts: the other one is the primary now.
    t.up(7);
    EXPECT_EQ(t.primary(), 9);
    t.move(42, {0, 0});  // an unknown finger changes nothing
    e = t.take();
    EXPECT_TRUE(e.button0);
    // The remaining finger is 120 px away from where the lifted one was. Taking over as primary
    // must not count that distance as a drag, or the view would jump whenever a finger lifts.
    EXPECT_EQ(e.axes, glm::vec2(0.0f));
    t.up(9);
    e = t.take();
    EXPECT_FALSE(e.button0 || e.button1);
    // With no finger down the primary is -1, so -1 can't serve as a finger's id.
    EXPECT_EQ(t.primary(), -1);
}

TEST(WaterFrames, MaterialNamesAFrameElseTimeCycles) {
    // The number in a material's name wins over the time: "water0" stays on frame 0 at 5 s, where
    // the clock alone would give frame 50 % 16 = 2.
    EXPECT_EQ(waterFrameFor("water0", 5.0), 0);
    EXPECT_EQ(waterFrameFor("water7", 0.0), 7);
    EXPECT_EQ(waterFrameFor("water15", 0.0), 15);
    // Not one of the sixteen: cycle with time, ten frames a second.
    for (const char* m : {"", "water", "water16", "water-1", "waterx", "pond"}) {
        // Names with no usable number fall to floor(time * 10) modulo 16: 0.35 s gives 3, and 1.65
        // s gives 16, which wraps to 0. "water16" and "water-1" do carry numbers, but outside 0 to
        // 15, so they cycle as well.
        EXPECT_EQ(waterFrameFor(m, 0.0), 0) << m;
        EXPECT_EQ(waterFrameFor(m, 0.35), 3) << m;
        EXPECT_EQ(waterFrameFor(m, 1.65), 0) << m;  // wraps after 16 frames
    }
    // A negative time gives frame 0, where a plain remainder would give a negative index. At 1e12
    // s the count is 1e13, too large for an int, so the remainder has to be taken in floating
    // point before the conversion.
    EXPECT_EQ(waterFrameFor("", -3.0), 0);
    EXPECT_EQ(waterFrameFor("", 1e12), int(std::fmod(std::floor(1e13), 16.0)));
}

TEST(WaterFrames, RippleFramesTileAndMove) {
    const int size = 32;
    const auto a = rippleFrame(0, kWaterFrames, size), b = rippleFrame(5, kWaterFrames, size);
    ASSERT_EQ(a.size(), size_t(size * size * 4));
    EXPECT_NE(a, b);
    // Frame 16 of 16 has to equal frame 0 byte for byte; any difference would show as a jolt each
    // time the cycle starts over.
    EXPECT_EQ(a, rippleFrame(kWaterFrames, kWaterFrames, size));  // the flip-book loops
    // Neighbouring pixels across the seam differ no more than neighbours inside.
    auto px = [&](int x, int y) { return int(a[size_t((y * size + x) * 4 + 2)]); };
    int inside = 0, seam = 0;
    for (int y = 0; y < size; ++y) {
        inside = std::max(inside, std::abs(px(1, y) - px(0, y)));
        // When the picture is tiled, its last column lies next to its first. The step between
        // those two is compared with the step between columns 0 and 1, with some slack since the
        // slope varies from place to place.
        seam = std::max(seam, std::abs(px(size - 1, y) - px(0, y)));
    }
    EXPECT_LE(seam, inside * 2 + 4);
    // With no frames and no size there is still one pixel of four bytes, so a caller can upload
    // the result without a special case, and neither zero is divided by.
    EXPECT_EQ(rippleFrame(0, 0, 0).size(), size_t(4));  // odd sizes do not crash
}

// The age counts in seconds from 0 up to but not including 1. Outside that the function returns
// false, and the look is then not to be read, as the test itself does not read it.
TEST(Sparkle, GrowsAndFadesOverASecond) {
    SparkleLook early, late, gone;
    ASSERT_TRUE(sparkleLook(0.0, early));
    ASSERT_TRUE(sparkleLook(0.8, late));
    EXPECT_GT(late.radius, early.radius);
    EXPECT_LT(late.alpha, early.alpha);
    EXPECT_FALSE(sparkleLook(1.0, gone));
    EXPECT_FALSE(sparkleLook(-0.1, gone));
}

TEST(GirlPose, StatesMoveTheLimbsTheirOwnWay) {
    const GirlPose idle = girlPose("Idle", 0.3f, 1.0);
    EXPECT_FLOAT_EQ(idle.lift, 0.0f);
    EXPECT_FLOAT_EQ(idle.lean, 0.0f);

    // Running: legs swing against each other and swap over half a cycle.
    const GirlPose a = girlPose("Run", 0.25f, 0), b = girlPose("Run", 0.75f, 0);
    EXPECT_GT(a.legLeft * a.legRight, -1.0f);
    EXPECT_LT(a.legLeft * a.legRight, 0.0f);
    EXPECT_LT(a.legLeft * b.legLeft, 0.0f);
    EXPECT_LT(a.armLeft * a.legLeft, 0.0f);  // arm against leg

    // A jump is at its height halfway through, with more than 0.3 between it and the take-off.
    const GirlPose takeOff = girlPose("Jump", 0.0f, 0), top = girlPose("Jump", 0.5f, 0);
    EXPECT_GT(top.lift, takeOff.lift + 0.3f);
    EXPECT_GT(top.armLeft, 1.0f);  // arms up

    // One clip covers the fall and getting up: she lies at half time and stands upright again at
    // the end, so the change to the next state doesn't snap her straight.
    const GirlPose down = girlPose("Falls", 0.5f, 0), up = girlPose("Falls", 1.0f, 0);
    EXPECT_GT(down.lean, 1.0f);  // face forward on the grass
    EXPECT_NEAR(up.lean, 0.0f, 1e-4f);

    // Times past the end of a clip, as looping clips give, stay sane.
    for (const char* s : {"Run", "Jump", "Falls", "Idle", "", "unknown"}) {
        // An empty or unknown state has to give a usable pose too, because a single NaN in a
        // limb's angle would spoil the whole matrix made from it.
        const GirlPose p = girlPose(s, 1e6f, 1e9);
        for (float v : {p.armLeft, p.armRight, p.legLeft, p.legRight, p.lean, p.lift, p.breathe})
            EXPECT_TRUE(std::isfinite(v)) << s;
    }
}

TEST(LetterCard, GlyphCroppedToFillTheCardWithARingAroundIt) {
    // A 10 x 10 glyph in the corner of a 40 x 40 bitmap, on a 64 card with a 4 px ring:
    // cropped and scaled to 52 x 52 in the middle of the card.
    std::vector<uint8_t> bitmap(40 * 40 * 4, 0);
    // Just the alpha byte is set, so the glyph is found by its alpha and not by its colour.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) bitmap[size_t((y * 40 + x) * 4 + 3)] = 255;
    const auto card = letterCard(bitmap, 40, 40, 64, 4);
    ASSERT_EQ(card.size(), size_t(64 * 64 * 4));
    // The channels hold different things: 0 is the glyph's fill, 1 the ring together with the area
    // under the fill, and 3 the opacity of the card.
    auto at = [&](int x, int y, int ch) { return int(card[size_t((y * 64 + x) * 4 + ch)]); };
    // The 52 px square is centred on the 64 px card, so it covers 6 to 57 both ways. Points 7 and
    // 56 lie just inside two opposite corners, which catches a glyph that is off centre or not
    // scaled up.
    for (auto [x, y] : {std::pair{32, 32}, {7, 7}, {56, 56}}) {
        EXPECT_EQ(at(x, y, 0), 255) << x << "," << y;  // fill, ring under it
        EXPECT_EQ(at(x, y, 1), 255) << x << "," << y;
    }
    // x = 4 is two pixels left of the glyph's edge at 6, within the 4 px ring: no fill, full ring.
    EXPECT_EQ(at(4, 32, 0), 0);  // just outside the glyph: ring only
    EXPECT_EQ(at(4, 32, 1), 255);
    EXPECT_EQ(at(0, 0, 3), 0);   // the card's corner stays clear
    // Bad or empty bitmaps give a clear card, not a crash.
    const std::vector<uint8_t> clear(16 * 16 * 4, 0);
    // In turn: fewer bytes than the size claims, a negative width, and a bitmap with nothing
    // opaque, which leaves no glyph to crop to. Each still returns a card of the size asked for. A
    // card of size 0 has no pixels, so it is empty.
    EXPECT_EQ(letterCard({}, 10, 10, 16, 2), clear);
    EXPECT_EQ(letterCard(bitmap, -1, 10, 16, 2), clear);
    EXPECT_EQ(letterCard(std::vector<uint8_t>(40 * 40 * 4, 0), 40, 40, 16, 2), clear);
    EXPECT_TRUE(letterCard(bitmap, 40, 40, 0, 2).empty());
}

TEST(Frustum, KeepsWhatTheCameraCanSeeAndSpheresOnTheEdge) {
    const glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                               glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    const Frustum f(viewProj);
    struct Case {
        glm::vec3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {{0, 0, -10}, 0.5f, true},     // straight ahead
        {{0, 0, 10}, 0.5f, false},     // behind
        {{0, 0, -150}, 1.0f, false},   // past the far plane
        {{-40, 0, -10}, 1.0f, false},  // far off to the left
        {{-12, 0, -10}, 5.0f, true},   // centre outside, edge inside
        {{0, 0, 1}, 2.0f, true},       // round the camera itself
    };
    for (const auto& c : cases) EXPECT_EQ(f.sees(c.centre, c.radius), c.seen) << c.centre.x << "," << c.centre.z;
}

// A member is known by the address of its renderer, and has to be offered again every frame:
// update() treats whoever was not offered since the last call as gone. The variables a and c serve
// for their addresses alone; their values are not read.
TEST(StillBatch, JoinsAfterStillFramesLeavesAtOnceWhenMovedOrGone) {
    StillBatcher b;
    int a = 0, c = 0;  // two renderers' addresses
    const StillMember first{&a, "bush", glm::mat4(1.0f), glm::vec3(1)};
    const StillMember second{&c, "rock", glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)), glm::vec3(1)};
    bool rebuilt = false;
    // The bound is inclusive, so this runs kFramesToJoin + 1 times: the first offer makes the
    // object known, the later ones count as still frames. The check at the top of each round shows
    // that nobody joins early, and `rebuilt` keeps the answer of the last round.
    for (int f = 0; f <= StillBatcher::kFramesToJoin; ++f) {
        EXPECT_FALSE(b.contains(&a));
        b.offer(first);
        b.offer(second);
        rebuilt = b.update();
    }
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(b.contains(&a) && b.contains(&c));
    b.offer(first);
    b.offer(second);
    EXPECT_FALSE(b.update()) << "nothing changed: no rebuild";
    // Moved: out of the batch in the same frame, so it is never drawn where it was.
    StillMember moved = second;
    moved.world = glm::translate(glm::mat4(1.0f), glm::vec3(6, 0, 0));
    b.offer(first);
    b.offer(moved);
    // Leaving takes effect in the very update that sees the new matrix, unlike joining. The
    // renderer draws a mover by itself from that frame on, which contains() tells it. The bush has
    // not moved and stays.
    EXPECT_TRUE(b.update());
    EXPECT_FALSE(b.contains(&c));
    EXPECT_TRUE(b.contains(&a));
    // Recoloured counts as changed too; gone (not offered) leaves as well.
    StillMember recoloured = first;
    recoloured.colour = glm::vec3(0.5f);
    b.offer(recoloured);
    // The rock is not offered this time and the bush has a new colour, so neither remains and the
    // batch is empty. That it became empty still has to be reported as a rebuild, or the old
    // merged mesh would go on being drawn.
    EXPECT_TRUE(b.update());
    EXPECT_TRUE(b.members().empty());

    // One leaves in the frame another joins: as many members as before, but not the same.
    StillBatcher swap;
    for (int f = 0; f <= StillBatcher::kFramesToJoin; ++f) {
        swap.offer(first);
        swap.update();
    }
    // The rock waits for kFramesToJoin updates beside the batched bush without causing a rebuild;
    // its next offer is the one that lets it in.
    for (int f = 0; f < StillBatcher::kFramesToJoin; ++f) {
        swap.offer(first);
        swap.offer(second);
        EXPECT_FALSE(swap.update());
    }
    // The bush is not offered here, so it leaves in the update that takes in the rock. The batch
    // had one member and has one again: a check by count would see no change and keep drawing the
    // bush.
    swap.offer(second);
    EXPECT_TRUE(swap.update());
    EXPECT_TRUE(swap.contains(&c));
    EXPECT_FALSE(swap.contains(&a));
}

TEST(StillBatch, MergedInWorldSpaceWithTheTintBakedAndSplitIntoSquares) {
    MeshData model = makeBox(tinted());
    // Vertex 0 gets a colour of its own while the others keep the tintable one, so a single model
    // tests both ways through the merge.
    model.vertices[0].colour = fixedColour({0.2f, 0.2f, 0.2f});
    const StillMember east{nullptr, "box", glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)), glm::vec3(1, 0, 0)};
    const StillMember west{nullptr, "box", glm::translate(glm::mat4(1.0f), glm::vec3(-10, 0, 0)), glm::vec3(0, 1, 0)};
    StillMember nearEast = east;
    nearEast.world = glm::translate(glm::mat4(1.0f), glm::vec3(11, 0, 1));
    // The squares are 8 wide: x = 10 and x = 11 both fall in square 1 (1.25 and 1.375), x = -10 in
    // square -2. The model lookup names a reference as its return type; left to itself the lambda
    // would return a copy of the mesh.
    const auto pieces =
        mergeStill({east, west, nearEast}, 8.0f, [&](const std::string&) -> const MeshData& { return model; });
    ASSERT_EQ(pieces.size(), 2u) << "the two in one square share a piece";
    EXPECT_NE(stillPiece({10, 0, 0}, 8.0f), stillPiece({-10, 0, 0}, 8.0f));
    EXPECT_EQ(stillPiece({10, 0, 0}, 8.0f), stillPiece({11, 5, 1}, 8.0f));
    // Coordinates this large don't fit an integer square number, and NaN has none at all. Both
    // must still end up in one defined piece, the same each time.
    EXPECT_EQ(stillPiece({1e30f, 0, NAN}, 8.0f), stillPiece({1e29f, 0, NAN}, 8.0f)) << "no overflow";
    // The order of the pieces isn't promised, so the shared one is picked by its larger number of
    // vertices.
    const MeshData& e = pieces[0].vertices.size() > model.vertices.size() ? pieces[0] : pieces[1];
    ASSERT_EQ(e.vertices.size(), model.vertices.size() * 2);
    EXPECT_NEAR(e.vertices[1].position.x, model.vertices[1].position.x + 10.0f, 1e-5f);
    // The fourth component says how much of the member's tint a vertex takes. After merging it is
    // 0 everywhere, because one batch holds members of different tints and the tint is already in
    // the colour; leaving it at 1 would tint a second time.
    EXPECT_EQ(e.vertices[1].colour, glm::vec4(1, 0, 0, 0)) << "tinted part takes the tint, then no more";
    EXPECT_EQ(e.vertices[0].colour, glm::vec4(0.2f, 0.2f, 0.2f, 0)) << "fixed colours stay";
}

TEST(StillBatch, FacesTurnedFromTheEyeAreLeftOutAsCullingWould) {
    // A unit box seen from off a corner shows three sides, two faces each.
    const MeshData box = makeBox();
    const glm::vec3 eye(10, 3, 4);
    MeshData seen = box;
    dropFacesTurnedAway(seen, 0, eye);
    const std::vector<uint32_t>& kept = seen.indices;
    // Three sides of two triangles with three indices each: 18 of the box's 36. The vertices stay
    // where they are, since just the index list is shortened, which is why the kept indices can be
    // looked up in the untouched box.
    ASSERT_EQ(kept.size(), 18u);
    for (size_t t = 0; t < kept.size(); t += 3) {
        const glm::vec3 a = box.vertices[kept[t]].position, b = box.vertices[kept[t + 1]].position,
                        c = box.vertices[kept[t + 2]].position;
        // The side a kept face lies on is one the eye is outside of.
        const glm::vec3 centre = (a + b + c) / 3.0f;
        // The box reaches from -0.5 to 0.5, so the middle of a triangle is at 0.5 along the axis
        // of its side, and at 1/6 along the other two. The limit of 0.4 thus picks out the one
        // axis the side faces.
        const int axis = std::abs(centre.x) > 0.4f ? 0 : std::abs(centre.y) > 0.4f ? 1 : 2;
        // A positive product means the side and the eye are on the same half of that axis. With
        // the eye at (10, 3, 4), the sides kept are the ones at +x, +y and +z.
        EXPECT_GT(centre[axis] * eye[axis], 0.0f) << t;
    }
    // In place, from a first index on: what came before stays, a face with a corner out of
    // range goes, and a back copy shows the sides the front hides.
    MeshData m;
    StillMember placed;
    appendStill(m, box, placed);
    // Marks the end of the front faces. The cull starts from here, so the front copy must be
    // appended before the back copy, and its 36 indices may not change even though half of those
    // faces are turned away.
    const size_t first = m.indices.size();
    appendStillBack(m, box, placed);
    // Vertex 999 does not exist. The face has to be dropped before its corners are read.
    m.indices.insert(m.indices.end(), {0u, 1u, 999u});
    dropFacesTurnedAway(m, first, eye);
    // The back copy is wound the other way, so of its 36 indices the 18 on the three far sides
    // survive; the broken face adds none.
    EXPECT_EQ(m.indices.size(), first + 18u);
    std::vector<uint32_t> front(m.indices.begin(), m.indices.begin() + std::ptrdiff_t(first));
    EXPECT_EQ(front, box.indices);
    // Back vertices follow the front ones, so taking off the box's vertex count gives the matching
    // front vertex. No match may occur: front and back culling complement each other. This relies
    // on each side of the box having vertices of its own.
    const std::set<uint32_t> frontKept(kept.begin(), kept.end());
    for (size_t i = first; i < m.indices.size(); ++i)
        EXPECT_EQ(frontKept.count(m.indices[i] - uint32_t(box.vertices.size())), 0u) << "the back of a hidden side";
}

TEST(LetterCards, FrontAndBackReadTheRightWayInsideTheirCell) {
    const MeshData card = buildModel("letter");
    MeshData out;
    // The cell is a corner and a size in texture coordinates: u from 0.25 to 0.375, v from 0.5 to
    // 0.625. A vertex outside it would show part of a neighbouring letter in the shared texture.
    const glm::vec4 cell(0.25f, 0.5f, 0.125f, 0.125f);
    addCard(out, card, glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)), glm::vec4(1, 0.5f, 0, 1), cell);
    ASSERT_EQ(out.vertices.size(), card.vertices.size() * 2);
    ASSERT_EQ(out.indices.size(), card.indices.size() * 2);
    const size_t n = card.vertices.size();
    // The second half of the vertices repeats the first for the back, so i % n finds the card's
    // vertex for either side. The lift by 2 shows that the placement is baked into the positions.
    for (size_t i = 0; i < out.vertices.size(); ++i) {
        const Vertex& v = out.vertices[i];
        EXPECT_GE(v.uv.x, cell.x);
        EXPECT_LE(v.uv.x, cell.x + cell.z);
        EXPECT_GE(v.uv.y, cell.y);
        EXPECT_LE(v.uv.y, cell.y + cell.w);
        EXPECT_NEAR(v.position.y, card.vertices[i % n].position.y + 2.0f, 1e-5f);
    }
    // The back: same corners, opposite normal, glyph mirrored, triangles wound the other way.
    EXPECT_NEAR(glm::dot(out.vertices[0].normal, out.vertices[n].normal), -1.0f, 1e-5f);
    // Mirroring keeps u inside the cell: the front's distance from the left edge is the back's
    // from the right edge. A front u of 0.26 would pair with 0.365.
    EXPECT_NEAR(out.vertices[0].uv.x - cell.x, cell.x + cell.z - out.vertices[n].uv.x, 1e-3f);
    // The cross product gives the direction a triangle's winding faces; a positive dot with the
    // stored normal means that lighting and culling agree on which side is the front.
    auto facing = [&](size_t t) {
        const glm::vec3 a = out.vertices[out.indices[t]].position, b = out.vertices[out.indices[t + 1]].position,
                        c = out.vertices[out.indices[t + 2]].position;
        return glm::dot(glm::cross(b - a, c - a), out.vertices[out.indices[t]].normal);
    };
    for (size_t t = 0; t < out.indices.size(); t += 3) EXPECT_GT(facing(t), 0.0f) << "each side wound to its normal";
}

TEST(UiShapes, CoverAndShadowWhereTheShapeIs) {
    // Coverage keeps two bytes for each texel, row by row: channel 0 is the shape's own cover,
    // channel 1 what lies beneath it, here the shadow.
    auto at = [](const Coverage& c, int x, int y, int ch) { return int(c.rg[(size_t(y) * size_t(c.width) + size_t(x)) * 2 + size_t(ch)]); };
    ShapeForm box;
    box.width = 40;
    box.height = 20;
    box.shadow = 0.4f;
    const Coverage b = rasterShape(box);
    // The raster is larger than the shape by the pad on each side, so that the shadow has room.
    // Shape coordinates need the pad added, as in the lookups that follow.
    const int pad = box.pad();
    ASSERT_EQ(b.width, 40 + 2 * pad);
    ASSERT_EQ(b.height, 20 + 2 * pad);
    EXPECT_EQ(at(b, pad + 20, pad + 10, 0), 255);
    EXPECT_EQ(at(b, 0, 0, 0), 0);
    // The shadow falls below the shape (rows run top down), not above it.
    EXPECT_GT(at(b, pad + 20, pad + 20 + 2, 1), 40);
    // Row 1 is above the box, within the pad. Nothing of the shadow may reach it.
    EXPECT_EQ(at(b, pad + 20, 1, 1), 0);
    ShapeForm ring = box;
    ring.shadow = 0;
    ring.border = 4;
    const Coverage r = rasterShape(ring);
    // The ring is looked up without a pad because it has no shadow. x = 1 lies within its border
    // of 4; the middle at (20, 10) is 10 from the nearest edge.
    EXPECT_EQ(at(r, 20, 10, 0), 0) << "a ring is empty inside";
    EXPECT_EQ(at(r, 1, 10, 0), 255);
    ShapeForm disc;
    disc.kind = ShapeKind::Ellipse;
    disc.width = disc.height = 30;
    const Coverage d = rasterShape(disc);
    EXPECT_EQ(at(d, 15, 15, 0), 255);
    // Texel (1, 1) has its middle at 1.5, so it is 13.5 * 1.414 = 19.1 away from the centre,
    // beyond the radius of 15.
    EXPECT_EQ(at(d, 1, 1, 0), 0) << "corners are outside the disc";
    // A form with no size gives an empty raster, not one of padding alone.
    EXPECT_TRUE(rasterShape(ShapeForm{}).rg.empty());
}

TEST(UiShapes, CoveredBandsHoldEveryCoveredTexelOnceAndLeaveOutEmptyCorners) {
    ShapeForm disc;
    disc.kind = ShapeKind::Ellipse;
    disc.width = disc.height = 200;
    disc.shadow = 0.3f;  // green round it counts as cover too
    ShapeForm ring = disc;
    ring.shadow = 0;
    ring.border = 6;
    // Made by hand for what the drawn shapes don't have: whole rows that are empty, very faint
    // cover of 9 out of 255, and a row (30) with green but no red. Both channels and the weakest
    // cover have to count.
    Coverage gaps;  // two blots with empty rows above, between and below
    gaps.width = 50;
    gaps.height = 40;
    gaps.rg.assign(size_t(gaps.width * gaps.height) * 2, 0);
    for (int y : {5, 6, 30})
        for (int x = 10; x < 40; ++x) gaps.rg[(size_t(y * gaps.width + x)) * 2 + (y == 30 ? 1 : 0)] = 9;
    for (const Coverage& c : {rasterShape(disc), rasterShape(ring), gaps}) {
        const std::vector<TexelRect> bands = coveredBands(c, 256);
        ASSERT_FALSE(bands.empty());
        // Counts how many bands hold each texel. Twice would blend a half-transparent shape over
        // itself and show as a darker strip; zero on a covered texel would cut a piece out of the
        // shape.
        std::vector<int> hits(size_t(c.width * c.height), 0);
        long long area = 0;
        for (const TexelRect& b : bands) {
            ASSERT_TRUE(b.x0 >= 0 && b.x0 < b.x1 && b.x1 <= c.width && b.y0 >= 0 && b.y0 < b.y1 && b.y1 <= c.height);
            area += (long long)(b.x1 - b.x0) * (b.y1 - b.y0);
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) ++hits[size_t(y * c.width + x)];
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const size_t i = size_t(y * c.width + x);
                ASSERT_LE(hits[i], 1) << "bands overlap at " << x << "," << y;
                if (c.rg[i * 2] || c.rg[i * 2 + 1]) {
                    ASSERT_EQ(hits[i], 1) << "covered texel left out at " << x << "," << y;
                }
            }
        // The area is checked for the two round shapes alone, and the width tells them from the
        // hand-made one. A disc fills about 79 % of its square, so 88 % leaves room for the steps
        // of the bands but not for one band over everything.
        if (c.width != gaps.width) {
            EXPECT_LT(area, (long long)c.width * c.height * 88 / 100) << "the corners stay in";
        }
    }
    // Empty rows between blots are skipped, not drawn.
    const std::vector<TexelRect> split = coveredBands(gaps, 256);
    // The ends are exclusive: rows 5 and 6 give y0 = 5 and y1 = 7, and columns 10 to 39 give x0 =
    // 10 and x1 = 40. Rows 7 to 29 belong to no band.
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].y0, 5);
    EXPECT_EQ(split[0].y1, 7);
    EXPECT_EQ(split[1].y0, 30);
    EXPECT_EQ(split[1].x0, 10);
    EXPECT_EQ(split[1].x1, 40);
    EXPECT_TRUE(coveredBands(Coverage{}, 256).empty());
    Coverage blank = gaps;
    std::fill(blank.rg.begin(), blank.rg.end(), 0);
    EXPECT_TRUE(coveredBands(blank, 256).empty()) << "nothing to draw";
}

TEST(UiShapes, DropShadowIsTheCoverMovedRightAndDownInGreen) {
    Coverage text;
    text.width = 3;
    text.height = 2;
    text.rg = {200, 0, 0, 0, 7, 0,  // top row: two covered texels
               0, 0, 90, 0, 0, 0};
    const Coverage s = withDropShadow(text, 2);
    // The raster grows by the shift once, to 3 + 2 by 2 + 2. The cover stays at the top left, so
    // the text needs no new position when it gains a shadow.
    ASSERT_EQ(s.width, 5);
    ASSERT_EQ(s.height, 4);
    auto at = [&](int x, int y, int ch) { return int(s.rg[(size_t(y) * 5 + size_t(x)) * 2 + size_t(ch)]); };
    EXPECT_EQ(at(0, 0, 0), 200);
    EXPECT_EQ(at(2, 0, 0), 7);
    EXPECT_EQ(at(1, 1, 0), 90);
    // Each covered texel turns up in green two to the right and two down: (0, 0) at (2, 2), (2, 0)
    // at (4, 2), and (1, 1) at (3, 3).
    EXPECT_EQ(at(2, 2, 1), 200);
    EXPECT_EQ(at(4, 2, 1), 7);
    EXPECT_EQ(at(3, 3, 1), 90);
    int red = 0, green = 0;
    for (size_t i = 0; i < s.rg.size(); i += 2) {
        red += s.rg[i];
        green += s.rg[i + 1];
    }
    // 200 + 7 + 90 = 297. With the single texels checked above, equal sums show that neither
    // channel holds anything beyond them.
    EXPECT_EQ(red, 297) << "the cover stays where it was";
    EXPECT_EQ(green, 297) << "nothing else lands in green";
    EXPECT_EQ(withDropShadow(text, 0).width, 3) << "no shift, no shadow";
}

TEST(UiShapes, GreenCarriesTheLayerUnderTheShape) {
    auto at = [](const Coverage& c, int x, int y, int ch) { return int(c.rg[(size_t(y) * size_t(c.width) + size_t(x)) * 2 + size_t(ch)]); };
    // A ring with its fill: red the ring, green the whole disc under it.
    ShapeForm ring;
    ring.kind = ShapeKind::Ellipse;
    ring.width = ring.height = 40;
    ring.border = 4;
    // With `under` the second channel holds the filled shape in place of a shadow, so ring and
    // fill can be drawn together from one raster, each in its own colour.
    ring.under = true;
    const Coverage r = rasterShape(ring);
    ASSERT_EQ(r.width, 40) << "no room needed round it";
    EXPECT_EQ(at(r, 20, 20, 0), 0);
    EXPECT_EQ(at(r, 20, 20, 1), 255);
    EXPECT_EQ(at(r, 1, 20, 0), 255);
    EXPECT_EQ(at(r, 0, 0, 1), 0) << "corners are outside the fill too";

    // A copy moved right and down: green is red shifted by the drop, in room made for it.
    ShapeForm knob;
    knob.kind = ShapeKind::Ellipse;
    knob.width = knob.height = 30;
    knob.drop = {2, 4};
    const Coverage k = rasterShape(knob);
    const int pad = knob.pad();
    // The room is the larger part of the drop, 4, and goes on all four sides, so the raster is 30
    // + 8 = 38 wide.
    ASSERT_EQ(pad, 4);
    ASSERT_EQ(k.width, 30 + 2 * pad);
    for (int y = 0; y + 4 < k.height; ++y)
        for (int x = 0; x + 2 < k.width; ++x)
            ASSERT_EQ(at(k, x, y, 0), at(k, x + 2, y + 4, 1)) << x << "," << y;
    ShapeForm other = knob;
    // The same two numbers the other way round: a key made from their sum or from the larger one
    // would hand this knob the other one's picture.
    other.drop = {4, 2};
    EXPECT_NE(knob.key(), other.key()) << "the drop tells atlas entries apart";
}

// A large box is drawn from a small tile: its four corners are copied and one middle row and
// column are stretched. That works just if the tile's texels equal those of the whole box, shadow
// included, so the two are compared exactly and not within a tolerance.
TEST(UiShapes, NineSliceTileMatchesTheWholeBoxPixelForPixel) {
    ShapeForm box;
    box.width = 300;
    box.height = 120;
    box.radius = 14;
    box.shadow = 0.35f;
    NineSlice nine;
    ASSERT_TRUE(nineSliceFor(box, nine));
    const Coverage whole = rasterShape(box), tile = rasterShape(nine.tile);
    const int k = nine.corner;
    // Two corners of k texels and one column between them, the one that gets stretched.
    ASSERT_EQ(tile.width, 2 * k + 1);
    auto px = [](const Coverage& c, int x, int y) {
        const size_t i = (size_t(y) * size_t(c.width) + size_t(x)) * 2;
        return std::pair<int, int>(c.rg[i], c.rg[i + 1]);
    };
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            ASSERT_EQ(px(whole, x, y), px(tile, x, y)) << "top-left corner " << x << "," << y;
            // Counted back from the far end of each raster, since they differ in size. The shadow
            // falls downwards, so this corner doesn't follow from the top-left one.
            ASSERT_EQ(px(whole, whole.width - 1 - x, whole.height - 1 - y), px(tile, tile.width - 1 - x, tile.height - 1 - y))
                << "bottom-right corner";
        }
    // The middle column and row are the same all along the stretched part.
    for (int x = k; x < whole.width - k; x += 17) ASSERT_EQ(px(whole, x, 2), px(tile, k, 2));
    // Down the left edge every row of the whole box must equal the tile's one middle row. Steps of
    // 7 here and 17 above take samples along the stretch.
    for (int y = k; y < whole.height - k; y += 7) ASSERT_EQ(px(whole, 3, y), px(tile, 3, k));
    ShapeForm small = box;
    // A width of 20 can't hold two rounded corners of radius 14, which need 28.
    small.width = 20;
    EXPECT_FALSE(nineSliceFor(small, nine)) << "too small for its tile: drawn whole";
    ShapeForm disc = box;
    disc.kind = ShapeKind::Ellipse;
    // An ellipse curves along its whole outline, so it has no row or column that could be
    // stretched.
    EXPECT_FALSE(nineSliceFor(disc, nine));
}

TEST(UiShapes, AtlasPlacesDoNotOverlapAndStartAgainWhenFull) {
    AtlasPacker atlas(64);
    std::vector<std::pair<glm::ivec2, glm::ivec2>> placed;
    glm::ivec2 at;
    const glm::ivec2 sizes[] = {{20, 10}, {30, 12}, {10, 10}, {40, 8}, {12, 30}, {25, 9}, {5, 5}};
    // Three rounds ask for more than the atlas can hold. A refused entry is passed over and
    // smaller ones after it may still fit, so a failed place() must leave the packer usable.
    for (int round = 0; round < 3; ++round)
        for (glm::ivec2 s : sizes) {
            if (!atlas.place(s.x, s.y, at)) continue;
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + s.x <= 64 && at.y + s.y <= 64);
            // Two rectangles overlap when they do so across and down at once; this compares the
            // new place with all those given out before.
            for (const auto& [p, q] : placed)
                ASSERT_FALSE(at.x < p.x + q.x && p.x < at.x + s.x && at.y < p.y + q.y && p.y < at.y + s.y)
                    << "overlap at " << at.x << "," << at.y;
            placed.push_back({at, s});
        }
    EXPECT_FALSE(atlas.place(60, 60, at)) << "full";
    EXPECT_FALSE(atlas.place(64, 4, at)) << "wider than the atlas with its gap";
    // Clearing forgets every place given out, so positions held from before are no longer valid.
    // The next entry starts at the corner again.
    atlas.clear();
    EXPECT_TRUE(atlas.place(60, 60, at));
    EXPECT_EQ(at, glm::ivec2(0, 0));
    // Entries of different heights share rows: two half-height ones beside a tall one, and a
    // narrow one in the gap left over them.
    AtlasPacker wide(64, 32);
    const struct {
        // A gap of one texel after each entry makes these fill the atlas exactly: 31 + 1 puts the
        // second at x = 32, 15 + 1 puts the third at y = 16, and 32 + 20 + 1 puts the last at x =
        // 53. With gaps they cover 1024 + 512 + 336 + 176 = 2048 texels, all of 64 x 32, so not
        // even 1 x 1 is left.
        glm::ivec2 size, at;
    } fits[] = {{{31, 31}, {0, 0}}, {{31, 15}, {32, 0}}, {{20, 15}, {32, 16}}, {{10, 15}, {53, 16}}};
    for (const auto& f : fits) {
        ASSERT_TRUE(wide.place(f.size.x, f.size.y, at)) << f.size.x << "x" << f.size.y;
        EXPECT_EQ(at, f.at) << f.size.x << "x" << f.size.y;
    }
    EXPECT_FALSE(wide.place(1, 1, at)) << "full";
}

TEST(HalveImage, AveragesEachTwoByTwoAndKeepsOddEdges) {
    // 3 x 2, two channels: the odd last column halves into nothing of its own.
    const std::vector<uint8_t> px = {0, 10, 100, 20, 7, 7, 200, 30, 100, 40, 9, 9};
    const auto half = halveImage(px, 3, 2, 2);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_EQ(half[0], 100);  // (0 + 100 + 200 + 100) / 4
    EXPECT_EQ(half[1], 25);   // (10 + 20 + 30 + 40) / 4
    // Halving 1 would give 0. Holding at one pixel lets a chain of ever smaller images end in a
    // real one.
    EXPECT_EQ(halveImage({255, 255, 255, 255}, 1, 1, 4).size(), 4u) << "one pixel stays one pixel";
    // Two bytes where 4 x 4 x 4 = 64 are announced. The result still has the halved size, 2 x 2 x
    // 4 = 16 bytes.
    EXPECT_EQ(halveImage({1, 2}, 4, 4, 4).size(), 16u) << "too short an input gives a blank, not a read past its end";
}

TEST(Sky, ZenithAboveHorizonLevelMeadowBelowGlowTowardsTheSun) {
    const glm::vec3 sun = glm::normalize(glm::vec3(1, 0.3f, 0));
    const glm::vec3 up = skyColour({0, 1, 0}, sun), level = skyColour({0, 0, 1}, sun), down = skyColour({0, -1, 0}, sun);
    // Blue less red measures how deep the blue is, whatever the brightness.
    EXPECT_GT(up.b - up.r, level.b - level.r) << "deeper blue overhead";
    EXPECT_GT(down.g, down.b) << "green below the horizon";
    // The second direction works out as (-x, y, -z) of the sun: the same height on the opposite
    // side. Height therefore can't explain the difference in red, just the nearness of the sun.
    const glm::vec3 towards = skyColour(sun, sun), away = skyColour(-glm::vec3(sun.x, -sun.y, sun.z), sun);
    EXPECT_GT(towards.r, away.r);
    // The zero vectors come last because normalising them gives NaN. NaN fails every one of these
    // comparisons, so the range check catches that as well.
    for (const glm::vec3& c : {up, level, down, towards, skyColour({0, 0, 0}, {0, 0, 0})})
        EXPECT_TRUE(c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1);
}

TEST(Sky, SkippedOnlyWhenTheGroundFillsEveryRayNearerThanTheDome) {
    auto view = [](glm::vec3 eye, glm::vec3 at) {
        return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 500.0f) * glm::lookAt(eye, at, glm::vec3(0, 1, 0));
    };
    // The answer is yes only if the rays to the edges of the view hit the ground disc, and nearer
    // than the dome of 450. From 400 up, the middle ray travels 400, but one to a corner about
    // 1.54 times as far, some 618. From (0, 20, -20) the upper corner rays land about 88 from the
    // middle: inside 470, outside 15.
    struct Case {
        const char* what;
        glm::vec3 eye, at;
        float groundRadius;
        bool hidden;
    } cases[] = {
        {"looking down at the meadow", {0, 20, -20}, {0, 0, 0}, 470.0f, true},
        {"looking at the horizon", {0, 2, -20}, {0, 2, 10}, 470.0f, false},
        {"straight up", {0, 2, 0}, {0, 50, 0.1f}, 470.0f, false},
        {"below the ground", {0, -1, -20}, {0, -5, 0}, 470.0f, false},
        {"past the edge of a small ground", {0, 20, -20}, {0, 0, 0}, 15.0f, false},
        {"the ground far below, met only beyond the dome", {0, 400, 0}, {0, 0, 1}, 2000.0f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(groundHidesSky(view(c.eye, c.at), glm::vec3(0), c.groundRadius, 450.0f), c.hidden) << c.what;
}

TEST(FarMeadow, CutWhereTheDistanceAlongEachEdgeReachesTheFogAndOnlyWhatIsInView) {
    // Looking down -z from the origin; faces on the ground plane y = -1, fog from 10 on.
    const Frustum f(glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                    glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
    auto face = [](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        MeshData m;
        for (glm::vec3 p : {a, b, c}) m.vertices.push_back({p, {0, 1, 0}, glm::vec4(1.0f), {0, 0}});
        m.indices = {0, 1, 2};
        return m;
    };
    struct Case {
        const char* what;
        MeshData mesh;
        size_t corners, faces;
    } cases[] = {
        {"wholly nearer", face({-1, -1, -2}, {1, -1, -2}, {0, -1, -5}), 0, 0},
        {"wholly past, kept whole", face({-1, -1, -20}, {1, -1, -20}, {0, -1, -30}), 3, 1},
        {"one corner past: a smaller face", face({-1, -1, -5}, {1, -1, -5}, {0, -1, -20}), 3, 1},
        {"two corners past: four corners in two faces", face({-1, -1, -5}, {1, -1, -20}, {-1, -1, -20}), 4, 2},
        {"past but behind the eye", face({-1, -1, 20}, {1, -1, 20}, {0, -1, 30}), 0, 0},
        {"a corner out of range is skipped", face({-1, -1, -20}, {1, -1, -20}, {0, -1, -30}), 0, 0},
    };
    // Without this the face is the same as in the second case, which is kept whole; the missing
    // vertex 7 is thus the one reason for it to go.
    cases[5].mesh.indices = {0, 1, 7};
    const glm::mat4 world(1.0f);
    for (auto& c : cases) {
        MeshData out;
        // The output is emptied by the call, not added to: a vertex left behind would make each of
        // the counts below one too many.
        out.vertices.push_back({});  // what was there goes
        cutPast(c.mesh, world, glm::vec3(0), 10.0f, f, out);
        ASSERT_EQ(out.vertices.size(), c.corners) << c.what;
        EXPECT_EQ(out.indices.size(), c.faces * 3) << c.what;
        for (const Vertex& v : out.vertices) {
            // Each corner carries its distance; a cut corner is exactly at the fog's start.
            const float d = glm::length(v.position);
            EXPECT_GE(v.uv.x, 10.0f - 1e-4f) << c.what;
            // A corner that was not cut has to carry its real distance from the eye. For a cut
            // corner the test asks for the value 10 itself, and does not compare it with the
            // length of its position.
            if (std::abs(v.uv.x - 10.0f) > 1e-4f) {
                EXPECT_NEAR(v.uv.x, d, 1e-4f) << c.what;
            }
            EXPECT_NEAR(v.position.y, -1.0f, 1e-5f) << c.what;
        }
        for (uint32_t i : out.indices) EXPECT_LT(i, out.vertices.size()) << c.what;
    }
    // Placed by its world transform: moved 15 along -z, the nearer face is wholly past the fog.
    MeshData out;
    // The shift puts the corners at z = -17 and -20, so all are beyond 10. Distances must be taken
    // after the transform: the mesh's own coordinates are nearer than that, which gave nothing in
    // the first case.
    cutPast(cases[0].mesh, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -15)), glm::vec3(0), 10.0f, f, out);
    EXPECT_EQ(out.vertices.size(), 3u);
}

TEST(Meshes, EveryNamedModelIsWellFormedNearAndFar) {
    // The bounds of a mesh. They start from the first vertex, so the mesh must not be empty; the
    // check for that comes first in the loop below.
    auto box = [](const MeshData& m, glm::vec3& lo, glm::vec3& hi) {
        lo = hi = m.vertices[0].position;
        for (const auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    };
    for (const auto& name : modelNames()) {
        if (name == "sky" || name == "girl") continue;  // drawn another way
        const MeshData near = buildModel(name), far = buildModel(name, Detail::Far);
        for (const MeshData* m : {&near, &far}) {
            ASSERT_FALSE(m->empty()) << name;
            EXPECT_EQ(m->indices.size() % 3, 0u) << name;
            for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size()) << name;
            for (const auto& v : m->vertices) {
                // Adding the three parts tests them at once: a NaN or an infinity in one makes the
                // sum not finite.
                ASSERT_TRUE(std::isfinite(v.position.x + v.position.y + v.position.z)) << name;
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
            }
        }
        // Far: never more faces, and the same thing in the same place, about as large.
        EXPECT_LE(far.indices.size(), near.indices.size()) << name;
        // Near and far models replace each other as the camera moves. A shifted middle or another
        // size would show as a jump, so the middle may move by a fifth of the largest side at
        // most, and the far model must keep seven tenths of it.
        glm::vec3 nlo, nhi, flo, fhi;
        box(near, nlo, nhi);
        box(far, flo, fhi);
        const glm::vec3 size = nhi - nlo;
        const float across = std::max({size.x, size.y, size.z});
        EXPECT_LE(glm::length((flo + fhi) - (nlo + nhi)) * 0.5f, across * 0.2f) << name;
        EXPECT_GE(std::max({fhi.x - flo.x, fhi.y - flo.y, fhi.z - flo.z}), across * 0.7f) << name;
    }
    // Times 4 against times 3 asks for less than three quarters of the near faces in whole
    // numbers. The loop above allows an equal count, which is enough for plain models but would
    // gain nothing for these.
    for (const char* name : {"tree", "rock", "reed", "bush", "sphere"})
        EXPECT_LT(buildModel(name, Detail::Far).indices.size() * 4, buildModel(name).indices.size() * 3) << name;
    EXPECT_EQ(buildModel("no such thing").indices.size(), makeBox().indices.size());
    EXPECT_FALSE(isKnownModel("dragon"));
    const auto girl = buildGirlParts();
    ASSERT_EQ(girl.size(), size_t(GirlPart::Count));
    for (const auto& p : girl) EXPECT_FALSE(p.mesh.empty());
}

TEST(Meshes, ClosedShapesFaceOutwardAndDiscsFaceUp) {
    // Back faces are culled: a triangle wound the wrong way would vanish on screen.
    for (const MeshData& m : {makeBox(), makeSphere(), makeCylinder(), makeCone()}) {
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                            c = m.vertices[m.indices[i + 2]].position;
            // These shapes are convex and centred on the origin, so the way from the origin to a
            // triangle's middle points outward. A normal that goes along with it faces out.
            const glm::vec3 n = glm::cross(b - a, c - a);
            // Where a ring of vertices shrinks to a point, some triangles have no area and so no
            // direction to judge.
            if (glm::length(n) < 1e-7f) continue;  // the poles' slivers
            EXPECT_GE(glm::dot(n, (a + b + c) / 3.0f), 0.0f);
        }
    }
    const MeshData disc = makeDisc(12, 3, 1.0f);
    for (size_t i = 0; i < disc.indices.size(); i += 3) {
        const glm::vec3 a = disc.vertices[disc.indices[i]].position, b = disc.vertices[disc.indices[i + 1]].position,
                        c = disc.vertices[disc.indices[i + 2]].position;
        // A disc is flat and has no outside to measure from, so the height of the normal is
        // checked: it is to be seen from above.
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << i;
    }
}

// Where a world point lands on screen, in normalised device coordinates (y up).
glm::vec2 onScreen(const Camera& cam, glm::vec3 p) {
    // This uses the camera's own matrices, so a mirrored view shows up here as it would on screen.
    // The point must be in front of the camera: behind it w changes sign and the division would
    // swap left and right.
    const glm::vec4 c = cam.projection() * cam.view() * glm::vec4(p, 1.0f);
    return glm::vec2(c) / c.w;
}

TEST(LeftHandedView, PlusXIsRightLookingAlongPlusZ) {
    const glm::vec3 girl{2.0f, 0.0f, -3.0f};
    struct Case {
        const char* name;
        glm::vec3 eye, euler, step;  // euler in degrees; step from the girl
        glm::vec2 side;              // which way the step moves her on screen
    };
    // The world is left-handed, so turning round swaps which x is to the right: looking along +z
    // it is +x, and the follow camera at yaw 180 has -x there. One reversed sign in the view
    // matrix would make the joystick walk her the wrong way.
    const Case cases[] = {
        // The follow camera: behind her at +z, looking towards -z and a little down.
        {"follow, joystick right (-x)", {2, 6, 7}, {30, 180, 0}, {-1, 0, 0}, {1, 0}},
        {"follow, joystick left (+x)", {2, 6, 7}, {30, 180, 0}, {1, 0, 0}, {-1, 0}},
        {"follow, up is up", {2, 6, 7}, {30, 180, 0}, {0, 1, 0}, {0, 1}},
        {"looking along +z", {2, 1, -13}, {0, 0, 0}, {1, 0, 0}, {1, 0}},
        {"looking along +x, -z is right", {-8, 1, -3}, {0, 90, 0}, {0, 0, -1}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime rt;
        auto& o = rt.create("camera");
        o.setPosition(c.eye);
        o.setRotation(fromEulerDegrees(c.euler));
        const Camera& cam = o.addPart<Camera>();
        const glm::vec2 at = onScreen(cam, girl), moved = onScreen(cam, girl + c.step);
        ASSERT_LT(std::abs(at.x), 1.0f);  // she is in view
        if (c.side.x != 0.0f) {
            // The product with the side's sign is positive when she moves the expected way,
            // whichever that is; 0.05 is a visible amount, above rounding. A side of 0 means that
            // axis is not judged.
            EXPECT_GT((moved.x - at.x) * c.side.x, 0.05f);
        }
        if (c.side.y != 0.0f) {
            EXPECT_GT((moved.y - at.y) * c.side.y, 0.05f);
        }
    }
}

TEST(LeftHandedView, OutsideFacesWindClockwiseAndCardsReadFromBothSides) {
    // The letter card faces +z. Seen from its front it winds clockwise on screen, which the
    // renderer counts as front-facing; its glyph must then run left to right as drawn. From
    // behind it winds anticlockwise (back-facing), and the card shader turns u round, so u
    // must run right to left there.
    const MeshData card = buildModel("letter");
    ASSERT_GE(card.indices.size(), 3u);
    for (float yaw : {180.0f, 0.0f}) {
        SCOPED_TRACE(yaw);
        Runtime rt;
        auto& o = rt.create("camera");
        // The camera stands 6 away on the side it looks from: at yaw 180 on +z, facing the card's
        // front, and at yaw 0 on -z, behind it.
        o.setPosition({0, 0, yaw == 180.0f ? 6.0f : -6.0f});
        o.setRotation(fromEulerDegrees({0, yaw, 0}));
        const Camera& cam = o.addPart<Camera>();
        const Vertex& a = card.vertices[card.indices[0]];
        const Vertex& b = card.vertices[card.indices[1]];
        const Vertex& c = card.vertices[card.indices[2]];
        const glm::vec2 pa = onScreen(cam, a.position), pb = onScreen(cam, b.position), pc = onScreen(cam, c.position);
        // Twice the signed area of the triangle on screen. As y runs up here, anticlockwise is
        // positive and clockwise negative.
        const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
        const bool frontFacing = area < 0.0f;  // clockwise
        EXPECT_EQ(frontFacing, yaw == 180.0f);
        // u against screen x over every vertex pair that differs in u.
        for (const Vertex& v : card.vertices)
            for (const Vertex& w : card.vertices) {
                // Takes each pair once, from the smaller u to the larger, so the sign of dx alone
                // tells which way the glyph runs.
                if (v.uv.x >= w.uv.x) continue;
                const float dx = onScreen(cam, w.position).x - onScreen(cam, v.position).x;
                if (frontFacing) {
                    EXPECT_GT(dx, 0.0f);
                } else {
                    EXPECT_LT(dx, 0.0f);
                }
            }
    }
}

TEST(Figures, EveryCreatureIsWellFormedAndPosable) {
    for (int i = 0; i < int(Creature::Count); ++i) {
        const auto c = Creature(i);
        SCOPED_TRACE(i);
        const auto parts = buildFigure(c);
        const auto far = buildFigure(c, Detail::Far);
        ASSERT_EQ(int(parts.size()), figurePartCount(c));
        // The limit bounds every figure, near or far, since the two must have the same number of
        // parts.
        ASSERT_LE(parts.size(), size_t(kMaxFigureParts));
        // The far figure: the same parts on the same joints, in the same place, with fewer faces.
        ASSERT_EQ(far.size(), parts.size());
        size_t nearFaces = 0, farFaces = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            for (const auto* p : {&parts[k], &far[k]}) {
                ASSERT_FALSE(p->mesh.empty());
                for (uint32_t v : p->mesh.indices) ASSERT_LT(v, p->mesh.vertices.size());
                for (const auto& v : p->mesh.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
            }
            // One pose drives both versions of a figure, so part k must turn about the same joint
            // in each; otherwise a limb would come away from the body at a distance.
            EXPECT_EQ(far[k].joint, parts[k].joint);
            auto box = [](const MeshData& m, glm::vec3& lo, glm::vec3& hi) {
                lo = hi = m.vertices[0].position;
                for (const auto& v : m.vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
            };
            glm::vec3 nlo, nhi, flo, fhi;
            box(parts[k].mesh, nlo, nhi);
            box(far[k].mesh, flo, fhi);
            const glm::vec3 centreShift = glm::abs((flo + fhi) - (nlo + nhi)) * 0.5f, size = nhi - nlo;
            const float across = std::max({size.x, size.y, size.z});
            for (int a = 0; a < 3; ++a) EXPECT_LE(centreShift[a], across * 0.25f) << "part " << k;
            nearFaces += parts[k].mesh.indices.size() / 3;
            farFaces += far[k].mesh.indices.size() / 3;
        }
        // Fewer than two thirds of the near faces, counted over the whole figure, so that a single
        // small part may keep all of its own.
        EXPECT_LT(farFaces * 3, nearFaces * 2);
        // Any state, any time, even none: finite matrices, one per part.
        for (const char* state : {"", "Idle", "Jump", "kitRun", "fly", "fly 0", "Smashed", "no such"})
            for (float nt : {0.0f, 0.5f, 1.0f, 37.25f, 1e9f, -2.0f, std::nanf("")}) {
                // Huge, negative and NaN times and unknown states all have to give a full set of
                // matrices, since a creature is still drawn when its animation has gone astray or
                // has no state yet.
                const FigurePose pose = figurePose(c, state, nt);
                ASSERT_EQ(pose.count, figurePartCount(c));
                for (int k = 0; k < pose.count; ++k)
                    for (int col = 0; col < 4; ++col)
                        for (int row = 0; row < 4; ++row)
                            ASSERT_TRUE(std::isfinite(pose.parts[size_t(k)][col][row])) << state << " " << nt;
            }
    }
    Creature c;
    for (const char* model : {"frog", "kitty", "bird", "butterfly"}) EXPECT_TRUE(creatureFor(model, c)) << model;
    EXPECT_FALSE(creatureFor("girl", c));
    // Names are matched exactly, capitals included. The girl is left out because she has poses of
    // her own.
    EXPECT_FALSE(creatureFor("Frog", c));
}

TEST(Figures, EachStateMovesItsOwnParts) {
    // A point on one part, posed in a state, against the same point in a reference pose.
    struct Case {
        const char* name;
        Creature creature;
        const char* state;
        float nt;
        const char* refState;
        float refNt;
        int part;
        glm::vec3 point, direction;  // part-local point; figure-space direction
        float atLeast;
    };
    // Limbs that swing are compared with the same state half a cycle later, at the other extreme,
    // so the difference is the full swing; single movements are compared with standing still. The
    // thresholds are lower limits, which leaves room to adjust a pose without touching the test.
    const Case cases[] = {
        {"frog leaps", Creature::Frog, "Jump", 0.55f, "Idle", 0.0f, frog::Body, {0, 0, 0}, {0, 1, 0}, 0.15f},
        {"frog's tongue shoots out", Creature::Frog, "Tongue", 0.5f, "Idle", 0.0f, frog::Tongue, {0, 0, 1}, {0, 0, 1}, 0.25f},
        {"frog sits low to swim", Creature::Frog, "Swim", 0.3f, "Idle", 0.0f, frog::Body, {0, 0, 0}, {0, -1, 0}, 0.04f},
        {"frog kicks while swimming", Creature::Frog, "Swim", 0.25f, "Swim", 0.75f, frog::HindLeft, {0, -0.075f, 0.09f}, {0, 0, -1}, 0.05f},
        {"smashed frog is flat", Creature::Frog, "Smashed", 1.0f, "Idle", 0.0f, frog::Body, {0, 0.075f, 0}, {0, -1, 0}, 0.1f},
        {"frog crawls, legs swap", Creature::Frog, "Crawl", 0.25f, "Crawl", 0.75f, frog::FrontLeft, {0, -0.07f, 0}, {0, 0, -1}, 0.03f},
        {"frog leans left into a left turn", Creature::Frog, "TurnLeft", 0.5f, "Idle", 0.0f, frog::Body, {0, 0.1f, 0}, {-1, 0, 0}, 0.01f},
        {"frog leans right into a right turn", Creature::Frog, "TurnRight", 0.5f, "Idle", 0.0f, frog::Body, {0, 0.1f, 0}, {1, 0, 0}, 0.01f},
        {"kitty jumps", Creature::Kitty, "kitJump", 0.5f, "kitIdle", 0.0f, kitty::Body, {0, 0, 0}, {0, 1, 0}, 0.2f},
        {"kitty runs, front legs swap", Creature::Kitty, "kitRun", 0.25f, "kitRun", 0.75f, kitty::FrontLeft, {0, -0.15f, 0}, {0, 0, 1}, 0.1f},
        {"kitty's tail sways", Creature::Kitty, "kitIdle", 0.25f, "kitIdle", 0.75f, kitty::Tail, {0, 0.3f, 0}, {-1, 0, 0}, 0.1f},
        {"bird pecks", Creature::Bird, "peck", 0.25f, "Idle", 0.0f, bird::Head, {0, 0.03f, 0.12f}, {0, -1, 0}, 0.04f},
        {"bird sings, beak up", Creature::Bird, "sing", 0.0f, "Idle", 0.0f, bird::Head, {0, 0.03f, 0.12f}, {0, 1, 0}, 0.03f},
        {"bird ruffles, puffed up", Creature::Bird, "ruffle", 0.5f, "Idle", 0.0f, bird::Body, {0, 0.06f, 0}, {0, 1, 0}, 0.005f},
        {"bird spreads its wings to fly", Creature::Bird, "fly", 0.0f, "Idle", 0.0f, bird::WingLeft, {-0.16f, 0, 0}, {-1, 0, 0}, 0.1f},
        {"bird flaps", Creature::Bird, "fly", 0.25f, "fly", 0.75f, bird::WingRight, {0.16f, 0, 0}, {0, 1, 0}, 0.15f},
        {"bird tucks its legs in flight", Creature::Bird, "fly", 0.0f, "Idle", 0.0f, bird::Legs, {0, -0.08f, 0}, {0, 0, -1}, 0.05f},
        {"bird reaches down to land", Creature::Bird, "landing", 0.1f, "fly", 0.0f, bird::Legs, {0, -0.08f, 0}, {0, 0, 1}, 0.05f},
        {"butterfly flaps", Creature::Butterfly, "fly 0", 0.25f, "fly 0", 0.75f, butterfly::WingLeft, {-0.1f, 0, 0}, {0, 1, 0}, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FigurePose a = figurePose(c.creature, c.state, c.nt), b = figurePose(c.creature, c.refState, c.refNt);
        // The point is given in the part's own space, and the part's matrix carries it into the
        // figure's. Points away from the joint, such as a wing tip, show turning as well as
        // shifting.
        const glm::vec3 pa(a.parts[size_t(c.part)] * glm::vec4(c.point, 1.0f));
        const glm::vec3 pb(b.parts[size_t(c.part)] * glm::vec4(c.point, 1.0f));
        EXPECT_GT(glm::dot(pa - pb, c.direction), c.atLeast);
    }
    // The tongue shows only while it is out; a state the figure does not know stands at rest.
    EXPECT_FALSE(figurePose(Creature::Frog, "Idle", 0.5f).shown(frog::Tongue));
    EXPECT_TRUE(figurePose(Creature::Frog, "Tongue", 0.5f).shown(frog::Tongue));
    // At the end of the state the tongue is hidden again, so the change to the next state doesn't
    // make it vanish while it is still out.
    EXPECT_FALSE(figurePose(Creature::Frog, "Tongue", 1.0f).shown(frog::Tongue));
    EXPECT_TRUE(figurePose(Creature::Frog, "Idle", 0.5f).shown(frog::Body));
    // "Jump" is the frog's name for it; the kitty's is "kitJump". The two poses must be exactly
    // equal, time included: an unknown state does not move at all.
    const FigurePose rest = figurePose(Creature::Kitty, "", 0.0f), odd = figurePose(Creature::Kitty, "Jump", 0.5f);
    for (int k = 0; k < rest.count; ++k) EXPECT_EQ(rest.parts[size_t(k)], odd.parts[size_t(k)]);
}

TEST(Figures, ControllerIsFoundUpTheTree) {
    Runtime rt;
    auto graph = std::make_shared<AnimationGraph>();
    graph->defaultState = "Idle";
    graph->states.push_back({"Idle", 1.0f, true, 1.0f, {}});
    SceneObject& root = rt.create("frog");
    auto& own = root.addPart<AnimationController>();
    own.graph = graph;
    SceneObject& body = rt.create("frogsBody", &root);
    SceneObject& look = rt.create("look", &body);
    // The figure's visible object sits two levels below the one with the controller, so the search
    // climbs through the parents. It starts at the object itself, as the next line shows.
    EXPECT_EQ(animationFor(look), &own);
    EXPECT_EQ(animationFor(root), &own);
    // The nearest one with a graph wins; one without a graph poses nothing.
    auto& empty = body.addPart<AnimationController>();
    // The new controller on the body is nearer but has no graph, so it is passed over and the
    // root's still counts. Once it has a graph, the same call finds it instead: the answer depends
    // on the state at the time and should not be kept.
    EXPECT_EQ(animationFor(look), &own);
    empty.graph = graph;
    EXPECT_EQ(animationFor(look), &empty);
    EXPECT_EQ(animationFor(rt.create("alone")), nullptr);
}

TEST(Figures, SharedMaterialTintsTheRenderer) {
    Runtime rt;
    auto& r = rt.create("frogsBody").addPart<Renderer>();
    r.colour = {0.1f, 0.2f, 0.3f, 1.0f};
    EXPECT_EQ(tintOf(r), r.colour);
    r.sharedMaterial = makeMaterial("frogYellow", {1.0f, 0.9f, 0.2f, 1.0f});
    // The material's colour replaces the renderer's and is not multiplied with it; a product would
    // give 0.1 for red and not 1.0.
    EXPECT_EQ(tintOf(r), glm::vec4(1.0f, 0.9f, 0.2f, 1.0f));
}

TEST(EffectLooks, SplashDropsRiseAndFallBackInAWideningRing) {
    for (int i = 0; i < kSplashDrops; ++i) {
        SCOPED_TRACE(i);
        SplashDrop start, middle, end, gone;
        ASSERT_TRUE(splashDrop(i, 0.0f, 1.0f, start));
        ASSERT_TRUE(splashDrop(i, 0.5f, 1.0f, middle));
        ASSERT_TRUE(splashDrop(i, 0.99f, 1.0f, end));
        EXPECT_NEAR(start.offset.y, 0.0f, 1e-4f);
        EXPECT_GT(middle.offset.y, 0.2f);
        EXPECT_LT(end.offset.y, 0.03f);
        // The distance from the middle of the splash seen from above. Height is left out, since it
        // rises and falls while this one grows throughout.
        auto across = [](const SplashDrop& d) { return glm::length(glm::vec2(d.offset.x, d.offset.z)); };
        EXPECT_GT(across(middle), across(start));
        EXPECT_GT(across(end), across(middle));
        EXPECT_GT(middle.size, 0.0f);
        // The age runs from 0 up to but not including the duration. A duration of 0 and an age of
        // NaN also count as over, so there is no division by zero and no drop at an undefined
        // place.
        EXPECT_FALSE(splashDrop(i, 1.0f, 1.0f, gone));
        EXPECT_FALSE(splashDrop(i, -0.1f, 1.0f, gone));
        EXPECT_FALSE(splashDrop(i, 0.1f, 0.0f, gone));
        EXPECT_FALSE(splashDrop(i, std::nanf(""), 1.0f, gone));
    }
    SplashDrop d;
    // Valid drops are 0 to kSplashDrops - 1; an index outside returns false and does not wrap
    // round to another drop.
    EXPECT_FALSE(splashDrop(kSplashDrops, 0.5f, 1.0f, d));
    EXPECT_FALSE(splashDrop(-1, 0.5f, 1.0f, d));

    GutsLook early, full, fading, over;
    // The spread grows first and has reached its full 1.0 by 0.5 s of 1.5, with the colour still
    // solid. Fading comes towards the end: at 1.4 s less than half of it is left.
    ASSERT_TRUE(gutsLook(0.02f, 1.5f, early));
    ASSERT_TRUE(gutsLook(0.5f, 1.5f, full));
    ASSERT_TRUE(gutsLook(1.4f, 1.5f, fading));
    EXPECT_LT(early.spread, full.spread);
    EXPECT_FLOAT_EQ(full.spread, 1.0f);
    EXPECT_FLOAT_EQ(full.alpha, 1.0f);
    EXPECT_LT(fading.alpha, 0.5f);
    EXPECT_FALSE(gutsLook(1.5f, 1.5f, over));
    EXPECT_FALSE(gutsLook(0.1f, -1.0f, over));
}

TEST(Pictures, RowsFlipAndBadFilesFailInOneLine) {
    std::vector<uint8_t> px = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};  // 1 x 3
    // A row is four bytes per pixel. With three rows the outer two change places and the middle
    // one stays.
    flipRows(px, 1, 3);
    EXPECT_EQ(px, (std::vector<uint8_t>{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
    std::vector<uint8_t> odd = {9, 9, 9, 9};
    // 5 x 5 pixels would need 100 bytes and there are 4, so swapping rows would run past the end
    // of the buffer.
    flipRows(odd, 5, 5);  // too small for its size: left alone
    EXPECT_EQ(odd, (std::vector<uint8_t>{9, 9, 9, 9}));

    std::string error;
    // The pixels fit the size here, 2 x 2 x 4 = 16 bytes, so the folder that doesn't exist is the
    // one reason to fail. The message has to name the screenshot and stay on one line.
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", std::vector<uint8_t>(16, 255), 2, 2, error));
    EXPECT_NE(error.find("screenshot"), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The other way round: the path could be written but there are no pixels. The size has to be
    // checked before the buffer is read.
    EXPECT_FALSE(writePng("/tmp/never.png", {}, 2, 2, error));

    const std::string file = ::testing::TempDir() + "pw_flip.png";
    // A good picture must succeed with the same call, otherwise the refusals above would prove
    // nothing.
    ASSERT_TRUE(writePng(file, std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4, error)) << error;
    std::remove(file.c_str());
}

}  // namespace
}  // namespace pw
