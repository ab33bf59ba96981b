#pragma once
// GLSL bodies shared by desktop GL 3.3 core and GL ES 3.0 (GlProgram prepends the version line): no
// implicit int/float conversions, explicit attribute locations, one fragment output.

namespace eng::shaders {

// Lit meshes, instanced: vertex attributes 0..3 (position, normal, colour, tint and shade), instance
// attributes 4..7 model matrix, 8..10 normal matrix, 11 colour, 12 metallic and glossiness.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;

// The sea: a polar grid laid around uCenter out to uRadius, with moving waves and whitecaps.
extern const char* const kSeaVertex;
extern const char* const kSeaFragment;
// The sea and its foam, shaded at half the window's size, laid over the sea at full size on the flat
// surface the foam lies on (with its depth, so ships and marks meet the water as before).
extern const char* const kWaterVertex;
extern const char* const kWaterFragment;

// Island surf and hull wakes: flat quads over the sea, blended.
extern const char* const kFoamVertex;
extern const char* const kFoamFragment;

// Sky behind everything, drawn at the far plane where nothing else is.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// Flat quads in the scene (sprites, text meshes).
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;

// The interface in window pixels: plain and rounded panels, pictures, text, the fire button, fills.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace eng::shaders
