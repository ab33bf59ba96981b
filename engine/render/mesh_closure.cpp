#include "engine/render/mesh_closure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <array>
#include <utility>
#include <vector>

namespace eng {

namespace {

// A position's three coordinates as bits, with -0 taken as +0 (they are the same point).
using PositionKey = std::array<uint32_t, 3>;

PositionKey keyOf(const glm::vec3& p) {
    PositionKey k{};
    for (int i = 0; i < 3; ++i) {
        const float v = p[i] == 0.f ? 0.f : p[i];
        std::memcpy(&k[static_cast<size_t>(i)], &v, sizeof v);
    }
    return k;
}

// A table of keys to numbers, open addressed with linear probing, sized once for `entries`: no
// allocation per entry (a mesh is checked when it is built, and this keeps that well under a
// millisecond).
template <typename Key>
class FlatTable {
public:
    explicit FlatTable(size_t entries) {
        size_t capacity = 16;
        while (capacity < 2 * entries) capacity *= 2;
        keys_.resize(capacity);
        values_.assign(capacity, kEmpty);
        mask_ = capacity - 1;
    }
    // The number stored under `key`, after storing `value` there if it held none.
    uint32_t& findOrAdd(const Key& key, uint32_t value) {
        for (size_t slot = hash(key) & mask_;; slot = (slot + 1) & mask_) {
            if (values_[slot] == kEmpty) {
                keys_[slot] = key;
                values_[slot] = value;
                return values_[slot];
            }
            if (keys_[slot] == key) return values_[slot];
        }
    }
    // The number under `key`, or nullptr.
    const uint32_t* find(const Key& key) const {
        for (size_t slot = hash(key) & mask_;; slot = (slot + 1) & mask_) {
            if (values_[slot] == kEmpty) return nullptr;
            if (keys_[slot] == key) return &values_[slot];
        }
    }

private:
    static constexpr uint32_t kEmpty = 0xffffffffu;
    static size_t hash(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        return static_cast<size_t>(k ^ (k >> 33));
    }
    static size_t hash(const PositionKey& k) {
        return hash((static_cast<uint64_t>(k[0]) << 32 | k[1]) ^ (static_cast<uint64_t>(k[2]) * 0x9e3779b97f4a7c15ull));
    }
    std::vector<Key> keys_;
    std::vector<uint32_t> values_; // kEmpty: a free slot
    size_t mask_ = 0;
};

uint32_t root(std::vector<uint32_t>& parent, uint32_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// Each triangle's piece and each piece's verdict.
struct Pieces {
    std::vector<uint32_t> pieceOf;     // by triangle: its piece (a root position number)
    std::vector<MeshClosure> verdict;  // by position number: the verdict of the piece it roots
    bool anyArea = false;              // some triangle has three distinct corners
    bool malformed = false;            // an index out of range or a position not finite
};

Pieces findPieces(const MeshData& mesh) {
    Pieces out;
    // Each distinct position gets one number.
    const size_t vertices = mesh.vertices.size();
    FlatTable<PositionKey> numbers(vertices);
    std::vector<uint32_t> joined(vertices);
    std::vector<glm::dvec3> positions;
    for (size_t i = 0; i < vertices; ++i) {
        const glm::vec3& p = mesh.vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) out.malformed = true;
        joined[i] = numbers.findOrAdd(keyOf(p), static_cast<uint32_t>(positions.size()));
        if (joined[i] == positions.size()) positions.emplace_back(p);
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
    // Directed edges, as (from << 32 | to), with how often each is used; and six times each piece's
    // signed volume, as tetrahedra from a corner of the piece, with the sum of their sizes (what a
    // rounding error is measured against).
    FlatTable<uint64_t> edges(count * 3);
    std::vector<uint64_t> edgeList;
    edgeList.reserve(count * 3);
    std::vector<glm::dvec2> volumes(positions.size(), glm::dvec2(0.0));
    out.verdict.assign(positions.size(), MeshClosure::Closed);
    out.pieceOf.resize(count);
    for (size_t t = 0; t < count; ++t) {
        const uint32_t* c = &corners[3 * t];
        const uint32_t piece = root(parent, c[0]);
        out.pieceOf[t] = piece;
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) continue;
        out.anyArea = true;
        for (int k = 0; k < 3; ++k) {
            const uint64_t e = static_cast<uint64_t>(c[k]) << 32 | c[(k + 1) % 3];
            if (++edges.findOrAdd(e, 0) == 1) edgeList.push_back(e);
        }
        const glm::dvec3 o = positions[piece];
        const double v = glm::dot(positions[c[0]] - o, glm::cross(positions[c[1]] - o, positions[c[2]] - o));
        volumes[piece] += glm::dvec2(v, std::abs(v));
    }
    for (const uint64_t e : edgeList) {
        MeshClosure& v = out.verdict[root(parent, static_cast<uint32_t>(e >> 32))];
        const uint32_t* back = edges.find(e << 32 | e >> 32);
        if (*edges.find(e) > 1 || (back && *back > 1)) v = MeshClosure::Inconsistent;
        else if (!back && v != MeshClosure::Inconsistent) v = MeshClosure::Open;
    }
    for (size_t piece = 0; piece < positions.size(); ++piece) {
        const glm::dvec2 vol = volumes[piece];
        if (out.verdict[piece] == MeshClosure::Closed && !(vol.x > 1e-6 * vol.y)) out.verdict[piece] = MeshClosure::Inward;
    }
    return out;
}

} // namespace

MeshClosure meshClosure(const MeshData& mesh) {
    const Pieces p = findPieces(mesh);
    if (p.malformed) return MeshClosure::Open;
    if (!p.anyArea) return MeshClosure::Empty;
    MeshClosure worst = MeshClosure::Closed;
    for (const uint32_t piece : p.pieceOf) worst = std::max(worst, p.verdict[piece]);
    return worst;
}

size_t closedPiecesFirst(MeshData& mesh) {
    const Pieces p = findPieces(mesh);
    if (p.malformed || !p.anyArea) return 0;
    std::vector<uint32_t> closed, rest;
    closed.reserve(mesh.indices.size());
    for (size_t t = 0; t < p.pieceOf.size(); ++t) {
        std::vector<uint32_t>& to = p.verdict[p.pieceOf[t]] == MeshClosure::Closed ? closed : rest;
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
