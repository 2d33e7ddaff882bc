/*
 * Turns UTF-8 text with mixed Latin and Arabic into a white bitmap whose alpha is the glyphs'
 * coverage. Text is decoded, stripped of control characters and cut at newlines; each paragraph
 * gets a base direction, is split into runs in visual order and split again by font, and the runs
 * go back to UTF-8 for SDL_ttf to measure or draw. A Latin font must have been opened before
 * anything is rendered. The open faces are shared state: size, script and direction are set on
 * them again as each request and run needs.
 */
#include "platform/text/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "platform/text/builtin_fonts.h"

namespace pw {

namespace {

// Takes the place of a byte that cannot be decoded. It is classed as neutral, so a broken byte
// does not decide a line's direction.
constexpr char32_t kReplacement = 0xFFFD;

// The high bits of the first byte give the length, and each further byte adds six bits. For C3 A9,
// 0xC3 >> 5 is 6, so the length is 2; the value starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
std::u32string decode(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // A sequence cut off by the end of the string fails here, before the loop could read past
        // it.
        bool ok = len > 0 && i + size_t(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            ok = false;
        // Skipping one byte and not the whole sequence keeps a good character that follows a
        // broken one: E2 82 41 gives two replacements and then "A".
        if (!ok) {
            out.push_back(kReplacement);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// Expects valid code points, which is what decode produces. U+0627 takes the two-byte branch: 0xC0
// | 0x18 and 0x80 | 0x27 give D8 A7.
std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Newlines stay because the callers split paragraphs on them. Dropping NUL matters too: the runs
// are passed on as C strings, which would end there.
std::u32string clean(const std::u32string& s) {
    std::u32string out;
    for (char32_t c : s) {
        if (c == '\t') c = ' ';
        if (c == '\n' || c >= 0x20) {
            if (c != 0x7F && !(c >= 0x80 && c < 0xA0)) out.push_back(c);
        }
    }
    return out;
}

// A small share of the bidirectional algorithm: enough for Arabic words with Latin words,
// digits and punctuation in between, without embeddings.
enum class Cls { L, R, EN, AN, N };

// The order of the tests counts: the Arabic digits lie inside the right-to-left range below them
// and would come out as letters if that range were tested first.
Cls classify(char32_t c) {
    if (c >= '0' && c <= '9') return Cls::EN;
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return Cls::AN;
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return Cls::R;
    if (c < 0x80) return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? Cls::L : Cls::N;
    if ((c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x2BFF) ||
        (c >= 0x3000 && c <= 0x303F) || c == kReplacement)
        return Cls::N;
    return Cls::L;
}

// True for everything classed R, which takes in the whole range from U+0590, and for the Arabic
// digits; the digits 0 to 9 do not count.
bool isArabicScript(char32_t c) {
    Cls k = classify(c);
    return k == Cls::R || k == Cls::AN;
}

// Right to left when the first strong letter is Arabic.
int baseLevel(const std::u32string& s) {
    for (char32_t c : s) {
        Cls k = classify(c);
        if (k == Cls::L) return 0;
        if (k == Cls::R) return 1;
    }
    // Digits and marks decide nothing, so "123" or an empty paragraph runs left to right.
    return 0;
}

// Characters that share a level and a script. An odd level reads right to left, an even one left
// to right. The text stays in reading order; the direction set on the font takes care of the
// drawing order.
struct Run32 {
    std::u32string text;
    int level = 0;
    bool arabic = false;      // Arabic script, shaped as such
    bool arabicFont = false;  // drawn with the Arabic font (set once the fonts are known)
};

// Gives every character a level, groups equal neighbours into runs and puts the runs in
// left-to-right screen order. With base 1, alif, space, "12", space, beh gets levels 1 1 2 2 1 1,
// hence three runs; the pass for level 2 leaves "12" alone and the pass for level 1 reverses all
// three, so beh's run comes first and alif's last.
std::vector<Run32> layoutRuns(const std::u32string& s, int base) {
    const size_t n = s.size();
    std::vector<Cls> cls(n);
    // Digits after Latin letters (or at the start of a left-to-right line) are Latin text;
    // otherwise they are a number inside right-to-left text.
    int lastStrong = base;
    for (size_t i = 0; i < n; ++i) {
        cls[i] = classify(s[i]);
        if (cls[i] == Cls::L) lastStrong = 0;
        if (cls[i] == Cls::R) lastStrong = 1;
        if (cls[i] == Cls::EN && lastStrong == 0) cls[i] = Cls::L;
    }
    // Numbers count as right to left when neutrals take their side.
    auto strongDir = [](Cls k) { return k == Cls::L ? 0 : 1; };
    std::vector<int> level(n, base);
    std::vector<bool> arabic(n, false);
    for (size_t i = 0; i < n;) {
        if (cls[i] != Cls::N) {
            Cls k = cls[i];
            // Latin inside a right-to-left line sits at 2, so that it still reads left to right.
            // Numbers left as numbers are at 2 whatever the base.
            level[i] = k == Cls::L ? (base == 0 ? 0 : 2) : k == Cls::R ? 1 : 2;
            arabic[i] = isArabicScript(s[i]);
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && cls[j] == Cls::N) ++j;
        // A stretch of neutrals takes the direction both neighbours agree on, otherwise the base;
        // the ends of the line count as the base. In a left-to-right line, the comma and space
        // between a Latin and an Arabic word therefore stay with the Latin side.
        int before = i > 0 ? strongDir(cls[i - 1]) : base;
        int after = j < n ? strongDir(cls[j]) : base;
        int dir = before == after ? before : base;
        for (size_t k = i; k < j; ++k) {
            level[k] = dir == 1 ? 1 : (base == 0 ? 0 : 2);
            arabic[k] = dir == 1;  // spaces and marks inside Arabic go with its run
        }
        i = j;
    }
    std::vector<Run32> runs;
    for (size_t i = 0; i < n; ++i) {
        // The script is compared as well as the level, because European and Arabic digits can
        // stand side by side at level 2 and a run is shaped as one script.
        if (runs.empty() || runs.back().level != level[i] || runs.back().arabic != arabic[i])
            runs.push_back(Run32{{}, level[i], arabic[i], arabic[i]});
        runs.back().text.push_back(s[i]);
    }
    // Reverse each stretch at or above a level, from the highest level down to 1.
    int maxLevel = 0;
    for (const auto& r : runs) maxLevel = std::max(maxLevel, r.level);
    for (int lv = maxLevel; lv >= 1; --lv) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < lv) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= lv) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    }
    return runs;
}

}  // namespace

std::string sanitiseUtf8(const std::string& s) { return encode(clean(decode(s))); }

// Works without any font open, so the runs are split by level and script but not by font. The
// input is taken as one line: a newline would be laid out as a neutral character.
std::vector<TextRun> visualRuns(const std::string& utf8Line) {
    std::u32string s = clean(decode(utf8Line));
    std::vector<TextRun> out;
    for (const auto& r : layoutRuns(s, baseLevel(s))) out.push_back(TextRun{encode(r.text), r.arabic, r.level % 2 == 1});
    return out;
}

struct TextShaper::Impl {
    FontLocator locate;
    FontFiles files;
    // Set once TTF_Init has succeeded, so that the destructor calls TTF_Quit once, and not at all
    // if it never did.
    bool ttf = false;
    bool latinOk = false;
    bool arabicOk = false;
    struct Fonts {
        TTF_Font* latin = nullptr;
        TTF_Font* arabic = nullptr;
    };
    // One face per font, set to the size asked for: a face per size costs a few hundred
    // kilobytes each, and the labels' textures are kept, so sizes change rarely.
    Fonts open_;
    // The size both faces are known to have; 0 means unknown, which makes the next request set it
    // again.
    int openSize = 0;

