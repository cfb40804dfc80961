#pragma once

// The playback page: hardware decoding, always-on subtitles and stream statistics (the last two
// in the settings row), and the recording margins with their two pickers. Each switch writes
// through the holder that owns the setting; the page shows what that holder holds.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::settings {

// One choice of the minutes dialog. Roles: "minutes" (int), "label", "current" (bool).
struct PaddingChoiceRow {
    int minutes{0};
    QString label;
    bool current{false};
    bool operator==(const PaddingChoiceRow&) const = default;
    [[nodiscard]] int key() const { return minutes; }
    static std::vector<state::RowRole<PaddingChoiceRow>> roles();
};

class PlaybackSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hardwareDecoding READ hardwareDecoding NOTIFY changed)
    Q_PROPERTY(bool subtitles READ subtitles NOTIFY changed)
    Q_PROPERTY(bool streamStats READ streamStats NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    Q_PROPERTY(QString paddingLabel READ paddingLabel NOTIFY changed)
    Q_PROPERTY(QString startEarlyText READ startEarlyText NOTIFY changed)
    Q_PROPERTY(QString finishLateText READ finishLateText NOTIFY changed)
    // The minutes dialog's choices for the margin last asked for (choicesFor).
    Q_PROPERTY(QAbstractListModel* choices READ choices CONSTANT)
    Q_PROPERTY(QString choicesTitle READ choicesTitle NOTIFY choicesChanged)
    // Whether one of the choices is the margin's current value (a stored value off the list is not).
    Q_PROPERTY(bool hasCurrentChoice READ hasCurrentChoice NOTIFY choicesChanged)

public:
    explicit PlaybackSectionState(QObject* parent = nullptr);
    explicit PlaybackSectionState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] bool hardwareDecoding() const;
    [[nodiscard]] bool subtitles() const;
    [[nodiscard]] bool streamStats() const;
    [[nodiscard]] bool canRecord() const;
    [[nodiscard]] QString paddingLabel() const;
    [[nodiscard]] QString startEarlyText() const;
    [[nodiscard]] QString finishLateText() const;
    [[nodiscard]] QAbstractListModel* choices() { return &m_choices; }
    [[nodiscard]] const std::vector<PaddingChoiceRow>& choiceRows() const { return m_choices.rows(); }
    [[nodiscard]] QString choicesTitle() const;
    [[nodiscard]] bool hasCurrentChoice() const;

    Q_INVOKABLE void setHardwareDecoding(bool on);
    Q_INVOKABLE void setSubtitles(bool on);
    Q_INVOKABLE void setStreamStats(bool on);
    // Fills `choices` for one margin (before: the start margin).
    Q_INVOKABLE void choicesFor(bool before);
    // A minutes choice for the margin last asked for; the other keeps its value.
    Q_INVOKABLE void choose(int minutes);

Q_SIGNALS:
    void changed();
    void choicesChanged();

private:
    QPointer<state::Container> m_container;
    state::RowListModel<PaddingChoiceRow> m_choices;
    bool m_before{true};
};

} // namespace tarvo::features::settings
