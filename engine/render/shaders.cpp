/*
 * Holds the GLSL bodies of the scene and the interface as string constants, one vertex and one
 * fragment stage for each kind of drawing. The macros are string literals of uniforms and helper
 * functions; a macro written next to a raw string joins it into a single literal, so helpers stand
 * before the main that calls them. Vertex attributes and per-instance values enter by fixed
 * locations, pass through `out` variables and reach the fragment stage under the same names and
 * types, so both ends must change together. Mesh, foam, quad and interface colours leave
 * premultiplied by alpha.
 */
#include "engine/render/shaders.h"

namespace eng::shaders {

// The scene's light: a sun, a sky/ground ambient, distance fog towards the horizon colour. The tone
// shoulder is the identity up to 0.78 and rolls off towards 1 above it as 0.22 (1 - exp(-x)) with
// x = (c - 0.78) / 0.22. The sea and its foam, a full screen of pixels, take exp(x) by its first five
// Taylor terms (`shoulderFast`: four multiply-adds and one divide for a software renderer, within 0.003
// of the exact curve, under one level); the meshes keep the exact curve (see the README on why the
// meshes' shader is left as it is).
#define BROADSIDE_LIGHT_UNIFORMS                                                                   \
    "uniform vec3 uCamPos;\n"                                                                      \
    "uniform vec3 uSunDir;\n"                                                                      \
    "uniform vec3 uSunColor;\n"                                                                    \
    "uniform vec3 uSkyAmbient;\n"                                                                  \
    "uniform vec3 uGroundAmbient;\n"                                                               \
    "uniform vec3 uFogColor;\n"                                                                    \
    "uniform vec2 uFog;\n"                                                                        \
    "vec3 shoulder(vec3 c) {\n"                                                                   \
    "    vec3 over = max(c - vec3(0.78), vec3(0.0));\n"                                           \
    "    return min(c, vec3(0.78)) + 0.22 * (vec3(1.0) - exp(-over / 0.22));\n"                   \
    "}\n"                                                                                         \
    "vec3 shoulderFast(vec3 c) {\n"                                                               \
    "    vec3 x = max(c - vec3(0.78), vec3(0.0)) * (1.0 / 0.22);\n"                               \
    "    vec3 e = 1.0 + x * (1.0 + x * (0.5 + x * (1.0 / 6.0 + x * (1.0 / 24.0))));\n"             \
    "    return min(c, vec3(0.78)) + 0.22 * (vec3(1.0) - vec3(1.0) / e);\n"                       \
    "}\n"

// Sum of travelling sine waves: height and its gradient at a sea point (world units, seconds). The
// wavelengths run 15 to 2.7 units with deep-water speeds (slowed for a calmer look), precomputed. The
// three long ones are worked out per vertex of the sea grid (its vertices are close enough for them);
// only the two short ones are left to every pixel, which is what a software renderer can afford; their
// sines and cosines come from one short polynomial (`sines`: within 2e-4 of sin) rather than the
// driver's longer sin and cos.
#define BROADSIDE_WAVES                                                                            \
    "void addWave(vec2 p, float t, vec2 d, float k, float w, float a, float p0, inout float h, inout vec2 g) {\n" \
    "    float ph = k * dot(d, p) + w * t + p0;\n"                                               \
    "    h += a * sin(ph);\n"                                                                     \
    "    g += (a * k * cos(ph)) * d;\n"                                                           \
    "}\n"                                                                                         \
    "vec4 sines(vec4 a) {\n"                                                                    \
    "    vec4 x = a * 0.15915494 + 0.5;\n"                                                        \
    "    x = (x - floor(x) - 0.5) * 6.2831853;\n"                                                 \
    "    x = clamp(x, -3.1415927 - x, 3.1415927 - x);\n"                                          \
    "    vec4 x2 = x * x;\n"                                                                      \
    "    return x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0))));\n"     \
    "}\n"                                                                                        \
    "float longWaves(vec2 p, float t, out vec2 grad) {\n"                                         \
    "    float h = 0.0;\n"                                                                        \
    "    grad = vec2(0.0);\n"                                                                     \
    "    addWave(p, t, vec2(0.96, 0.28), 0.41888, 1.1144, 0.1, 0.0, h, grad);\n"                  \
    "    addWave(p, t, vec2(-0.37, 0.93), 0.66139, 1.4003, 0.065, 1.7, h, grad);\n"               \
    "    addWave(p, t, vec2(0.75, -0.66), 0.99733, 1.7195, 0.042, 3.4, h, grad);\n"               \
    "    return h;\n"                                                                             \
    "}\n"                                                                                         \
    "float shortWaves(vec2 p, float t, inout vec2 grad) {\n"                                      \
    "    vec2 ph = vec2(1.53248 * dot(vec2(-0.98, -0.2), p), 2.32711 * dot(vec2(0.21, 0.98), p))\n" \
    "            + vec2(2.1314, 2.6265) * t + vec2(5.1, 6.8);\n"                                 \
    "    vec4 sc = sines(vec4(ph, ph + 1.5707963));\n"                                            \
    "    grad += (0.026 * 1.53248 * sc.z) * vec2(-0.98, -0.2) + (0.02 * 2.32711 * sc.w) * vec2(0.21, 0.98);\n" \
    "    return 0.026 * sc.x + 0.02 * sc.y;\n"                                                    \
    "}\n"

// Smooth value noise in [0, 1].
#define BROADSIDE_NOISE                                                                            \
    "float hash(vec2 p) {\n"                                                                      \
    "    vec3 p3 = fract(vec3(p.xyx) * 0.1031);\n"                                                \
    "    p3 += dot(p3, p3.yzx + 33.33);\n"                                                        \
    "    return fract((p3.x + p3.y) * p3.z);\n"                                                   \
    "}\n"                                                                                         \
    "float noise(vec2 p) {\n"                                                                     \
    "    vec2 i = floor(p);\n"                                                                    \
    "    vec2 f = fract(p);\n"                                                                    \
    "    vec2 u = f * f * (3.0 - 2.0 * f);\n"                                                     \
    "    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);\n" \
    "}\n"

// The four iModel vectors are the columns of the model matrix, not its rows. Its last row must be
// 0, 0, 0, 1, since vWorld takes w.xyz without a divide. aTintShade.x picks between the vertex's
// own colour (0) and the instance colour (1), and a shade of 0.5 leaves the instance colour as it
// is: instance red 0.8 at shade 0.25 gives 0.4, and a tint of 0.5 over a vertex red of 0.2 gives
// 0.3. Alphas multiply. vNormal leaves here at whatever length the matrix gives it, and
// interpolation changes that again, so the fragment stage must normalize it.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTintShade;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec2 iMaterial;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vMaterial;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vec3 tinted = iColor.rgb * (aTintShade.y * 2.0);
    vColor = vec4(mix(aColor.rgb, tinted, aTintShade.x), iColor.a * aColor.a);
    vMaterial = iMaterial;
    gl_Position = uViewProj * w;
}
)";