    void closeFonts() {
        if (open_.latin) TTF_CloseFont(open_.latin);
        if (open_.arabic) TTF_CloseFont(open_.arabic);
        open_ = {};
        openSize = 0;
    }

    ~Impl() {
        // The faces have to be closed while SDL_ttf is still running.
        closeFonts();
        if (ttf) TTF_Quit();
    }

    // Null means that there is no Latin face or that a resize failed. The pointer leads to the
    // shared faces, so a later call with another size changes what an earlier caller holds.
    const Fonts* fonts(int size) {
        if (!open_.latin && !open_.arabic) {
            if (latinOk) open_.latin = TTF_OpenFont(files.latin.c_str(), size);
            if (arabicOk) open_.arabic = TTF_OpenFont(files.arabic.c_str(), size);
            openSize = size;
        } else if (size != openSize) {
            bool ok = !open_.latin || TTF_SetFontSize(open_.latin, size) == 0;
            // The resize stands before `&& ok` so that the Arabic face is set even when the Latin
            // one failed.
            ok = (!open_.arabic || TTF_SetFontSize(open_.arabic, size) == 0) && ok;
            openSize = ok ? size : 0;  // a failed resize is tried again next time
            if (!ok) return nullptr;
        }
        return open_.latin ? &open_ : nullptr;
    }

