#pragma once

// The recorder's log line and the short reasons its lines give for a failure.

#include <QString>

#include <exception>
#include <stdexcept>

namespace tarvo::recordings {

// A failure the recorder words itself. `osMessage` is the operating system's text when the
// failure came from a system call ("" otherwise).
class PcError : public std::runtime_error {
public:
    enum class Kind { Http, Timeout, Socket, File, Format };
    PcError(Kind kind, const QString& message, const QString& osMessage = {});
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const QString& osMessage() const { return m_osMessage; }

private:
    Kind m_kind;
    QString m_message;
    QString m_osMessage;
};

// One line "PC-REC: " + message on the debug output, scrubbed of logins first: messages carry
// titles and, on failures, whatever the server or the file system said.
void pcLog(const QString& message);

// A short reason for a log line: "http: HTTP 404", "timeout", "socket: …", "file: …",
// "format: …", else the failure's type name.
[[nodiscard]] QString pcWhy(const std::exception& error);
[[nodiscard]] QString pcWhy(std::exception_ptr error);

} // namespace tarvo::recordings
