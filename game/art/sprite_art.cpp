/*
 * Turns a sprite name into a square RGBA image by painting layered signed-distance shapes on a
 * float canvas. drawSprite picks a picture function by name; that function builds shapes, each a
 * distance function with a bounding box, and hands them to the Painter, which blends each over
 * what is already there, so later shapes cover earlier ones. Once the picture is done, the canvas
 * is converted to bytes. Coordinates run from 0 to 1 with y upwards, so a picture has the same
 * layout at any pixel size. The drawing keeps no state between calls; addSprites hands the same
 * drawSprite to the sprite library for all names and prefixes.
 */
#include "game/art/sprite_art.h"

#include "engine/render/sprite_library.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace game::art {

namespace {

constexpr float kPi = 3.14159265f;

// A shape: its signed distance in picture units (0..1 across, < 0 inside), and the box that holds
// everything inside it. Each distance is exact or an overestimate outside, never less than the
// distance to that box, so pixels beyond the box (and the anti-aliasing fringe) are never touched.
struct Sdf {
    // The shape functions below capture their parameters by value, so an Sdf can be returned,
    // stored and combined after those parameters are gone.
    std::function<float(glm::vec2)> distance; // picture units
    glm::vec2 lo{0.f};                        // the box's corners, picture units
    glm::vec2 hi{1.f};
    float operator()(glm::vec2 p) const { return distance(p); }
};

// A square canvas in premultiplied RGBA floats, painted with anti-aliased signed-distance shapes.
class Painter {
public:
    // Starts fully transparent. The product is computed in int, so size must keep its square in
    // range; drawSprite admits at most 4096, which gives 16,777,216 pixels.
    explicit Painter(int size) : n_(size), px_(static_cast<size_t>(size * size), glm::vec4(0.f)) {}

    // Paints the shape in `color` (straight alpha); `grow` widens it (an outline drawn under a shape).
    void fill(const Sdf& sdf, glm::vec4 color, float grow = 0.f) {
        const float n = static_cast<float>(n_);
        // Only pixels within the shape's box, grown by `grow` and the half-pixel fringe (plus a pixel for
        // rounding), can be covered: painting 128 x 128 pixels for every small shape made start-up slow.
        const float reach = std::max(grow, 0.f) + 1.5f / n;
        // floor rather than a plain cast, because shapes may stick out below 0 and a cast would
        // round those coordinates towards zero.
        auto pixel = [&](float v) { return static_cast<int>(std::floor(v * n)); };
        // Clipping to the canvas lets shapes hang over the edge. One that lies wholly outside ends
        // up with its start beyond its end, and the loops do not run.
        const int x0 = std::max(0, pixel(sdf.lo.x - reach)), x1 = std::min(n_ - 1, pixel(sdf.hi.x + reach));
        const int y0 = std::max(0, pixel(sdf.lo.y - reach)), y1 = std::min(n_ - 1, pixel(sdf.hi.y + reach));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // Sampled at the pixel's centre. Row 0 is y near 0, which makes the rows run
                // bottom to top.
                const glm::vec2 p((static_cast<float>(x) + 0.5f) / n, (static_cast<float>(y) + 0.5f) / n);
                // Subtracting `grow` moves the edge outwards by that much; scaling by n gives the
                // distance in pixels, so the soft edge is one pixel wide at any size.
                const float d = (sdf(p) - grow) * n; // pixels
                // A centre exactly on the edge (d = 0) is half covered, one half a pixel inside (d
                // = -0.5) fully, one half a pixel outside not at all. The colour's alpha then
                // scales the result.
                const float cover = std::clamp(0.5f - d, 0.f, 1.f) * color.w;
                if (cover <= 0.f) continue;
                glm::vec4& dst = px_[static_cast<size_t>(y) * static_cast<size_t>(n_) + static_cast<size_t>(x)];
                const glm::vec4 src(glm::vec3(color) * cover, cover);
                // Source-over blending in premultiplied form, alpha included. Half-covered white
                // over opaque red gives (0.5, 0.5, 0.5, 0.5) + (1, 0, 0, 1) * 0.5 = (1, 0.5, 0.5,
                // 1).
                dst = src + dst * (1.f - cover);
            }
    }
    // An outlined shape: a dark rim of `rim` units under the shape itself.
    void outlined(const Sdf& sdf, glm::vec4 color, float rim = 0.035f) {
        // The rim goes first, as the whole widened shape and not just a band, so the second fill
        // must cover its middle. With a see-through `color` the dark would show through the shape.
        fill(sdf, {0.08f, 0.1f, 0.14f, 0.85f}, rim);
        fill(sdf, color);
    }

    // Replaces the contents of `out` with four bytes per pixel, still premultiplied. Values are
    // rounded to the nearest byte, so 0.5 becomes 128, and clamped first so that a small float
    // excess cannot wrap round.
    void store(std::vector<uint8_t>& out) const {
        out.resize(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i)
            for (int c = 0; c < 4; ++c)
                out[i * 4 + static_cast<size_t>(c)] =
                    static_cast<uint8_t>(std::lround(std::clamp(px_[i][c], 0.f, 1.f) * 255.f));
    }

private:
    int n_;                      // pixels across
    std::vector<glm::vec4> px_;  // rows bottom to top
};

