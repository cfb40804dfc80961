#pragma once

// The system group and the About page: the version, this device's id, the update check (which
// hands the download and the installer to the program's updater), the legal pages on the maker's
// site, and deleting this device's data at the account service and on this device.

#include "SettingsQuestion.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tarvo {
struct UpdateInfo;
}

namespace tarvo::features::settings {

// The addresses of the legal pages under the service's base address.
[[nodiscard]] QString privacyPageAddress(const QString& serviceBase);
[[nodiscard]] QString termsPageAddress(const QString& serviceBase);

class AboutState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    // "" while loading (the view shows "Loading…"), "-" when unavailable, else the id.
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(bool deviceIdFailed READ deviceIdFailed NOTIFY changed)
    // The download's progress dialog.
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    // The progress view over the page while the service deletes the data.
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)

public:
    // Downloads and installs an update; false when refused. Tests and the desktop's updater.
    using Install = std::function<QCoro::Task<bool>(QString url, std::function<void(std::optional<double>)>)>;
    // Opens an address in the system browser; false when it could not.
    using OpenAddress = std::function<bool(const QString&)>;

    explicit AboutState(QObject* parent = nullptr);
    explicit AboutState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] static QString versionName();
    [[nodiscard]] QString deviceId() const { return m_deviceId; }
    [[nodiscard]] bool deviceIdFailed() const { return m_deviceIdFailed; }
    [[nodiscard]] bool downloading() const { return m_downloading; }
    [[nodiscard]] bool progressKnown() const { return m_progress.has_value(); }
    [[nodiscard]] double progress() const { return m_progress.value_or(0.0); }
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] bool deleting() const { return m_deleting; }

    void setAsk(AskFn ask) { m_ask = std::move(ask); }
    void setInstall(Install install) { m_install = std::move(install); }
    void setOpenAddress(OpenAddress open) { m_open = std::move(open); }

    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void deleteMyData();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openLegalNotice();
    Q_INVOKABLE void openLicences();

    QCoro::Task<> checkForUpdatesTask();
    QCoro::Task<> deleteMyDataTask();
    QCoro::Task<> loadDeviceId();

Q_SIGNALS:
    void changed();
    void message(const QString& text);
    // The licence page of the toolkit (the view shows it).
    void licencesWanted();
    void flowDone();

private:
    void openAddress(const QString& address);
    void setDownloading(bool on, std::optional<double> progress);

    QPointer<state::Container> m_container;
    AskFn m_ask{askOnScreen};
    Install m_install;
    OpenAddress m_open;
    QString m_deviceId;
    bool m_deviceIdFailed{false};
    bool m_downloading{false};
    std::optional<double> m_progress;
    bool m_checking{false};
    bool m_deleting{false};
};

} // namespace tarvo::features::settings

#include "state/lists/RowListModel.h"

namespace tarvo::features::settings {

struct LicenceRow {
    QString package;
    QString licence;
    bool operator==(const LicenceRow&) const = default;
    [[nodiscard]] const QString& key() const { return package; }
    // Roles: "packageName", "licence" (strings).
    static std::vector<state::RowRole<LicenceRow>> roles();
};

// The packages the program is built on, with their licences.
[[nodiscard]] std::vector<LicenceRow> licenceRows();

class LicencesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel* licences READ licences CONSTANT)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
public:
    explicit LicencesState(QObject* parent = nullptr);
    [[nodiscard]] QAbstractListModel* licences() { return &m_rows; }
    [[nodiscard]] static QString versionName() { return AboutState::versionName(); }

private:
    state::RowListModel<LicenceRow> m_rows;
};

} // namespace tarvo::features::settings
