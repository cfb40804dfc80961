#pragma once

// The maker's web service on a loopback port, whole: every "/api/<name>.php" the program speaks,
// with the state those answers come from kept in memory (registered devices and their keys, the
// household's links, the account's playlists, sync state, removals, history, lines, friends and
// shares, play reports, the pooled guide and logos). Each endpoint's answer can be scripted (a
// status, a delay, a body), and every request is kept for assertions with its fields in the
// order they were sent and where the identity travelled.

#include "support/FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::test {

class FakeTarvonetService {
public:
    // One request as it arrived.
    struct Exchange {
        std::string endpoint;           // "sync", "device-link"…
        std::string verb;               // "GET" or "POST"
        std::string operation;          // "action" or "method" of the body, when there is one
        QJsonObject fields;             // the body (or, for a GET, the query) as an object
        std::vector<std::string> order; // the body's top-level keys, in the order sent
        std::string query;              // the raw query string
        std::string keyHeader;          // X-Device-Key
        std::string identityIn;         // where the device key came: "body", "header", "query", "none"
        int status{0};                  // what the fake answered
    };

    struct Device {
        QString key;
        QString name; // a device registers without one, as the service answers until it is renamed
        QString platform;
        QString appVersion;
        QString hardwareId;
        QString nowWatching;
        QString lineKey;
        QString recordingLineKey;
        QString screen;
        QString nowRecording;
        QString lineScope;
        bool live{true};
    };

    FakeTarvonetService();
    explicit FakeTarvonetService(FakeHttpServer::Options options);
    // The server's handler threads read the members below: they stop before those go.
    ~FakeTarvonetService() { m_server.stop(); }

    [[nodiscard]] QString baseUrl() const { return QString::fromStdString(m_server.baseUrl()); }
    [[nodiscard]] FakeHttpServer& server() { return m_server; }
    [[nodiscard]] const FakeHttpServer& server() const { return m_server; }
    // A route of its own on the server (a feed the fake does not speak): it wins over the fake's.
    void route(const std::string& path, FakeResponse response) { m_server.route(path, std::move(response)); }
    // See FakeHttpServer::stopOnExit: for a test whose route reads its own locals.
    [[nodiscard]] FakeHttpServer::StopGuard stopOnExit() { return m_server.stopOnExit(); }
    void route(const std::string& path, FakeHandler handler) { m_server.route(path, std::move(handler)); }
    [[nodiscard]] int hits(const std::string& path) const { return m_server.hits(path); }

    // The next answers of an endpoint, in order; a none lets the fake's state answer that one.
    // Once the list is used up the state answers again.
    void script(const std::string& endpoint, std::vector<std::optional<FakeResponse>> answers);
    // Every answer of an endpoint, until cleared with an empty script.
    void answerAlways(const std::string& endpoint, FakeResponse response);
    // Waits this long (real time, ended early by stop) before every answer of an endpoint.
    void delay(const std::string& endpoint, int ms);

    [[nodiscard]] std::vector<Exchange> log() const;
    [[nodiscard]] std::vector<Exchange> log(const std::string& endpoint) const;
    void clearLog();

