#pragma once
// Names for the cases of a parameterised suite, so CTest and a failure say which case it was
// (".../InsideTheZone", not ".../1"). GoogleTest allows letters, digits and '_' only: each part is
// written with fmt, its words capitalised and joined, a minus before a digit spelt "Minus" and a
// decimal point "p" (2.5 -> "2p5"), a double quote "Quote"; other characters (and non-ASCII
// letters) only split words. Parts are joined with '_'.
#include <fmt/format.h>

#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

inline std::string caseWord(std::string_view text) {
    std::string out;
    bool upper = true; // the next letter starts a word
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool digitNext = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0;
        if (c < 0x80 && std::isalnum(c) != 0) {
            out.push_back(upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c));
            upper = std::isdigit(c) != 0;
        } else if (c == '"') {
            out += "Quote"; // `"abc"` and `abc` stay two cases
            upper = true;
        } else if (c == '-' && digitNext) {
            out += "Minus";
            upper = true;
        } else if (c == '.' && digitNext && !out.empty() && std::isdigit(static_cast<unsigned char>(out.back())) != 0) {
            out.push_back('p');
            upper = true;
        } else {
            upper = true;
        }
    }
    return out.empty() ? "Empty" : out;
}

// caseName("Count", -12) == "Count_Minus12"; caseName("inside the zone") == "InsideTheZone".
template <class... Parts>
std::string caseName(const Parts&... parts) {
    std::string out;
    ((out += (out.empty() ? "" : "_") + caseWord(fmt::format("{}", parts))), ...);
    return out;
}

} // namespace test_support
