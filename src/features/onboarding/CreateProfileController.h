#pragma once

// The behaviour of the create-profile screen: one profile's name, avatar (a letter or an icon on
// one of twelve colours), kid flag and optional four-digit PIN, saved through the profile
// repository. The screen never closes itself: `saved` and the skip action decide what follows.

#include "widgets/textfield/TextController.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarvo::state {
class Container;
}
namespace tarvo::db {
struct Profile;
}

namespace tarvo::ui {

class CreateProfileController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The profile edited; empty picks the profile "default", else the first one.
    Q_PROPERTY(QString profileId READ profileId WRITE setProfileId NOTIFY profileChanged)
    // True once the profile's stored values are in the form.
    Q_PROPERTY(bool ready READ ready NOTIFY profileChanged)
    Q_PROPERTY(tarvo::ui::TextController* name READ name CONSTANT)
    Q_PROPERTY(tarvo::ui::TextController* pin READ pin CONSTANT)
    Q_PROPERTY(bool isKid READ isKid WRITE setIsKid NOTIFY formChanged)
    Q_PROPERTY(bool pinLock READ pinLock WRITE setPinLock NOTIFY formChanged)
    Q_PROPERTY(bool useIcon READ useIcon WRITE setUseIcon NOTIFY formChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY formChanged)
    Q_PROPERTY(int colour READ colour WRITE setColour NOTIFY formChanged)
    Q_PROPERTY(QString avatarToken READ avatarToken NOTIFY avatarTokenChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
public:
    explicit CreateProfileController(QObject* parent = nullptr);
    ~CreateProfileController() override;

    [[nodiscard]] QString profileId() const { return m_profileId; }
    void setProfileId(const QString& id);
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] TextController* name() const { return m_name.get(); }
    [[nodiscard]] TextController* pin() const { return m_pin.get(); }
    [[nodiscard]] bool isKid() const { return m_isKid; }
    void setIsKid(bool on);
    [[nodiscard]] bool pinLock() const { return m_pinLock; }
    void setPinLock(bool on);
    [[nodiscard]] bool useIcon() const { return m_useIcon; }
    void setUseIcon(bool on);
    [[nodiscard]] QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    [[nodiscard]] int colour() const { return m_colour; }
    void setColour(int colour);
    [[nodiscard]] QString avatarToken() const;
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString errorText() const { return m_error; }

    // Fills the form from a profile row (what loading the profile does).
    void load(const db::Profile& profile);

    // Validates and stores; false when nothing was started (saving, not ready, or invalid).
    Q_INVOKABLE bool save();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void profileChanged();
    void formChanged();
    void avatarTokenChanged();
    void savingChanged();
    void errorChanged();
    void saved(const QString& profileId);

private:
    QCoro::Task<> runLoad(QString wanted);
    QCoro::Task<> runSave(QString name);
    void setSaving(bool on);
    void setError(const QString& text);

    state::Container* m_container{nullptr};
    QString m_profileId;
    bool m_ready{false};
    bool m_hadPin{false};
    std::unique_ptr<TextController> m_name;
    std::unique_ptr<TextController> m_pin;
    bool m_isKid{false};
    bool m_pinLock{false};
    bool m_useIcon{false};
    QString m_icon{QStringLiteral("star")};
    int m_colour{0};
    bool m_saving{false};
    QString m_error;
    bool m_completed{false};
    int m_loadSeq{0};
};

} // namespace tarvo::ui
