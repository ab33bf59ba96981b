#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Diagnostic lines with no levels. Kept in a bounded ring that tests and the console read; copied to a
// file or stderr only when asked. Writing is a string copy into the ring plus a buffered fwrite, so a
// flood of lines costs microseconds, not a frame.
class Log {
public:
    explicit Log(size_t capacity = 4096);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void line(std::string_view text);
    // The line `head` followed by up to kMaxNumbers numbers written "(1.00, -2.50)" (two decimals).
    // The numbers are written out only when the line is read or copied to a file or stderr: most lines
    // of a headless run fall out of the ring unread, and writing floats was most of their cost.
    static constexpr size_t kMaxNumbers = 4;
    void line(std::string_view head, std::span<const float> numbers);

    // Send lines to a file (appended) or to stderr from now on. Returns false if the file cannot be opened.
    bool toFile(const std::string& path);
    void toStderr(bool on) { stderr_ = on; }
    void flush();

    // Lines with a sequence number at or after `from`, oldest first; `next` receives the number to
    // pass next time. Lines that already fell out of the ring are skipped.
    std::vector<std::string> since(uint64_t from, uint64_t* next) const;
    // The newest `count` lines, oldest first.
    std::vector<std::string> last(size_t count) const;
    uint64_t written() const { return written_; } // lines written since start
    bool contains(std::string_view needle) const; // any line in the ring contains needle

private:
    struct Entry {
        std::string text;            // the whole line, or its head while numbers are pending
        float numbers[kMaxNumbers]{}; // not yet written after the head
        uint8_t pending = 0;         // how many of them
    };
    const std::string& text(size_t slot) const; // the slot's whole line, written out on first read
    void copyOut(std::string_view text);        // to the file and stderr, when asked for

    mutable std::vector<Entry> ring_; // capacity slots, overwritten oldest first
    uint64_t written_ = 0;          // total lines ever written; ring index = seq % capacity
    std::FILE* file_ = nullptr;     // optional copy of every line
    bool stderr_ = false;           // copy every line to stderr
};

} // namespace eng
