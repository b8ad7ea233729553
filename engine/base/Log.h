// Engine debug log: one line per call, a subsystem prefix, and a swappable sink so tests can read
// it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {

/// Receives every finished log line (without a trailing newline).
using LogSink = std::function<void(const std::string& line)>;

/// Writes one printf-style line to the current sink (stderr by default).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Replaces the sink; an empty function restores the default (stderr). Returns the previous sink.
LogSink setLogSink(LogSink sink);

/// Collects log lines for the lifetime of the object (tests), restoring the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    /// True when some captured line contains the fragment.
    bool contains(const std::string& fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace eng
