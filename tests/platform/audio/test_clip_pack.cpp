// The spoken clips as the browser's build gets them: packed at build time, 4-bit ADPCM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "content/clips.h"
#include "platform/audio/clip_pack.h"
#include "platform/audio/speech.h"

namespace pw {
namespace {

// Signal to noise in dB of `got` against `want`.
double snr(const std::vector<int16_t>& want, const std::vector<int16_t>& got) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        signal += double(want[i]) * want[i];
        noise += double(want[i] - got[i]) * (want[i] - got[i]);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

TEST(ClipPack, AdpcmKeepsSpeechClearAndTheLengthExact) {
    // A spoken word is what the pack carries; a sweep covers loud and quiet, low and high.
    auto word = makeSpeechClipProvider(girlVoiceLines())->word(0, "apple");
    std::vector<int16_t> sweep(22050);
    for (size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = int16_t(20000.0 * std::sin(double(i) * (0.01 + double(i) * 2e-5)) * (double(i) / sweep.size()));
    for (const std::vector<int16_t>* samples : {&word->samples(), static_cast<const std::vector<int16_t>*>(&sweep)}) {
        ASSERT_FALSE(samples->empty());
        const std::vector<uint8_t> codes = adpcmEncode(*samples);
        EXPECT_EQ(codes.size(), (samples->size() + 1) / 2);  // a quarter of 16-bit PCM
        const std::vector<int16_t> back = adpcmDecode(codes.data(), codes.size(), samples->size());
        ASSERT_EQ(back.size(), samples->size());
        EXPECT_GT(snr(*samples, back), 15.0);
    }
    // An odd count keeps its last sample.
    const std::vector<int16_t> three{1000, -1000, 1000};
    const auto codes = adpcmEncode(three);
    EXPECT_EQ(adpcmDecode(codes.data(), codes.size(), 3).size(), 3u);
}

TEST(ClipPack, RoundTripsEveryClipAndRefusesDamage) {
    std::vector<PackedClip> clips{{packedWordKey(3, "cat"), "word3", 22050, std::vector<int16_t>(1001, 500)},
                                  {packedLetterKey('q'), "letter q", 16000, {}},
                                  {packedNamedKey("cool"), "cool", 22050, std::vector<int16_t>(64, -300)},
                                  {packedNamedKey("music"), "music", 22050, {}}};
    // The synthesiser's clips go by length alone.
    clips[3].frames = 90000;
    clips[3].madeAtRunTime = true;
    const std::vector<uint8_t> bytes = encodeClipPack(clips);
    std::vector<PackedClip> back;
    ASSERT_TRUE(decodeClipPack(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.size(), clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(back[i].key, clips[i].key);
        EXPECT_EQ(back[i].name, clips[i].name);
        EXPECT_EQ(back[i].rate, clips[i].rate);
        EXPECT_EQ(back[i].samples.size(), clips[i].samples.size());
        EXPECT_EQ(back[i].madeAtRunTime, clips[i].madeAtRunTime);
    }
    EXPECT_EQ(back[0].key, "w3:cat");
    EXPECT_EQ(back[3].frames, 90000u);
    // The index alone: lengths, and where each clip's codes are, decoded later to the same samples.
    std::vector<PackedClip> index;
    ASSERT_TRUE(decodeClipPack(bytes.data(), bytes.size(), index, false));
    ASSERT_EQ(index.size(), clips.size());
    EXPECT_TRUE(index[0].samples.empty());
    EXPECT_EQ(index[0].frames, 1001u);
    EXPECT_EQ(adpcmDecode(bytes.data() + index[0].codesAt, (index[0].frames + 1) / 2, index[0].frames), back[0].samples);

    // Cut anywhere, with a byte too many, or of another kind: refused whole, nothing kept.
    for (size_t cut : {size_t(0), size_t(5), size_t(12), bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(decodeClipPack(bytes.data(), cut, back)) << cut;
        EXPECT_TRUE(back.empty());
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(decodeClipPack(longer.data(), longer.size(), back));
    std::vector<uint8_t> foreign = bytes;
    foreign[0] = 'X';
    EXPECT_FALSE(decodeClipPack(foreign.data(), foreign.size(), back));
    // A sample count past what the bytes hold.
    std::vector<uint8_t> inflated = bytes;
    const size_t countAt = 8 + 4 + 4 + clips[0].key.size() + 4 + clips[0].name.size() + 4;
    inflated[countAt + 3] = 0x7f;
    EXPECT_FALSE(decodeClipPack(inflated.data(), inflated.size(), back));
    EXPECT_FALSE(decodeClipPack(nullptr, 0, back));
}

}  // namespace
}  // namespace pw