// Shapes.
Sdf circle(glm::vec2 c, float r) {
    return {[=](glm::vec2 p) { return glm::length(p - c) - r; }, c - glm::vec2(r), c + glm::vec2(r)};
}
Sdf ring(glm::vec2 c, float r, float w) {
    const float out = r + 0.5f * std::fabs(w);
    return {[=](glm::vec2 p) { return std::fabs(glm::length(p - c) - r) - 0.5f * w; }, c - glm::vec2(out),
            c + glm::vec2(out)};
}
// `half` is the half size with the rounding included, so a larger `radius` rounds the corners
// without growing the box. Keep `radius` no larger than the smaller half size; when it equals
// that, the short ends become half circles, as in the snail's foot.
Sdf box(glm::vec2 c, glm::vec2 half, float radius = 0.f) {
    const glm::vec2 h = glm::abs(half);
    return {[=](glm::vec2 p) {
                const glm::vec2 q = glm::abs(p - c) - half + glm::vec2(radius);
                // The first term is the distance outside the inner, shrunken rectangle and the
                // second the negative depth inside it; one of them is zero at any point. Taking
                // off `radius` pushes the edge back out with round corners.
                return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
            },
            c - h, c + h};
}
// A line of full width `w` with round ends, which reach half a width past `a` and `b`.
Sdf segment(glm::vec2 a, glm::vec2 b, float w) {
    const glm::vec2 half(0.5f * std::fabs(w));
    return {[=](glm::vec2 p) {
                const glm::vec2 pa = p - a, ba = b - a;
                // How far along the line the nearest point lies, held to 0..1 so that points past
                // an end measure to that end. The small floor avoids dividing by zero when a and b
                // coincide; the shape is then a disc.
                const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.f, 1.f);
                return glm::length(pa - ba * h) - 0.5f * w;
            },
            glm::min(a, b) - half, glm::max(a, b) + half};
}
// Joins two shapes into one so that `outlined` draws a single rim round both. The parts should
// overlap: where they merely share an edge both distances are 0, and a half-covered seam would
// appear.
Sdf unite(Sdf a, Sdf b) {
    const glm::vec2 lo = glm::min(a.lo, b.lo), hi = glm::max(a.hi, b.hi);
    return {[a = std::move(a.distance), b = std::move(b.distance)](glm::vec2 p) { return std::min(a(p), b(p)); }, lo,
            hi};
}
// A closed polygon; the last corner joins the first without being repeated. Corners may run either
// way round and the outline may be concave, as the stars are. The box is found before the corners
// are moved into the function.
Sdf polygon(std::vector<glm::vec2> v) {
    // Inverted limits, so the first corner replaces both.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2& corner : v) {
        lo = glm::min(lo, corner);
        hi = glm::max(hi, corner);
    }
    return {[v = std::move(v)](glm::vec2 p) {
        float d = 1e9f;
        bool inside = false;
        // j trails i by one and starts at the last corner, which makes the first pass handle the
        // closing edge.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const glm::vec2 e = v[j] - v[i], w = p - v[i];
            const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / std::max(glm::dot(e, e), 1e-9f), 0.f, 1.f);
            // Squared distances are compared, leaving a single square root for the end.
            d = std::min(d, glm::dot(b, b));
            // Counts the edges crossed by a ray to the right; an odd number means inside. The
            // first test is false for a level edge, so the division never sees a zero height, and
            // its strict comparison counts a corner shared by two edges consistently.
            if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        return (inside ? -1.f : 1.f) * std::sqrt(d);
    },
            lo, hi};
}
// Part of a ring between two angles (degrees, 0 = up, clockwise).
Sdf arc(glm::vec2 c, float r, float w, float fromDeg, float toDeg) {
    // The angles must lie in 0..360 with fromDeg no larger than toDeg, since the range test below
    // does not wrap past straight up.
    const float out = r + 0.5f * std::fabs(w); // inside the whole ring's box
    return {[=](glm::vec2 p) {
        const glm::vec2 q = p - c;
        // x comes before y here, which measures the angle clockwise from up instead of
        // anticlockwise from the right: a point to the right gives 90. Negative results, on the
        // left half, are moved into 180..360.
        float a = std::atan2(q.x, q.y) * 180.f / kPi;
        if (a < 0.f) a += 360.f;
        const float ringD = std::fabs(glm::length(q) - r) - 0.5f * w;
        if (a >= fromDeg && a <= toDeg) return ringD;
        auto endDist = [&](float deg) {
            const float t = deg * kPi / 180.f;
            return glm::length(q - glm::vec2(std::sin(t), std::cos(t)) * r) - 0.5f * w;
        };
        // Outside the angle range the nearest part is one of the two ends, each treated as a disc
        // as wide as the band, so arcs have round ends.
        return std::min(endDist(fromDeg), endDist(toDeg));
    },
            c - glm::vec2(out), c + glm::vec2(out)};
}
// Palette in straight alpha, as `fill` expects; it does the premultiplying itself.
const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kGoldC{1.f, 0.82f, 0.35f, 1.f};
const glm::vec4 kIron{0.3f, 0.32f, 0.36f, 1.f};
const glm::vec4 kRed{0.95f, 0.3f, 0.2f, 1.f};
const glm::vec4 kBlue{0.45f, 0.8f, 1.f, 1.f};