    // State, for a test to seed or read.
    // Registers a device as the service would and gives its key.
    QString registerDevice(const QString& deviceId, const QString& name = QStringLiteral("Device"));
    [[nodiscard]] std::optional<Device> device(const QString& deviceId) const;
    // Links two devices directly. A device's list then also holds the devices its links are
    // linked to, marked as reached through another device.
    void link(const QString& a, const QString& b);
    // What a device reports it watches, as its heartbeat would.
    void setNowWatching(const QString& deviceId, const QString& title);
    // What a device reports it watches or records and on which line, as its heartbeat would.
    void setPresence(const QString& deviceId, const Device& presence);
    // The sources document ("/api/sources.php") and the genre texts "/api/genres.php" answers.
    void setSources(const QByteArray& body);
    void setGenre(qint64 tmdbId, const QString& text);
    void setTopTitles(const QJsonArray& titles);
    void setLogo(const QString& key, const QString& address, bool lightBacking);
    void setGuide(const QString& sid, const QJsonArray& programmes);
    void setLineBusy(const QString& lineKey, const QString& watcher, const QString& recording);
    void setRecordingOrders(const QString& deviceId, const QJsonValue& lines, bool stop);
    void addHistoryRow(const QString& deviceId, const QJsonObject& row);
    void addFriendProfile(const QString& deviceId, const QString& name, const QString& code);
    [[nodiscard]] QStringList reportedPlays() const;
    [[nodiscard]] QJsonObject syncState() const;
    // The household's sync state: each device's last accepted push is kept, and a pull answers
    // the union over the puller's household, each row's playlist id put in the puller's terms
    // ("playlist_matched" false when the puller has no copy of that line). A removal drops the
    // rows it names from every device's pushed state. A push over 4,000 rows is refused.
    [[nodiscard]] QJsonObject pushedState(const QString& deviceId) const;
    // Every pull answers this object as it is (until cleared with an empty object).
    void setPullState(const QJsonObject& state);
    // Shared orders every household pull carries.
    void setOrders(const QJsonArray& orders);
    [[nodiscard]] int removedCount() const;
    // The household's state changed elsewhere: the stamp moves on.
    void bumpStamp();

    // The top-level keys of a JSON object text, in their order.
    [[nodiscard]] static std::vector<std::string> keyOrder(const std::string& json);

private:
    struct Link {
        QString code;
        QString pin;
        int attempts{0};
    };
    struct Playlist {
        qint64 id{0};
        QString owner;
        QJsonObject fields;
        QString pin;
    };
    struct Share {
        qint64 id{0};
        QString from;
        QString to;
        QJsonObject item;
        bool seen{false};
        bool opened{false};
    };

    FakeResponse handle(const RecordedRequest& request);
    FakeResponse answer(const std::string& endpoint, const Exchange& exchange);
    FakeResponse answerAccount(const std::string& endpoint, const Exchange& exchange, const QString& id);
    FakeResponse answerSync(const std::string& endpoint, const Exchange& exchange, const QString& id);
    FakeResponse answerFriends(const Exchange& exchange, const QString& id);
    [[nodiscard]] QString friendCodeOf(const QString& deviceId) const;
    [[nodiscard]] QStringList householdOf(const QString& deviceId) const;
    [[nodiscard]] std::optional<QString> playlistFor(const QString& puller, const QString& owner,
                                                     const QString& playlistId) const;
    [[nodiscard]] QJsonObject householdPull(const QString& deviceId) const;
    void dropRemoved(const QString& remover, const QString& kind, const QJsonObject& item);

    FakeHttpServer m_server;
    mutable std::mutex m_mutex;
    std::vector<Exchange> m_log;
    std::map<std::string, std::deque<std::optional<FakeResponse>>> m_script;
    std::map<std::string, FakeResponse> m_always;
    std::map<std::string, int> m_delay;

    std::map<QString, Device> m_devices;
    std::map<QString, QStringList> m_links;
    std::map<QString, Link> m_codes;
    std::vector<Playlist> m_playlists;
    std::map<QString, QList<qint64>> m_enabled;
    qint64 m_nextId{100};
    qint64 m_stamp{1};
    QJsonObject m_syncState;
    std::map<QString, QJsonObject> m_pushed;
    QJsonObject m_pullState;
    QJsonArray m_sharedOrders;
    std::vector<QJsonObject> m_deletions; // each with its "cursor"
    std::vector<QString> m_removers;      // the device that sent each deletion
    int m_removed{0};
    std::map<QString, std::vector<QJsonObject>> m_history;
    std::map<QString, std::pair<QString, QString>> m_busyLines;
    std::map<QString, std::pair<QJsonValue, bool>> m_orders;
    std::map<QString, std::pair<QString, QString>> m_profiles; // device → (name, code)
    std::map<QString, QStringList> m_friends;                  // device → friend devices
    std::map<QString, QStringList> m_requests;                 // device → devices asking it
    std::vector<Share> m_shares;
    QStringList m_plays;
    QJsonArray m_topTitles;
    QJsonObject m_logos;
    QJsonObject m_guide;
    QByteArray m_sources;
    std::map<qint64, QString> m_genres;
};

} // namespace tarvo::test
