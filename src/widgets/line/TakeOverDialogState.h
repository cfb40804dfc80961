#pragma once

// The question asked before a stream opens on a provider line that another room uses: who holds
// it and what they watch or record, what taking it over does, which playlists are free instead,
// "Choose another" (focused first) and "Take it over".

#include "state/line/RemotePresence.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::ui {

class TakeOverDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by askTakeOverLine")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString sentence READ sentence CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString freeNow READ freeNow CONSTANT)
    Q_PROPERTY(bool recording READ recording CONSTANT)
    // The holder's playlist colour, or the palette's accent for a holder named by a probe.
    Q_PROPERTY(QColor colour READ colour CONSTANT)
    // The playlist's icon (a Material icon name), "" for the TV outline.
    Q_PROPERTY(QString icon READ icon CONSTANT)
public:
    explicit TakeOverDialogState(state::TakeOverQuestion question, QObject* parent = nullptr);

    [[nodiscard]] QString heading() const { return m_question.heading; }
    [[nodiscard]] QString sentence() const { return m_question.sentence; }
    [[nodiscard]] QString hint() const { return m_question.hint; }
    [[nodiscard]] QString freeNow() const { return m_question.freeNow; }
    [[nodiscard]] bool recording() const { return m_question.recording; }
    [[nodiscard]] QColor colour() const;
    [[nodiscard]] QString icon() const;
    [[nodiscard]] bool takeOver() const { return m_takeOver; }

    // The first answer counts.
    Q_INVOKABLE void answer(bool takeOver);

Q_SIGNALS:
    void finished();

private:
    state::TakeOverQuestion m_question;
    bool m_takeOver{false};
    bool m_done{false};
};

// Shows the dialog on the root navigator; true to take the line over (false when dismissed, or
// when no page can be shown).
QCoro::Task<bool> askTakeOverLine(state::TakeOverQuestion question);

} // namespace tarvo::ui
