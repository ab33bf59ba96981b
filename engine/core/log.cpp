/*
 * Writes lines into a fixed ring of slots and reads them back by sequence number. The sequence
 * number is the count of lines written before it, and the slot is that number modulo the capacity.
 * A line with numbers is stored in two pieces and joined by text(), which the readers go through,
 * so a slot's string may be incomplete until then.
 */
#include "engine/core/log.h"

#include <fmt/format.h>

#include <algorithm>

namespace eng {

namespace {

void appendNumbers(std::string& out, const float* numbers, size_t count) {
    out += '(';
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        fmt::format_to(std::back_inserter(out), "{:.2f}", numbers[i]);
    }
    out += ')';
}

} // namespace

Log::Log(size_t capacity) : ring_(capacity == 0 ? 1 : capacity) {}

Log::~Log() {
    if (file_) std::fclose(file_);
}

void Log::copyOut(std::string_view text) {
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
    }
    if (stderr_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void Log::line(std::string_view text) {
    Entry& e = ring_[written_ % ring_.size()];
    e.text.assign(text);
    // The reused slot may still hold numbers of a line nobody read; left pending, they would be
    // appended to this one.
    e.pending = 0;
    ++written_;
    copyOut(text);
}

void Log::line(std::string_view head, std::span<const float> numbers) {
    const size_t slot = written_ % ring_.size();
    Entry& e = ring_[slot];
    e.text.assign(head);
    e.pending = static_cast<uint8_t>(std::min(numbers.size(), kMaxNumbers));
    std::copy_n(numbers.begin(), e.pending, e.numbers);
    ++written_;
    if (file_ || stderr_) copyOut(text(slot));
}

// Joins head and numbers in place and zeroes pending, so a second read returns the same string
// without appending twice.
const std::string& Log::text(size_t slot) const {
    Entry& e = ring_[slot];
    if (e.pending) {
        appendNumbers(e.text, e.numbers, e.pending);
        e.pending = 0;
    }
    return e.text;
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
    // With 4 slots and 10 lines written the oldest kept is 6, so a request from 2 starts at 6 and
    // reads slots 2, 3, 0, 1.
    const uint64_t oldest = written_ > ring_.size() ? written_ - ring_.size() : 0;
    for (uint64_t seq = from < oldest ? oldest : from; seq < written_; ++seq) out.push_back(text(seq % ring_.size()));
    if (next) *next = written_;
    return out;
}

std::vector<std::string> Log::last(size_t count) const {
    const uint64_t n = count < written_ ? count : written_;
    uint64_t ignored = 0;
    return since(written_ - (n < ring_.size() ? n : ring_.size()), &ignored);
}

bool Log::contains(std::string_view needle) const {
    // Until the ring has filled, only the first written_ slots hold lines; slot order does not
    // matter for a yes or no.
    const uint64_t n = written_ < ring_.size() ? written_ : ring_.size();
    for (uint64_t i = 0; i < n; ++i)
        if (text(i).find(needle) != std::string::npos) return true;
    return false;
}

} // namespace eng