// The sunlight wraps a little past the edge of the lit side: a face square to the sun gets 1, one
// edge-on gets 0.25 / 1.25 = 0.2, and it reaches 0 at a cosine of -0.25. Gloss sets the
// highlight's exponent from 2^3 = 8 to 2^10 = 1024, and the factor (power + 8) / 25 brightens it
// as it narrows; the last factor, ndl, keeps it off faces turned from the sun. Fog is mixed in
// after the shoulder, so far meshes reach exactly uFogColor. uSunDir must have unit length and
// uFog.x must lie below uFog.y. Colour is multiplied by alpha last.
const char* const kMeshFragment = BROADSIDE_LIGHT_UNIFORMS R"(
uniform float uDoubleSided;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vMaterial;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 N = normalize(vNormal);
    vec3 toEye = uCamPos - vWorld;
    float dist = length(toEye);
    vec3 V = toEye / max(dist, 0.0001);
    if (uDoubleSided > 0.5 && dot(N, V) < 0.0) N = -N;
    float metallic = clamp(vMaterial.x, 0.0, 1.0);
    float gloss = clamp(vMaterial.y, 0.0, 1.0);
    vec3 base = vColor.rgb;
    float ndl = dot(N, uSunDir);
    float wrapped = max((ndl + 0.25) / 1.25, 0.0);
    // Thin sheets (sails, flags) glow with the light coming through them from behind.
    if (uDoubleSided > 0.5) wrapped = max(wrapped, abs(dot(normalize(vNormal), uSunDir)) * 0.7);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, N.y * 0.5 + 0.5);
    vec3 c = base * (ambient + uSunColor * wrapped) * (1.0 - 0.5 * metallic);
    vec3 H = normalize(uSunDir + V);
    float power = exp2(3.0 + gloss * 7.0);
    float strength = mix(0.05, 0.9, metallic) * (0.2 + gloss);
    vec3 specColor = mix(vec3(1.0), base * 1.5 + 0.1, metallic);
    c += specColor * uSunColor * strength * pow(max(dot(N, H), 0.0), power) * (power + 8.0) / 25.0 * max(ndl, 0.0);
    float rim = pow(1.0 - max(dot(N, V), 0.0), 3.0);
    c += uSkyAmbient * rim * 0.12;
    c = mix(shoulder(c), uFogColor, smoothstep(uFog.x, uFog.y, dist));
    fragColor = vec4(c * vColor.a, vColor.a);
}
)";

