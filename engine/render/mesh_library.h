#pragma once
// Meshes by name, each built on first use by the function registered for it. The engine registers its
// own primitives (see primitive_meshes.h); the game adds its art at start. Pure CPU work, no GL.
#include "engine/render/mesh_builder.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class MeshLibrary {
public:
    using Build = std::function<MeshData()>;

    MeshLibrary(); // holds the engine's primitives

    // Registers `build` under `name`, replacing one already there.
    void add(std::string name, Build build);
    bool has(std::string_view name) const;
    // The mesh called `name`; empty (no vertices) for a name nobody registered.
    MeshData build(std::string_view name) const;
    // Every registered name, in registration order.
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::string name; // as renderers name it ("cube")
        Build build;      // makes the mesh afresh on each call
    };
    const Entry* find(std::string_view name) const;

    std::vector<Entry> entries_; // registration order; a few dozen, searched linearly
};

} // namespace eng
