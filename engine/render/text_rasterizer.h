#pragma once
// Text to pixels with SDL2_ttf (FreeType and HarfBuzz inside). Fonts come from fontconfig: DejaVu
// Sans, else Noto Sans, else whatever sans-serif the system offers; Arabic prefers Noto Sans Arabic.
// Right-to-left text is split into directional runs with fribidi first (SDL2_ttf has no bidirectional
// algorithm): each run is shaped in its own direction, Arabic with the Arabic script, and the runs are
// laid side by side in visual order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

// A line-wrapped coverage image: one byte per pixel, rows top to bottom.
struct TextImage {
    int width = 0;              // pixels
    int height = 0;
    std::vector<uint8_t> alpha; // width * height
};

enum class TextAlign { Left, Center, Right };

class TextRasterizer {
public:
    // Nullptr with `error` when SDL2_ttf cannot start or no font can be found.
    static std::unique_ptr<TextRasterizer> create(std::string* error);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Renders UTF-8 `text` ("\n" breaks lines) at `pixelSize` (the font's em, in pixels). Lines are
    // aligned among themselves by `align`. An empty or invisible text gives a 0 x 0 image; false only
    // on a rendering failure.
    bool render(std::string_view text, int pixelSize, bool bold, TextAlign align, TextImage& out);

    // `render`, but never wider than `maxWidth` pixels (0 or less: no limit): at `pixelSize` when the
    // text fits, else at the largest smaller size that fits, down to `pixelSize` * kSmallestFit; a
    // text still too wide there is cut, each overlong line ending in "…". Returns the size used
    // (0 on a rendering failure).
    int renderFitted(std::string_view text, int pixelSize, bool bold, TextAlign align, int maxWidth, TextImage& out);
    static constexpr float kSmallestFit = 0.5f; // a fitted text shrinks to half its size at most, then is cut

    // The width `render` gives `text` at `pixelSize`, pixels, found from the glyphs' advances without
    // rendering them (a fitted text is measured at each smaller size and rendered at the one it fits).
    int measure(std::string_view text, int pixelSize, bool bold);

    // The height of one line at `pixelSize`, pixels.
    int lineHeight(int pixelSize, bool bold);

    const std::string& fontPath() const { return regularPath_; }

private:
    TextRasterizer() = default;
    struct Run {
        std::string utf8; // in logical order
        bool rtl = false; // shaped right to left
        bool arabic = false; // holds Arabic letters: shaped with the Arabic script (and font)
    };
    bool renderLine(std::string_view line, int pixelSize, bool bold, TextImage& out);
    void splitLine(std::string_view line, int pixelSize, bool bold); // into runs_, as renderLine lays them
    int measureLine(std::string_view line, int pixelSize, bool bold);
    std::string cutToWidth(std::string_view text, int pixelSize, bool bold, int maxWidth); // overlong lines end in "…"
    void splitRuns(std::string_view line, std::vector<Run>& runs) const;
    void splitByFont(int pixelSize, bool bold); // Arabic runs: glyphs the Arabic font lacks
    std::vector<Run> pieces_;          // scratch for splitByFont
    TTF_Font* font(bool bold, bool arabic, int pixelSize);

    std::string regularPath_;  // font files found through fontconfig
    std::string boldPath_;     // "" = the regular font is emboldened
    std::string arabicPath_;   // "" = the regular font covers Arabic
    TTF_Font* regular_ = nullptr; // open fonts, resized per request
    TTF_Font* bold_ = nullptr;
    TTF_Font* arabic_ = nullptr;
    struct SizedFont {
        TTF_Font* font = nullptr; // opened at `size`, styled `style`
        int face = 0;             // 0 regular, 1 bold, 2 Arabic
        int size = 0;             // pixels
        int style = 0;            // TTF_STYLE_*
        uint64_t lastUse = 0;     // fontUses_ when last asked for
    };
    static constexpr size_t kSizedFonts = 24; // open at once at most
    std::vector<SizedFont> sized_;            // by face, size and style
    uint64_t fontUses_ = 0;                   // counts font() calls
    bool ttfStarted_ = false;  // TTF_Init succeeded (TTF_Quit owed)
    std::vector<Run> runs_;            // scratch for one line
    std::vector<TextImage> lineImages_; // scratch for one text
};

// Whether `text` holds any right-to-left letter (Hebrew, Arabic and their presentation forms).
bool hasRightToLeft(std::string_view text);

} // namespace eng
