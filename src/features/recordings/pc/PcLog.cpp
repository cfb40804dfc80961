/*
 * Words failures for the log and writes the log lines. pcWhy() looks for the recorder's own error
 * first, then for a file-system error, and falls back to the type's name; the exception_ptr form
 * rethrows to reach the same path. Secrets are scrubbed in pcLog(), so a reason that is not logged
 * through it is still raw.
 */
#include "features/recordings/pc/PcLog.h"

#include "core/Scrub.h"
#include "core/utils/Log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <typeinfo>

namespace tarvo::recordings {

namespace {

QString typeName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc, hence the free() deleter.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : type.name());
}

QString withOs(const char* head, const QString& os, const QString& own) {
    // The system's text replaces the message: "cannot open" plus a path becomes just "file:
    // Permission denied".
    return QString::fromLatin1(head) + (os.isEmpty() ? own : os);
}

} // namespace

PcError::PcError(Kind kind, const QString& message, const QString& osMessage)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_osMessage(osMessage) {}

void pcLog(const QString& message) { log::line(u"PC-REC:", scrubSecrets(message)); }

QString pcWhy(const std::exception& error) {
    if (const auto* own = dynamic_cast<const PcError*>(&error)) {
        switch (own->kind()) {
        case PcError::Kind::Http: return QStringLiteral("http: ") + own->message();
        case PcError::Kind::Timeout: return QStringLiteral("timeout");
        case PcError::Kind::Socket: return withOs("socket: ", own->osMessage(), own->message());
        case PcError::Kind::File: return withOs("file: ", own->osMessage(), own->message());
        case PcError::Kind::Format: return QStringLiteral("format: ") + own->message();
        }
    }
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return withOs("file: ", QString::fromStdString(fs->code().message()), QString::fromUtf8(fs->what()));
    return typeName(typeid(error));
}

QString pcWhy(std::exception_ptr error) {
    // Rethrowing a null exception_ptr is not allowed, so it is answered first.
    if (!error) return QStringLiteral("unknown");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return pcWhy(e);
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace tarvo::recordings
