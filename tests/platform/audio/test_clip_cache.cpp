// The scene's clips made on a thread of their own and kept on disk between runs; the two
// fonts resized rather than opened again for every size.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "content/clips.h"
#include "platform/audio/speech.h"
#include "platform/audio/synth.h"
#include "platform/text/text.h"

namespace pw {
namespace {

// Drives the prepared clip provider through whole runs against a folder of its own and checks what
// a later run finds there. The usual pattern is to build a provider, let it go, look at or alter
// the one file it left, then build another with the same request and compare. One helper compares
// a provider's clips with freshly made ones, another joins all their samples so that two runs can
// be compared exactly. The last two tests stand apart: one sets environment variables to check the
// default folder, the other compares text bitmaps across font sizes.
const std::vector<std::string> kWords = {"", "cat", "apple", "communication"};

// A folder that can't be opened gives an empty list, the same as an empty one. Names come in
// whatever order readdir returns them, so the tests assert that there is exactly one file before
// they use the first.
std::vector<std::string> cacheFiles(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return out;
}

// A file that can't be opened reads as an empty string, so callers check the size before they
// index into it.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces whatever the file held. The stream is a temporary, so the bytes are flushed and the
// file closed by the end of the statement, before a provider opens it.
void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class ClipCache : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's folders. The
    // last two levels, a/b, don't exist after the removal, so the provider has to create the
    // parents as well.
    void SetUp() override {
        dir = ::testing::TempDir() + "pw_clip_cache_" + std::to_string(getpid()) + "/a/b";
        std::system(("rm -rf " + ::testing::TempDir() + "pw_clip_cache_" + std::to_string(getpid())).c_str());
    }
    void TearDown() override {
        std::system(("rm -rf " + ::testing::TempDir() + "pw_clip_cache_" + std::to_string(getpid())).c_str());
    }
    // espeak-ng's output shifts a little with what it spoke before, so spoken clips are
    // compared with the provider that speaks on request by length; synthesised ones exactly.
    static void expectTheSceneClips(ClipProvider& p) {
        auto fresh = makeSpeechClipProvider(girlVoiceLines());
        for (size_t n = 0; n < kWords.size(); ++n) {
            ClipRef a = p.word(int(n), kWords[n]), b = fresh->word(int(n), kWords[n]);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->name, b->name);
            EXPECT_EQ(a->rate, 22050);
            EXPECT_EQ(a->kind, SoundKind::Speech) << "the mix keeps words on top, also read from the file";
            // A tenth of the length plus 10 ms: a word of 0.5 s may differ by 0.06 s. The fixed
            // part keeps very short clips from failing on a few samples.
            EXPECT_NEAR(a->length(), b->length(), 0.1f * b->length() + 0.01f) << kWords[n];
            // Word 0 is the empty text, which must still give a clip but has nothing to be heard.
            if (n > 0) {
                EXPECT_GT(rms(*a), 0.02f) << kWords[n];
            }
        }
        for (char c : {'a', 'q', 'z'}) {
            EXPECT_NEAR(p.letter(c)->length(), fresh->letter(c)->length(), 0.1f) << c;
            EXPECT_GT(rms(*p.letter(c)), 0.02f) << c;
            EXPECT_EQ(p.letter(c)->kind, SoundKind::Speech) << c;
        }
        for (const std::string name : {"music", "splash", "initMusic"}) {
            EXPECT_EQ(p.named(name)->samples(), synthesiseClip(name)->samples()) << name;
            EXPECT_EQ(p.named(name)->kind, synthesiseClip(name)->kind) << name;
        }
        EXPECT_GT(rms(*p.named("hello")), 0.02f);
        EXPECT_EQ(p.named("hello")->kind, SoundKind::Speech);
    }
    // Every sample of the clips a scene asks for, in one list.
    static AudioClip::Samples everything(ClipProvider& p) {
        // The order is fixed, words by number, then a to z, then the synthesiser's names, so the
        // lists of two providers given the same words line up sample for sample.
        AudioClip::Samples all;
        auto add = [&](const ClipRef& c) { all.insert(all.end(), c->samples().begin(), c->samples().end()); };
        for (size_t n = 0; n < kWords.size(); ++n) add(p.word(int(n), kWords[n]));
        for (char c = 'a'; c <= 'z'; ++c) add(p.letter(c));
        for (const auto& name : synthClipNames()) add(p.named(name));
        return all;
    }
    // The sum is kept in double, as a float would lose small squares over a long clip. An empty
    // clip counts as silent instead of dividing by zero.
    static float rms(const AudioClip& c) {
        double s = 0;
        for (size_t i = 0; i < c.frames(); ++i) s += double(c.sample(i)) * c.sample(i);
        return c.frames() == 0 ? 0.0f : float(std::sqrt(s / double(c.frames())));
    }
    std::string dir;
};