// A triangle reaching back `size` from `tip`, with a base 1.4 times as wide as `size`. `dir` may
// have any length but zero, which cannot be normalized.
void arrowHead(Painter& pt, glm::vec2 tip, glm::vec2 dir, float size, glm::vec4 color) {
    const glm::vec2 d = glm::normalize(dir), n(-d.y, d.x);
    pt.outlined(polygon({tip, tip - d * size + n * size * 0.7f, tip - d * size - n * size * 0.7f}), color);
}

void cannonBall(Painter& pt, glm::vec2 c, float r) {
    pt.outlined(circle(c, r), kIron);
    // The highlight sits up and to the left. Its offset and radius scale with `r`, which keeps it
    // inside the ball at any size.
    pt.fill(circle(c + glm::vec2(-0.3f, 0.3f) * r, r * 0.3f), {1.f, 1.f, 1.f, 0.5f});
}

// The lines run left from `from.x` and are spaced evenly about `from.y`, odd ones shortened to
// 0.7. For y = 0.5, three lines, gap 0.13 and length 0.3 they lie at 0.37, 0.5 and 0.63 with
// lengths 0.3, 0.21 and 0.3.
void speedLines(Painter& pt, glm::vec2 from, float length, int count, float gap) {
    for (int i = 0; i < count; ++i) {
        const float y = from.y + gap * (static_cast<float>(i) - 0.5f * static_cast<float>(count - 1));
        const float l = length * (i % 2 ? 0.7f : 1.f);
        pt.outlined(segment({from.x - l, y}, {from.x, y}, 0.05f), kWhite, 0.025f);
    }
}

// The case numbers are the positions in skillNumber's tables, so the two must change together. A
// number without a case, such as the -1 for an unknown name, gets the star.
void skillIcon(Painter& pt, int skill) {
    switch (skill) {
    case 0: // two shots
        cannonBall(pt, {0.36f, 0.5f}, 0.16f);
        cannonBall(pt, {0.64f, 0.5f}, 0.16f);
        break;
    case 1: // three shots
        cannonBall(pt, {0.5f, 0.66f}, 0.14f);
        cannonBall(pt, {0.32f, 0.38f}, 0.14f);
        cannonBall(pt, {0.68f, 0.38f}, 0.14f);
        break;
    case 2: // quicker reloading: a clock with a turning arrow
        pt.outlined(circle({0.5f, 0.5f}, 0.24f), kWhite);
        pt.fill(segment({0.5f, 0.5f}, {0.5f, 0.66f}, 0.05f), kIron);
        pt.fill(segment({0.5f, 0.5f}, {0.62f, 0.46f}, 0.05f), kIron);
        pt.outlined(arc({0.5f, 0.5f}, 0.35f, 0.06f, 20.f, 300.f), kGoldC, 0.025f);
        // 0.35 radians is about 20 degrees, the start of the arc. The head points clockwise along
        // the circle there, and its body reaches back into the gap left between 300 and 20
        // degrees.
        arrowHead(pt, {0.5f + 0.35f * std::sin(0.35f), 0.5f + 0.35f * std::cos(0.35f)}, {1.f, -0.35f}, 0.12f, kGoldC);
        break;
    case 3: // faster shot
        speedLines(pt, {0.45f, 0.5f}, 0.3f, 3, 0.13f);
        cannonBall(pt, {0.62f, 0.5f}, 0.17f);
        break;
    case 4: // accuracy: a target
        pt.outlined(ring({0.5f, 0.5f}, 0.3f, 0.07f), kRed);
        pt.outlined(ring({0.5f, 0.5f}, 0.16f, 0.07f), kWhite);
        pt.fill(circle({0.5f, 0.5f}, 0.05f), kRed);
        for (int k = 0; k < 4; ++k) {
            const float a = static_cast<float>(k) * 0.5f * kPi;
            const glm::vec2 d(std::sin(a), std::cos(a));
            pt.outlined(segment(glm::vec2(0.5f) + d * 0.34f, glm::vec2(0.5f) + d * 0.44f, 0.05f), kWhite, 0.02f);
        }
        break;
    case 5: // range: rings and an arrow outwards
        pt.outlined(ring({0.5f, 0.5f}, 0.36f, 0.05f), kWhite, 0.02f);
        pt.fill(ring({0.5f, 0.5f}, 0.22f, 0.04f), {1.f, 1.f, 1.f, 0.6f});
        pt.outlined(segment({0.5f, 0.5f}, {0.74f, 0.74f}, 0.07f), kGoldC, 0.025f);
        // The shaft ends at 0.74, just inside the head, whose base lies near 0.72 on the diagonal,
        // so no gap shows between them.
        arrowHead(pt, {0.82f, 0.82f}, {1.f, 1.f}, 0.14f, kGoldC);
        break;
    case 6: // sailing speed: a sail with wind lines
        pt.outlined(polygon({{0.42f, 0.22f}, {0.78f, 0.3f}, {0.76f, 0.8f}, {0.44f, 0.76f}}), kWhite);
        pt.fill(segment({0.4f, 0.14f}, {0.4f, 0.86f}, 0.05f), {0.5f, 0.33f, 0.2f, 1.f});
        speedLines(pt, {0.32f, 0.52f}, 0.2f, 3, 0.14f);
        break;
    case 7: // mobility: a ship's wheel
        pt.outlined(ring({0.5f, 0.5f}, 0.24f, 0.07f), {0.75f, 0.5f, 0.28f, 1.f});
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * kPi / 4.f;
            const glm::vec2 d(std::sin(a), std::cos(a));
            pt.outlined(segment(glm::vec2(0.5f) + d * 0.08f, glm::vec2(0.5f) + d * 0.4f, 0.06f), {0.75f, 0.5f, 0.28f, 1.f},
                        0.02f);
        }
        pt.outlined(circle({0.5f, 0.5f}, 0.08f), kGoldC, 0.02f);
        break;
    case 8: { // damage: a burst
        std::vector<glm::vec2> star;
        // Sixteen corners alternate between the outer and inner radius, starting straight up on
        // the outer one, which gives eight points.
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * kPi / 8.f;
            const float r = k % 2 ? 0.2f : 0.4f;
            star.push_back(glm::vec2(0.5f) + glm::vec2(std::sin(a), std::cos(a)) * r);
        }
        pt.outlined(polygon(star), {1.f, 0.55f, 0.15f, 1.f});
        pt.fill(circle({0.5f, 0.5f}, 0.13f), {1.f, 0.92f, 0.5f, 1.f});
        break;
    }
    default: { // unknown skill: a star
        std::vector<glm::vec2> star;
        for (int k = 0; k < 10; ++k) {
            const float a = static_cast<float>(k) * kPi / 5.f;
            const float r = k % 2 ? 0.17f : 0.4f;
            star.push_back(glm::vec2(0.5f, 0.48f) + glm::vec2(std::sin(a), std::cos(a)) * r);
        }
        pt.outlined(polygon(star), kGoldC);
        break;
    }
    }
}

