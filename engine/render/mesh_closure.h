#pragma once
// Whether a mesh's back faces can ever show. A piece of surface that is closed and wound
// counter-clockwise seen from outside hides each of its back faces behind a front face of its own
// from any eye outside it, so the renderer may leave those back faces out (GL_CULL_FACE) and draw the
// same pixels. Pure CPU work, no GL.
#include "engine/render/mesh_builder.h"

#include <cstddef>

namespace eng {

enum class MeshClosure {
    Closed,       // every edge is used by exactly two triangles, once each way, and the volume is positive
    Empty,        // no triangle with area
    Open,         // an edge used by one triangle only (a hole, a sheet)
    Inconsistent, // an edge used twice the same way (the winding flips across it), or by more than two
    Inward,       // closed and consistently wound, but the volume is not positive (wound inside out)
};

// The whole mesh's verdict: Closed when every piece of it is. A piece is a set of triangles joined
// through shared corners. Corners are joined by their positions' values, not their indices, so
// vertices split for their normals or paints count as one; triangles with two corners at one
// position cover no pixel and are not counted.
MeshClosure meshClosure(const MeshData& mesh);

// Puts the triangles of the closed pieces first (each part in its own order) and returns how many
// indices they take: those may be drawn with back faces culled, the rest must be drawn whole.
size_t closedPiecesFirst(MeshData& mesh);

// Readable name of `c` ("closed", "open", ...), for messages.
const char* meshClosureName(MeshClosure c);

} // namespace eng