// On the view grid each pixel is unprojected at the near and far planes, and the sea point is
// where the line between them crosses uLevel: from height 11 to -89 with the level at 1, the share
// is (1 - 11) / (-89 - 11) = 0.1. The grid must therefore cover only pixels whose ray goes down to
// the sea, as a level ray would divide by zero. The long waves add up to at most 0.1 + 0.065 +
// 0.042 = 0.207, so the highest vertex is at uLevel - 0.06 + 0.0414, still below the level.
// Raising an amplitude or the 0.2 uses up that margin.
const char* const kSeaVertex = BROADSIDE_WAVES BROADSIDE_NOISE R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform float uRadius;
uniform float uTime;
uniform float uLevel;
uniform float uViewGrid;    // 1: aPos.xz are pixels of the target, each taken to where it sees the sea; 0: the polar grid
uniform vec2 uPixelToClip;  // 2 / the target's size in pixels
uniform mat4 uInvViewProj;  // clip space to world
out vec3 vWorld;
out vec3 vWave;    // gradient x, z and height of the long waves
out vec2 vPatches; // broad light and dark patches; where whitecaps may show
void main() {
    vec2 xz = uCenter.xz + aPos.xz * uRadius;
    float off = length(aPos.xz); // from the grid's centre, in grid radii
    vec2 clip = aPos.xz * uPixelToClip - 1.0;
    if (uViewGrid > 0.5) {
        vec4 a = uInvViewProj * vec4(clip, -1.0, 1.0);
        vec4 b = uInvViewProj * vec4(clip, 1.0, 1.0);
        vec3 from = a.xyz / a.w, to = b.xyz / b.w;
        xz = mix(from.xz, to.xz, (uLevel - from.y) / (to.y - from.y));
        off = length(xz - uCenter.xz) / uRadius;
    }
    vec2 g;
    float h = longWaves(xz, uTime, g);
    vWave = vec3(g, h);
    // Slow, large-scale noise is smooth enough to work out per vertex.
    vPatches.x = noise(xz * 0.03 + vec2(uTime * 0.01, 0.0)) * 0.7 + noise(xz * 0.08) * 0.3;
    vPatches.y = smoothstep(0.4, 0.9, noise(xz * vec2(0.09, 0.2) + vec2(uTime * 0.05, 0.0)));
    float fade = 1.0 - smoothstep(0.05, 0.5, off);
    // The vertices only swell a little and stay just under the sea level, so marks laid on the water
    // (range rings, the zone's edge, 0.05 up and more) are never cut by a crest; the fragment shader
    // gives the waves their look.
    vWorld = vec3(xz.x, uLevel - 0.06 + 0.2 * h * fade, xz.y);
    gl_Position = uViewProj * vec4(vWorld, 1.0);
    // On the view grid the vertices stay on their pixels (the flat water they were taken to), so the
    // cells' edges run along the renderer's 4 x 4 pixel blocks and few blocks are shaded twice.
    if (uViewGrid > 0.5) gl_Position = uViewProj * vec4(xz.x, uLevel, xz.y, 1.0);
}
)";

// `shortWaves` adds its slope to the interpolated long-wave slope in g and returns its height, so
// it must run before g is scaled and the normal built. Relief falls to 0.3 of its strength at 400
// units and is 0.65 at 240. The crest value is 0.5 on flat water and reaches 1 at a height of 0.2;
// uCapsFrom must stay below 0.97 for the caps' smoothstep. A zone radius uZone.z of 0 or less
// turns the red off, even where ZONE_EDGE is defined. Fog comes after the shoulder, so the far sea
// ends in uFogColor itself, whatever glints or foam lie there.
const char* const kSeaFragment = BROADSIDE_LIGHT_UNIFORMS BROADSIDE_WAVES BROADSIDE_NOISE R"(
// What depends on the scene alone is worked out once a frame by the renderer, not at every pixel.
uniform vec3 uDeep;       // the sea colour in the troughs
uniform vec3 uShallow;    // and on the crests
uniform vec3 uSunTint;    // how the sunlight tints the water
uniform vec3 uFoamWhite;  // whitecaps in this light
uniform float uWaveGain;  // relief of the waves: rougher in a storm
uniform float uCapsFrom;  // crest height where whitecaps begin
uniform float uFoamShare; // how much of a cap is foam
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform float uTime;
uniform float uLevel;
uniform vec3 uZone;
in vec3 vWorld;
in vec3 vWave;
in vec2 vPatches;
layout(location = 0) out vec4 fragColor;

