#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tarvo::cast {

// A Cast receiver found on the local network.
struct CastReceiver {
    QString instanceName; // its identity
    QString displayName;
    QString host;
    int port{0};
    friend bool operator==(const CastReceiver&, const CastReceiver&) = default;
};

// What a receiver's message says about the load that waits for a verdict.
enum class CastLoadVerdict : std::uint8_t { NothingYet, Buffering, Playing, Refused };

struct CastMessageRecord {
    std::optional<qint64> mediaSessionId;
    std::optional<QString> reason;
    CastLoadVerdict verdict{CastLoadVerdict::NothingYet};
    friend bool operator==(const CastMessageRecord&, const CastMessageRecord&) = default;
};

// The receiver refused the item.
class CastLoadException : public std::runtime_error {
public:
    explicit CastLoadException(const QString& reason)
        : std::runtime_error(("CastLoadException: " + reason).toStdString()), m_reason(reason) {}
    [[nodiscard]] const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The receiver took the LOAD but reported neither playback nor a refusal in time: nothing says the
// item plays, so the caller must not present it as cast.
class CastUnconfirmedException : public std::runtime_error {
public:
    CastUnconfirmedException() : std::runtime_error("the receiver did not confirm playback") {}
};

// The connection could not be opened, or closed before the receiver application came up.
class CastConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One service found by the mDNS browser and resolved.
struct ResolvedService {
    QString instanceName;
    int port{0};
    QStringList addresses;
    QMap<QString, QString> txt;
};

} // namespace tarvo::cast

Q_DECLARE_METATYPE(tarvo::cast::CastReceiver)
