#pragma once

// Everything the main scaffold lays over its tabs, behind the hooks its lifecycle calls: the
// update offer, the playlist-expiry notice, reminder and recording-soon popups, banners and
// snack bars. While it lives it is the installed ScaffoldHooks.

#include "app/scaffold/overlays/ExpiryNotice.h"
#include "app/scaffold/overlays/NotificationBanners.h"
#include "app/scaffold/overlays/RecordingSoonFlow.h"
#include "app/scaffold/overlays/ReminderFlow.h"
#include "app/scaffold/overlays/ScaffoldHooks.h"
#include "app/scaffold/overlays/UpdateFlow.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tarvo::app {

class ScaffoldOverlaysState : public QObject, public ScaffoldHooks {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarvo::app::UpdateFlow* update READ update CONSTANT)
    Q_PROPERTY(tarvo::app::ExpiryNotice* expiry READ expiry CONSTANT)
    Q_PROPERTY(tarvo::app::ReminderFlow* reminders READ reminders CONSTANT)
    Q_PROPERTY(tarvo::app::RecordingSoonFlow* recordingSoon READ recordingSoon CONSTANT)
    Q_PROPERTY(tarvo::app::NotificationBanners* banners READ banners CONSTANT)
    // True while a full-screen notice is up: nothing under it may take focus.
    Q_PROPERTY(bool coversContent READ coversContent NOTIFY coversContentChanged)
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackChanged)
    Q_PROPERTY(QString snackAction READ snackAction NOTIFY snackChanged)
public:
    // Reads the app container.
    explicit ScaffoldOverlaysState(QObject* parent = nullptr);
    ScaffoldOverlaysState(state::Container* container, QObject* parent);
    ~ScaffoldOverlaysState() override;

    [[nodiscard]] UpdateFlow* update() const { return m_update.get(); }
    [[nodiscard]] ExpiryNotice* expiry() const { return m_expiry.get(); }
    [[nodiscard]] ReminderFlow* reminders() const { return m_reminders.get(); }
    [[nodiscard]] RecordingSoonFlow* recordingSoon() const { return m_recordingSoon.get(); }
    [[nodiscard]] NotificationBanners* banners() const { return m_banners.get(); }
    // The expiry notice only shows while no update is offered.
    [[nodiscard]] bool expiryShown() const { return !m_update->offered() && m_expiry->shown(); }
    [[nodiscard]] bool coversContent() const;
    [[nodiscard]] QString snackText() const { return m_snackText; }
    [[nodiscard]] QString snackAction() const { return m_snackAction; }

    // ScaffoldHooks
    void checkDueReminders() override { m_reminders->checkDueReminders(); }
    void armRecordingSoon() override { m_recordingSoon->arm(); }
    void cancelRecordingSoon() override { m_recordingSoon->cancel(); }
    void pollShares() override { m_banners->poll(); }
    void recheckUpdate() override { m_update->recheck(); }
    void offerUpdate(const UpdateInfo& update) override { m_update->offer(update); }
    void resumed() override { m_update->resumed(); }
    void snack(const QString& text) override { showSnack(text); }

    // Any snack bar of the scaffold (a recording stopped, …).
    Q_INVOKABLE void showSnack(const QString& text);
    Q_INVOKABLE void snackActionTriggered();
    Q_INVOKABLE void dismissSnack();

Q_SIGNALS:
    void coversContentChanged();
    void snackChanged();

private:
    void onSnack(const QString& text, const QString& actionKey, bool sticky);

    std::unique_ptr<UpdateFlow> m_update;
    std::unique_ptr<ExpiryNotice> m_expiry;
    std::unique_ptr<ReminderFlow> m_reminders;
    std::unique_ptr<RecordingSoonFlow> m_recordingSoon;
    std::unique_ptr<NotificationBanners> m_banners;
    ScaffoldHooks* m_previousHooks{nullptr};
    QString m_snackText;
    QString m_snackAction;
    quint64 m_snackTimer{0};
};

} // namespace tarvo::app
