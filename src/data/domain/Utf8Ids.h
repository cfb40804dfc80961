#pragma once

// Ids kept as UTF-8, so that big channel lists can be tested against them through the channels'
// own UTF-8 views without building a string per channel.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvo {

[[nodiscard]] inline std::string_view viewOf(QByteArrayView bytes) {
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

// Looked up with std::hash over the bytes: QHash<QByteArray> lookups through fromRawData were
// measured several times slower on 100,000-channel lists.
class Utf8IdSet {
public:
    Utf8IdSet() = default;
    explicit Utf8IdSet(const QSet<QString>& ids) {
        m_storage.reserve(size_t(ids.size()));
        for (const QString& id : ids) m_storage.push_back(id.toUtf8());
        for (const QByteArray& id : m_storage) m_ids.insert(viewOf(id));
    }
    Utf8IdSet(const Utf8IdSet&) = delete;
    Utf8IdSet& operator=(const Utf8IdSet&) = delete;

    [[nodiscard]] bool isEmpty() const { return m_ids.empty(); }
    [[nodiscard]] bool contains(QByteArrayView id) const { return m_ids.count(viewOf(id)) != 0; }
    [[nodiscard]] bool contains(const std::optional<QByteArrayView>& id) const { return id && contains(*id); }

private:
    std::vector<QByteArray> m_storage; // owns the bytes the views point into
    std::unordered_set<std::string_view> m_ids;
};

// Ids to their index in a list, looked up like Utf8IdSet.
class Utf8IdIndex {
public:
    explicit Utf8IdIndex(const QStringList& ids) {
        m_storage.reserve(size_t(ids.size()));
        for (const QString& id : ids) m_storage.push_back(id.toUtf8());
        for (size_t i = 0; i < m_storage.size(); ++i) m_index.emplace(viewOf(m_storage[i]), qint64(i));
    }
    Utf8IdIndex(const Utf8IdIndex&) = delete;
    Utf8IdIndex& operator=(const Utf8IdIndex&) = delete;

    [[nodiscard]] qint64 value(QByteArrayView id, qint64 missing) const {
        const auto it = m_index.find(viewOf(id));
        return it == m_index.end() ? missing : it->second;
    }

private:
    std::vector<QByteArray> m_storage;
    std::unordered_map<std::string_view, qint64> m_index; // first index of each id wins
};

} // namespace tarvo
