/*
 * Supplies audio clips for words, letters and named sounds, spoken by espeak-ng where possible.
 * SpeechClipProvider looks in its cache first, then asks the process-wide Speaker for samples, and
 * falls back to silent or synthesised clips when none come. The Speaker starts the engine on first
 * use, collects its output through a callback and trims the silence. Its data path therefore has
 * to be set before anything is spoken.
 */
#include "platform/speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/synth.h"

namespace pw {

namespace {

// espeak-ng is one global engine: one lock, one initialisation for the whole process.
class Speaker {
public:
    static Speaker& get() {
        static Speaker s;
        return s;
    }

    // Initialises on first use. False (with problem() set) when the data is missing.
    bool ready(const std::string& dataPath) {
        std::lock_guard<std::mutex> lock(mutex_);
        return readyLocked(dataPath);
    }

    // Mono float samples at rate(); empty when speech is unavailable or espeak failed.
    std::vector<float> say(const std::string& text, const char* voice, int wpm) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!readyLocked(dataPath_)) return {};
        std::vector<short> pcm;
        // Gives collect a place to write when the events carry no user data. It points at a local
        // vector, so it is cleared again before that goes away.
        target_ = &pcm;
        setVoice(voice, wpm);
        // The size counts the closing zero. Output is synchronous, so pcm is complete when this
        // returns.
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &pcm);
        target_ = nullptr;
        return trimmed(pcm);
    }

    std::vector<float> letter(char c, const char* voice, int wpm) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!readyLocked(dataPath_)) return {};
        std::vector<short> pcm;
        target_ = &pcm;
        setVoice(voice, wpm);
        espeak_Char(wchar_t(static_cast<unsigned char>(c)));  // its callback has no user data
        target_ = nullptr;
        return trimmed(pcm);
    }

    // The first attempt to start the engine can change this, so callers ask for it after say or
    // letter.
    int rate() const { return rate_; }
    std::string problem() {
        std::lock_guard<std::mutex> lock(mutex_);
        return problem_;
    }
    void setDataPath(const std::string& p) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Once a start has been tried, a new path would have no effect, so it is ignored.
        if (!tried_) dataPath_ = p;
    }

private:
    // Expects mutex_ to be held already; it is not recursive, so calling ready() from here or from
    // say would deadlock. The start is tried once per process, and its outcome, good or bad,
    // stands for later calls.
    bool readyLocked(const std::string& dataPath) {
        if (tried_) return ok_;
        tried_ = true;
        // espeak_Initialize exits the process when its data is missing; these calls report it.
        espeak_ng_InitializePath(dataPath.empty() ? nullptr : dataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS st = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        // Synchronous mode hands the samples to the callback and plays nothing itself.
        if (st == ENS_OK) st = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (st == ENS_OK) {
            rate_ = espeak_ng_GetSampleRate();
            espeak_SetSynthCallback(&Speaker::collect);
            ok_ = rate_ > 0;
        }
        if (!ok_) {
            char why[160] = "";
            espeak_ng_GetStatusCodeMessage(st, why, sizeof why);
            problem_ = std::string("speech unavailable (espeak-ng data: ") + why +
                       "); words are silent, install espeak-ng-data";
            std::fprintf(stderr, "%s\n", problem_.c_str());
            // Silent and synthesised clips still need a usable rate when the engine gave none.
            rate_ = 22050;
        }
        return ok_;
    }

    void setVoice(const char* voice, int wpm) {
        // Compares pointers, not text, so voice must be a lasting constant such as kWordVoice. The
        // speed is set every time because it can differ between calls.
        if (voice_ != voice) {
            espeak_SetVoiceByName(voice);
            voice_ = voice;
        }
        espeak_SetParameter(espeakRATE, wpm, 0);
    }

    // Runs inside say or letter with the lock held, so it must not lock again. espeak-ng calls it
    // with blocks of samples, and with a null wav at the end; returning 0 lets it go on.
    static int collect(short* wav, int count, espeak_EVENT* events) {
        auto* out = events && events->user_data ? static_cast<std::vector<short>*>(events->user_data)
                                                : get().target_;
        if (out && wav && count > 0) out->insert(out->end(), wav, wav + count);
        return 0;
    }

    // Leading and trailing silence cut, with a little air kept round the voice.
    std::vector<float> trimmed(const std::vector<short>& pcm) const {
        // About 1% of full scale; a recording that never exceeds it counts as silence and gives an
        // empty result.
        const short threshold = 300;
        auto loud = [&](short s) { return std::abs(int(s)) > threshold; };
        auto first = std::find_if(pcm.begin(), pcm.end(), loud);
        if (first == pcm.end()) return {};
        // base() turns the reverse iterator into the position just after the last loud sample.
        auto last = std::find_if(pcm.rbegin(), pcm.rend(), loud).base();
        // Keeps 10 ms before the voice and 40 ms after it, 220 and 882 samples at a rate of 22050,
        // without leaving the recording.
        long begin = std::max(0L, long(first - pcm.begin()) - rate_ / 100);
        long end = std::min(long(pcm.size()), long(last - pcm.begin()) + rate_ / 25);
        std::vector<float> out;
        out.reserve(size_t(end - begin));
        for (long i = begin; i < end; ++i) out.push_back(float(pcm[size_t(i)]) / 32768.0f);
        return out;
    }

    std::mutex mutex_;
    bool tried_ = false, ok_ = false;
    int rate_ = 22050;
    std::string dataPath_, problem_;
    const char* voice_ = nullptr;
    std::vector<short>* target_ = nullptr;
};

