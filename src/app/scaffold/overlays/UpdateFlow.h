#pragma once

// The update overlay, the download behind its progress dialog and the screen after a failed
// download. The scaffold raises the overlay with offer(); the user's choice runs the installer.

#include "app/scaffold/overlays/ScaffoldHooks.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace tarvo::state {
class Container;
}

namespace tarvo::app {

class UpdateFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ScaffoldOverlaysState")
    // The overlay with "Update" / "Later".
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The progress dialog of a download.
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(bool progressKnown READ progressKnown NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    // The screen after a failed download ("Retry" / "Later").
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
public:
    UpdateFlow(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool offered() const { return m_pending.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool downloading() const { return m_downloading; }
    [[nodiscard]] bool progressKnown() const { return m_progress.has_value(); }
    [[nodiscard]] double progress() const { return m_progress.value_or(0.0); }
    [[nodiscard]] QString progressText() const;
    [[nodiscard]] bool failed() const { return m_failed.has_value(); }
    [[nodiscard]] const std::optional<UpdateInfo>& pending() const { return m_pending; }
    [[nodiscard]] const std::optional<UpdateInfo>& deferred() const { return m_deferred; }

    // Raises the overlay for the update (it becomes the pending update).
    void offer(const UpdateInfo& update);
    // One update check; its result goes to the scaffold's update listener.
    void recheck();
    // Back in the foreground: a deferred installation asks for the permission again.
    void resumed();

    // The overlay's buttons; Back on the overlay is later().
    Q_INVOKABLE void later();
    Q_INVOKABLE void confirm();
    // The failed-download screen: retry, or give up (Later and Back), which opens the download
    // address in the browser for a manual installation.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void giveUp();
    // The snack bar of a refused install permission: try again.
    Q_INVOKABLE void tryDeferredAgain();

    QCoro::Task<void> runUpdate(UpdateInfo update);

Q_SIGNALS:
    void changed();
    // A snack-bar text; `actionKey` names a text key of its action ("" for none); `sticky` stays
    // until dismissed.
    void snackRequested(const QString& text, const QString& actionKey, bool sticky);

private:
    [[nodiscard]] UpdateSeam& seam() const;
    QCoro::Task<void> runCheck();

    state::Container* m_container;
    std::optional<UpdateInfo> m_pending;
    std::optional<UpdateInfo> m_deferred;
    std::optional<UpdateInfo> m_failed;
    std::optional<UpdateInfo> m_permissionRetry;
    bool m_downloading{false};
    std::optional<double> m_progress;
};

} // namespace tarvo::app
