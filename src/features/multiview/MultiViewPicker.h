#pragma once

// The picker's sheets as the Multi-View page shows them: the playlist sheet, the channel list
// with its group selector and search, the loading dialog and the message line. The page's QML
// binds to these properties and answers through the invokables; each question of the picker
// waits until it is answered or dismissed.

#include "MultiViewState.h"

#include "data/sources/Completion.h"
#include "state/lists/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tarvo::features::multiview {

// One row of a sheet. Roles: "rowKey", "name" (a text key when "translated"), "subtitle" (a text
// key or empty), "icon", "count" (a group's channel count, else empty), "selected" (the group shown).
struct PickerRow {
    QString rowKey;
    QString name;
    QString subtitle;
    QString icon;
    bool translated{false};
    QString count;
    bool selected{false};
    bool operator==(const PickerRow&) const = default;
    [[nodiscard]] const QString& key() const { return rowKey; }
    static std::vector<state::RowRole<PickerRow>> roles() {
        return {{"rowKey", &PickerRow::rowKey},         {"name", &PickerRow::name},
                {"subtitle", &PickerRow::subtitle},     {"icon", &PickerRow::icon},
                {"translated", &PickerRow::translated}, {"count", &PickerRow::count},
                {"selected", &PickerRow::selected}};
    }
};

class MultiViewPicker : public QObject, public MultiViewPickerUi {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the Multi-View page")
    // "", "playlists", "channels" or "groups": the sheet shown.
    Q_PROPERTY(QString sheet READ sheet NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QAbstractListModel* groups READ groups CONSTANT)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString playlistName READ playlistName NOTIFY changed)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY changed)
    Q_PROPERTY(QString groupLabel READ groupLabel NOTIFY changed)
    Q_PROPERTY(bool groupTranslated READ groupTranslated NOTIFY changed)
    Q_PROPERTY(QString groupIcon READ groupIcon NOTIFY changed)
    Q_PROPERTY(QString search READ search NOTIFY changed)
    Q_PROPERTY(QString loadingLabel READ loadingLabel NOTIFY changed)

public:
    explicit MultiViewPicker(QString leftTitle, QObject* parent = nullptr);
    ~MultiViewPicker() override;

    [[nodiscard]] const QString& sheet() const { return m_sheet; }
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] QAbstractListModel* groups() { return &m_groupRows; }
    [[nodiscard]] QString header() const;
    [[nodiscard]] const QString& playlistName() const { return m_request.playlistName; }
    [[nodiscard]] bool hasGroups() const { return !m_request.groups.isEmpty(); }
    [[nodiscard]] QString groupLabel() const;
    [[nodiscard]] bool groupTranslated() const;
    [[nodiscard]] QString groupIcon() const;
    [[nodiscard]] const QString& search() const { return m_search; }
    [[nodiscard]] const QString& loadingLabel() const { return m_loading; }

    // A row of the shown sheet was chosen (a playlist, a channel or a group).
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void showGroups();
    Q_INVOKABLE void setSearch(const QString& text);
    // The sheet was closed without a choice.
    Q_INVOKABLE void dismiss();

    QCoro::Task<std::optional<int>> choosePlaylist(QList<PlaylistChoice> rows) override;
    QCoro::Task<std::optional<LiveChannel>> pickChannel(ChannelListRequest request) override;
    void setLoading(std::optional<QString> label) override;
    void snack(QString key) override;

Q_SIGNALS:
    void changed();
    void snackRequested(const QString& key);

private:
    void showChannels();
    void answer(std::optional<int> row);

    QString m_leftTitle;
    QString m_sheet;
    QString m_loading;
    QString m_search;
    ChannelListRequest m_request;
    int m_group{-1};
    QList<LiveChannel> m_shown;
    state::RowListModel<PickerRow> m_rows;
    state::RowListModel<PickerRow> m_groupRows;
    std::optional<Completion<std::optional<int>>> m_pending;
};

} // namespace tarvo::features::multiview
