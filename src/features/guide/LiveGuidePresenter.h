#pragma once

// The live guide screen: pushes the page (the guide overlay over the live channels with its hint
// bar, focused) on the root navigator and completes when it closes. The app installs it over
// `state::openLiveGuideProvider`.

#include "features/guide/LiveGuideState.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::features::guide {

class LiveGuidePresenter : public QObject {
    Q_OBJECT

public:
    explicit LiveGuidePresenter(state::Container& container, QObject* parent = nullptr);

    QCoro::Task<> show(LiveGuideState::Inputs inputs = {});

Q_SIGNALS:
    // The page is up (tests and screenshots reach the state through this).
    void shown(tarvo::features::guide::LiveGuideState* guide, QQuickItem* page);

private:
    state::Container& m_container;
};

} // namespace tarvo::features::guide
