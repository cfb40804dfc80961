#pragma once

// The news hub: the world headlines in a ticker beside the ways into live TV and the guide, the
// region chips of the news document, the live news channels, and one rail of recent clips per
// outlet of the chosen region. Channels and clips play in the clip player. Everything follows the
// news cells, which fill in as their answers arrive; the page only lays out.

#include "core/utils/QueuedOnce.h"
#include "state/hub/HubFeed.h"
#include "state/lists/RowListModel.h"
#include "state/news/NewsFeeds.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>

namespace tarvo::features::news {

// A region chip. Roles: "index", "regionKey", "label", "logo", "selected", "world".
struct NewsChipRow {
    int index{0};
    QString regionKey;
    QString label;
    QString logo;
    bool selected{false};
    bool world{false};
    bool operator==(const NewsChipRow&) const = default;
    [[nodiscard]] QString key() const { return regionKey; }
    static std::vector<state::RowRole<NewsChipRow>> roles();
};

// A live channel card. Roles: "source", "channelId", "name", "region", "logo".
struct NewsChannelRow {
    int source{0};
    QString channelId;
    QString name;
    QString region;
    QString logo;
    bool operator==(const NewsChannelRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(source) + u':' + channelId; }
    static std::vector<state::RowRole<NewsChannelRow>> roles();
};

// A clip card. Roles: "source", "clipId", "title", "thumb", "age".
struct NewsClipRow {
    int source{0};
    QString clipId;
    QString title;
    QString thumb;
    QString age;
    bool operator==(const NewsClipRow&) const = default;
    [[nodiscard]] QString key() const { return QString::number(source) + u':' + clipId; }
    static std::vector<state::RowRole<NewsClipRow>> roles();
};

// A rail of one outlet. Roles: "rail" (its place), "name", "clips" (a model of NewsClipRow).
struct NewsRailRow {
    int rail{0};
    QString name;
    QObject* clips{nullptr};
    bool operator==(const NewsRailRow&) const = default;
    [[nodiscard]] QString key() const { return name; }
    static std::vector<state::RowRole<NewsRailRow>> roles();
};

class NewsHubState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the news hub's presenter")
    Q_PROPERTY(int selected READ selected NOTIFY chipsChanged)
    Q_PROPERTY(int chipCount READ chipCount NOTIFY chipsChanged)
    Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
    Q_PROPERTY(QStringList headlines READ headlines NOTIFY headlinesChanged)
    Q_PROPERTY(QStringList stamps READ stamps NOTIFY headlinesChanged)
    Q_PROPERTY(QAbstractListModel* channels READ channels CONSTANT)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged)
    Q_PROPERTY(QAbstractListModel* rails READ rails CONSTANT)
public:
    static constexpr int kRailClips = 12;
    static constexpr qint64 kRewindDelayMs = 250;

    explicit NewsHubState(state::Container* container, QObject* parent = nullptr);

    [[nodiscard]] int selected() const { return m_selected; }
    [[nodiscard]] int chipCount() const { return int(m_chipList.size()); }
    [[nodiscard]] QAbstractListModel* chips() { return &m_chips; }
    [[nodiscard]] QStringList headlines() const { return m_headlines; }
    [[nodiscard]] QStringList stamps() const { return m_stamps; }
    [[nodiscard]] QAbstractListModel* channels() { return &m_channels; }
    [[nodiscard]] int channelCount() const { return int(m_channelList.size()); }
    [[nodiscard]] QAbstractListModel* rails() { return &m_rails; }
    [[nodiscard]] const state::RowListModel<NewsRailRow>& railRows() const { return m_rails; }
    // The clips a rail plays with (its first 12).
    [[nodiscard]] QList<state::ArchiveClip> railClips(int rail) const;
    [[nodiscard]] QList<state::ArchiveClip> channelClips() const;

    // True when the chip changed (the page then keeps focus on it).
    Q_INVOKABLE bool select(int index);
    Q_INVOKABLE void playChannel(int source);
    Q_INVOKABLE void playClip(int rail, int source);
    Q_INVOKABLE void liveTv();
    Q_INVOKABLE void openGuide();

Q_SIGNALS:
    void chipsChanged();
    void headlinesChanged();
    void channelsChanged();
    // Back from a channel played in the program: the live row goes back to its start.
    void rewindLiveRow();

private:
    void refresh();
    void refreshHeadlines();
    void refreshChannels();
    QCoro::Task<> watchChannel(int source);

    QPointer<state::Container> m_container;
    int m_selected{0};
    QList<state::NewsRegion> m_chipList;
    QList<state::NewsChannel> m_channelList;
    QList<state::NewsRail> m_railList;
    state::RowListModel<NewsChipRow> m_chips;
    state::RowListModel<NewsChannelRow> m_channels;
    state::RowListModel<NewsRailRow> m_rails;
    std::map<QString, std::unique_ptr<state::RowListModel<NewsClipRow>>> m_railModels;
    QStringList m_headlines;
    QStringList m_stamps;
    QueuedOnce m_refreshLater{this, [this] { refresh(); }};
};

// Pushes the hub (under `activity` when the caller has one, as Home's discover card does);
// completes when it closed.
QCoro::Task<> showNewsHub(QPointer<state::Container> container, QString activity = {});

} // namespace tarvo::features::news
