#include "engine/render/text_rasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <fribidi.h>

#include <algorithm>
#include <cstring>

namespace eng {

namespace {

// Decodes UTF-8; a malformed byte reads as U+FFFD so hostile text never derails anything.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1Fu) : extra == 2 ? (c & 0x0Fu) : (c & 0x07u);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isArabic(uint32_t cp) {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
           (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

bool isRightToLeft(uint32_t cp) { return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFEFF); }

#ifndef __EMSCRIPTEN__
// The file of the best match for a fontconfig pattern, or "" when the match is not of `family`
// (fontconfig always answers something). An empty `family` takes any scalable font.
std::string matchFont(FcConfig* config, const char* pattern, const char* family) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return {};
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* m = FcFontMatch(config, p, &result);
    FcPatternDestroy(p);
    if (!m) return {};
    std::string path;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) {
        const bool familyOk = !family || !*family ||
                              (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam &&
                               std::strcmp(reinterpret_cast<const char*>(fam), family) == 0);
        if (familyOk) path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(m);
    return path;
}
#endif

// Copies a rendered surface's coverage into `out` at (x, y), clipped.
void blitAlpha(SDL_Surface* s, TextImage& out, int x, int y) {
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s
                                                                       : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    for (int row = 0; row < argb->h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= out.height) continue;
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + row * argb->pitch);
        for (int col = 0; col < argb->w; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= out.width) continue;
            uint8_t& dst = out.alpha[static_cast<size_t>(ty) * static_cast<size_t>(out.width) + static_cast<size_t>(tx)];
            dst = std::max(dst, static_cast<uint8_t>(src[col] >> 24));
        }
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    if (argb != s) SDL_FreeSurface(argb);
}

} // namespace

bool hasRightToLeft(std::string_view text) {
    for (uint32_t cp : decodeUtf8(text))
        if (isRightToLeft(cp)) return true;
    return false;
}

std::unique_ptr<TextRasterizer> TextRasterizer::create(std::string* error) {
    auto r = std::unique_ptr<TextRasterizer>(new TextRasterizer());
    if (TTF_Init() != 0) {
        *error = std::string("SDL_ttf: ") + TTF_GetError();
        return nullptr;
    }
    r->ttfStarted_ = true;
#ifdef __EMSCRIPTEN__
    // The page's data carries these three (web/web.cmake); there is no fontconfig in a browser.
    r->regularPath_ = "/fonts/DejaVuSans.ttf";
    r->boldPath_ = "/fonts/DejaVuSans-Bold.ttf";
    r->arabicPath_ = "/fonts/NotoSansArabic-Regular.ttf";
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        *error = "fontconfig cannot load its configuration";
        return nullptr;
    }
    for (auto [pattern, family] : {std::pair{"DejaVu Sans:style=Book", "DejaVu Sans"},
                                   std::pair{"Noto Sans:style=Regular", "Noto Sans"}, std::pair{"sans-serif", ""}}) {
        r->regularPath_ = matchFont(config, pattern, family);
        if (!r->regularPath_.empty()) break;
    }
    for (auto [pattern, family] : {std::pair{"DejaVu Sans:style=Bold", "DejaVu Sans"},
                                   std::pair{"Noto Sans:style=Bold", "Noto Sans"}}) {
        r->boldPath_ = matchFont(config, pattern, family);
        if (!r->boldPath_.empty()) break;
    }
    r->arabicPath_ = matchFont(config, "Noto Sans Arabic", "Noto Sans Arabic");
    FcConfigDestroy(config);
#endif
    if (r->regularPath_.empty()) {
        *error = "no font found through fontconfig (install fonts-dejavu-core)";
        return nullptr;
    }
    r->regular_ = TTF_OpenFont(r->regularPath_.c_str(), 32);
    if (!r->regular_) {
        *error = "cannot open font " + r->regularPath_ + ": " + TTF_GetError();
        return nullptr;
    }
    if (!r->boldPath_.empty()) r->bold_ = TTF_OpenFont(r->boldPath_.c_str(), 32);
    if (!r->arabicPath_.empty()) r->arabic_ = TTF_OpenFont(r->arabicPath_.c_str(), 32);
    return r;
}

