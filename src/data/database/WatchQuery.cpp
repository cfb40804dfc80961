/*
 * Keeps a query's result current by running its job again after a write to one of the watched
 * tables. issue() posts the job to the database, and its callback records the outcome and emits
 * updated or failed. m_running and m_again together limit this to one run in flight plus one
 * pending.
 */
#include "data/database/AppDatabase.h"

namespace tarvo::db {

WatchQueryBase::WatchQueryBase(AppDatabase& db, QSet<QString> tables) : m_db(db), m_tables(std::move(tables)) {
    connect(&m_db, &AppDatabase::tablesChanged, this, &WatchQueryBase::onTablesChanged);
}

void WatchQueryBase::start() { issue(); }

void WatchQueryBase::onTablesChanged(const QSet<QString>& written) {
    if (!m_tables.intersects(written)) return;
    // One re-run at a time; writes that land meanwhile fold into one more run after it.
    if (m_running) {
        m_again = true;
        return;
    }
    issue();
}

void WatchQueryBase::issue() {
    m_running = true;
    m_again = false;
    QPointer<WatchQueryBase> self = this;
    QPointer<AppDatabase> db = &m_db;
    m_db.post(makeJob(), [self, db](std::exception_ptr error) {
        if (!self) return;
        self->m_running = false;
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                self->m_error = QString::fromUtf8(e.what());
            } catch (...) {
                self->m_error = QStringLiteral("unknown error");
            }
            Q_EMIT self->failed(self->m_error);
        } else {
            self->m_error.clear();
            ++self->m_deliveries;
            self->deliver();
            // deliver() or a slot on either signal may delete this object, so the guard is tested
            // again after each before a member is used.
            if (!self) return;
            Q_EMIT self->updated();
        }
        if (self && self->m_again && db) self->issue();
    });
}

} // namespace tarvo::db
