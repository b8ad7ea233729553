// Engine debug log.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace eng {
namespace {

// Formats each message and hands it to one sink shared by the process, looked up again at each
// log() call. LogCapture builds on setLogSink, so nested captures must end in reverse order of
// creation to restore the right sink.
void writeToStderr(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

LogSink& currentSink() {
    static LogSink sink = writeToStderr;
    return sink;
}

}  // namespace

void log(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Output is cut at 2047 characters plus the terminator; vsnprintf never writes past the
    // buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    currentSink()(buffer);
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = currentSink();
    currentSink() = sink ? std::move(sink) : LogSink(writeToStderr);
    return previous;
}

LogCapture::LogCapture() {
    previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { setLogSink(previous_); }

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& line : lines_) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace eng
