#pragma once

// The city cameras page: the camera groups in a rail, the chosen group's cameras as a grid, and
// one camera full screen. A still camera refreshes every 30 s with a new address (the counter
// runs for the page's life); a live stream plays in the clip player.

#include "core/utils/Clock.h"
#include "state/cams/CityCams.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tarvo::features::citycams {

// A group tile. Roles: "groupId", "name", "country", "artwork", "selected".
struct CamGroupRow {
    QString groupId;
    QString name;
    QString country;
    QString artwork;
    bool selected{false};
    bool operator==(const CamGroupRow&) const = default;
    [[nodiscard]] QString key() const { return groupId; }
    static std::vector<state::RowRole<CamGroupRow>> roles();
};

// A camera tile. Roles: "index", "label", "image", "live".
struct CamRow {
    int index{0};
    QString label;
    QString image;
    bool live{false};
    bool operator==(const CamRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(index) + u'|' + image; }
    static std::vector<state::RowRole<CamRow>> roles();
};

class CityCamsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the city cameras' presenter")
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* groups READ groups CONSTANT)
    Q_PROPERTY(int chosenGroup READ chosenGroup NOTIFY changed)
    Q_PROPERTY(bool groupChosen READ groupChosen NOTIFY changed)
    Q_PROPERTY(QString gridStatus READ gridStatus NOTIFY changed)
    Q_PROPERTY(QString gridHeaderKey READ gridHeaderKey NOTIFY changed)
    Q_PROPERTY(QString credit READ credit NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* cams READ cams CONSTANT)
    Q_PROPERTY(bool camOpen READ camOpen NOTIFY camChanged)
    Q_PROPERTY(QString camName READ camName NOTIFY camChanged)
    Q_PROPERTY(QString camStill READ camStill NOTIFY camChanged)
    Q_PROPERTY(int refreshCounter READ refreshCounter NOTIFY camChanged)
public:
    static constexpr qint64 kRefreshMs = 30'000;
    explicit CityCamsState(state::Container* container, QObject* parent = nullptr);
    ~CityCamsState() override;

    [[nodiscard]] QString status() const { return m_status; }
    [[nodiscard]] QAbstractListModel* groups() { return &m_groups; }
    [[nodiscard]] int chosenGroup() const;
    [[nodiscard]] bool groupChosen() const { return !m_chosenId.isEmpty(); }
    [[nodiscard]] QString gridStatus() const { return m_gridStatus; }
    [[nodiscard]] QString gridHeaderKey() const {
        return m_set.motion ? QStringLiteral("cams_motion") : QStringLiteral("cams_stills");
    }
    [[nodiscard]] QString credit() const { return m_set.credit; }
    [[nodiscard]] QAbstractListModel* cams() { return &m_cams; }
    [[nodiscard]] bool camOpen() const { return m_open.has_value(); }
    [[nodiscard]] QString camName() const { return m_open ? m_open->name : QString(); }
    [[nodiscard]] QString camStill() const;
    [[nodiscard]] int refreshCounter() const { return m_counter; }

    Q_INVOKABLE void chooseGroup(int index);
    Q_INVOKABLE void openCam(int index);
    Q_INVOKABLE void closeCam();

Q_SIGNALS:
    void changed();
    void camChanged();

private:
    void refreshGroups();
    void refreshGrid();
    void armRefresh();
    [[nodiscard]] QString shownGroupId() const;

    QPointer<state::Container> m_container;
    QString m_status{QStringLiteral("loading")};
    QString m_gridStatus{QStringLiteral("loading")};
    QList<state::CityCamCity> m_cities;
    QString m_chosenId;
    state::CityCamSet m_set;
    std::optional<state::CityCam> m_open;
    int m_counter{0};
    std::optional<Clock::TimerId> m_timer;
    QMetaObject::Connection m_gridWatch;
    // The group the grid last began to show: its set is renewed only when it begins to show,
    // never on the set's own changes (an empty answer would otherwise be asked for again forever).
    QString m_shownSince;
    state::RowListModel<CamGroupRow> m_groups;
    state::RowListModel<CamRow> m_cams;
};

// Pushes the page (under `activity` when the caller has one); completes when it has left.
QCoro::Task<> showCityCams(QPointer<state::Container> container, QString activity = {});

} // namespace tarvo::features::citycams
