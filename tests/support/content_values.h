#pragma once
// Every value the shipped content gives the fields of certain names, for tests that check each name
// the content uses is one the game provides (meshes, pictures, clips).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace test_support {

// Every value of the fields called one of `keys` in the shipped scenes and templates (string fields
// and arrays of strings), at any depth.
inline std::set<std::string> contentValues(const std::set<std::string>& keys) {
    std::set<std::string> out;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (keys.count(it.key()) && it->is_string()) out.insert(it->get<std::string>());
                if (keys.count(it.key()) && it->is_array())
                    for (const auto& e : *it)
                        if (e.is_string()) out.insert(e.get<std::string>());
                walk(*it);
            }
        } else if (j.is_array()) {
            for (const auto& e : j) walk(e);
        }
    };
    for (const char* dir : {"scenes", "templates"})
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(BROADSIDE_CONTENT) / dir)) {
            std::ifstream in(f.path());
            walk(nlohmann::json::parse(in, nullptr, true, true));
        }
    return out;
}

} // namespace test_support
