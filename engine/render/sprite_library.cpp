/*
 * Keeps painters in two lists, exact names and prefixes, and draws by asking the exact list first.
 * Nothing here locks, so registration must not overlap with drawing on other threads.
 */
#include "engine/render/sprite_library.h"

namespace eng {

void SpriteLibrary::put(std::vector<Entry>& list, std::string key, Paint paint) {
    for (Entry& e : list)
        if (e.key == key) {
            e.paint = std::move(paint);
            return;
        }
    list.push_back({std::move(key), std::move(paint)});
}

void SpriteLibrary::add(std::string name, Paint paint) { put(exact_, std::move(name), std::move(paint)); }

void SpriteLibrary::addPrefix(std::string prefix, Paint paint) { put(prefixes_, std::move(prefix), std::move(paint)); }

bool SpriteLibrary::draw(std::string_view name, int size, std::vector<uint8_t>& rgba) const {
    rgba.clear();
    // An exact match ends the search even if its painter is empty or fails; no prefix is tried
    // then.
    for (const Entry& e : exact_)
        if (e.key == name) return e.paint && e.paint(name, size, rgba);
    const Entry* best = nullptr;
    // With `ship` and `ship_red` registered, `ship_red_2` goes to the latter. An empty prefix
    // matches every name.
    for (const Entry& e : prefixes_)
        if (name.substr(0, e.key.size()) == e.key && (!best || e.key.size() > best->key.size())) best = &e;
    return best && best->paint && best->paint(name, size, rgba);
}

std::vector<std::string> SpriteLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(exact_.size());
    for (const Entry& e : exact_) out.push_back(e.key);
    return out;
}

} // namespace eng