TextRasterizer::~TextRasterizer() {
    for (SizedFont& s : sized_) TTF_CloseFont(s.font);
    for (TTF_Font* f : {regular_, bold_, arabic_})
        if (f) TTF_CloseFont(f);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextRasterizer::font(bool bold, bool arabic, int pixelSize) {
    const int face = arabic && arabic_ ? 2 : bold && bold_ ? 1 : 0;
    const int size = std::clamp(pixelSize, 4, 512);
    // Without a bold face the regular one is emboldened; the Arabic face never is.
    const int style = bold && !bold_ && face == 0 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    ++fontUses_;
    for (SizedFont& s : sized_)
        if (s.face == face && s.size == size && s.style == style) {
            s.lastUse = fontUses_;
            return s.font;
        }
    // SDL_ttf drops every glyph it has rendered when a font's size or style is set: each size and
    // style gets a font of its own, opened at that size, so its glyphs stay rendered from one text
    // to the next. The least lately used goes beyond kSizedFonts.
    const std::string& path = face == 2 ? arabicPath_ : face == 1 ? boldPath_ : regularPath_;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        // Out of memory or file handles: the font opened at start serves, resized.
        TTF_Font* base = face == 2 ? arabic_ : face == 1 ? bold_ : regular_;
        TTF_SetFontSize(base, size);
        TTF_SetFontStyle(base, style);
        return base;
    }
    TTF_SetFontStyle(f, style);
    if (sized_.size() >= kSizedFonts) {
        auto oldest = std::min_element(sized_.begin(), sized_.end(),
                                       [](const SizedFont& a, const SizedFont& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        sized_.erase(oldest);
    }
    sized_.push_back(SizedFont{f, face, size, style, fontUses_});
    return f;
}

int TextRasterizer::lineHeight(int pixelSize, bool bold) { return TTF_FontLineSkip(font(bold, false, pixelSize)); }

void TextRasterizer::splitRuns(std::string_view line, std::vector<Run>& runs) const {
    runs.clear();
    const std::vector<uint32_t> cps = decodeUtf8(line);
    if (cps.empty()) return;
    const auto len = static_cast<FriBidiStrIndex>(cps.size());
    std::vector<FriBidiChar> str(cps.begin(), cps.end());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size(), 0);
    fribidi_get_bidi_types(str.data(), len, types.data());
    fribidi_get_bracket_types(str.data(), len, types.data(), brackets.data());
    FriBidiParType base = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base, levels.data()) == 0) {
        Run whole{std::string(line), false, false};
        runs.push_back(std::move(whole));
        return;
    }
    // Runs of one level, in logical order.
    std::vector<int> runLevel;
    for (size_t i = 0; i < cps.size();) {
        size_t j = i;
        Run run;
        bool arabic = false;
        while (j < cps.size() && levels[j] == levels[i]) {
            appendUtf8(run.utf8, cps[j]);
            arabic = arabic || isArabic(cps[j]);
            ++j;
        }
        run.rtl = (levels[i] & 1) != 0;
        run.arabic = arabic;
        runs.push_back(std::move(run));
        runLevel.push_back(levels[i]);
        i = j;
    }
    // Visual order (rule L2 over whole runs): from the highest level down to the lowest odd one,
    // reverse every stretch of runs at that level or above.
    const int highest = *std::max_element(runLevel.begin(), runLevel.end());
    int lowestOdd = highest + 1;
    for (int l : runLevel)
        if (l & 1) lowestOdd = std::min(lowestOdd, l);
    for (int level = highest; level >= lowestOdd; --level)
        for (size_t i = 0; i < runs.size();) {
            if (runLevel[i] < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runLevel[j] >= level) ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
            std::reverse(runLevel.begin() + static_cast<std::ptrdiff_t>(i),
                         runLevel.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
}

// The Arabic font has no Latin punctuation (brackets, quotes): inside an Arabic run those characters
// are drawn with the regular font instead of as empty boxes. The pieces of a right-to-left run are laid
// out right to left, and each piece keeps the run's direction so its brackets are mirrored.
void TextRasterizer::splitByFont(int pixelSize, bool bold) {
    TTF_Font* arabic = font(bold, true, pixelSize);
    if (arabic == font(bold, false, pixelSize)) return; // one font covers both
    pieces_.clear();
    for (Run& run : runs_) {
        if (!run.arabic) {
            pieces_.push_back(std::move(run));
            continue;
        }
        const size_t first = pieces_.size();
        for (uint32_t cp : decodeUtf8(run.utf8)) {
            const bool provided = TTF_GlyphIsProvided32(arabic, cp) != 0;
            if (pieces_.size() == first || pieces_.back().arabic != provided)
                pieces_.push_back(Run{std::string(), run.rtl, provided});
            appendUtf8(pieces_.back().utf8, cp);
        }
        if (run.rtl) std::reverse(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.end());
    }
    runs_.swap(pieces_);
}

void TextRasterizer::splitLine(std::string_view line, int pixelSize, bool bold) {
    if (hasRightToLeft(line)) {
        splitRuns(line, runs_);
        splitByFont(pixelSize, bold);
    } else {
        runs_.clear();
        runs_.push_back(Run{std::string(line), false, false});
    }
}

int TextRasterizer::measureLine(std::string_view line, int pixelSize, bool bold) {
    splitLine(line, pixelSize, bold);
    int width = 0;
    for (const Run& run : runs_) {
        if (run.utf8.empty()) continue;
        TTF_Font* f = font(bold, run.arabic, pixelSize);
        TTF_SetFontDirection(f, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, run.arabic ? "Arab" : "Latn");
        // A rendered run's surface is as wide as SDL_ttf measures it.
        int w = 0, h = 0;
        if (TTF_SizeUTF8(f, run.utf8.c_str(), &w, &h) == 0) width += w;
    }
    return width;
}

int TextRasterizer::measure(std::string_view text, int pixelSize, bool bold) {
    int width = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        width = std::max(width, measureLine(text.substr(start, end - start), pixelSize, bold));
        start = end + 1;
    }
    return width;
}

