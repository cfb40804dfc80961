#pragma once

#include "widgets/textfield/TextController.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

namespace tarvo::state {
class Container;
}

namespace tarvo::ui {

// The choices of the playlist edit dialog: the name, one of the twelve colours and an optional
// icon. Setting the playlist id starts them from what the playlist shows now (its stored or
// derived colour, its icon). save() with a blank name stores nothing at all; otherwise it stores
// the colour (always, so it no longer follows the derived one), the icon (none removes it),
// refreshes every playlist mark and renames the playlist.
class PlaylistEditController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString playlistId READ playlistId WRITE setPlaylistId NOTIFY playlistChanged)
    Q_PROPERTY(tarvo::ui::TextController* name READ name CONSTANT)
    Q_PROPERTY(int chosenColour READ chosenColour WRITE setChosenColour NOTIFY choiceChanged)
    // An index into `icons`, -1 for no icon.
    Q_PROPERTY(int chosenIcon READ chosenIcon WRITE setChosenIcon NOTIFY choiceChanged)
    Q_PROPERTY(QColor chosenTone READ chosenTone NOTIFY choiceChanged)
    Q_PROPERTY(QVariantList colours READ colours CONSTANT)
    Q_PROPERTY(QStringList icons READ icons CONSTANT)
    Q_PROPERTY(int maxNameLength READ maxNameLength CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit PlaylistEditController(QObject* parent = nullptr);
    PlaylistEditController(state::Container* container, QObject* parent);
    ~PlaylistEditController() override;

    [[nodiscard]] QString playlistId() const { return m_playlistId; }
    void setPlaylistId(const QString& id);
    [[nodiscard]] TextController* name() const { return m_name.get(); }
    [[nodiscard]] int chosenColour() const { return m_colour; }
    void setChosenColour(int index);
    [[nodiscard]] int chosenIcon() const { return m_icon; }
    void setChosenIcon(int index);
    [[nodiscard]] QColor chosenTone() const;
    [[nodiscard]] QVariantList colours() const;
    [[nodiscard]] QStringList icons() const;
    [[nodiscard]] static int maxNameLength() { return 30; }
    [[nodiscard]] bool saving() const { return m_saving; }

    // Starts saving and returns true; false (nothing stored, `finished` not sent) for a blank
    // name, while a save runs, or without a playlist.
    Q_INVOKABLE bool save();

Q_SIGNALS:
    void playlistChanged();
    void choiceChanged();
    void savingChanged();
    // The save ended (the rename may have failed: the repository logs that).
    void finished();

private:
    QCoro::Task<> runSave(QString id, QString name, int colour, int icon);

    QPointer<state::Container> m_container;
    std::unique_ptr<TextController> m_name;
    QString m_playlistId;
    int m_colour{0};
    int m_icon{-1};
    bool m_saving{false};
};

} // namespace tarvo::ui
