#pragma once

// The schedule sheet of a live channel: a start on five-minute marks (today or tomorrow), a length
// from the chips the drive still holds or a custom end, the storage and clash notes, and one
// booking. Everything the sheet shows is a property here; the view only lays it out.

#include "state/cells/Cell.h"
#include "state/lists/RowListModel.h"
#include "state/recordings/Recorder.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::recordings {

// What is booked: the channel's name (the recording's title) and its live address.
struct ScheduleChannel {
    QString title;
    QString url;
    QString channelId;
    QString playlistId; // "" when none
    bool isAdult{false};
};

struct LengthChipRow {
    qint64 seconds{0};
    QString label;
    bool selected{false};
    bool operator==(const LengthChipRow&) const = default;
    [[nodiscard]] qint64 key() const { return seconds; }
    // Roles: "seconds" (int), "label" (string), "selected" (bool).
    static std::vector<state::RowRole<LengthChipRow>> roles() {
        return {{"seconds", [](const LengthChipRow& r) { return QVariant::fromValue(int(r.seconds)); }},
                {"label", &LengthChipRow::label},
                {"selected", &LengthChipRow::selected}};
    }
};

class ScheduleSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the recordings presenter")
    Q_PROPERTY(QString channelName READ channelName CONSTANT)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(bool tomorrow READ tomorrow NOTIFY changed)
    Q_PROPERTY(bool inPast READ inPast NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
    Q_PROPERTY(bool customLength READ customLength NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY changed)
    Q_PROPERTY(bool canShorten READ canShorten NOTIFY changed)
    Q_PROPERTY(bool canLengthen READ canLengthen NOTIFY changed)
    // The storage note: its text, whether it warns, and its icon's name.
    Q_PROPERTY(QString storageText READ storageText NOTIFY changed)
    Q_PROPERTY(bool storageWarns READ storageWarns NOTIFY changed)
    Q_PROPERTY(QString storageIcon READ storageIcon NOTIFY changed)
    // "" without a clash.
    Q_PROPERTY(QString clashText READ clashText NOTIFY changed)
    // Whether Schedule may be pressed, and whether it looks pressable (a busy button keeps the look).
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool submitLooksEnabled READ submitLooksEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    ScheduleSheetState(state::Container* container, ScheduleChannel channel, QObject* parent = nullptr);

    [[nodiscard]] QString channelName() const { return m_channel.title; }
    [[nodiscard]] QString startText() const;
    [[nodiscard]] bool tomorrow() const;
    [[nodiscard]] bool inPast() const;
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] bool customLength() const { return m_customLength; }
    [[nodiscard]] QString endText() const;
    [[nodiscard]] QString lengthText() const;
    [[nodiscard]] bool canShorten() const;
    [[nodiscard]] bool canLengthen() const;
    [[nodiscard]] QString storageText() const;
    [[nodiscard]] bool storageWarns() const;
    [[nodiscard]] QString storageIcon() const;
    [[nodiscard]] QString clashText() const;
    [[nodiscard]] bool canSubmit() const;
    [[nodiscard]] bool submitLooksEnabled() const;
    [[nodiscard]] bool busy() const { return m_busy; }

    [[nodiscard]] const QDateTime& start() const { return m_start; }
    [[nodiscard]] qint64 lengthSeconds() const { return m_length; }
    [[nodiscard]] std::optional<qint64> capacitySeconds() const;
    // What the snack bar says once the sheet closed after a booking ("" when it was dismissed).
    [[nodiscard]] QString outcome() const { return m_outcome; }

    Q_INVOKABLE void moveStart(int steps);
    Q_INVOKABLE void toggleDay();
    Q_INVOKABLE void chooseLength(int seconds);
    Q_INVOKABLE void chooseCustom();
    Q_INVOKABLE void moveEnd(int steps);
    // Books once; the sheet closes when the recorder answered.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    QCoro::Task<> book();
    void rebuild();
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] bool noTarget() const;
    [[nodiscard]] bool noRoom() const;

    QPointer<state::Container> m_container;
    ScheduleChannel m_channel;
    QDateTime m_start;
    qint64 m_length{1800};
    bool m_busy{false};
    bool m_customLength{false};
    bool m_clampPending{false};
    QString m_outcome;
    state::RowListModel<LengthChipRow> m_chips;
};

} // namespace tarvo::features::recordings
