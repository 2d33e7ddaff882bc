#include "platform/audio/speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>  // malloc_trim
#endif

#include "platform/audio/clip_pack.h"
#include "platform/hash.h"
#include "platform/audio/synth.h"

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

    // Mono samples at rate(); empty when speech is unavailable or espeak failed.
    AudioClip::Samples say(const std::string& text, const char* voice, int wpm) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!readyLocked(dataPath_)) return {};
        std::vector<short> pcm;
        target_ = &pcm;
        setVoice(voice, wpm);
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &pcm);
        target_ = nullptr;
        return trimmed(pcm);
    }

    AudioClip::Samples letter(char c, const char* voice, int wpm) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!readyLocked(dataPath_)) return {};
        std::vector<short> pcm;
        target_ = &pcm;
        setVoice(voice, wpm);
        espeak_Char(wchar_t(static_cast<unsigned char>(c)));  // its callback has no user data
        target_ = nullptr;
        return trimmed(pcm);
    }

    int rate() const { return rate_; }
    std::string problem() {
        std::lock_guard<std::mutex> lock(mutex_);
        return problem_;
    }
    void setDataPath(const std::string& p) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!tried_) dataPath_ = p;
    }

private:
    bool readyLocked(const std::string& dataPath) {
        if (tried_) return ok_;
        tried_ = true;
        // espeak_Initialize exits the process when its data is missing; these calls report it.
        espeak_ng_InitializePath(dataPath.empty() ? nullptr : dataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS st = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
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
            rate_ = 22050;
        }
        return ok_;
    }

    void setVoice(const char* voice, int wpm) {
        if (voice_ != voice) {
            espeak_SetVoiceByName(voice);
            voice_ = voice;
        }
        espeak_SetParameter(espeakRATE, wpm, 0);
    }

    static int collect(short* wav, int count, espeak_EVENT* events) {
        auto* out = events && events->user_data ? static_cast<std::vector<short>*>(events->user_data)
                                                : get().target_;
        if (out && wav && count > 0) out->insert(out->end(), wav, wav + count);
        return 0;
    }

    // Leading and trailing silence cut, with a little air kept round the voice.
    AudioClip::Samples trimmed(const std::vector<short>& pcm) const {
        const short threshold = 300;
        auto loud = [&](short s) { return std::abs(int(s)) > threshold; };
        auto first = std::find_if(pcm.begin(), pcm.end(), loud);
        if (first == pcm.end()) return {};
        auto last = std::find_if(pcm.rbegin(), pcm.rend(), loud).base();
        long begin = std::max(0L, long(first - pcm.begin()) - rate_ / 100);
        long end = std::min(long(pcm.size()), long(last - pcm.begin()) + rate_ / 25);
        return AudioClip::Samples(pcm.begin() + begin, pcm.begin() + end);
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


// Every spoken clip at one level (kSpeechLevel over its sounding part, the peak under
// -1 dBFS), with a few milliseconds of fade at each end: espeak's cut can fall mid-wave.
AudioClip::Samples levelled(AudioClip::Samples s, int rate) {
    const double gain = loudnessGain(s, rate, kSpeechLevel, 32768.0);
    const size_t fade = std::min(s.size() / 2, size_t(rate / 300));
    for (size_t i = 0; i < s.size(); ++i) {
        double g = gain;
        if (i < fade) g *= double(i) / double(fade);
        if (s.size() - 1 - i < fade) g *= double(s.size() - 1 - i) / double(fade);
        s[i] = AudioClip::fromFloat(float(double(s[i]) * g / 32768.0));
    }
    return s;
}

ClipRef makeClip(const std::string& name, AudioClip::Samples samples, int rate) {
    auto clip = std::make_shared<AudioClip>(name, rate, levelled(std::move(samples), rate));
    clip->kind = SoundKind::Speech;
    return clip;
}

// Words are plain text to espeak: no markup, no control characters, bounded length.
std::string cleanText(const std::string& text) {
    std::string out;
    for (unsigned char ch : text)
        if (ch >= 0x20 && ch != 0x7f) out.push_back(char(ch));
    if (out.size() > 200) out.resize(200);
    return out;
}

using ClipMap = std::map<std::string, ClipRef>;

// Built up in place: GCC 12 at -O3 warns falsely (-Wrestrict) about "w" + std::to_string(n).
std::string wordKey(int n, const std::string& cleaned) {
    std::string key = std::to_string(n);
    key.insert(key.begin(), 'w');
    return key + ":" + cleaned;
}
std::string letterKey(char c) { return std::string("l") + c; }
std::string namedKey(const std::string& name) { return "n" + name; }

ClipRef spokenWord(int n, const std::string& t) {
    Speaker& sp = Speaker::get();
    auto pcm = t.empty() ? AudioClip::Samples{} : sp.say(t, kWordVoice, 140);
    std::string name = "word" + std::to_string(n);
    return pcm.empty() ? makeSilentClip(name, 0.3f + 0.07f * float(t.size()), sp.rate(), SoundKind::Speech)
                       : makeClip(name, std::move(pcm), sp.rate());
}

ClipRef spokenLetter(char c) {
    Speaker& sp = Speaker::get();
    unsigned char u = static_cast<unsigned char>(c);
    auto pcm = (u > 0x20 && u < 0x7f) ? sp.letter(char(std::tolower(u)), kWordVoice, 140) : AudioClip::Samples{};
    std::string name = std::string("letter ") + c;
    return pcm.empty() ? makeSilentClip(name, 0.4f, sp.rate(), SoundKind::Speech)
                       : makeClip(name, std::move(pcm), sp.rate());
}

// A voice line spoken, else the synthesiser's sound of that name, else nullptr.
ClipRef madeNamed(const std::string& name, const VoiceLines& lines) {
    Speaker& sp = Speaker::get();
    auto line = lines.find(name);
    if (line == lines.end()) return synthesiseClip(name, sp.rate());
    auto pcm = line->second.empty() ? AudioClip::Samples{} : sp.say(line->second, kGirlVoice, 160);
    if (!pcm.empty()) return makeClip(name, std::move(pcm), sp.rate());
    // Her line's stand-in when nothing can speak it is still speech to the mix.
    return synthesiseClip(name, sp.rate(), SoundKind::Speech);
}

// ---- the clips of a scene load, kept on disk between runs ----

constexpr char kCacheMagic[8] = {'P', 'W', 'C', 'L', 'I', 'P', 'S', '2'};
// Raise when what the speaker or the synthesiser makes changes: old files are then ignored.
constexpr int kClipsVersion = 3;

// Its own starting value, kept: it names the files earlier runs wrote.
uint64_t fnv1a(const std::string& s, uint64_t h = 1469598103934665603ull) { return fnv1a64(s.data(), s.size(), h); }

// Everything the clips depend on: the game's version of them, espeak-ng's, the words and
// the voice lines.
std::string cacheFileName(const ClipRequest& request) {
    const char* espeakVersion = espeak_Info(nullptr);
    uint64_t h = fnv1a(std::to_string(kClipsVersion) + "|" + (espeakVersion ? espeakVersion : "") + "|" + kWordVoice +
                       "|" + kGirlVoice + "|" + std::to_string(sizeof(int16_t)));
    for (const auto& w : request.words) h = fnv1a(w + "\n", h);
    for (const auto& [name, line] : request.voiceLines) h = fnv1a(name + "=" + line + "\n", h);
    for (const auto& n : synthClipNames()) h = fnv1a(n + "\n", h);
    char name[40];
    std::snprintf(name, sizeof name, "clips-%016llx.bin", static_cast<unsigned long long>(h));
    return name;
}

bool readAt(int fd, void* to, size_t n, uint64_t at) {
    auto* p = static_cast<char*>(to);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
        at += uint64_t(got);
    }
    return true;
}

