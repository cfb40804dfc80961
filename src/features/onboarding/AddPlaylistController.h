#pragma once

// The behaviour of the add-playlist screen: an Xtream login or an M3U address (with an optional
// guide address), checked and saved through the playlist repository, or an existing playlist
// edited. Every provider failure ends as a plain-language message on an enabled form; a result
// that arrives after Cancel, after a newer request or after the screen went away changes nothing.

#include "data/repositories/PlaylistRepository.h"
#include "data/sources/XtreamTypes.h"
#include "widgets/textfield/TextController.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

class AddPlaylistController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The playlist to edit; empty adds a new one.
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistIdChanged)
    // The profile PIN Settings passes on with an edit.
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY playlistIdChanged)
    Q_PROPERTY(int sourceType READ sourceType NOTIFY sourceTypeChanged)
    Q_PROPERTY(tarvo::ui::TextController* name READ name CONSTANT)
    Q_PROPERTY(tarvo::ui::TextController* server READ server CONSTANT)
    Q_PROPERTY(tarvo::ui::TextController* username READ username CONSTANT)
    Q_PROPERTY(tarvo::ui::TextController* password READ password CONSTANT)
    Q_PROPERTY(tarvo::ui::TextController* m3uUrl READ m3uUrl CONSTANT)
    Q_PROPERTY(tarvo::ui::TextController* epgUrl READ epgUrl CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
    // "" or the failure's kind ("network", "auth", "expired", ...).
    Q_PROPERTY(QString errorKind READ errorKindName NOTIFY errorChanged)
    // An expired line or one on hold: the free features are offered.
    Q_PROPERTY(bool offersFreeFeatures READ offersFreeFeatures NOTIFY errorChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY submitLabelChanged)
    // What the screen is doing, for what-is-watched reports.
    Q_PROPERTY(QString activityLabel READ activityLabel NOTIFY playlistIdChanged)
public:
    enum SourceType { Xtream = 0, M3u = 1 };
    Q_ENUM(SourceType)

    // How long a save may take before the screen stops it.
    static constexpr qint64 kSaveLimitMs = 120'000;

    explicit AddPlaylistController(QObject* parent = nullptr);
    ~AddPlaylistController() override;

    [[nodiscard]] QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    [[nodiscard]] QString pin() const { return m_pin; }
    void setPin(const QString& pin);
    [[nodiscard]] bool editing() const { return !m_playlistId.isEmpty(); }
    [[nodiscard]] int sourceType() const { return m_type; }
    [[nodiscard]] TextController* name() const { return m_name.get(); }
    [[nodiscard]] TextController* server() const { return m_server.get(); }
    [[nodiscard]] TextController* username() const { return m_username.get(); }
    [[nodiscard]] TextController* password() const { return m_password.get(); }
    [[nodiscard]] TextController* m3uUrl() const { return m_m3u.get(); }
    [[nodiscard]] TextController* epgUrl() const { return m_epg.get(); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] std::optional<XtreamErrorKind> errorKind() const { return m_errorKind; }
    [[nodiscard]] QString errorKindName() const;
    [[nodiscard]] bool offersFreeFeatures() const;
    [[nodiscard]] QString submitLabel() const;
    [[nodiscard]] QString activityLabel() const;

    // The message a provider failure is shown with.
    [[nodiscard]] static QString friendlyMessage(const XtreamException& e);
    // The text shown for a list that downloads but holds no channel.
    [[nodiscard]] static QString emptyPlaylistText();

    Q_INVOKABLE void pickType(int type);
    // The check of a required field: the "Required" text, or "" when filled.
    Q_INVOKABLE [[nodiscard]] QString requiredError(const QString& text) const;
    // True when every field the current type needs is filled.
    Q_INVOKABLE [[nodiscard]] bool formComplete() const;
    // Starts the check and save; false (nothing started) while busy or with a field missing.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void cancel();
    // Demo mode on, then the screen is finished.
    Q_INVOKABLE void exploreFree();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void playlistIdChanged();
    void pinChanged();
    void sourceTypeChanged();
    void busyChanged();
    void errorChanged();
    void submitLabelChanged();
    // A save went through; `done` follows.
    void saved(const QString& playlistId);
    // "Explore TarvoTV" turned demo mode on; `done` follows.
    void demoRequested();
    // The screen's work is finished (a save, or the free features chosen).
    void done();
    // The form is usable again after a request; the screen puts focus on its main button.
    void busyEnded();
    // The fields of the edited playlist have been filled in.
    void prefilled();

private:
    QCoro::Task<> runSubmit();
    QCoro::Task<> runPrefill(QString id);
    [[nodiscard]] std::shared_ptr<PlaylistRepository> repository() const;
    void setBusy(bool on);
    void endBusy();
    void setError(const QString& text, std::optional<XtreamErrorKind> kind);
    void showFailure(const std::exception_ptr& failure, const QString& tag);

    state::Container* m_container{nullptr};
    QString m_playlistId;
    QString m_pin;
    int m_type{Xtream};
    std::unique_ptr<TextController> m_name;
    std::unique_ptr<TextController> m_server;
    std::unique_ptr<TextController> m_username;
    std::unique_ptr<TextController> m_password;
    std::unique_ptr<TextController> m_m3u;
    std::unique_ptr<TextController> m_epg;
    bool m_busy{false};
    QString m_error;
    std::optional<XtreamErrorKind> m_errorKind;
    int m_requestSeq{0};
    std::optional<QString> m_storedM3u;
    // Stops the check or save in flight.
    std::optional<SaveStop> m_stop;
    bool m_completed{false};
};

} // namespace tarvo::ui