bool TextRasterizer::renderLine(std::string_view line, int pixelSize, bool bold, TextImage& out) {
    out = TextImage{};
    splitLine(line, pixelSize, bold);
    const SDL_Color white{255, 255, 255, 255};
    std::vector<SDL_Surface*> parts;
    std::vector<int> ascents;
    int width = 0, ascent = 0, descent = 0;
    for (const Run& run : runs_) {
        TTF_Font* f = font(bold, run.arabic, pixelSize);
        TTF_SetFontDirection(f, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, run.arabic ? "Arab" : "Latn");
        SDL_Surface* s = run.utf8.empty() ? nullptr : TTF_RenderUTF8_Blended(f, run.utf8.c_str(), white);
        parts.push_back(s);
        ascents.push_back(TTF_FontAscent(f));
        ascent = std::max(ascent, TTF_FontAscent(f));
        descent = std::max(descent, TTF_FontHeight(f) - TTF_FontAscent(f));
        if (s) width += s->w;
    }
    out.width = width;
    out.height = ascent + descent;
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    int x = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i]) continue;
        blitAlpha(parts[i], out, x, ascent - ascents[i]);
        x += parts[i]->w;
        SDL_FreeSurface(parts[i]);
    }
    return true;
}

bool TextRasterizer::render(std::string_view text, int pixelSize, bool bold, TextAlign align, TextImage& out) {
    out = TextImage{};
    lineImages_.clear();
    const int skip = lineHeight(pixelSize, bold);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        TextImage line;
        if (!renderLine(text.substr(start, end - start), pixelSize, bold, line)) return false;
        lineImages_.push_back(std::move(line));
        start = end + 1;
    }
    int width = 0;
    bool any = false;
    for (const TextImage& l : lineImages_) {
        width = std::max(width, l.width);
        any = any || l.width > 0;
    }
    if (!any) return true;
    // A line advances by the font's line skip, or by its own height when taller (an Arabic line is
    // drawn with the Arabic font, whose ascent and descent exceed the Latin font's).
    int height = 0;
    for (const TextImage& l : lineImages_) height += std::max(l.height, skip);
    out.width = width;
    out.height = height;
    out.alpha.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    int top = 0;
    for (const TextImage& l : lineImages_) {
        const int x = align == TextAlign::Left ? 0 : align == TextAlign::Right ? width - l.width : (width - l.width) / 2;
        for (int row = 0; row < l.height && top + row < out.height; ++row) {
            uint8_t* dst = &out.alpha[static_cast<size_t>(top + row) * static_cast<size_t>(out.width) + static_cast<size_t>(x)];
            const uint8_t* src = &l.alpha[static_cast<size_t>(row) * static_cast<size_t>(l.width)];
            for (int col = 0; col < l.width; ++col) dst[col] = std::max(dst[col], src[col]);
        }
        top += std::max(l.height, skip);
    }
    return true;
}