TEST_F(ClipCache, FirstRunWritesTheClipsAndTheNextReadsThem) {
    // Declared outside the block so that it outlives the first provider, which is destroyed before
    // the folder is listed.
    AudioClip::Samples made;
    {
        auto p = makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir);
        expectTheSceneClips(*p);
        made = everything(*p);
        // A word nobody prepared is still spoken.
        ClipRef late = p->word(9, "banana");
        ASSERT_TRUE(late);
        EXPECT_GT(late->frames(), 2000u);
        // Compares the two references, not the samples: asking twice must hand back the same clip
        // object.
        EXPECT_EQ(p->word(1, "cat"), p->word(1, "cat")) << "kept, not made again";
    }
    const auto files = cacheFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    // Spoken clips made a second time could differ slightly, so equality to the bit also shows
    // that they came from the file.
    EXPECT_TRUE(everything(*makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir)) == made) << "the same samples, to the bit";
    // The first clip's first sample, changed on disk, is what the next run plays: read, not remade.
    std::string bytes = readAll(files[0]);
    // Adds up to 38. The first clip's key is at byte 16, its rate at byte 30 and its first sample
    // at byte 38; a change to the file's layout has to be followed here and in the damaged-rate
    // case below.
    const size_t firstSample = 8 + 4 + 4 + 2 + 4 + std::strlen("letter a") + 4 + 4;
    ASSERT_GT(bytes.size(), firstSample + 2);
    // Makes sure that the first record is the letter a before it is patched; otherwise the marker
    // would land in some other clip.
    ASSERT_EQ(bytes.compare(8 + 4 + 4, 2, "la"), 0);
    const int16_t marker = 12345;
    std::memcpy(&bytes[firstSample], &marker, 2);
    writeAll(files[0], bytes);
    auto again = makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir);
    EXPECT_EQ(again->letter('a')->samples().at(0), marker);

    // Other words make another file, and the stale one goes; clips of the earlier file that
    // were never played still play what it held.
    ClipRef music = again->named("music"), hello = again->named("hello");
    // Both clips must still be without samples when the file is replaced, or the checks after it
    // would only see what was already in memory.
    ASSERT_FALSE(music->samplesMade());
    { makePreparedClipProvider(ClipRequest{{"", "dog"}, girlVoiceLines()}, dir)->word(1, "dog"); }
    const auto after = cacheFiles(dir);
    ASSERT_EQ(after.size(), 1u);
    // The file's name has to depend on the words asked for, so that a run with other words doesn't
    // take this one for its own.
    EXPECT_NE(after[0], files[0]);
    EXPECT_EQ(music->samples(), synthesiseClip("music")->samples());
    EXPECT_GT(rms(*hello), 0.02f);
}

TEST_F(ClipCache, CachedClipsKnowTheirLengthBeforeTheirSamples) {
    // Filled in the order words, music, q. The clips of the second run are collected in the same
    // order, because the two lists are matched by index.
    std::vector<std::pair<std::string, float>> lengths;
    {
        auto p = makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir);
        for (size_t n = 0; n < kWords.size(); ++n) lengths.emplace_back(kWords[n], p->word(int(n), kWords[n])->length());
        lengths.emplace_back("music", p->named("music")->length());
        lengths.emplace_back("q", p->letter('q')->length());
    }
    auto p = makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir);
    std::vector<ClipRef> clips;
    for (size_t n = 0; n < kWords.size(); ++n) clips.push_back(p->word(int(n), kWords[n]));
    clips.push_back(p->named("music"));
    clips.push_back(p->letter('q'));
    for (size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(lengths[i].first);
        // Has to come before the call to samples() below, which is what makes the clip read them.
        // The length is then checked again to show that reading doesn't change it.
        EXPECT_FALSE(clips[i]->samplesMade()) << "read from the cache: samples not read yet";
        EXPECT_EQ(clips[i]->length(), lengths[i].second);
        EXPECT_EQ(clips[i]->samples().size(), clips[i]->frames());
        EXPECT_EQ(clips[i]->length(), lengths[i].second);
    }
    // A file cut short after it was checked plays silence of the same length, not garbage.
    ClipRef hello = p->named("hello");
    const float helloLength = hello->length();
    const auto files = cacheFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    // 100 bytes end inside the first clip: its samples start at byte 38, so 31 of them remain and
    // nothing of "hello" does.
    ASSERT_EQ(::truncate(files[0].c_str(), 100), 0);
    EXPECT_EQ(hello->length(), helloLength);
    EXPECT_EQ(rms(*hello), 0.0f);
}

