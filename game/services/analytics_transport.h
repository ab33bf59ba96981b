#pragma once
// Where delivered analytics events go: appended as JSON lines to a file, posted as JSON batches to
// an HTTP endpoint, or nowhere (a session whose profile is kept in memory).
#include "engine/core/type_info.h"

#include <atomic>
#include <memory>
#include <string>

namespace game {

// A batch is {"install": ID, "events": [{"id":N,"time":MS,"name":...,"params":[[k,v],...]}, ...]},
// oldest first.
class AnalyticsTransport {
public:
    virtual ~AnalyticsTransport() = default;
    // Hands the batch over; true only once the receiver holds all of it (the events may then be
    // forgotten). Runs on the delivery thread.
    virtual bool deliver(const eng::Json& batch, std::string* error) = 0;
    // Asks a delivery running on another thread to give up soon (the game is closing).
    virtual void abort() {}
    // For log lines: "file PATH", "URL".
    virtual std::string where() const = 0;

    // Without threads (the browser) a delivery must not block the frame: start() begins handing the
    // batch over and progress(), asked once a frame, says when it is done. By default start() delivers
    // at once and progress() gives its result.
    enum class Progress { Waiting, Delivered, Failed };
    virtual void start(const eng::Json& batch);
    virtual Progress progress(std::string* error);

private:
    bool delivered_ = false; // what the last start() got, for the default progress()
    std::string answer_;     // its error
};

// Appends one line per event (the event with its "install" added) and syncs the file to disk.
class FileTransport : public AnalyticsTransport {
public:
    explicit FileTransport(std::string path) : path_(std::move(path)) {}
    bool deliver(const eng::Json& batch, std::string* error) override;
    std::string where() const override { return "file " + path_; }

private:
    std::string path_; // the JSON-lines file, created when missing
};

// Accepts everything and keeps nothing.
class DiscardTransport : public AnalyticsTransport {
public:
    bool deliver(const eng::Json&, std::string*) override { return true; }
    std::string where() const override { return "nowhere"; }
};

// POSTs each batch as application/json; any 2xx answer is a delivery, anything else (an error
// status, no connection, a time-out) is not.
class HttpTransport : public AnalyticsTransport {
public:
    struct Limits {
        long connectSeconds = 5; // giving up on a connection
        long totalSeconds = 15;  // giving up on a whole request
    };
    explicit HttpTransport(std::string url);
    HttpTransport(std::string url, Limits limits);
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    bool deliver(const eng::Json& batch, std::string* error) override;
    void abort() override { aborting_ = true; }
    std::string where() const override { return url_; }
#ifdef __EMSCRIPTEN__
    void start(const eng::Json& batch) override; // a fetch() of the batch
    Progress progress(std::string* error) override;
#endif

private:
    std::string url_;                 // the endpoint
    Limits limits_;
#ifndef __EMSCRIPTEN__
    void* curl_ = nullptr;            // the easy handle, made on first use by the delivery thread
#endif
    std::atomic<bool> aborting_{false}; // set by abort(); stops the transfer in progress
#ifdef __EMSCRIPTEN__
    std::string body_;                // the batch in flight, as sent
    Progress answer_ = Progress::Failed; // of the last fetch; Waiting while it runs
    std::string error_;               // why it failed
    void* fetch_ = nullptr;           // the fetch in flight (emscripten_fetch_t)
    static void fetched(void* fetch); // the fetch's answer arrived (success or error)
#endif
};

} // namespace game