const char* const kWordVoice = "en-us";     // clear and neutral for the words
const char* const kGirlVoice = "en-us+f3";  // the girl's own lines

// Maps clip names to the words to speak. Lookup is exact, capitals included, and the spoken text
// may differ from the name, as with bestBody.
const std::map<std::string, std::string>& voiceLines() {
    static const std::map<std::string, std::string> m{
        {"youAreRight", "you are right"}, {"hello", "hello"},       {"yoho", "yo ho"},
        {"loveYou", "love you"},          {"cool", "cool"},         {"bestBody", "best buddy"},
        {"laugh", "ha ha ha"},            {"keepCool", "keep cool"}, {"kityKity", "kitty kitty"},
        {"amazing", "amazing"},           {"byBy", "bye bye"},      {"haveAniceDay", "have a nice day"},
        {"relax", "relax"},               {"seeYa", "see ya"}};
    return m;
}

ClipRef makeClip(const std::string& name, std::vector<float> samples, int rate) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->rate = rate;
    c->samples = std::move(samples);
    return c;
}

// Words are plain text to espeak: no markup, no control characters, bounded length.
std::string cleanText(const std::string& text) {
    // Bytes from 0x80 up pass the filter, so UTF-8 text outside ASCII is kept. The limit of 200
    // counts bytes, not letters.
    std::string out;
    for (unsigned char ch : text)
        if (ch >= 0x20 && ch != 0x7f) out.push_back(char(ch));
    if (out.size() > 200) out.resize(200);
    return out;
}

class SpeechClipProvider : public ClipProvider {
public:
    ClipRef word(int n, const std::string& text) override {
        std::string t = cleanText(text);
        // The letters w, l and n keep the three kinds of clip apart in one cache. The colon
        // matters too: without it, word 1 with "2x" and word 12 with "x" would share a key.
        auto& slot = cache_["w" + std::to_string(n) + ":" + t];
        if (!slot) {
            Speaker& sp = Speaker::get();
            auto pcm = t.empty() ? std::vector<float>{} : sp.say(t, kWordVoice, 140);
            std::string name = "word" + std::to_string(n);
            // The silent clip's length grows with the text, 0.3 + 0.07 * 3 = 0.51 for "cat". It is
            // cached like a spoken one, so a failed word is not tried again by this provider.
            slot = pcm.empty() ? makeSilentClip(name, 0.3f + 0.07f * float(t.size()), sp.rate())
                               : makeClip(name, std::move(pcm), sp.rate());
        }
        return slot;
    }

    ClipRef letter(char c) override {
        auto& slot = cache_[std::string("l") + c];
        if (!slot) {
            Speaker& sp = Speaker::get();
            unsigned char u = static_cast<unsigned char>(c);
            // Only visible ASCII characters are spoken. Capitals sound like small letters, though
            // each has its own cache entry and clip name.
            auto pcm = (u > 0x20 && u < 0x7f) ? sp.letter(char(std::tolower(u)), kWordVoice, 140) : std::vector<float>{};
            std::string name = std::string("letter ") + c;
            slot = pcm.empty() ? makeSilentClip(name, 0.4f, sp.rate()) : makeClip(name, std::move(pcm), sp.rate());
        }
        return slot;
    }

    // Tries the spoken line first, then a synthesised sound, then the base class's answer. A voice
    // line that cannot be spoken thus still reaches the other two.
    ClipRef named(const std::string& name) override {
        auto& slot = cache_["n" + name];
        if (slot) return slot;
        Speaker& sp = Speaker::get();
        std::string line = voiceLineText(name);
        if (!line.empty()) {
            auto pcm = sp.say(line, kGirlVoice, 160);
            if (!pcm.empty()) return slot = makeClip(name, std::move(pcm), sp.rate());
        }
        if ((slot = synthesiseClip(name, sp.rate()))) return slot;
        return slot = ClipProvider::named(name);
    }

private:
    // Has no lock of its own, unlike the Speaker, so one provider must not be used from several
    // threads at once.
    std::map<std::string, ClipRef> cache_;
};

}  // namespace

// An empty path makes espeak-ng look for its data in its default place.
std::shared_ptr<ClipProvider> makeSpeechClipProvider() { return makeSpeechClipProvider(std::string()); }

// Providers share the one engine, so the path applies to all of them and the last one set before
// the first speech counts.
std::shared_ptr<ClipProvider> makeSpeechClipProvider(const std::string& dataPath) {
    Speaker::get().setDataPath(dataPath);
    return std::make_shared<SpeechClipProvider>();
}

// Also empty before the first speech, since nothing has been tried by then.
std::string speechProblem() { return Speaker::get().problem(); }

// An empty result means the name has no spoken line, which sends named on to the synthesiser.
std::string voiceLineText(const std::string& name) {
    auto it = voiceLines().find(name);
    return it == voiceLines().end() ? std::string() : it->second;
}

}  // namespace pw
