/*
 * Stores secrets as text under keys, in the system keychain or in memory. Callers go through
 * SerialSecureStorage, which picks a backend and puts each operation on one queue shared by all
 * its instances. The keychain backend runs one QtKeychain job per entry and keeps an extra entry
 * listing the known keys, which readAll and deleteAll depend on. Changing that list takes a read
 * followed by a write, so operations must not overlap.
 */
#include "core/SecureStorage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <qt6keychain/keychain.h>

namespace tarvo {

namespace {

// Returns a reference so that setDefaultBackend can replace the pointer in place.
std::shared_ptr<SecureBackend>& defaultBackend() {
    static std::shared_ptr<SecureBackend> backend = std::make_shared<KeychainSecureBackend>();
    return backend;
}

struct JobOutcome {
    QKeychain::Error error{QKeychain::NoError};
    QString errorString;
    QString text;
};

// Starts a configured job and waits for it.
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job) {
    // The job must outlive its finished signal, because the error and the text are read from it
    // after the wait.
    job->setAutoDelete(false);
    // Without a usable keychain the job fails rather than keeping the secret unencrypted.
    job->setInsecureFallback(false);
    OneShot done;
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job*) mutable { done.set(); });
    job->start();
    co_await done;
    JobOutcome out{job->error(), job->errorString(), {}};
    // Only a read job carries text; for writes and deletions it stays empty.
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job)) out.text = read->textData();
    // Deferred because this code may still be running inside the job's own finished signal.
    job->deleteLater();
    co_return out;
}

// A missing keychain gets its own exception type, so callers can tell it from a failed operation.
[[noreturn]] void fail(const JobOutcome& out) {
    const std::string what = out.errorString.toStdString();
    if (out.error == QKeychain::NoBackendAvailable) throw SecureStoreUnavailable(what);
    throw SecureStoreError(what);
}

} // namespace

KeychainSecureBackend::KeychainSecureBackend(QString service) : m_service(std::move(service)) {}

// A missing entry answers nullopt, an entry with empty text answers that text, and any other
// failure throws.
QCoro::Task<std::optional<QString>> KeychainSecureBackend::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    QCoro::Task<JobOutcome> running = runJob(job);
    const JobOutcome out = co_await std::move(running);
    if (out.error == QKeychain::EntryNotFound) co_return std::nullopt;
    if (out.error != QKeychain::NoError) fail(out);
    co_return out.text;
}

QCoro::Task<> KeychainSecureBackend::write(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    QCoro::Task<JobOutcome> running = runJob(job);
    const JobOutcome out = co_await std::move(running);
    if (out.error != QKeychain::NoError) fail(out);
    // setKeys stores the list through this same method; without this return, writing the list
    // would try to list itself and never end.
    if (key == kIndexKey) co_return;
    QCoro::Task<QStringList> listing = keys();
    QStringList known = co_await std::move(listing);
    // An overwritten key is already listed, so the second keychain write is needed for new keys
    // only. With ["a"] stored, writing "b" saves ["a","b"].
    if (!known.contains(key)) {
        known << key;
        QCoro::Task<> saving = setKeys(known);
        co_await std::move(saving);
    }
}

QCoro::Task<> KeychainSecureBackend::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    QCoro::Task<JobOutcome> running = runJob(job);
    const JobOutcome out = co_await std::move(running);
    // An entry that is already gone counts as removed, so its key still gets dropped from the list
    // below.
    if (out.error != QKeychain::NoError && out.error != QKeychain::EntryNotFound) fail(out);
    if (key == kIndexKey) co_return;
    QCoro::Task<QStringList> listing = keys();
    QStringList known = co_await std::move(listing);
    if (known.removeAll(key) > 0) {
        QCoro::Task<> saving = setKeys(known);
        co_await std::move(saving);
    }
}

QCoro::Task<QMap<QString, QString>> KeychainSecureBackend::readAll() {
    QMap<QString, QString> all;
    QCoro::Task<QStringList> listing = keys();
    const QStringList known = co_await std::move(listing);
    for (const QString& key : known) {
        QCoro::Task<std::optional<QString>> reading = read(key);
        // A listed key whose entry has disappeared is left out of the result instead of failing
        // the whole read.
        if (const auto value = co_await std::move(reading)) all.insert(key, *value);
    }
    co_return all;
}

QCoro::Task<> KeychainSecureBackend::deleteAll() {
    QCoro::Task<QStringList> listing = keys();
    const QStringList known = co_await std::move(listing);
    for (const QString& key : known) {
        // Deletes the entry directly, since remove(key) would also rewrite the list for each key.
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        QCoro::Task<JobOutcome> running = runJob(job);
        const JobOutcome out = co_await std::move(running);
        if (out.error != QKeychain::NoError && out.error != QKeychain::EntryNotFound) fail(out);
    }
    // The list goes last. If a deletion above throws, the list is still there and a second call
    // can finish: entries already deleted answer EntryNotFound, which is accepted.
    QCoro::Task<> clearing = remove(kIndexKey);
    co_await std::move(clearing);
}

