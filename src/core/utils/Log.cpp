/*
 * Builds one-line log records and writes them to a replaceable sink or standard output. Both forms
 * of line() end in write(), which applies the filter and then delivers the text; caught() turns
 * the exception in flight into such a line. Filter, sink and output share one mutex, so lines from
 * several threads don't mix.
 */
#include "core/utils/Log.h"

#include "core/Scrub.h"

#include <QMutex>

#include <cstdio>
#include <exception>

namespace tarvo::log {

namespace {
QMutex g_mutex;
std::function<QString(const QString&)> g_filter;
std::function<void(const QString&)> g_sink;

void write(const QString& text) {
    // Held while the filter and sink run, so neither may log or call setFilter or setSink: the
    // mutex is not recursive.
    QMutexLocker lock(&g_mutex);
    const QString out = g_filter ? g_filter(text) : text;
    if (g_sink) {
        g_sink(out);
        return;
    }
    const QByteArray bytes = out.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString quoted(const QString& v) {
    if (v.isEmpty()) return QStringLiteral("\"\"");
    // A value such as say "hi" is written as "say \"hi\"", while plain words stay bare.
    if (!v.contains(QLatin1Char(' ')) && !v.contains(QLatin1Char('"'))) return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
} // namespace

QString format(QStringView tag, std::initializer_list<Field> fields) {
    QString s = tag.toString();
    for (const auto& [k, v] : fields) {
        s += QLatin1Char(' ');
        s += k;
        s += QLatin1Char('=');
        s += quoted(v);
    }
    return s;
}

void line(QStringView tag, std::initializer_list<Field> fields) { write(format(tag, fields)); }

void line(QStringView tag, const QString& text) {
    write(text.isEmpty() ? tag.toString() : tag.toString() + QLatin1Char(' ') + text);
}

void caught(QStringView where) {
    QString what = QStringLiteral("unknown");
    // Null when no exception is being handled, and the text then stays "unknown".
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    // Scrubbed here as well: the installed filter may not be the scrubber yet (early start-up).
    line(u"CAUGHT", {{u"where", where.toString()}, {u"error", scrubSecrets(what)}});
}

void setFilter(std::function<QString(const QString&)> filter) {
    QMutexLocker lock(&g_mutex);
    g_filter = std::move(filter);
}

void setSink(std::function<void(const QString&)> sink) {
    QMutexLocker lock(&g_mutex);
    g_sink = std::move(sink);
}

} // namespace tarvo::log
