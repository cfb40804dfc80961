#pragma once

// The Daily Dose page: a rail of sections (kids', everyday and, for a profile that shows adult
// content, adult jokes; party games; the word of the day; a random fact) and the pane of the
// selected one. Positions and revealed answers live as long as the page; nothing is saved.

#include "core/utils/QueuedOnce.h"
#include "features/dailydose/DoseContent.h"
#include "features/dailydose/DoseServices.h"
#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <set>

namespace tarvo::features::dailydose {

// A rail tile. Roles: "title", "subtitle", "icon", "selected".
struct DoseSectionRow {
    QString id;
    QString title;
    QString subtitle;
    QString icon;
    bool selected{false};
    bool operator==(const DoseSectionRow&) const = default;
    [[nodiscard]] QString key() const { return id; }
    static std::vector<state::RowRole<DoseSectionRow>> roles();
};

// Pushes the Daily Dose page; completes when it has left.
QCoro::Task<> showDailyDose(QPointer<state::Container> container);

// The sections in rail order for a profile that does or does not show adult content.
[[nodiscard]] QList<DoseSection> doseSections(bool adultVisible);

class DailyDoseState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Daily Dose launcher")
    Q_PROPERTY(QAbstractListModel* sections READ sections CONSTANT)
    Q_PROPERTY(int selected READ selected NOTIFY changed)
    // "joke", "game", "word" or "fact".
    Q_PROPERTY(QString pane READ pane NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)
    Q_PROPERTY(QString setup READ setup NOTIFY changed)
    Q_PROPERTY(QString answer READ answer NOTIFY changed)
    Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
    Q_PROPERTY(QString gameName READ gameName NOTIFY changed)
    Q_PROPERTY(QString gameNeeds READ gameNeeds NOTIFY changed)
    Q_PROPERTY(QString gameRules READ gameRules NOTIFY changed)
    // "loading", "error" or "data", for the word and the fact.
    Q_PROPERTY(QString wordStatus READ wordStatus NOTIFY changed)
    Q_PROPERTY(QString word READ word NOTIFY changed)
    Q_PROPERTY(QString phonetic READ phonetic NOTIFY changed)
    Q_PROPERTY(QString partOfSpeech READ partOfSpeech NOTIFY changed)
    Q_PROPERTY(QString meaning READ meaning NOTIFY changed)
    Q_PROPERTY(QString example READ example NOTIFY changed)
    Q_PROPERTY(QString factStatus READ factStatus NOTIFY changed)
    Q_PROPERTY(QString fact READ fact NOTIFY changed)
public:
    explicit DailyDoseState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] QAbstractListModel* sections() { return &m_sectionRows; }
    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] QString pane() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QString counter() const;
    [[nodiscard]] QString setup() const;
    [[nodiscard]] QString answer() const;
    [[nodiscard]] bool revealed() const { return m_revealed.count(current()) > 0; }
    [[nodiscard]] QString gameName() const { return game().name; }
    [[nodiscard]] QString gameNeeds() const { return game().needs; }
    [[nodiscard]] QString gameRules() const { return game().rules; }
    [[nodiscard]] QString wordStatus() const { return m_wordStatus; }
    [[nodiscard]] QString word() const { return m_word.word; }
    [[nodiscard]] QString phonetic() const { return m_word.phonetic; }
    [[nodiscard]] QString partOfSpeech() const { return m_word.partOfSpeech; }
    [[nodiscard]] QString meaning() const { return m_word.meaning; }
    [[nodiscard]] QString example() const { return m_word.example.value_or(QString()); }
    [[nodiscard]] QString factStatus() const { return m_factStatus; }
    [[nodiscard]] QString fact() const { return m_fact; }
    [[nodiscard]] DoseSection current() const;
    [[nodiscard]] int position(DoseSection section) const;

    // Selects a rail position (focus arriving on a tile does too).
    Q_INVOKABLE void select(int position);
    Q_INVOKABLE void next();
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void retryWord();
    Q_INVOKABLE void anotherFact();

Q_SIGNALS:
    void changed();

private:
    void refresh();
    [[nodiscard]] const PartyGame& game() const;
    [[nodiscard]] const QList<Joke>* jokes() const;

    QPointer<state::Container> m_container;
    QList<DoseSection> m_sections;
    int m_selected{0};
    std::map<DoseSection, int> m_positions;
    std::set<DoseSection> m_revealed;
    state::RowListModel<DoseSectionRow> m_sectionRows;
    QString m_wordStatus{QStringLiteral("loading")};
    WordEntry m_word;
    QString m_factStatus{QStringLiteral("loading")};
    QString m_fact;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

} // namespace tarvo::features::dailydose