// Maps a "skill_" name to its icon number, or -1 when the rest matches nothing. The caller must
// have checked the prefix, since substr throws for a name shorter than six characters. A position
// means the same skill in both tables.
int skillNumber(std::string_view name) {
    // The names the skill panel uses, and longer spellings of the same skills.
    static constexpr std::array<std::string_view, 9> kNames = {"double", "triple", "reload", "bulletspeed", "accuracy",
                                                                "range",  "speed",  "mobility", "damage"};
    static constexpr std::array<std::string_view, 9> kLong = {"doubleAttack", "tripleAttack", "recharge",
                                                               "bulletSpeed",  "accuracy",     "range",
                                                               "speed",        "mobility",     "damage"};
    const std::string_view rest = name.substr(6); // after "skill_"
    for (size_t i = 0; i < kNames.size(); ++i)
        if (rest == kNames[i] || rest == kLong[i]) return static_cast<int>(i);
    // A single digit is the number itself: "skill_4" gives 4, while "skill_9" and a bare "skill_"
    // fall through to -1.
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '8') return rest[0] - '0';
    return -1;
}

// A hull seen side on: longer and with more masts for bigger hulls.
void hullPicture(Painter& pt, int idx) {
    // Grows from 0.56 for hull 0 to 0.91 for hull 5. Most horizontal positions below are fractions
    // of it, so the details spread out with the hull.
    const float len = 0.56f + 0.07f * static_cast<float>(idx); // of the picture's width
    const float x0 = 0.5f - 0.5f * len, x1 = 0.5f + 0.5f * len;
    const float deckY = 0.36f, keelY = 0.2f;
    // Sea line.
    pt.fill(box({0.5f, 0.17f}, {0.46f, 0.012f}, 0.01f), {0.6f, 0.85f, 1.f, 0.7f});
    // Hulls 0 and 1 get one mast, 2 and 3 get two, 4 and 5 get three.
    const int masts = idx < 2 ? 1 : idx < 4 ? 2 : 3;
    const glm::vec4 sailColor{0.97f, 0.95f, 0.9f, 1.f};
    for (int m = 0; m < masts; ++m) {
        // A lone mast stands near the middle; otherwise they spread from 0.3 to 0.75 of the
        // length, so three stand at 0.3, 0.525 and 0.75. The separate case for one mast also
        // avoids dividing by zero.
        const float t = masts == 1 ? 0.55f : 0.3f + 0.45f * static_cast<float>(m) / static_cast<float>(masts - 1);
        const float x = x0 + t * len;
        // The mast at index masts / 2 is taller: the middle one of three, the one nearer the bow
        // of two.
        const float h = 0.42f + (m == masts / 2 ? 0.08f : 0.f);
        pt.fill(segment({x, deckY}, {x, deckY + h + 0.06f}, 0.022f), {0.4f, 0.26f, 0.15f, 1.f});
        const float w = 0.07f + 0.012f * static_cast<float>(idx);
        pt.outlined(polygon({{x - w, deckY + 0.1f}, {x + w, deckY + 0.1f}, {x + w * 0.85f, deckY + h},
                             {x - w * 0.85f, deckY + h}}),
                    sailColor, 0.018f);
        pt.fill(polygon({{x, deckY + h + 0.06f}, {x, deckY + h + 0.02f}, {x - 0.08f, deckY + h + 0.04f}}), kRed);
    }
    // Hull with a raised stern on the bigger ones.
    const float stern = idx >= 2 ? 0.06f + 0.01f * static_cast<float>(idx) : 0.02f;
    // Painted after the masts so that it hides their feet. The raised stern is on the left and the
    // bow on the right.
    pt.outlined(polygon({{x0, deckY + stern},
                         {x0 + 0.18f * len, deckY + stern},
                         {x0 + 0.22f * len, deckY},
                         {x1 - 0.05f * len, deckY},
                         {x1 + 0.06f, deckY + 0.05f},
                         {x1 - 0.08f * len, keelY + 0.02f},
                         {x0 + 0.1f * len, keelY},
                         {x0 + 0.02f * len, keelY + 0.05f}}),
                {0.62f, 0.4f, 0.23f, 1.f}, 0.02f);
    pt.fill(box({0.5f * (x0 + x1), deckY - 0.05f}, {0.42f * len, 0.012f}), {1.f, 0.82f, 0.4f, 1.f});
    // Gives 2, 2, 3, 4, 5 and 5 gun ports for hulls 0 to 5.
    const int ports = 2 + idx / 2 + (idx >= 3 ? 1 : 0);
    for (int i = 0; i < ports; ++i) {
        const float x = x0 + len * (0.3f + 0.5f * static_cast<float>(i) / static_cast<float>(std::max(ports - 1, 1)));
        pt.fill(box({x, deckY - 0.1f}, {0.014f, 0.014f}), {0.1f, 0.07f, 0.05f, 1.f});
    }
    pt.fill(segment({x1 - 0.02f, deckY + 0.02f}, {x1 + 0.1f, deckY + 0.1f}, 0.016f), {0.4f, 0.26f, 0.15f, 1.f});
}

