#pragma once

// The road by which every screen asks for a profile's PIN, or has a profile without one choose
// it: the PIN sheet pushed on the root navigator, answered once it has left. The app installs
// `seam()` over `state::pinPromptsProvider`.

#include "features/parental/PinPromptState.h"
#include "state/adult/AdultGate.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QQuickItem>

#include <QCoroTask>

namespace tarvo::features::parental {

class PinPrompts : public QObject {
    Q_OBJECT

public:
    explicit PinPrompts(state::Container& container, QObject* parent = nullptr);

    QCoro::Task<bool> verify(QString profileId, QString titleKey);
    QCoro::Task<bool> choose(QString profileId, QString titleKey);

    [[nodiscard]] state::PinPrompts seam();

Q_SIGNALS:
    // A sheet is up (tests reach its state through this).
    void sheetShown(tarvo::features::parental::PinPromptState* prompt, QQuickItem* page);

private:
    QCoro::Task<bool> show(PinPromptState::Mode mode, QString profileId, QString titleKey);

    state::Container& m_container;
};

} // namespace tarvo::features::parental