void main() {
    vec3 toEye = uCamPos - vWorld;
    float dist = length(toEye);
    vec3 V = toEye / max(dist, 0.0001);
    vec2 g = vWave.xy;
    float h = vWave.z + shortWaves(vWorld.xz, uTime, g);
    // The waves' relief fades with distance so the far sea does not shimmer.
    float far = smoothstep(80.0, 400.0, dist);
    g *= uWaveGain * (1.0 - 0.7 * far);
    vec3 N = normalize(vec3(-g.x, 1.0, -g.y));
    float ndv = max(dot(N, V), 0.0);
    float m = 1.0 - ndv;
    float m2 = m * m;
    float fresnel = 0.02 + 0.98 * m2 * m2 * m;
    vec3 R = reflect(-V, N);
    vec3 sky = mix(uHorizon, uZenith, clamp(R.y * 1.4, 0.0, 1.0));
    // Broad, slow patches of deeper and lighter water, then the waves' own light and shade.
    float patches = vPatches.x;
    float crest = clamp(h * 2.5 + 0.5, 0.0, 1.0);
    float ndl = max(dot(N, uSunDir), 0.0);
    vec3 water = mix(uDeep, uShallow, 0.3 + 0.35 * patches + 0.35 * crest) * (0.72 + 0.3 * ndl) * uSunTint;
    vec3 c = mix(water, sky, fresnel * 0.5);
    // Sun glints: powers by repeated squaring (32 and 512) cost a few multiplies instead of pow().
    float rs = max(dot(R, uSunDir), 0.0);
    float r2 = rs * rs;
    float r4 = r2 * r2;
    float r8 = r4 * r4;
    float r32 = r8 * r8;
    r32 *= r32;
    float r512 = r32 * r32;
    r512 *= r512;
    r512 *= r512;
    r512 *= r512;
    c += uSunColor * (r512 * 0.8 + r32 * 0.04);

    // Whitecaps along the wave crests, broken up by a slow mask: many in a storm, hardly any on a fair day.
    float mask = vPatches.y;
    float caps = smoothstep(uCapsFrom, 0.97, crest) * mask;
    float foam = caps * uFoamShare;
    c = mix(c, uFoamWhite, clamp(foam, 0.0, 1.0) * 0.85);
    // Outside the closing zone the sea darkens to a warning red.
#ifdef ZONE_EDGE
    if (uZone.z > 0.0) {
        float dz = length(vWorld.xz - uZone.xy) - uZone.z;
        float outside = smoothstep(-0.5, 2.5, dz);
        float lum = dot(c, vec3(0.3, 0.59, 0.11));
        c = mix(c, vec3(0.8, 0.12, 0.08) * (0.5 + 0.7 * lum), outside * 0.62) * (1.0 - 0.1 * outside);
    }
#endif
#ifdef FAR_FOG
    c = mix(shoulderFast(c), uFogColor, smoothstep(uFog.x, uFog.y, dist));
#else
    c = shoulderFast(c);
#endif
    fragColor = vec4(c, 1.0);
}
)";

// Every window pixel of the sea reads the half-size water picture between its four nearest texels.
// The sea's terms (waves of 2.7 units and more, fog, the zone's red, foam) change over many pixels
// from every camera of the game, so shading a quarter of the pixels and filtering looks the same.
// The picture goes on the sea grid flattened to the foam's height (0.01 above the sea level, over every
// crest of the swelling grid): where a shore or a hull lies between the two, the foam covered it before
// and the water picture, foam included, covers it now.
const char* const kWaterVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform float uRadius;
uniform float uLevel;
void main() {
    vec2 xz = uCenter.xz + aPos.xz * uRadius;
    gl_Position = uViewProj * vec4(xz.x, uLevel + 0.01, xz.y, 1.0);
}
)";