// Open while any clip read from it has not read its samples yet. Files are replaced by
// renaming, so the open file keeps what was checked even when a later run writes anew.
struct CacheFile {
    int fd = -1;
    uint64_t size = 0, at = 0;  // `at`: where the check has got to
    ~CacheFile() {
        if (fd >= 0) ::close(fd);
    }
    bool read(void* to, size_t n) {
        if (n > size - at || !readAt(fd, to, n, at)) return false;
        at += n;
        return true;
    }
    template <class T>
    bool readValue(T& v) {
        return read(&v, sizeof v);
    }
    bool readString(std::string& s) {
        uint32_t n = 0;
        if (!readValue(n) || n > 4096) return false;
        s.resize(n);
        return read(s.data(), n);
    }
};

// Null for a missing, foreign or damaged file: the caller makes the clips again. Only the
// names and lengths are read here; each clip reads its samples when it is first played.
std::unique_ptr<ClipMap> readCache(const std::string& path, const VoiceLines& lines) {
    auto file = std::make_shared<CacheFile>();
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (file->fd < 0 || ::fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    file->size = uint64_t(st.st_size);
    auto out = std::make_unique<ClipMap>();
    char magic[8] = {};
    uint32_t count = 0;
    bool ok = file->read(magic, 8) && std::memcmp(magic, kCacheMagic, 8) == 0 && file->readValue(count) &&
              count <= 100000;
    for (uint32_t i = 0; ok && i < count; ++i) {
        std::string key, name;
        int32_t rate = 0;
        uint32_t n = 0;
        ok = file->readString(key) && file->readString(name) && file->readValue(rate) && file->readValue(n) &&
             rate >= 8000 && rate <= 192000 && n <= uint32_t(rate) * 600u;
        const uint64_t at = file->at, bytes = uint64_t(n) * sizeof(int16_t);
        ok = ok && bytes <= file->size - at;
        if (!ok) break;
        file->at += bytes;
        auto clip = std::make_shared<AudioClip>(std::move(name), rate, size_t(n), [file, at, n] {
            AudioClip::Samples s(n);
            // A file cut short since it was checked plays as silence rather than noise.
            if (n > 0 && !readAt(file->fd, s.data(), size_t(n) * sizeof(int16_t), at)) s.clear();
            return s;
        });
        clip->kind = clipKindOfKey(key, lines);
        (*out)[key] = std::move(clip);
    }
    ok = ok && file->at == file->size;
    return ok ? std::move(out) : nullptr;
}

bool makeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/') {
            const std::string part = dir.substr(0, i);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    return true;
}

