#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarvo::ui {

// An attribution line: the template's first "%s" replaced by the names, joined with ", ".
[[nodiscard]] QString sharedAttribution(const QString& templateText, const QStringList& names);
// One attribution line per channel of `namesById` (channel → list of names); channels without
// names get none.
[[nodiscard]] QVariantMap sharedAttributions(const QString& templateText, const QVariantMap& namesById);

// What the narrow body of a shared mode shows.
struct LiveSharedBody {
    bool sentList{false};   // the sent list ("__shared_by_me__"), else the received list
    bool withToggle{false}; // under the direction toggle, with the shown side selected
    bool operator==(const LiveSharedBody&) const = default;
};
// `sharedByMe` is the mode; `sentView` the screen's choice of the sent side in the received mode,
// which only a device that is not a TV device honours. The sent list stands alone on a TV device.
[[nodiscard]] LiveSharedBody liveSharedBody(bool sharedByMe, bool tvDevice, bool sentView);

// The rules of the live tab's narrow bodies: which shared list shows and how its channels are
// attributed, and which attributions the portrait layout's channel column gets.
class LiveNarrowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The mode is sharedByMe (else sharedWithMe).
    Q_PROPERTY(bool sharedByMe READ sharedByMe WRITE setSharedByMe NOTIFY changed)
    Q_PROPERTY(bool tvDevice READ tvDevice WRITE setTvDevice NOTIFY changed)
    Q_PROPERTY(bool sentView READ sentView WRITE setSentView NOTIFY changed)
    // Channel → sender names, channel → recipient names.
    Q_PROPERTY(QVariantMap senders READ senders WRITE setSenders NOTIFY changed)
    Q_PROPERTY(QVariantMap recipients READ recipients WRITE setRecipients NOTIFY changed)
    // The translated "shared_by" and "shared_to" texts.
    Q_PROPERTY(QString sendersTemplate READ sendersTemplate WRITE setSendersTemplate NOTIFY changed)
    Q_PROPERTY(QString recipientsTemplate READ recipientsTemplate WRITE setRecipientsTemplate NOTIFY changed)
    // The portrait layout's selection.
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY changed)

    Q_PROPERTY(bool sentList READ sentList NOTIFY changed)
    Q_PROPERTY(bool withToggle READ withToggle NOTIFY changed)
    // The shown shared list's selection id and title key.
    Q_PROPERTY(QString listSelection READ listSelection NOTIFY changed)
    Q_PROPERTY(QString listTitleKey READ listTitleKey NOTIFY changed)
    Q_PROPERTY(QVariantMap listAttributions READ listAttributions NOTIFY changed)
    // Only "__shared_with_me__" is attributed in the portrait column (with its senders).
    Q_PROPERTY(QVariantMap portraitAttributions READ portraitAttributions NOTIFY changed)

public:
    explicit LiveNarrowModel(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool sharedByMe() const { return m_sharedByMe; }
    void setSharedByMe(bool on);
    [[nodiscard]] bool tvDevice() const { return m_tvDevice; }
    void setTvDevice(bool on);
    [[nodiscard]] bool sentView() const { return m_sentView; }
    void setSentView(bool on);
    [[nodiscard]] QVariantMap senders() const { return m_senders; }
    void setSenders(const QVariantMap& map);
    [[nodiscard]] QVariantMap recipients() const { return m_recipients; }
    void setRecipients(const QVariantMap& map);
    [[nodiscard]] QString sendersTemplate() const { return m_sendersTemplate; }
    void setSendersTemplate(const QString& text);
    [[nodiscard]] QString recipientsTemplate() const { return m_recipientsTemplate; }
    void setRecipientsTemplate(const QString& text);
    [[nodiscard]] QString selection() const { return m_selection; }
    void setSelection(const QString& selection);

    [[nodiscard]] bool sentList() const { return body().sentList; }
    [[nodiscard]] bool withToggle() const { return body().withToggle; }
    [[nodiscard]] QString listSelection() const;
    [[nodiscard]] QString listTitleKey() const;
    [[nodiscard]] QVariantMap listAttributions() const;
    [[nodiscard]] QVariantMap portraitAttributions() const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] LiveSharedBody body() const { return liveSharedBody(m_sharedByMe, m_tvDevice, m_sentView); }

    bool m_sharedByMe{false};
    bool m_tvDevice{false};
    bool m_sentView{false};
    QVariantMap m_senders;
    QVariantMap m_recipients;
    QString m_sendersTemplate;
    QString m_recipientsTemplate;
    QString m_selection;
};

} // namespace tarvo::ui