    // Each character is drawn by its run's font when that font has it, else by the other one
    // when that has it: the Arabic font has no "/", the Latin one no Arabic letters. A run
    // splits where the font changes; the pieces of a right-to-left run go right to left.
    std::vector<Run32> byFont(const Fonts& f, const std::vector<Run32>& runs) const {
        std::vector<Run32> out;
        out.reserve(runs.size());
        for (const Run32& r : runs) {
            TTF_Font* own = r.arabic && f.arabic ? f.arabic : f.latin;
            TTF_Font* other = own == f.latin ? f.arabic : f.latin;
            std::vector<Run32> pieces;
            for (char32_t c : r.text) {
                // When neither font has the character, the run's own font keeps it. For alif, "/",
                // beh in a right-to-left run, an Arabic font without "/" gives three pieces, which
                // are reversed below to beh, "/", alif from left to right.
                const bool useOwn =
                    TTF_GlyphIsProvided32(own, Uint32(c)) || !other || !TTF_GlyphIsProvided32(other, Uint32(c));
                const bool arabicFont = (useOwn ? own : other) == f.arabic;
                if (pieces.empty() || pieces.back().arabicFont != arabicFont)
                    pieces.push_back(Run32{{}, r.level, r.arabic && arabicFont, arabicFont});
                pieces.back().text.push_back(c);
            }
            if (r.level % 2 == 1) std::reverse(pieces.begin(), pieces.end());
            for (auto& p : pieces) out.push_back(std::move(p));
        }
        return out;
    }

    std::vector<Run32> shapedRuns(const Fonts& f, const std::u32string& t, int base) const {
        return byFont(f, layoutRuns(t, base));
    }