// A bold arrow pointing along `dir` (picture units), white with a dark rim.
void bigArrow(Painter& pt, glm::vec2 dir) {
    // n is d turned a quarter anticlockwise, so the corners below are distances along and across
    // the arrow. The farthest are the tail's, about 0.405 from the centre; with the 0.04 rim the
    // arrow stays inside the picture at any heading.
    const glm::vec2 d = glm::normalize(dir), n(-d.y, d.x), c(0.5f);
    pt.outlined(polygon({c + d * 0.4f, c + d * 0.02f + n * 0.34f, c + d * 0.02f + n * 0.14f, c - d * 0.38f + n * 0.14f,
                         c - d * 0.38f - n * 0.14f, c + d * 0.02f - n * 0.14f, c + d * 0.02f - n * 0.34f}),
                kWhite, 0.04f);
}

// The bold arrow pointing `degrees` clockwise from the picture's up: the edge pointers of the battle.
void pointer(Painter& pt, float degrees) {
    // Sine for x and cosine for y make 0 point up and 90 point right.
    const float a = degrees / 180.f * kPi;
    bigArrow(pt, {std::sin(a), std::cos(a)});
}

// Heading from "pointer" followed by whole degrees ("pointer0" .. "pointer359"); -1 for anything else.
int pointerDegrees(std::string_view name) {
    // The start is limited to the name's length because substr throws beyond it; a shorter name
    // gives no digits and is turned away on the next line.
    const std::string_view digits = name.substr(std::min<size_t>(name.size(), 7));
    // At most three digits keeps n below 1000, so it cannot overflow. Leading zeros pass:
    // "pointer007" means 7.
    if (name.substr(0, 7) != "pointer" || digits.empty() || digits.size() > 3) return -1;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n < 360 ? n : -1;
}

// The minimap's face: a dark see-through disc with a light rim.
void mapDisc(Painter& pt) {
    pt.fill(circle({0.5f, 0.5f}, 0.49f), {0.04f, 0.08f, 0.14f, 0.62f});
    // The rim lies over the disc, so their alphas combine to 0.7 + 0.62 * 0.3 = 0.886 there.
    pt.fill(ring({0.5f, 0.5f}, 0.47f, 0.025f), {1.f, 1.f, 1.f, 0.7f});
}

