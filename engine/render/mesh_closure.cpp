#include "engine/render/mesh_closure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

// A position's three coordinates as bits, with -0 taken as +0 (they are the same point).
struct PositionKey {
    uint32_t bits[3] = {0, 0, 0};
    bool operator==(const PositionKey& o) const {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        uint64_t h = 1469598103934665603ull; // FNV-1a over the three words
        for (const uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

PositionKey keyOf(const glm::vec3& p) {
    PositionKey k;
    for (int i = 0; i < 3; ++i) {
        const float v = p[i] == 0.f ? 0.f : p[i];
        std::memcpy(&k.bits[i], &v, sizeof v);
    }
    return k;
}

uint32_t root(std::vector<uint32_t>& parent, uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Each triangle's piece and each piece's verdict.
struct Pieces {
    std::vector<uint32_t> pieceOf;          // by triangle: its piece (a root position number)
    std::unordered_map<uint32_t, MeshClosure> verdict; // by piece
    bool anyArea = false;                   // some triangle has three distinct corners
    bool malformed = false;                 // an index out of range or a position not finite
};

Pieces findPieces(const MeshData& mesh) {
    Pieces out;
    // Each distinct position gets one number.
    std::unordered_map<PositionKey, uint32_t, PositionHash> numbers;
    std::vector<uint32_t> joined(mesh.vertices.size());
    std::vector<glm::dvec3> positions;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec3& p = mesh.vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) out.malformed = true;
        const auto [it, added] = numbers.emplace(keyOf(p), static_cast<uint32_t>(positions.size()));
        if (added) positions.emplace_back(p);
        joined[i] = it->second;
    }
    const size_t count = mesh.indices.size() / 3;
    std::vector<uint32_t> corners(count * 3);
    std::vector<uint32_t> parent(positions.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (size_t i = 0; i < count * 3; ++i) {
        const uint32_t index = mesh.indices[i];
        if (index >= joined.size()) {
            out.malformed = true;
            return out;
        }
        corners[i] = joined[index];
        if (i % 3) parent[root(parent, corners[i - 1])] = root(parent, corners[i]);
    }
    // Directed edges, as (from << 32 | to), with how often each is used.
    std::unordered_map<uint64_t, uint32_t> edges;
    auto edge = [](uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; };
    auto degenerate = [&](size_t t) {
        const uint32_t* c = &corners[3 * t];
        return c[0] == c[1] || c[1] == c[2] || c[2] == c[0];
    };
    out.pieceOf.resize(count);
    // Six times each piece's signed volume, as tetrahedra from a corner of the piece, and the sum of
    // their sizes (what a rounding error is measured against).
    std::unordered_map<uint32_t, glm::dvec2> volumes;
    for (size_t t = 0; t < count; ++t) {
        const uint32_t piece = root(parent, corners[3 * t]);
        out.pieceOf[t] = piece;
        out.verdict.emplace(piece, MeshClosure::Closed);
        if (degenerate(t)) continue;
        out.anyArea = true;
        const uint32_t* c = &corners[3 * t];
        for (int k = 0; k < 3; ++k) ++edges[edge(c[k], c[(k + 1) % 3])];
        const glm::dvec3 o = positions[piece];
        const double v = glm::dot(positions[c[0]] - o, glm::cross(positions[c[1]] - o, positions[c[2]] - o));
        volumes[piece] += glm::dvec2(v, std::abs(v));
    }
    for (const auto& [e, uses] : edges) {
        MeshClosure& v = out.verdict[root(parent, static_cast<uint32_t>(e >> 32))];
        const auto back = edges.find(e << 32 | e >> 32);
        if (uses > 1 || (back != edges.end() && back->second > 1)) v = MeshClosure::Inconsistent;
        else if (back == edges.end() && v != MeshClosure::Inconsistent) v = MeshClosure::Open;
    }
    for (auto& [piece, v] : out.verdict) {
        const glm::dvec2 vol = volumes.count(piece) ? volumes[piece] : glm::dvec2(0.0);
        if (v == MeshClosure::Closed && !(vol.x > 1e-6 * vol.y)) v = MeshClosure::Inward;
    }
    return out;
}

} // namespace

MeshClosure meshClosure(const MeshData& mesh) {
    const Pieces p = findPieces(mesh);
    if (p.malformed) return MeshClosure::Open;
    if (!p.anyArea) return MeshClosure::Empty;
    MeshClosure worst = MeshClosure::Closed;
    for (const auto& [piece, v] : p.verdict) worst = std::max(worst, v);
    return worst;
}

size_t closedPiecesFirst(MeshData& mesh) {
    const Pieces p = findPieces(mesh);
    if (p.malformed || !p.anyArea) return 0;
    std::vector<uint32_t> closed, rest;
    closed.reserve(mesh.indices.size());
    for (size_t t = 0; t < p.pieceOf.size(); ++t) {
        std::vector<uint32_t>& to = p.verdict.at(p.pieceOf[t]) == MeshClosure::Closed ? closed : rest;
        to.insert(to.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t),
                  mesh.indices.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
    }
    const size_t n = closed.size();
    closed.insert(closed.end(), rest.begin(), rest.end());
    mesh.indices.swap(closed);
    return n;
}

const char* meshClosureName(MeshClosure c) {
    switch (c) {
    case MeshClosure::Closed: return "closed";
    case MeshClosure::Empty: return "empty";
    case MeshClosure::Open: return "open";
    case MeshClosure::Inconsistent: return "inconsistent";
    case MeshClosure::Inward: return "inward";
    }
    return "?";
}

} // namespace eng