    // Script and direction stay set on the shared face, so this has to be called for each run
    // right before it is measured or drawn.
    TTF_Font* fontFor(const Fonts& f, const Run32& r) const {
        TTF_Font* font = r.arabicFont && f.arabic ? f.arabic : f.latin;
        TTF_SetFontScriptName(font, r.arabic ? "Arab" : "Latn");
        TTF_SetFontDirection(font, r.level % 2 == 1 ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        return font;
    }

    // A run that cannot be measured adds nothing, just as render does not advance for it.
    int width(const Fonts& f, const std::vector<Run32>& runs) const {
        int total = 0;
        for (const auto& r : runs) {
            int w = 0, h = 0;
            std::string u = encode(r.text);
            if (!u.empty() && TTF_SizeUTF8(fontFor(f, r), u.c_str(), &w, &h) == 0) total += w;
        }
        return total;
    }
};

TextShaper::TextShaper() : TextShaper(FontLocator(&findSystemFonts)) {}
TextShaper::TextShaper(FontLocator locate) : impl_(std::make_unique<Impl>()) { impl_->locate = std::move(locate); }
TextShaper::~TextShaper() = default;

bool TextShaper::hasArabicFont() const { return impl_->arabicOk; }

// Returns true when both fonts are open, be they installed or built in, so `message` can hold a
// warning even on success. With a Latin font alone the result is false, yet render still works.
bool TextShaper::open(std::string& message) {
    Impl& m = *impl_;
    message.clear();
    if (!m.ttf) {
        if (TTF_Init() != 0) {
            message = std::string("cannot start the font renderer: ") + TTF_GetError();
            return false;
        }
        m.ttf = true;
    }
    // Lets open be called again without leaking the faces of the call before.
    m.closeFonts();
    m.files = m.locate ? m.locate() : FontFiles{};
    // Opened here to see that they can be, and kept: the first label only resizes them.
    std::string missing, builtins, failed;
    auto open = [&](const std::string& path, const FontBytes& builtin, const char* what) {
        TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), 16);
        if (font) return font;
        missing += (missing.empty() ? "" : ", ") +
                   (path.empty() ? std::string(what) : "cannot open font " + path + " (" + TTF_GetError() + ")");
        // SDL_ttf keeps reading from this memory while the font is open, so the bytes must outlive
        // it. The first 1 hands it the stream to close.
        font = builtin.data ? TTF_OpenFontRW(SDL_RWFromConstMem(builtin.data, int(builtin.size)), 1, 16) : nullptr;
        if (font)
            builtins += (builtins.empty() ? "" : " and ") + std::string(builtin.name);
        else
            failed += std::string(failed.empty() ? "" : "; ") + "the built-in " + builtin.name +
                      " failed: " + TTF_GetError();
        return font;
    };
    m.open_.latin = open(m.files.latin, builtinLatinFont(), "no Latin font found");
    m.open_.arabic = open(m.files.arabic, builtinArabicFont(), "no font with Arabic letters found");
    if (!missing.empty()) {
        message = missing + " (install fonts-noto-core)";
        if (!builtins.empty()) message += "; using the built-in " + builtins;
        if (!failed.empty()) message += "; " + failed;
    }
    m.openSize = 16;
    m.latinOk = m.open_.latin != nullptr;
    m.arabicOk = m.open_.arabic != nullptr;
    return m.latinOk && m.arabicOk;
}