int TextRasterizer::renderFitted(std::string_view text, int pixelSize, bool bold, TextAlign align, int maxWidth,
                                 TextImage& out) {
    if (!render(text, pixelSize, bold, align, out)) return 0;
    if (maxWidth <= 0 || out.width <= maxWidth) return pixelSize;
    const int smallest = std::max(1, static_cast<int>(static_cast<float>(pixelSize) * kSmallestFit));
    // Glyph widths do not scale exactly with the size (hinting, rounding), so the estimate is
    // stepped down until the text fits.
    // At 1 or 2 px the smallest size is the size itself: the upper bound never goes under the lower
    // (a clamp with the bounds crossed gave 0 px, a font opened at no size).
    int px = std::clamp(static_cast<int>(static_cast<int64_t>(pixelSize) * maxWidth / out.width), smallest,
                        std::max(smallest, pixelSize - 1));
    // Each smaller size is measured, and only the one that fits is rendered (a render at a size a
    // text has not had before makes every glyph anew, a measure only their outlines' advances).
    for (;;) {
        if (measure(text, px, bold) <= maxWidth) {
            if (!render(text, px, bold, align, out)) return 0;
            if (out.width <= maxWidth) return px;
        }
        if (px <= smallest) break;
        --px;
    }
    const std::string cut = cutToWidth(text, smallest, bold, maxWidth);
    return render(cut, smallest, bold, align, out) ? smallest : 0;
}

std::string TextRasterizer::cutToWidth(std::string_view text, int pixelSize, bool bold, int maxWidth) {
    static constexpr uint32_t kEllipsis = 0x2026;
    std::string result;
    TextImage probe;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<uint32_t> cps = decodeUtf8(text.substr(start, end - start));
        // The longest head of the line (in reading order) that fits with the ellipsis after it.
        auto headWithEllipsis = [&](size_t n) {
            std::string s;
            for (size_t i = 0; i < n; ++i) appendUtf8(s, cps[i]);
            if (n < cps.size()) appendUtf8(s, kEllipsis);
            return s;
        };
        size_t lo = 0, hi = cps.size();
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (renderLine(headWithEllipsis(mid), pixelSize, bold, probe) && probe.width <= maxWidth) lo = mid;
            else hi = mid - 1;
        }
        if (start > 0) result.push_back('\n');
        const std::string head = headWithEllipsis(lo);
        // A box too narrow for the ellipsis alone shows nothing of the line rather than overflow.
        if (lo > 0 || (renderLine(head, pixelSize, bold, probe) && probe.width <= maxWidth)) result += head;
        start = end + 1;
    }
    return result;
}

} // namespace eng
