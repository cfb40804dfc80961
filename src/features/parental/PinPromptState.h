#pragma once

// The rules of the PIN sheet: four digits, the count of wrong PINs with the attempts left, the
// lock after the third and its countdown in whole seconds, and, for a profile without a PIN,
// choosing one (entered twice) before anything is unlocked. The sheet only lays this out.

#include "core/utils/Clock.h"
#include "state/cells/Cell.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tarvo::features::parental {

class PinPromptState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the PIN prompts")
    // The title and message in the current language.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool verifying READ verifying NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    // Field and unlock button take input: not locked, nothing running, the stored counts read.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(int pinLength READ pinLength CONSTANT)
    Q_PROPERTY(bool choosing READ choosing CONSTANT)

public:
    static constexpr int kPinLength = 4;
    enum class Mode { verify, choose };

    PinPromptState(state::Container* container, Mode mode, QString profileId, QString titleKey,
                   QObject* parent = nullptr);
    ~PinPromptState() override;

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] bool verifying() const { return m_busy; }
    [[nodiscard]] bool locked() const;
    [[nodiscard]] bool ready() const;
    [[nodiscard]] int pinLength() const { return kPinLength; }
    [[nodiscard]] bool choosing() const { return m_mode == Mode::choose; }
    // True only after a verified (or a chosen and stored) PIN.
    [[nodiscard]] bool answer() const { return m_answer; }

    // The unlock button or Enter on the field.
    Q_INVOKABLE void submit(const QString& pin);
    // Cancel, Back or a tap outside.
    Q_INVOKABLE void cancel();

    QCoro::Task<> submitTask(QString pin);

Q_SIGNALS:
    void changed();
    // The view empties the field.
    void fieldCleared();
    // The view closes the sheet.
    void finished();

private:
    enum class Note { none, enterFourDigits, verificationFailed, incorrect, lockedFor, mismatch, notSaved };

    void setNote(Note note, int number = 0);
    void startCountdown();
    void tick();
    void finish(bool answer);
    QCoro::Task<> verify(QString pin);
    QCoro::Task<> choose(QString pin);

    QPointer<state::Container> m_container;
    Mode m_mode;
    QString m_profileId;
    QString m_titleKey;
    Note m_note{Note::none};
    int m_number{0};
    bool m_busy{false};
    bool m_loaded{false};
    bool m_answer{false};
    bool m_done{false};
    QString m_firstChoice; // the new PIN's first entry, while the second is asked
    Clock::TimerId m_tick{0};
};

} // namespace tarvo::features::parental