// Lists each character once, in the order the runs meet it; newlines are not reported. Without a
// usable Latin font every other character counts as missing.
std::u32string TextShaper::missingGlyphs(const std::string& utf8) {
    Impl& m = *impl_;
    std::u32string missing;
    // Asking for the size already set avoids a resize; 16 serves after a failed one.
    const Impl::Fonts* f = m.latinOk ? m.fonts(m.openSize > 0 ? m.openSize : 16) : nullptr;
    std::u32string all = clean(decode(utf8));
    size_t start = 0;
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        auto add = [&missing](char32_t c) {
            if (missing.find(c) == std::u32string::npos) missing.push_back(c);
        };
        if (!f) {
            for (char32_t c : para) add(c);
        } else {
            for (const Run32& r : m.shapedRuns(*f, para, baseLevel(para)))
                for (char32_t c : r.text)
                    if (!TTF_GlyphIsProvided32(m.fontFor(*f, r), Uint32(c))) add(c);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return missing;
}

// The result is empty when there is no Latin font, no text, a size below 1 or nothing with a
// width. Sizes above 512 are drawn at 512. A `maxWidth` of 0 or less turns wrapping off.
TextBitmap TextShaper::render(const std::string& utf8, int pixelSize, int maxWidth) {
    TextBitmap out;
    Impl& m = *impl_;
    if (!m.latinOk || pixelSize < 1 || utf8.empty()) return out;
    const Impl::Fonts* f = m.fonts(std::min(pixelSize, 512));
    if (!f) return out;

    struct Line {
        std::vector<Run32> runs;
        int width = 0;
        bool rtl = false;
    };
    std::vector<Line> lines;
    std::u32string all = clean(decode(utf8));
    size_t start = 0;
    // `<=` lets the text after a final newline count as an empty paragraph, so "a\n" gives two
    // lines.
    while (start <= all.size()) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        int base = baseLevel(para);
        // Each wrapped line keeps its paragraph's base, so a line of an Arabic paragraph that
        // happens to begin with a Latin word is still laid out right to left.
        auto addLine = [&](const std::u32string& t) {
            Line ln;
            ln.runs = m.shapedRuns(*f, t, base);
            ln.width = m.width(*f, ln.runs);
            ln.rtl = base == 1;
            lines.push_back(std::move(ln));
        };
        if (maxWidth <= 0) {
            addLine(para);
        } else {
            // Greedy: as many whole words as fit; the spaces stay with the word before.
            std::u32string cur;
            size_t i = 0;
            while (i < para.size()) {
                size_t j = para.find(U' ', i);
                j = j == std::u32string::npos ? para.size() : j + 1;
                std::u32string word = para.substr(i, j - i);
                std::u32string trial = cur + word;
                std::u32string trimmedTrial = trial;
                while (!trimmedTrial.empty() && trimmedTrial.back() == U' ') trimmedTrial.pop_back();
                // Trailing spaces are left out of the measured width. A first word is accepted
                // however wide it is, so one long word can make the bitmap wider than `maxWidth`.
                if (!cur.empty() && m.width(*f, m.shapedRuns(*f, trimmedTrial, base)) > maxWidth) {
                    while (!cur.empty() && cur.back() == U' ') cur.pop_back();
                    addLine(cur);
                    cur = word;
                } else {
                    cur = trial;
                }
                i = j;
            }
            while (!cur.empty() && cur.back() == U' ') cur.pop_back();
            addLine(cur);
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }

    int lineHeight = TTF_FontHeight(f->latin);
    int ascent = TTF_FontAscent(f->latin);
    if (f->arabic) {
        // Same line height whatever the script, so labels do not jump as texts change.
        ascent = std::max(ascent, TTF_FontAscent(f->arabic));
        // Descents are negative, so the smaller one reaches deeper. Ascents 17 and 18 with
        // descents -5 and -9 give 18 - (-9) = 27.
        int descent = std::min(TTF_FontDescent(f->latin), TTF_FontDescent(f->arabic));
        lineHeight = ascent - descent;
    }
    int width = 0;
    for (const auto& ln : lines) width = std::max(width, ln.width);
    if (width <= 0 || lineHeight <= 0) return out;
    out.width = width;
    out.height = lineHeight * int(lines.size());
    // Every pixel is white from the start and the loop below resets alpha to 0, so drawing has to
    // touch nothing but alpha.
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (size_t p = 3; p < out.rgba.size(); p += 4) out.rgba[p] = 0;

    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& ln = lines[li];
        int x = ln.rtl ? width - ln.width : 0;
        int top = int(li) * lineHeight;
        for (const auto& r : ln.runs) {
            std::string u = encode(r.text);
            if (u.empty()) continue;
            TTF_Font* font = m.fontFor(*f, r);
            int w = 0, h = 0;
            TTF_SizeUTF8(font, u.c_str(), &w, &h);
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, u.c_str(), white);
            if (s) {
                // Lines up the baselines of both fonts: with a common ascent of 18, a font whose
                // own ascent is 17 starts one row lower.
                int y0 = top + ascent - TTF_FontAscent(font);
                if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
                const SDL_PixelFormat* fmt = s->format;
                for (int sy = 0; sy < s->h; ++sy) {
                    int dy = y0 + sy;
                    // Glyphs can reach beyond the measured box; the parts outside the bitmap are
                    // cut off.
                    if (dy < 0 || dy >= out.height) continue;
                    const auto* row = static_cast<const uint8_t*>(s->pixels) + sy * s->pitch;
                    for (int sx = 0; sx < s->w; ++sx) {
                        int dx = x + sx;
                        if (dx < 0 || dx >= out.width) continue;
                        uint32_t px = 0;
                        SDL_memcpy(&px, row + sx * fmt->BytesPerPixel, std::min<size_t>(4, fmt->BytesPerPixel));
                        uint32_t a = fmt->Amask ? (px & fmt->Amask) >> fmt->Ashift : 255u;
                        uint8_t& d = out.rgba[(size_t(dy) * size_t(out.width) + size_t(dx)) * 4 + 3];
                        // Overlapping runs add up instead of erasing each other: 128 over 128
                        // gives 128 + 128 - 64 = 192, and the sum cannot pass 255.
                        d = uint8_t(d + a - d * a / 255u);
                    }
                }
                if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
                SDL_FreeSurface(s);
            }
            // Advances by the measured width, not the surface's, to agree with the line width used
            // for right alignment.
            x += w;
        }
    }
    return out;
}

}  // namespace pw
