#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tarvo::state {
class Container;
class CellBase;
} // namespace tarvo::state

namespace tarvo::app {

// What the base of the app shows: the splash while the start-up task, the playlists and the
// profiles load; the start-up error; onboarding when there is no playlist (unless demo mode is
// on); else the main scaffold. Decided anew whenever one of those cells changes.
class RootGateModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY viewChanged)
    Q_PROPERTY(QString splashText READ splashText CONSTANT)
public:
    enum class View { Splash, Error, Onboarding, Scaffold };
    Q_ENUM(View)

    // Without a container: the app's (read when QML completes the element).
    explicit RootGateModel(QObject* parent = nullptr);
    ~RootGateModel() override;

    // Starts watching (QML calls it through componentComplete).
    void attach(state::Container* container);

    [[nodiscard]] View view() const { return m_view; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] QString splashText() const;

    // Runs the start-up task again after a failure.
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void viewChanged();

private:
    void decide();
    void watch(state::CellBase& cell);

    QPointer<state::Container> m_container;
    std::vector<QMetaObject::Connection> m_connections;
    View m_view{View::Splash};
    QString m_errorMessage;
    bool m_deciding{false};
    bool m_again{false};
};

} // namespace tarvo::app