void coinPicture(Painter& pt) {
    pt.outlined(circle({0.5f, 0.5f}, 0.42f), {0.85f, 0.6f, 0.12f, 1.f}, 0.03f);
    pt.fill(circle({0.5f, 0.5f}, 0.34f), {1.f, 0.8f, 0.25f, 1.f});
    std::vector<glm::vec2> star;
    for (int k = 0; k < 10; ++k) {
        const float a = static_cast<float>(k) * kPi / 5.f;
        const float r = k % 2 ? 0.09f : 0.2f;
        star.push_back(glm::vec2(0.5f, 0.49f) + glm::vec2(std::sin(a), std::cos(a)) * r);
    }
    pt.fill(polygon(star), {0.9f, 0.62f, 0.12f, 1.f});
    // A shine along the upper left of the rim; it stops at 359 because an arc cannot run past
    // straight up.
    pt.fill(arc({0.5f, 0.5f}, 0.38f, 0.03f, 290.f, 359.f), {1.f, 0.95f, 0.7f, 0.8f});
}

void speaker(Painter& pt) {
    pt.outlined(polygon({{0.16f, 0.38f}, {0.3f, 0.38f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {0.3f, 0.62f}, {0.16f, 0.62f}}), kWhite);
    // Both sound waves are centred on 90 degrees, so they open to the right, away from the
    // speaker's cone.
    pt.outlined(arc({0.5f, 0.5f}, 0.16f, 0.06f, 45.f, 135.f), kWhite, 0.025f);
    pt.outlined(arc({0.5f, 0.5f}, 0.3f, 0.06f, 40.f, 140.f), kWhite, 0.025f);
}

void heart(Painter& pt) {
    // Joined before outlining: outlined one by one, each part's dark rim would cut across the
    // parts already painted.
    const Sdf shape = unite(unite(circle({0.36f, 0.6f}, 0.17f), circle({0.64f, 0.6f}, 0.17f)),
                            polygon({{0.2f, 0.55f}, {0.8f, 0.55f}, {0.5f, 0.17f}}));
    pt.outlined(shape, {0.95f, 0.25f, 0.3f, 1.f});
    pt.fill(circle({0.33f, 0.66f}, 0.05f), {1.f, 1.f, 1.f, 0.6f});
}

void cannonSide(Painter& pt) {
    pt.outlined(polygon({{0.16f, 0.5f}, {0.8f, 0.62f}, {0.82f, 0.5f}, {0.2f, 0.36f}}), kIron);
    pt.outlined(circle({0.2f, 0.44f}, 0.1f), kIron);
    pt.outlined(box({0.42f, 0.3f}, {0.2f, 0.06f}, 0.02f), {0.6f, 0.4f, 0.22f, 1.f});
    pt.outlined(circle({0.3f, 0.24f}, 0.08f), {0.45f, 0.3f, 0.16f, 1.f});
    pt.outlined(circle({0.56f, 0.24f}, 0.08f), {0.45f, 0.3f, 0.16f, 1.f});
}

void chainShot(Painter& pt) {
    // The link comes first so that the balls cover its ends.
    pt.outlined(segment({0.3f, 0.5f}, {0.7f, 0.5f}, 0.05f), {0.7f, 0.7f, 0.72f, 1.f}, 0.02f);
    cannonBall(pt, {0.24f, 0.5f}, 0.15f);
    cannonBall(pt, {0.76f, 0.5f}, 0.15f);
}

void minePicture(Painter& pt) {
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * kPi / 4.f;
        const glm::vec2 d(std::sin(a), std::cos(a));
        // The spikes start at 0.2, inside the ball of radius 0.26 painted over them, so they seem
        // to grow out of it.
        pt.outlined(segment(glm::vec2(0.5f) + d * 0.2f, glm::vec2(0.5f) + d * 0.4f, 0.07f), kIron, 0.02f);
    }
    cannonBall(pt, {0.5f, 0.5f}, 0.26f);
    pt.fill(circle({0.5f, 0.5f}, 0.06f), kRed);
}

