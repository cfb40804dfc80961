/*
 * Puts a question on the screen as a page and turns the user's reaction into an awaited optional
 * string. askOnScreen wraps the Question in a SettingsQuestion, pushes the page that fits its kind
 * and sleeps until that page is gone. The page calls answer or dismiss, either of which emits
 * finished once, and the text is copied out at that moment.
 */
#include "SettingsQuestion.h"

#include "core/i18n/LocaleController.h"
#include "widgets/navigation/PageGone.h"
#include "widgets/navigation/PagePush.h"
#include "widgets/navigation/RootNavigator.h"

#include <QVariantMap>

#include <memory>

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

Question Question::confirm(QString title, QString body, QString confirmLabel, bool danger) {
    Question q;
    q.title = std::move(title);
    q.body = std::move(body);
    q.choices = {{u"cancel"_s, i18n::trKey(u"cancel"_s), u"plain"_s},
                 {u"yes"_s, std::move(confirmLabel), danger ? u"danger"_s : u"filled"_s}};
    // Focus starts on Cancel, so an absent-minded press of the confirm key leaves everything as it
    // was.
    q.focusValue = u"cancel"_s;
    return q;
}

SettingsQuestion::SettingsQuestion(Question question, QObject* parent) : QObject(parent), m_q(std::move(question)) {}

QVariantList SettingsQuestion::choices() const {
    QVariantList out;
    for (const auto& c : m_q.choices)
        out.append(QVariantMap{{u"value"_s, c.value}, {u"label"_s, c.label}, {u"look"_s, c.look}});
    return out;
}

void SettingsQuestion::answer(const QString& value) {
    if (m_done) return;
    // Set before finished goes out, so a slot that calls back into answer or dismiss finds the
    // question closed.
    m_done = true;
    m_result = value;
    Q_EMIT finished();
}

void SettingsQuestion::dismiss() {
    if (m_done) return;
    // m_result stays empty here, which keeps a dismissal apart from an answer of "".
    m_done = true;
    Q_EMIT finished();
}

QCoro::Task<std::optional<QString>> askOnScreen(Question question) {
    if (!ui::rootPageEngine()) co_return std::nullopt;
    const bool text = question.kind == u"text"_s;
    auto* asked = new SettingsQuestion(std::move(question));
    // Shared with the slot below because `asked` belongs to the page and is destroyed with it,
    // before this coroutine reads the answer.
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(asked, &SettingsQuestion::finished, asked, [asked, result] { *result = asked->result(); });
    QPointer<QQuickItem> page = ui::pushRootPage(
        {u"TarvoTV.Settings"_s,
         text ? u"SettingsTextDialog"_s : u"SettingsChoiceDialog"_s,
         text ? u"qrc:/settings/SettingsTextRoute.qml"_s : u"qrc:/settings/SettingsChoiceRoute.qml"_s,
         {{u"question"_s, QVariant::fromValue(static_cast<QObject*>(asked))}},
         true},
        u"SETTINGS"_s);
    // Without a page nobody owns `asked`, so it is released here and the caller sees the same
    // result as for a dismissal.
    if (!page) {
        asked->deleteLater();
        co_return std::nullopt;
    }
    asked->setParent(page);
    auto waiting = ui::pageGone(page, ui::RootNavigator::root());
    co_await std::move(waiting);
    std::optional<QString> answer = *result;
    co_return answer;
}

} // namespace tarvo::features::settings