// No list yet means no keys. Text that is not a JSON array also gives an empty result, and members
// that are not text are skipped.
QCoro::Task<QStringList> KeychainSecureBackend::keys() {
    QCoro::Task<std::optional<QString>> reading = read(kIndexKey);
    const auto text = co_await std::move(reading);
    QStringList out;
    if (!text) co_return out;
    for (const auto& v : QJsonDocument::fromJson(text->toUtf8()).array())
        if (v.isString()) out << v.toString();
    co_return out;
}

// Replaces the whole list, so callers pass the full set of keys and not just the change.
QCoro::Task<> KeychainSecureBackend::setKeys(QStringList keys) {
    QCoro::Task<> writing = write(
        kIndexKey, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact)));
    co_await std::move(writing);
}

// Answers nullopt for an unknown key just as the keychain backend does. No key list is needed in
// memory, because the map itself can be walked.
QCoro::Task<std::optional<QString>> MemorySecureBackend::read(QString key) {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> MemorySecureBackend::write(QString key, QString value) {
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureBackend::remove(QString key) {
    m_values.remove(key);
    co_return;
}

QCoro::Task<QMap<QString, QString>> MemorySecureBackend::readAll() {
    // `co_return m_values;` would move out of the member and empty the store.
    QMap<QString, QString> copy = m_values;
    co_return copy;
}

QCoro::Task<> MemorySecureBackend::deleteAll() {
    m_values.clear();
    co_return;
}

SerialSecureStorage::SerialSecureStorage(std::shared_ptr<SecureBackend> backend) : m_backend(std::move(backend)) {}

void SerialSecureStorage::setDefaultBackend(std::shared_ptr<SecureBackend> backend) {
    // Passing null goes back to a new keychain backend.
    defaultBackend() = backend ? std::move(backend) : std::make_shared<KeychainSecureBackend>();
}

// One queue for the whole process, not one per instance. Two instances writing "a" and "b" at once
// could otherwise both read an empty key list, and the later save would drop the other's key.
SerialQueue& SerialSecureStorage::queue() {
    static SerialQueue q;
    return q;
}

// The default is looked up on each call, so an instance without its own backend follows a later
// setDefaultBackend.
std::shared_ptr<SecureBackend> SerialSecureStorage::backend() const { return m_backend ? m_backend : defaultBackend(); }

// Each call captures the backend it will use when it is queued, so a call keeps its store
// even if the default changes while it waits.
QCoro::Task<std::optional<QString>> SerialSecureStorage::read(QString key) const {
    auto b = backend();
    QCoro::Task<std::optional<QString>> queued = queue().run<std::optional<QString>>([b, key] { return b->read(key); });
    co_return co_await std::move(queued);
}

QCoro::Task<> SerialSecureStorage::write(QString key, QString value) const {
    auto b = backend();
    // The lambda holds its own copies of the backend pointer, key and value, which keeps them
    // valid while the call waits its turn.
    QCoro::Task<> queued = queue().run<void>([b, key, value] { return b->write(key, value); });
    co_await std::move(queued);
}

QCoro::Task<> SerialSecureStorage::remove(QString key) const {
    auto b = backend();
    QCoro::Task<> queued = queue().run<void>([b, key] { return b->remove(key); });
    co_await std::move(queued);
}

QCoro::Task<QMap<QString, QString>> SerialSecureStorage::readAll() const {
    auto b = backend();
    QCoro::Task<QMap<QString, QString>> queued = queue().run<QMap<QString, QString>>([b] { return b->readAll(); });
    co_return co_await std::move(queued);
}

QCoro::Task<> SerialSecureStorage::deleteAll() const {
    auto b = backend();
    QCoro::Task<> queued = queue().run<void>([b] { return b->deleteAll(); });
    co_await std::move(queued);
}

// Runs outside the queue on purpose: write and remove each queue themselves, and a queued task
// waiting for another queued one would block the queue. Other calls may therefore run between the
// two steps. Both the write and the removal have to succeed for a true answer, and the probe entry
// is gone afterwards.
QCoro::Task<bool> SerialSecureStorage::isAvailable() const {
    // Only a store that takes a value can keep secrets: a locked or missing keyring often
    // still answers reads with "not found".
    const QString probe = QStringLiteral("tarvotv_store_probe");
    try {
        QCoro::Task<> writing = write(probe, QStringLiteral("1"));
        co_await std::move(writing);
        QCoro::Task<> removing = remove(probe);
        co_await std::move(removing);
        co_return true;
    } catch (const SecureStoreError&) {
        co_return false;
    }
}

const SerialSecureStorage appSecureStorage;

} // namespace tarvo
