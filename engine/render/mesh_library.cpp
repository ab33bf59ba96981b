/*
 * Keeps mesh builders in a vector searched by exact name, and runs one on request without caching
 * its result.
 */
#include "engine/render/mesh_library.h"

#include "engine/render/primitive_meshes.h"

#include <algorithm>

namespace eng {

MeshLibrary::MeshLibrary() { addPrimitiveMeshes(*this); }

const MeshLibrary::Entry* MeshLibrary::find(std::string_view name) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    // The pointer is into the vector, so an add() that grows it leaves it dangling.
    return it == entries_.end() ? nullptr : &*it;
}

void MeshLibrary::add(std::string name, Build build) {
    for (Entry& e : entries_)
        if (e.name == name) {
            // Replaced in place: a new "cube" keeps the primitive's position in names().
            e.build = std::move(build);
            return;
        }
    entries_.push_back({std::move(name), std::move(build)});
}

bool MeshLibrary::has(std::string_view name) const { return find(name) != nullptr; }

MeshData MeshLibrary::build(std::string_view name) const {
    const Entry* e = find(name);
    // An empty std::function would throw if called, so it yields an empty mesh, as an unknown name
    // does.
    return e && e->build ? e->build() : MeshData{};
}

std::vector<std::string> MeshLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

} // namespace eng