// Written aside and renamed, so a reader never sees half a file; older versions' files go.
bool writeCache(const std::string& dir, const std::string& file, const ClipMap& clips) {
    if (!makeDirs(dir)) return false;
    const std::string path = dir + "/" + file, temp = path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(kCacheMagic, 1, 8, f) == 8;
    const uint32_t count = uint32_t(clips.size());
    ok = ok && std::fwrite(&count, sizeof count, 1, f) == 1;
    auto writeString = [&](const std::string& s) {
        const uint32_t n = uint32_t(s.size());
        ok = ok && std::fwrite(&n, sizeof n, 1, f) == 1 && (n == 0 || std::fwrite(s.data(), 1, n, f) == n);
    };
    for (const auto& [key, clip] : clips) {
        writeString(key);
        writeString(clip->name);
        const int32_t rate = clip->rate;
        const AudioClip::Samples& s = clip->samples();
        const uint32_t n = uint32_t(s.size());
        ok = ok && std::fwrite(&rate, sizeof rate, 1, f) == 1 && std::fwrite(&n, sizeof n, 1, f) == 1 &&
             (n == 0 || std::fwrite(s.data(), sizeof(int16_t), n, f) == n);
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != file && n.rfind("clips-", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".bin") == 0)
                std::remove((dir + "/" + n).c_str());
        }
        ::closedir(d);
    }
    return true;
}

