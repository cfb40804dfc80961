/*
 * Holds the schedule in memory and mirrors it to a backend as one JSON text. A change edits m_rows
 * first and then calls write(), which takes the text at once and queues it behind m_pending, the
 * completion mark of the newest write. Each write waits for the mark of the one before it, so
 * texts reach the backend in the order of the calls. load() replaces whatever rows are in memory,
 * so it belongs before the first change.
 */
#include "features/recordings/pc/PcScheduleStore.h"

#include "features/recordings/pc/PcLog.h"

#include "core/Preferences.h"
#include "core/utils/Detached.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <utility>

namespace tarvo::recordings {

namespace {

// Waits for the write before it, then stores this one's text; a failure leaves the stored text
// as it was. The backend is shared so that a write still queued when the store goes finishes.
QCoro::Task<> writeAfter(OneShot previous, OneShot mine, QString text, std::shared_ptr<PcScheduleBackend> backend) {
    co_await previous;
    try {
        if (backend->write) {
            QCoro::Task<> writing = backend->write(std::move(text));
            co_await std::move(writing);
        }
    } catch (...) {
        pcLog(QStringLiteral("saving the schedule failed (") + pcWhy(std::current_exception()) + u')');
    }
    // Reached after a failed write too, since the catch above swallows the error. If the mark
    // stayed unset, every later write would wait for it forever.
    mine.set();
}

} // namespace

PcScheduleBackend pcPreferencesScheduleBackend() {
    const QString key = QString::fromLatin1(kPcScheduleKey);
    // Both functions hold their own copy of the key because they outlive this call.
    return PcScheduleBackend{[key]() -> std::optional<QString> {
                                 const auto value = Preferences::instance().value(key);
                                 // A stored value that is not text is treated as nothing stored.
                                 if (!value || !value->isString()) return std::nullopt;
                                 return value->toString();
                             },
                             [key](QString text) -> QCoro::Task<> {
                                 Preferences::instance().setValue(key, text);
                                 co_return;
                             }};
}

PcScheduleStore::PcScheduleStore(PcScheduleBackend backend)
    : m_backend(std::make_shared<PcScheduleBackend>(std::move(backend))) {
    // No write is under way yet, so the mark starts out done; otherwise the first write would wait
    // for a predecessor that does not exist.
    m_pending.set();
}

QString PcScheduleStore::encode(const QList<PcRecordingRow>& rows) {
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) text += u',';
        text += rows[i].toJsonText();
    }
    return text + u']';
}

QList<PcRecordingRow> PcScheduleStore::decode(const QString& text, bool* carriedAddress) {
    QList<PcRecordingRow> rows;
    if (carriedAddress) *carriedAddress = false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return rows;
    for (const QJsonValue& element : doc.array()) {
        auto row = PcRecordingRow::fromJson(element);
        if (!row) continue;
        // fromJson() keeps a url even when the ids could rebuild it, which is how the older form
        // is noticed here. Encoding the row again drops it.
        if (carriedAddress && row->addressFromIds() && !row->url.isEmpty()) *carriedAddress = true;
        rows.push_back(std::move(*row));
    }
    return rows;
}

QCoro::Task<> PcScheduleStore::load() {
    std::optional<QString> text;
    try {
        if (m_backend->read) text = m_backend->read();
    } catch (...) {
        pcLog(QStringLiteral("reading the schedule failed (") + pcWhy(std::current_exception()) + u')');
    }
    bool carriedAddress = false;
    // After a failed read there is no text, so the rows become an empty list, as for an empty
    // store.
    m_rows = text && !text->isEmpty() ? decode(*text, &carriedAddress) : QList<PcRecordingRow>{};
    // Rows written before addresses were rebuilt from their ids still hold the login in clear.
    if (carriedAddress) {
        OneShot rewritten = write();
        co_await rewritten;
    }
}

QList<PcRecordingRow> PcScheduleStore::all() const {
    QList<PcRecordingRow> rows = m_rows;
    // The sort is stable: rows with the same start stay in the order they were added.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PcRecordingRow& a, const PcRecordingRow& b) { return a.startAtMs < b.startAtMs; });
    return rows;
}

std::optional<PcRecordingRow> PcScheduleStore::get(qint64 id) const {
    for (const auto& row : m_rows)
        if (row.id == id) return row;
    return std::nullopt;
}

OneShot PcScheduleStore::put(const PcRecordingRow& row) {
    // A replaced row moves to the end of m_rows, so it sorts after other rows with the same start.
    m_rows.removeIf([id = row.id](const PcRecordingRow& r) { return r.id == id; });
    m_rows.push_back(row);
    return write();
}

OneShot PcScheduleStore::remove(qint64 id) {
    if (m_rows.removeIf([id](const PcRecordingRow& r) { return r.id == id; }) == 0) return m_pending;
    return write();
}

// A row starting at 1000 and lasting 500 ends at 1500 and goes when nowMs is 1500, but stays at
// 1499. The ids are gathered and the rows removed by the same test with no wait in between, so the
// answer matches what was dropped.
QCoro::Task<QList<qint64>> PcScheduleStore::prune(qint64 nowMs) {
    QList<qint64> removed;
    for (const auto& row : std::as_const(m_rows))
        if (row.endAtMs() <= nowMs) removed.push_back(row.id);
    if (removed.isEmpty()) co_return removed;
    m_rows.removeIf([nowMs](const PcRecordingRow& r) { return r.endAtMs() <= nowMs; });
    OneShot written = write();
    co_await written;
    co_return removed;
}

OneShot PcScheduleStore::write() {
    // The text is taken now: a change made while an earlier write is still on its way belongs to
    // a later write.
    const QString text = encode(all());
    // The earlier mark must be copied before m_pending is replaced; the other way round this write
    // would wait for itself.
    OneShot previous = m_pending;
    OneShot mine;
    m_pending = mine;
    runDetached(writeAfter(previous, mine, text, m_backend), QStringLiteral("pc-schedule-write"));
    return mine;
}

} // namespace tarvo::recordings
