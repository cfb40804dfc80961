#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// The small coloured badge of a playlist: its colour and, when the user chose one, its icon.
// Follows the playlist list and the user's colour and icon choices as they change.
class PlaylistMarkModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QColor colour READ colour NOTIFY changed)
    Q_PROPERTY(int colourIndex READ colourIndex NOTIFY changed)
    // A Material icon name, "" for none (a disc is drawn instead).
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
public:
    explicit PlaylistMarkModel(QObject* parent = nullptr);
    PlaylistMarkModel(state::Container* container, QObject* parent);

    [[nodiscard]] QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    [[nodiscard]] bool empty() const { return m_playlistId.trimmed().isEmpty(); }
    [[nodiscard]] int colourIndex() const;
    [[nodiscard]] QColor colour() const;
    [[nodiscard]] QString icon() const;

Q_SIGNALS:
    void changed();

private:
    void follow();

    QList<QMetaObject::Connection> m_following;
    QPointer<state::Container> m_container;
    QString m_playlistId;
};

} // namespace tarvo::ui