// The texture coordinate comes from the window pixel alone, so the drawn surface decides just
// which pixels are covered and at what depth. Scaling by twice the texel count, not by the window
// size, keeps exactly two pixels to a texel even when an odd size was rounded: 641 texels give 1 /
// 1282 for a window 1281 wide. Pixel centres 0.5 and 1.5 then fall at 0.25 and 0.75 of the first
// texel, a quarter from its centre on either side, which is why the texture needs linear filtering
// to look smooth. The picture's alpha is ignored and 1 written.
const char* const kWaterFragment = R"(
uniform sampler2D uWater; // the sea and foam at half size
uniform vec2 uWaterScale; // 1 / (2 x its size in texels): window pixels to texture coordinates
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uWater, gl_FragCoord.xy * uWaterScale).rgb, 1.0);
}
)";

// Surf round an island, or a hull's shadow and wake, on a quad laid flat on the water over just the
// area it can touch: drawn blended over the sea, so only those pixels pay for the foam (looping over
// every island and wake at every pixel of the sea cost a software renderer more than the sea itself).
// One draw lays every quad of a kind: each is an instance carrying where it lies and the shape it foams.
const char* const kFoamVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 iQuad;     // world x, z of the quad's first corner; x, z of its first edge
layout(location = 2) in vec2 iAxisB;    // world x, z of its second edge
layout(location = 3) in vec4 iShape;    // island: x, z, radius; hull: x, z, half length, wake strength 0..1
layout(location = 4) in vec4 iShapeDir; // hull: bow direction x, z, beam
uniform mat4 uViewProj;
uniform float uLevel;
out vec2 vXZ;
flat out vec4 vShape;
flat out vec4 vShapeDir;
void main() {
    vXZ = iQuad.xy + aPos.x * iQuad.zw + aPos.y * iAxisB;
    vShape = iShape;
    vShapeDir = iShapeDir;
    gl_Position = uViewProj * vec4(vXZ.x, uLevel + 0.01, vXZ.y, 1.0);
}
)";

// Surf is full from 0.4 inside the radius and gone 2.6 outside it; its streaks travel outwards at
// 1.8 / 4.5 = 0.4 units a second. For a hull of half length 10, the wake starts 3.5 ahead of the
// centre, keeps its full strength to 3.5 behind it, then fades over 4 + 22 = 26 more. The shadow's
// ellipse is centred at minus uShadowShift from the hull. Colour carries the foam alone, while
// alpha joins both: shade 0.3 under foam 0.85 gives 1 - 0.7 * 0.15 = 0.895. Blending must thus be
// one and one minus source alpha. FOAM_KIND fixes the kind at compile time; otherwise uKind
// chooses.
const char* const kFoamFragment = BROADSIDE_LIGHT_UNIFORMS BROADSIDE_NOISE R"(
uniform int uKind;        // 0: island surf, 1: hull shadow and wake
uniform vec2 uShadowShift; // a hull's shadow lies this far from it on the water, away from the sun
uniform float uTime;
uniform float uLevel;
uniform vec3 uZone;
in vec2 vXZ;
flat in vec4 vShape;    // island: x, z, radius; hull: x, z, half length, wake strength 0..1
flat in vec4 vShapeDir; // hull: bow direction x, z, beam
layout(location = 0) out vec4 fragColor;
#ifdef FOAM_KIND
#define FOAM_IS(k) (FOAM_KIND == k)
#else
#define FOAM_IS(k) (uKind == k)
#endif
void main() {
    float foam = 0.0;
    float shade = 0.0;
    vec2 rel = vXZ - vShape.xy;
    if (FOAM_IS(0)) {
        float d = length(rel) - vShape.z;
        float band = 1.0 - smoothstep(-0.4, 2.6, d);
        float n = noise(rel * 0.9 + vec2(uTime * 0.2, 0.0));
        float streak = 0.5 + 0.5 * sin(d * 4.5 - uTime * 1.8 + n * 4.0);
        foam = band * (0.35 + 0.65 * streak) * (0.55 + 0.45 * n);
    } else {
        vec2 fwd = vShapeDir.xy;
        vec2 across = vec2(fwd.y, -fwd.x);
        vec2 srel = rel + uShadowShift;
        float sa = dot(srel, fwd) / max(vShape.z, 0.1);
        float ss = dot(srel, across) / max(vShapeDir.z * 0.65, 0.1);
        shade = (1.0 - smoothstep(0.55, 1.35, sa * sa + ss * ss)) * 0.3;
        // Behind a moving hull a foaming V that widens and fades astern.
        float along = -dot(rel, fwd) - vShape.z * 0.35;
        float side = abs(dot(rel, across));
        float len = 4.0 + vShape.z * 2.2;
        float fade = (1.0 - clamp(along / len, 0.0, 1.0)) * vShape.w * step(-vShape.z * 0.7, along);
        float edge = abs(side - (0.35 * vShapeDir.z + along * 0.32));
        float n = noise(rel * 2.0 + vec2(uTime, 0.0));
        float v = (1.0 - smoothstep(0.0, 0.35 + along * 0.08, edge)) * (0.5 + 0.5 * n);
        float hullFoam = (1.0 - smoothstep(0.0, 0.6, side - 0.5 * vShapeDir.z)) * (1.0 - smoothstep(0.0, 2.5, along)) * 0.8;
        foam = max(v, hullFoam * n) * fade;
    }
    vec3 white = vec3(0.94, 0.97, 1.0) * (0.75 + 0.25 * uSunColor);
    // Foam outside the closing zone takes the sea's warning red there.
#ifdef ZONE_EDGE
    if (uZone.z > 0.0) {
        float outside = smoothstep(-0.5, 2.5, length(vXZ - uZone.xy) - uZone.z);
        white = mix(white, vec3(0.8, 0.12, 0.08) * 1.15, outside * 0.62) * (1.0 - 0.1 * outside);
    }
#endif
#ifdef FAR_FOG
    float keep = 1.0 - smoothstep(uFog.x, uFog.y, length(uCamPos - vec3(vXZ.x, uLevel, vXZ.y)));
#else
    float keep = 1.0;
#endif
    float f = clamp(foam, 0.0, 1.0) * 0.85 * keep;
    shade *= keep;
    // Premultiplied: the water below is darkened by the shadow, then covered by the foam.
    fragColor = vec4(shoulderFast(white) * f, 1.0 - (1.0 - shade) * (1.0 - f));
}
)";