// Every clip a scene load asks for: words, letters a to z and the named clips. The spoken
// ones and the synthesised ones are made side by side.
ClipMap makeSceneClips(const ClipRequest& request, bool& spoken) {
    const std::vector<std::string>& words = request.words;
    std::vector<std::string> synthOnly;
    for (const auto& n : synthClipNames())
        if (!request.voiceLines.count(n)) synthOnly.push_back(n);
    auto synthesised = std::async(std::launch::async, [&synthOnly] {
        ClipMap m;
        for (const auto& n : synthOnly)
            if (ClipRef c = synthesiseClip(n, 22050)) m[namedKey(n)] = std::move(c);
        return m;
    });
    ClipMap m;
    for (size_t n = 0; n < words.size(); ++n) {
        const std::string t = cleanText(words[n]);
        m[wordKey(int(n), t)] = spokenWord(int(n), t);
    }
    for (char c = 'a'; c <= 'z'; ++c) m[letterKey(c)] = spokenLetter(c);
    for (const auto& [n, line] : request.voiceLines)
        if (ClipRef c = madeNamed(n, request.voiceLines)) m[namedKey(n)] = std::move(c);
    // espeak-ng stays loaded: its terminate call hangs in synchronous mode (1.51). A run
    // that reads the clips from the cache never loads it at all.
    spoken = Speaker::get().problem().empty();
    m.merge(synthesised.get());
    return m;
}

class SpeechClipProvider : public ClipProvider {
public:
    explicit SpeechClipProvider(VoiceLines lines) : lines_(std::move(lines)) {}
    // An earlier run's clips are there at once (their samples read when played); else they
    // are made on a thread of their own, starting now.
    SpeechClipProvider(ClipRequest request, std::string cacheDir) : lines_(request.voiceLines) {
        const std::string file = cacheFileName(request);
        if (!cacheDir.empty())
            if (auto cached = readCache(cacheDir + "/" + file, lines_)) {
                cache_ = std::move(*cached);
                return;
            }
        prepared_ = std::async(std::launch::async, [request = std::move(request), dir = std::move(cacheDir), file] {
            bool spoken = false;
            ClipMap m = makeSceneClips(request, spoken);
            // Silent stand-ins are not kept: installing the voice data must be heard next run.
            if (!dir.empty() && spoken && writeCache(dir, file, m))
                // From now on as in a later run: the made samples go, the file has them.
                if (auto cached = readCache(dir + "/" + file, request.voiceLines)) {
                    m = std::move(*cached);
#ifdef __GLIBC__
                    // Making them left megabytes free in this thread's arenas, which malloc
                    // would keep resident for the rest of the run.
                    malloc_trim(0);
#endif
                }
            return m;
        });
    }

    ClipRef word(int n, const std::string& text) override {
        std::string t = cleanText(text);
        auto& slot = slot_(wordKey(n, t));
        if (!slot) slot = spokenWord(n, t);
        return slot;
    }

    ClipRef letter(char c) override {
        auto& slot = slot_(letterKey(c));
        if (!slot) slot = spokenLetter(c);
        return slot;
    }

    ClipRef named(const std::string& name) override {
        auto& slot = slot_(namedKey(name));
        if (!slot) slot = madeNamed(name, lines_);
        if (!slot) slot = ClipProvider::named(name);
        return slot;
    }

private:
    ClipRef& slot_(const std::string& key) {
        if (prepared_.valid()) cache_.merge(prepared_.get());
        return cache_[key];
    }

    VoiceLines lines_;
    ClipMap cache_;
    std::future<ClipMap> prepared_;
};

}  // namespace

std::shared_ptr<ClipProvider> makeSpeechClipProvider(VoiceLines lines, const std::string& dataPath) {
    Speaker::get().setDataPath(dataPath);
    return std::make_shared<SpeechClipProvider>(std::move(lines));
}

std::shared_ptr<ClipProvider> makePreparedClipProvider(ClipRequest request, std::string cacheDir) {
    Speaker::get();  // made before the provider, so it outlives the provider's thread
    return std::make_shared<SpeechClipProvider>(std::move(request), std::move(cacheDir));
}

std::string defaultClipCacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pondwords";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/pondwords";
    return {};
}

std::string speechProblem() { return Speaker::get().problem(); }


}  // namespace pw
