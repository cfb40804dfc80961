#pragma once

// The pages of one live channel on the root navigator: its guide (seven days of programmes with
// the watch, reminder and record actions) and its catch-up archive. Each call pushes the page and
// completes when it closes. The app installs them over `state::openChannelGuideProvider` and
// `state::openCatchupProvider`.

#include "data/models/LiveChannel.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>
#include <QString>

#include <QCoroTask>

namespace tarvo::features::guide {

class ChannelGuideState;
class CatchupScreenState;

class ChannelPagesPresenter : public QObject {
    Q_OBJECT

public:
    explicit ChannelPagesPresenter(state::Container& container, QObject* parent = nullptr);

    QCoro::Task<> showGuide(LiveChannel channel);
    QCoro::Task<> showCatchup(LiveChannel channel);

Q_SIGNALS:
    // A page is up (tests and screenshots reach its state through these).
    void guideShown(tarvo::features::guide::ChannelGuideState* guide, QQuickItem* page);
    void catchupShown(tarvo::features::guide::CatchupScreenState* catchup, QQuickItem* page);

private:
    // Pushes `type` of the guide module with `state` as its `property`; null when it could not.
    QQuickItem* push(const QString& type, const QString& property, QObject* state);
    // Completes when the page has left the window.
    QCoro::Task<> closed(QQuickItem* page);

    state::Container& m_container;
};

} // namespace tarvo::features::guide