// aPos is already in clip space, so no camera matrix moves the vertices; the inverse matrix serves
// only to find the world point each one sees on the far plane. With z and w both 1 the depth comes
// out as the far limit, so a depth test against a buffer cleared to 1 must accept equal values or
// no sky appears. The same w of 1 makes vFar interpolate evenly over the screen. The point is
// passed on rather than a direction, because unit directions do not interpolate linearly; the
// fragment stage subtracts the camera position and normalizes at every pixel.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
out vec3 vFar;
void main() {
    vec4 w = uInvViewProj * vec4(aPos, 1.0, 1.0);
    vFar = w.xyz / w.w;
    gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

// The view direction is taken from uCamPos to the far point, so uCamPos must be the eye of the
// same camera as the vertex stage's inverse matrix, or the horizon and sun drift. Above the
// horizon the colour is all uHorizon at a height of 0, an even mix at 0.275 and all uZenith from
// 0.55. The sun is two powers of one cosine: 2 degrees off its centre the narrow one still gives
// about 0.87, while at 10 degrees it has vanished and the wide glow gives about 0.10. The cosine
// is held at 0 or more because pow is undefined for a negative base.
const char* const kSkyFragment = R"(
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uBackground;
in vec3 vFar;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar - uCamPos);
    float up = dir.y;
    vec3 c = mix(uHorizon, uZenith, smoothstep(0.0, 0.55, up));
    c = mix(c, uBackground, smoothstep(0.0, -0.35, up));
    float s = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.12);
    fragColor = vec4(c, 1.0);
}
)";

// For a unit square, uQuad holds a corner and the size: with (10, 20, 4, 2), the vertex (0.5, 1)
// lands at (12, 22), and uMVP takes that flat point into the scene. uFlipY is meant as 0 or 1; a
// value between blends the two directions, and 0.5 would squash every row to the middle one. The
// flip comes before uUvScale, so a picture filling just part of its texture is turned within that
// part: aPos.y 0.25 flipped is 0.75, and a scale of 0.5 makes it 0.375. Scaling first would read
// from the other half.
const char* const kQuadVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uMVP;
uniform vec4 uQuad;
uniform vec2 uUvScale;
uniform float uFlipY;
out vec2 vUv;
void main() {
    vec2 p = uQuad.xy + aPos * uQuad.zw;
    vUv = vec2(aPos.x, mix(aPos.y, 1.0 - aPos.y, uFlipY)) * uUvScale;
    gl_Position = uMVP * vec4(p, 0.0, 1.0);
}
)";