// Portrait of captain `idx`: coat colour, hat shape and hat colour as the captain models wear them.
void captainPortrait(Painter& pt, int idx) {
    struct Look {
        glm::vec3 coat;
        int hat; // 0 tricorn, 1 bicorne, 2 bandana, 3 cap, 4 crown
        glm::vec3 hatColor;
    };
    // The row is the captain's number, so the order matters. A new row also needs the array size,
    // the clamp below, captainNumber's limit and the loop in spriteNames raised.
    static const std::array<Look, 11> kLooks = {{{{0.2f, 0.3f, 0.7f}, 0, {0.1f, 0.1f, 0.1f}},
                                                 {{0.7f, 0.15f, 0.15f}, 1, {0.9f, 0.9f, 0.9f}},
                                                 {{0.15f, 0.5f, 0.25f}, 2, {0.3f, 0.2f, 0.1f}},
                                                 {{0.9f, 0.75f, 0.2f}, 0, {0.2f, 0.2f, 0.2f}},
                                                 {{0.5f, 0.2f, 0.6f}, 1, {0.95f, 0.85f, 0.3f}},
                                                 {{0.1f, 0.1f, 0.1f}, 2, {0.8f, 0.1f, 0.1f}},
                                                 {{0.9f, 0.9f, 0.9f}, 0, {0.2f, 0.3f, 0.7f}},
                                                 {{0.6f, 0.35f, 0.15f}, 3, {0.1f, 0.4f, 0.2f}},
                                                 {{0.2f, 0.6f, 0.7f}, 1, {0.95f, 0.95f, 0.95f}},
                                                 {{0.75f, 0.1f, 0.4f}, 4, {0.95f, 0.75f, 0.2f}},
                                                 {{0.95f, 0.6f, 0.1f}, 4, {0.95f, 0.75f, 0.2f}}}};
    const Look& l = kLooks[static_cast<size_t>(std::clamp(idx, 0, 10))];
    const glm::vec4 coat(l.coat, 1.f), hat(l.hatColor, 1.f), skin{0.96f, 0.8f, 0.64f, 1.f};
    // The box reaches from -0.1 to 0.3 in height; the canvas cuts off its lower part, leaving just
    // the rounded shoulders.
    pt.outlined(box({0.5f, 0.1f}, {0.34f, 0.2f}, 0.16f), coat);
    pt.fill(polygon({{0.44f, 0.3f}, {0.56f, 0.3f}, {0.5f, 0.12f}}), {0.97f, 0.95f, 0.9f, 1.f});
    pt.outlined(circle({0.5f, 0.48f}, 0.2f), skin);
    pt.fill(circle({0.43f, 0.5f}, 0.025f), {0.1f, 0.08f, 0.08f, 1.f});
    pt.fill(circle({0.57f, 0.5f}, 0.025f), {0.1f, 0.08f, 0.08f, 1.f});
    // Centred on 180 degrees, straight down, so the curve is a smile.
    pt.fill(arc({0.5f, 0.47f}, 0.08f, 0.02f, 120.f, 240.f), {0.55f, 0.25f, 0.2f, 1.f});
    // The hat is painted last because it has to cover the top of the head, which reaches up to
    // 0.68.
    switch (l.hat) {
    case 0: // tricorn
        pt.outlined(polygon({{0.2f, 0.62f}, {0.8f, 0.62f}, {0.72f, 0.74f}, {0.5f, 0.86f}, {0.28f, 0.74f}}), hat);
        pt.fill(box({0.5f, 0.64f}, {0.28f, 0.02f}), kGoldC);
        break;
    case 1: // bicorne
        pt.outlined(unite(box({0.5f, 0.64f}, {0.36f, 0.04f}, 0.03f), circle({0.5f, 0.62f}, 0.2f)), hat);
        pt.fill(circle({0.5f, 0.7f}, 0.045f), kGoldC);
        break;
    case 2: // bandana
        pt.outlined(unite(polygon({{0.28f, 0.56f}, {0.72f, 0.56f}, {0.66f, 0.7f}, {0.5f, 0.74f}, {0.34f, 0.7f}}),
                          polygon({{0.68f, 0.6f}, {0.84f, 0.52f}, {0.8f, 0.44f}})),
                    hat);
        break;
    case 3: // cap
        pt.outlined(unite(box({0.5f, 0.66f}, {0.2f, 0.06f}, 0.04f), box({0.6f, 0.6f}, {0.18f, 0.02f}, 0.02f)), hat);
        break;
    default: // crown
        pt.outlined(polygon({{0.3f, 0.6f}, {0.7f, 0.6f}, {0.74f, 0.8f}, {0.62f, 0.68f}, {0.5f, 0.84f}, {0.38f, 0.68f},
                             {0.26f, 0.8f}}),
                    hat);
        pt.fill(circle({0.5f, 0.65f}, 0.03f), kRed);
        break;
    }
}

void snail(Painter& pt) {
    const glm::vec4 body{0.92f, 0.96f, 1.f, 1.f};
    pt.outlined(box({0.47f, 0.27f}, {0.34f, 0.07f}, 0.07f), body);
    pt.outlined(segment({0.76f, 0.3f}, {0.84f, 0.5f}, 0.05f), body, 0.025f);
    pt.outlined(segment({0.7f, 0.3f}, {0.72f, 0.52f}, 0.05f), body, 0.025f);
    pt.fill(circle({0.84f, 0.52f}, 0.035f), {0.1f, 0.1f, 0.15f, 1.f});
    pt.fill(circle({0.72f, 0.54f}, 0.035f), {0.1f, 0.1f, 0.15f, 1.f});
    pt.outlined(circle({0.42f, 0.5f}, 0.24f), {0.85f, 0.92f, 1.f, 1.f});
    // Two arcs of different radius with gaps in different places suggest the shell's spiral.
    pt.fill(arc({0.42f, 0.5f}, 0.15f, 0.045f, 0.f, 300.f), {0.35f, 0.55f, 0.75f, 1.f});
    pt.fill(arc({0.42f, 0.5f}, 0.07f, 0.04f, 90.f, 359.f), {0.35f, 0.55f, 0.75f, 1.f});
}

void panel(Painter& pt) {
    // The lower layer is 0.03 larger on each side, and that grey margin stays visible as a border
    // round the white.
    pt.fill(box({0.5f, 0.5f}, {0.48f, 0.48f}, 0.14f), {0.7f, 0.7f, 0.7f, 1.f});
    pt.fill(box({0.5f, 0.5f}, {0.45f, 0.45f}, 0.12f), kWhite);
}

