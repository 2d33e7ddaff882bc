// Where the desktop's fonts come from: fontconfig. The browser's are in its data package.
#include "platform/text/text.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace pw {

namespace {

// Fontconfig answers with its nearest match even when the family is not installed, so the file
// found may belong to another family. The test for `mustHave` is what turns down a substitute that
// cannot draw the script; the result is then empty and the caller tries its next choice.
std::string familyFile(const char* family, int weight, const char* lang, char32_t mustHave) {
    FcPattern* pat = FcPatternCreate();
    if (!pat) return {};
    if (family) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, weight);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    if (lang) {
        FcLangSet* ls = FcLangSetCreate();
        FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddLangSet(pat, FC_LANG, ls);
        FcLangSetDestroy(ls);
    }
    // Both substitutions have to run before FcFontMatch, which expects a pattern already filled in
    // by the configuration and the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        // `file` and `cs` point into `match`, so the path is copied out before the pattern is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch && cs && FcCharSetHasChar(cs, mustHave))
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    return path;
}

// Any installed font that has the letter, for when no preferred family is there.
std::string anyFontWith(const char* lang, char32_t mustHave) {
    std::string path;
    FcPattern* pat = FcPatternCreate();
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcLangSetDestroy(ls);
    // The listed patterns carry just the properties named here, so each one the loop reads has to
    // be in this set.
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_CHARSET, FC_SCALABLE, nullptr);
    FcFontSet* fs = FcFontList(nullptr, pat, os);
    for (int i = 0; fs && i < fs->nfont && path.empty(); ++i) {
        FcChar8* file = nullptr;
        FcCharSet* cs = nullptr;
        FcBool scalable = FcFalse;
        FcPatternGetBool(fs->fonts[i], FC_SCALABLE, 0, &scalable);
        if (scalable && FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file &&
            FcPatternGetCharSet(fs->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch && cs &&
            FcCharSetHasChar(cs, mustHave))
            path = reinterpret_cast<const char*>(file);
    }
    if (fs) FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return path;
}

}  // namespace

// Each step runs while its path is still empty, so the order of the names is the order of
// preference. The Latin choice must contain "A" and the Arabic one alif (U+0627). A path left
// empty means that nothing suitable was found, and both are empty when fontconfig does not start.
FontFiles findSystemFonts() {
    FontFiles f;
    if (!FcInit()) return f;
    for (const char* fam : {"Noto Sans", "DejaVu Sans"}) {
        if (f.latin.empty()) f.latin = familyFile(fam, FC_WEIGHT_BOLD, nullptr, U'A');
    }
    if (f.latin.empty()) f.latin = familyFile("sans-serif", FC_WEIGHT_BOLD, nullptr, U'A');
    for (const char* fam : {"Noto Naskh Arabic", "Noto Sans Arabic"}) {
        if (f.arabic.empty()) f.arabic = familyFile(fam, FC_WEIGHT_REGULAR, "ar", 0x0627);
    }
    if (f.arabic.empty()) f.arabic = anyFontWith("ar", 0x0627);
    // Only the paths are kept (SDL_ttf opens the files itself): fontconfig's caches and
    // configuration need not stay in memory for the rest of the run.
    FcFini();
    return f;
}

}  // namespace pw