// Mode 1 takes a full-colour picture, mode 2 spreads a single red channel over all four components
// as coverage, and other values leave plain uColor. uColor comes in with straight alpha and is
// premultiplied here, so a mode 1 texture must be premultiplied already; one with straight alpha
// would give edges that are too bright. With uColor (1, 0.5, 0, 0.5) and a coverage of 0.5 the
// result is (0.25, 0.125, 0, 0.25), where colour and alpha shrink together as premultiplied
// blending needs.
const char* const kQuadFragment = R"(
uniform sampler2D uTex;
uniform int uMode;
uniform vec4 uColor;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 t = vec4(1.0);
    if (uMode == 1) t = texture(uTex, vUv);
    else if (uMode == 2) t = vec4(texture(uTex, vUv).r);
    fragColor = vec4(uColor.rgb * uColor.a, uColor.a) * t;
}
)";

// One draw lays a run of interface quads: each is an instance of the unit square carrying its own
// rectangle, colour and style, handed on unchanged (flat) to every pixel of it.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPos;   // corner of the unit square
layout(location = 1) in vec4 iRect;  // bottom left x, y and size, window pixels
layout(location = 2) in vec4 iColor; // rgba 0..1, not premultiplied
layout(location = 3) in vec4 iStyle; // window pixels per design pixel; pixels drawn round it; grey 0..1; mode
layout(location = 4) in vec2 iFill;  // amount shown 0..1; fill method 0 none, 1 across, 2 up, 3 round
uniform vec2 uScreen;
out vec2 vLocal;
flat out vec4 vRect;
flat out vec4 vColor;
flat out float vUnit;
flat out float vGrey;
flat out vec2 vFill;
flat out int vMode;
void main() {
    float pad = iStyle.y;
    vec2 p = iRect.xy - vec2(pad) + aPos * (iRect.zw + vec2(2.0 * pad));
    vLocal = p - iRect.xy;
    vRect = iRect;
    vColor = iColor;
    vUnit = iStyle.x;
    vGrey = iStyle.z;
    vFill = iFill;
    vMode = int(iStyle.w + 0.5);
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// `roundedBox` gives the signed distance to the edge, negative inside, and clamping 0.5 - d makes
// an edge one pixel soft. The corner radius is 12 for a 100 x 40 panel at unit 1, but stops at 22
// for 200 x 100. Shadows lie lower than their shape, so the padding must hold 4 + 8 = 12 units
// below a panel and 5 + 10 = 15 below the round button, or they are cut. Modes 0, 2 and 3 discard
// that padding. Text is read upside down compared with pictures. Greying comes last, and leaves
// alpha alone.
const char* const kUiFragment = R"(
uniform sampler2D uTex;
in vec2 vLocal;
flat in vec4 vRect;
flat in vec4 vColor;
flat in float vUnit;
flat in float vGrey;
flat in vec2 vFill;
flat in int vMode;
layout(location = 0) out vec4 fragColor;
float roundedBox(vec2 p, vec2 hs, float r) {
    vec2 q = abs(p) - hs + vec2(r);
    return length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - r;
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// A variant compiled for one mode (UI_MODE) holds only that mode's code; without it the mode is chosen
// by vMode. The radial fill's angle is only worked out where UI_RADIAL_FILL is defined.
#ifdef UI_MODE
#define MODE_IS(m) (UI_MODE == m)
#else
#define MODE_IS(m) (vMode == m)
#endif

void main() {
    vec2 size = max(vRect.zw, vec2(1.0));
    vec2 uv = vLocal / size;
    if (vFill.y > 0.5 && vFill.y < 1.5 && uv.x > vFill.x) discard;
    if (vFill.y > 1.5 && vFill.y < 2.5 && uv.y > vFill.x) discard;
#ifdef UI_RADIAL_FILL
    if (vFill.y > 2.5) {
        vec2 d = uv - vec2(0.5);
        float a = atan(d.x, d.y);
        if (a < 0.0) a += 6.2831853;
        if (a > vFill.x * 6.2831853) discard;
    }
#endif
    vec4 c = vec4(0.0);
    vec2 p = vLocal - 0.5 * size;
    if (MODE_IS(0)) {
        if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) discard;
        c = vec4(vColor.rgb * vColor.a, vColor.a);
    } else if (MODE_IS(1) || MODE_IS(5) || MODE_IS(6)) {
        float r = min(min(size.x, size.y) * 0.3, 22.0 * vUnit);
        float d = roundedBox(p, 0.5 * size, r);
        float cover = clamp(0.5 - d, 0.0, 1.0);
        float border = 3.0 * vUnit;
        float inner = clamp(-d - border + 0.5, 0.0, 1.0);
        vec3 fill = vColor.rgb * (1.0 + 0.14 * smoothstep(0.45, 1.0, uv.y) - 0.08 * smoothstep(0.5, 0.0, uv.y));
        vec3 rgb = mix(vColor.rgb * 0.62, fill, inner);
        float gloss = smoothstep(0.55, 0.95, uv.y) * inner * 0.08;
        rgb += vec3(gloss);
        vec4 body = vec4(rgb * vColor.a * cover, vColor.a * cover);
        if (MODE_IS(5) || MODE_IS(6)) {
            // A frame: a rim of the colour round a dark, see-through middle (its text takes the colour);
            // 6 is the rim alone (the keys' focus ring round a widget).
            float rimWidth = 6.0 * vUnit;
            float inside = clamp(-d - rimWidth + 0.5, 0.0, 1.0);
            vec3 rimRgb = vColor.rgb * (0.9 + 0.2 * smoothstep(0.3, 1.0, uv.y));
            vec4 rimC = vec4(rimRgb * vColor.a, vColor.a) * cover * (1.0 - inside);
            vec4 mid = MODE_IS(5) ? vec4(vColor.rgb * 0.12 * 0.62, 0.62) * vColor.a * inside : vec4(0.0);
            body = rimC + mid;
        }
        float sd = roundedBox(p + vec2(0.0, 4.0 * vUnit), 0.5 * size, r);
        float shadow = MODE_IS(6) ? 0.0 : (1.0 - smoothstep(-6.0 * vUnit, 8.0 * vUnit, sd)) * 0.35 * vColor.a;
        c = over(body, vec4(0.0, 0.0, 0.0, shadow));
    } else if (MODE_IS(2)) {
        if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) discard;
        c = texture(uTex, uv) * vec4(vColor.rgb * vColor.a, vColor.a);
    } else if (MODE_IS(3)) {
        if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) discard;
        float a = texture(uTex, vec2(uv.x, 1.0 - uv.y)).r * vColor.a;
        c = vec4(vColor.rgb * a, a);
    } else {
        float R = 0.5 * min(size.x, size.y);
        float d = length(p) - R;
        float cover = clamp(0.5 - d, 0.0, 1.0);
        float t = length(p) / R;
        vec3 rim = vec3(0.45, 0.07, 0.03);
        vec3 hot = mix(vec3(1.0, 0.55, 0.22), vec3(0.86, 0.16, 0.06), smoothstep(0.0, 0.95, t));
        hot += vec3(0.2, 0.14, 0.1) * smoothstep(0.1, 0.9, p.y / R) * (1.0 - t);
        vec3 rgb = mix(hot, rim, smoothstep(0.86 * R - 1.0, 0.86 * R + 1.0, length(p)));
        float ring = 1.0 - smoothstep(0.0, 2.0 * vUnit + 0.8, abs(length(p) - 0.72 * R) - 1.5 * vUnit);
        rgb = mix(rgb, vec3(1.0, 0.92, 0.8), ring * 0.55);
        float ticks = 0.0;
        vec2 ap = abs(p);
        if (min(ap.x, ap.y) < 2.5 * vUnit && max(ap.x, ap.y) > 0.76 * R && max(ap.x, ap.y) < 0.84 * R) ticks = 1.0;
        rgb = mix(rgb, vec3(1.0, 0.95, 0.85), ticks * 0.8);
        vec3 lit = rgb * vColor.rgb;
        vec4 body = vec4(lit * vColor.a * cover, vColor.a * cover);
        float sd = length(p + vec2(0.0, 5.0 * vUnit)) - R;
        float shadow = (1.0 - smoothstep(-8.0 * vUnit, 10.0 * vUnit, sd)) * 0.4 * vColor.a;
        c = over(body, vec4(0.0, 0.0, 0.0, shadow));
    }
    // Widgets that cannot be used are washed out to grey.
    c.rgb = mix(c.rgb, vec3(dot(c.rgb, vec3(0.3, 0.59, 0.11))), vGrey);
    fragColor = c;
}
)";

#undef BROADSIDE_LIGHT_UNIFORMS
#undef BROADSIDE_WAVES

} // namespace eng::shaders