TEST_F(ClipCache, DamagedFilesAreMadeAgainAndRewritten) {
    { makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir)->letter('a'); }
    const auto files = cacheFiles(dir);
    ASSERT_EQ(files.size(), 1u);
    const std::string good = readAll(files[0]);
    ASSERT_GT(good.size(), 1000u);
    const int32_t badRate = 5;
    std::string withBadRate = good;
    // Byte 30, just past the eight letters of the name "letter a", is where the first clip's rate
    // is stored.
    std::memcpy(&withBadRate[8 + 4 + 4 + 2 + 4 + 8], &badRate, 4);
    // Each entry breaks one thing and leaves the rest as it was. The huge count is 0x7fffffff in
    // little-endian order; its length of 4 is given explicitly.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"bad magic", "XXXXXXXX" + good.substr(8)},
        {"huge count", good.substr(0, 8) + std::string("\xff\xff\xff\x7f", 4) + good.substr(12)},
        {"a rate no clip has", withBadRate},
        {"trailing junk", good + "junk"},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        // The request is the same each time, so the provider looks for its clips under this very
        // name and meets the damaged bytes.
        writeAll(files[0], bytes);
        AudioClip::Samples made;
        {
            auto p = makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir);
            expectTheSceneClips(*p);
            made = everything(*p);
        }
        // Rewritten whole: the next run reads back exactly what this one made.
        EXPECT_TRUE(everything(*makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, dir)) == made);
    }
}

TEST_F(ClipCache, NoWritableFolderStillGivesEveryClip) {
    // The same path as the root of the fixture's folder, but as a regular file, so no folder can
    // be created beneath it.
    const std::string file = ::testing::TempDir() + "pw_clip_cache_" + std::to_string(getpid());
    writeAll(file, "a file where the folder would go");
    auto p = makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, file + "/pondwords");
    expectTheSceneClips(*p);
    // An empty folder name must also give every clip.
    expectTheSceneClips(*makePreparedClipProvider(ClipRequest{kWords, girlVoiceLines()}, ""));
    std::remove(file.c_str());
}

TEST(ClipCacheDir, FollowsTheXdgRules) {
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied into strings because setenv and unsetenv may invalidate what getenv returned. The old
    // pointers are afterwards only tested for null, to tell unset from empty.
    const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    };
    // An absolute XDG_CACHE_HOME wins; a relative or empty one is passed over for HOME. With no
    // absolute path in either, the result is empty.
    for (const Case& c : std::vector<Case>{{"/x/cache", "/home/u", "/x/cache/pondwords"},
                                           {"relative/cache", "/home/u", "/home/u/.cache/pondwords"},
                                           {"", "/home/u", "/home/u/.cache/pondwords"},
                                           {nullptr, nullptr, ""},
                                           {nullptr, "not/absolute", ""}}) {
        // A null pointer stands for an unset variable, which setenv can't express, and which is a
        // different case from an empty value.
        c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(defaultClipCacheDir(), c.want) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    oldXdg ? setenv("XDG_CACHE_HOME", keepXdg.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    oldHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
}

TEST(TextSizes, ResizedFontsDrawAsFreshlyOpenedOnes) {
    TextShaper mixed, fresh;
    std::string error;
    ASSERT_TRUE(mixed.open(error)) << error;
    ASSERT_TRUE(fresh.open(error)) << error;
    const std::string text = "level 12 \xd9\x82\xd8\xb7\xd8\xa9";  // Latin, digits and Arabic
    // Goes down, up and back to 29, so a size is also drawn again after others have been used in
    // between.
    for (int size : {29, 12, 190, 29, 7}) {
        const TextBitmap a = mixed.render(text, size);
        TextShaper once;
        ASSERT_TRUE(once.open(error));
        const TextBitmap b = once.render(text, size);
        EXPECT_GT(a.width, 0) << size;
        EXPECT_EQ(a.width, b.width) << size;
        EXPECT_EQ(a.height, b.height) << size;
        EXPECT_TRUE(a.rgba == b.rgba) << size;
    }
    // Reopening lets go of the resized fonts and starts again.
    ASSERT_TRUE(mixed.open(error));
    EXPECT_TRUE(mixed.render(text, 40).rgba == fresh.render(text, 40).rgba);
}

}  // namespace
}  // namespace pw
