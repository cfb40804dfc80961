#pragma once

#include "core/utils/QueuedOnce.h"
// The state of the Search tab: the text being typed and its 300 ms debounce into the search
// text cell, the shown tab with its four chips and their counts, the rows of the results (section
// headers and hits), the panel shown instead of rows, the recent searches and genre chips of the
// idle view, and opening a hit behind the adult gate (a film or series page, or a channel played
// full screen). The QML lays it out and carries out the focus requests.

#include "features/search/SearchRows.h"
#include "state/lists/RowListModel.h"
#include "state/search/GlobalSearch.h"
#include "widgets/textfield/TextController.h"

#include "core/utils/Debouncer.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::ui {

class SearchScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Remote-control behaviour: the first result takes focus after a pick, a submit keeps focus.
    Q_PROPERTY(bool tvDevice READ tvDevice WRITE setTvDevice NOTIFY tvDeviceChanged)
    // The field's text (the field, the on-screen keyboard and the state edit it in place).
    Q_PROPERTY(tarvo::ui::TextController* field READ field CONSTANT)
    // The search text cell's value: the trimmed text the results are for.
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool hasQuery READ hasQuery NOTIFY changed)
    Q_PROPERTY(int tab READ tab NOTIFY changed)
    // Roles of SearchTabChip.
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
    // Roles of SearchRow: the sections of the shown tab.
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)
    Q_PROPERTY(int body READ body NOTIFY changed)
    Q_PROPERTY(QString panelIcon READ panelIcon NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString panelMessage READ panelMessage NOTIFY changed)
    Q_PROPERTY(QStringList recent READ recent NOTIFY changed)
    Q_PROPERTY(QStringList genres READ genres CONSTANT)

public:
    enum Tab { All, Live, Movies, Series };
    Q_ENUM(Tab)
    // What the area under the chips shows.
    enum Body { Idle, Loading, Rows, Panel };
    Q_ENUM(Body)

    // The fixed genre chips of the idle view, in order, as the keys of their labels: the view
    // shows and searches each label in the interface language.
    static const QStringList& genreLabels();

    explicit SearchScreenState(QObject* parent = nullptr);
    SearchScreenState(state::Container* container, bool tv, QObject* parent = nullptr);
    ~SearchScreenState() override;

    void classBegin() override {}
    void componentComplete() override;
    // Starts following the cells (QML does so when the item is complete).
    void start();

    [[nodiscard]] bool tvDevice() const { return m_tv; }
    void setTvDevice(bool on);
    [[nodiscard]] TextController* field() { return &m_field; }
    [[nodiscard]] QString query() const;
    [[nodiscard]] bool hasQuery() const { return !query().isEmpty(); }
    [[nodiscard]] int tab() const { return m_tab; }
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] QAbstractListModel* rows() { return &m_rows; }
    [[nodiscard]] int rowCount() const { return int(m_rows.rows().size()); }
    [[nodiscard]] const std::vector<SearchRow>& rowList() const { return m_rows.rows(); }
    [[nodiscard]] const std::vector<SearchTabChip>& chipList() const { return m_chips.rows(); }
    [[nodiscard]] int body() const { return m_body; }
    [[nodiscard]] QString panelIcon() const { return m_panel.icon; }
    [[nodiscard]] QString panelTitle() const { return m_panel.title; }
    [[nodiscard]] QString panelMessage() const { return m_panel.message; }
    [[nodiscard]] QStringList recent() const { return m_recent; }
    [[nodiscard]] QStringList genres() const { return genreLabels(); }

    // Typed text: the search text follows 300 ms after the last change.
    Q_INVOKABLE void textEdited(const QString& text);
    // A submitted text: searched at once and remembered among the recent searches.
    Q_INVOKABLE void submit(const QString& text);
    // A recent search or genre chip chosen from the idle view.
    Q_INVOKABLE void pick(const QString& text);
    // The field's clear button.
    Q_INVOKABLE void clearField();
    Q_INVOKABLE void chooseTab(int tab);
    Q_INVOKABLE void clearRecent();
    // Opens the hit of a row (after the adult gate); a header row does nothing.
    Q_INVOKABLE void open(int row);

    // The task behind open(), for tests to wait on.
    QCoro::Task<> openRow(int row);

Q_SIGNALS:
    void tvDeviceChanged();
    void changed();
    // Off a TV a submitted text takes the focus away from the field.
    void blurRequested();
    // After a pick on a TV: focus the first result row, else the first chip.
    void focusResultsRequested();
    void snackRequested(const QString& text);

private:
    void follow(state::CellBase& cell);
    void scheduleRefresh();
    void refresh();
    void setQuery(const QString& trimmed);
    QCoro::Task<> recordRecent(QString text);
    QCoro::Task<> clearRecentTask();

    QPointer<state::Container> m_container;
    bool m_tv{false};
    bool m_started{false};
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
    TextController m_field;
    Debouncer m_debounce;
    int m_tab{All};
    QString m_lastQuery;
    int m_body{Idle};
    SearchPanel m_panel;
    QStringList m_recent;
    // The hits behind the shown rows, by row.
    std::vector<std::optional<state::SearchResult>> m_hits;
    state::RowListModel<SearchTabChip> m_chips;
    state::RowListModel<SearchRow> m_rows;
    std::vector<QMetaObject::Connection> m_follows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tarvo::ui
