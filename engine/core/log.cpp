#include "engine/core/log.h"

namespace eng {

Log::Log(size_t capacity) : ring_(capacity == 0 ? 1 : capacity) {}

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::line(std::string_view text) {
    ring_[written_ % ring_.size()].assign(text);
    ++written_;
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
    }
    if (stderr_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

bool Log::toFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return false;
    if (file_) std::fclose(file_);
    file_ = f;
    return true;
}

void Log::flush() {
    if (file_) std::fflush(file_);
}

std::vector<std::string> Log::since(uint64_t from, uint64_t* next) const {
    std::vector<std::string> out;
    const uint64_t oldest = written_ > ring_.size() ? written_ - ring_.size() : 0;
    for (uint64_t seq = from < oldest ? oldest : from; seq < written_; ++seq) out.push_back(ring_[seq % ring_.size()]);
    if (next) *next = written_;
    return out;
}

std::vector<std::string> Log::last(size_t count) const {
    const uint64_t n = count < written_ ? count : written_;
    uint64_t ignored = 0;
    return since(written_ - (n < ring_.size() ? n : ring_.size()), &ignored);
}

bool Log::contains(std::string_view needle) const {
    const uint64_t n = written_ < ring_.size() ? written_ : ring_.size();
    for (uint64_t i = 0; i < n; ++i)
        if (ring_[i].find(needle) != std::string::npos) return true;
    return false;
}

} // namespace eng