void frame(Painter& pt) {
    pt.fill(box({0.5f, 0.5f}, {0.48f, 0.48f}, 0.14f), kWhite);
    pt.fill(box({0.5f, 0.5f}, {0.43f, 0.43f}, 0.1f), {0.12f, 0.12f, 0.12f, 0.62f});
}

void fireButton(Painter& pt) {
    pt.fill(circle({0.5f, 0.5f}, 0.48f), {0.55f, 0.1f, 0.05f, 1.f});
    pt.fill(circle({0.5f, 0.5f}, 0.44f), {0.95f, 0.35f, 0.15f, 1.f});
    pt.fill(ring({0.5f, 0.5f}, 0.36f, 0.025f), {1.f, 0.9f, 0.8f, 0.7f});
}

// Captain number from "captain0" .. "captain10"; -1 for anything else.
int captainNumber(std::string_view name) {
    // One or two digits after the prefix, so n is at most 99 before the final limit; "captain07"
    // is read as 7.
    if (name.size() < 8 || name.size() > 9 || name.substr(0, 7) != "captain") return -1;
    int n = 0;
    for (char c : name.substr(7)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 10 ? n : -1;
}

} // namespace

// Chooses the picture by name. The number parsers return -1 for names that are not theirs, which
// lets the chain move on: "captain11" matches nothing further and ends in false. Any name starting
// with "skill_" succeeds, if need be with the star.
bool drawSprite(std::string_view name, int size, std::vector<uint8_t>& rgba) {
    // Cleared before any check, so each failing return leaves it empty whatever the caller passed
    // in.
    rgba.clear();
    // The upper limit bounds the memory of the canvas and keeps the pixel count within int.
    if (size <= 0 || size > 4096) return false;
    Painter pt(size);
    if (name == "slow") snail(pt);
    else if (name == "roundedPanel") panel(pt);
    else if (name == "roundedFrame") frame(pt);
    else if (name == "fireButton") fireButton(pt);
    else if (name.size() == 5 && name.substr(0, 4) == "hull" && name[4] >= '0' && name[4] <= '5')
        hullPicture(pt, name[4] - '0');
    else if (const int captain = captainNumber(name); captain >= 0) captainPortrait(pt, captain);
    else if (name == "arrowUp") bigArrow(pt, {0.f, 1.f});
    else if (name == "arrowDown") bigArrow(pt, {0.f, -1.f});
    else if (name == "arrowRight") bigArrow(pt, {1.f, 0.f});
    else if (name == "arrowLeft") bigArrow(pt, {-1.f, 0.f});
    else if (name == "coin") coinPicture(pt);
    else if (name == "dot") pt.outlined(circle({0.5f, 0.5f}, 0.36f), kWhite, 0.08f);
    else if (name == "ring") pt.fill(ring({0.5f, 0.5f}, 0.48f, 0.03f), kWhite);
    else if (name == "mapDisc") mapDisc(pt);
    else if (const int degrees = pointerDegrees(name); degrees >= 0) pointer(pt, static_cast<float>(degrees));
    else if (name == "sound") speaker(pt);
    else if (name == "statHp") heart(pt);
    else if (name == "statDamage") skillIcon(pt, 8);
    else if (name == "statSpeed") skillIcon(pt, 6);
    else if (name == "statCannons") cannonSide(pt);
    else if (name == "statChain") chainShot(pt);
    else if (name == "statMine") minePicture(pt);
    else if (name.substr(0, 6) == "skill_") skillIcon(pt, skillNumber(name));
    else return false;
    // Reached only when a branch has painted something.
    pt.store(rgba);
    return true;
}

// Built on the first call and kept for the rest of the program, so the reference stays valid. A
// new exact name needs both a branch in drawSprite and an entry here, because addSprites registers
// from this list.
const std::vector<std::string>& spriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out = {"slow", "roundedPanel", "roundedFrame", "fireButton"};
        for (int hull = 0; hull <= 5; ++hull) out.push_back("hull" + std::to_string(hull));
        for (int captain = 0; captain <= 10; ++captain) out.push_back("captain" + std::to_string(captain));
        for (const char* n : {"arrowUp", "arrowDown", "arrowRight", "arrowLeft", "coin", "sound", "statHp",
                              "statDamage", "statSpeed", "statCannons", "statChain", "statMine", "dot", "ring", "mapDisc"})
            out.emplace_back(n);
        return out;
    }();
    return names;
}

void addSprites(eng::SpriteLibrary& library) {
    for (const std::string& name : spriteNames()) library.add(name, drawSprite);
    // The battle's markers turn in 15 degree steps in the shipped templates (their headingStep): by
    // name, so the renderer can paint them ahead of the first battle. Any other step is painted
    // through the prefix at first use.
    for (int degrees = 0; degrees < 360; degrees += 15) library.add("pointer" + std::to_string(degrees), drawSprite);
    // These two families are open to names not listed one by one: drawSprite reads the rest of the
    // name itself, and still refuses a "pointer" name without a heading of 0 to 359.
    library.addPrefix("skill_", drawSprite);
    library.addPrefix("pointer", drawSprite);
}

} // namespace game::art
