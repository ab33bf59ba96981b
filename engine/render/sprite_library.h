#pragma once
// Pictures by name for sprites and images: each is painted on first use by the function registered for
// its name, or for the longest registered prefix of it. The engine paints none itself; the game
// registers its art at start. Pictures are square RGBA, premultiplied alpha, rows bottom to top.
// Painters are called from several threads at once (the renderer paints the pictures a frame first
// shows side by side), so they must not change shared state.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SpriteLibrary {
public:
    // Paints picture `name` at `size` x `size` pixels into `rgba`; false when it cannot.
    using Paint = std::function<bool(std::string_view name, int size, std::vector<uint8_t>& rgba)>;

    void add(std::string name, Paint paint);         // exactly this name; replaces one already there
    void addPrefix(std::string prefix, Paint paint); // every name starting so that has no painter of its own
    // False (and `rgba` empty) for a name nobody paints.
    bool draw(std::string_view name, int size, std::vector<uint8_t>& rgba) const;
    std::vector<std::string> names() const; // exact names, in registration order

private:
    struct Entry {
        std::string key; // the name, or the prefix
        Paint paint;
    };
    static void put(std::vector<Entry>& list, std::string key, Paint paint);

    std::vector<Entry> exact_;    // by whole name
    std::vector<Entry> prefixes_; // by leading part of the name
};

} // namespace eng
