/*
 * Loads one profile into an editable form and writes it back. componentComplete() or a new profile
 * id starts runLoad(), which passes the chosen row to load(); that marks the form ready, which
 * save() requires. save() validates on the spot and hands over to runSave(), which stores the
 * profile first and its PIN second. The stored PIN is never put in the form: m_hadPin only
 * remembers that there is one. Coroutines check after an await that the controller still exists,
 * and m_loadSeq lets only the latest load fill the form.
 */
#include "features/onboarding/CreateProfileController.h"

#include "data/repositories/ProfileRepository.h"
#include "features/onboarding/OnboardingText.h"
#include "state/app/RepositoryCells.h"
#include "state/app/UiContext.h"
#include "widgets/profile/AvatarToken.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace tarvo::ui {

using onboarding::describeFailure;
using onboarding::trKey;

CreateProfileController::CreateProfileController(QObject* parent)
    : QObject(parent), m_container(appContainer()), m_name(std::make_unique<TextController>()),
      m_pin(std::make_unique<TextController>()) {
    // A letter avatar follows the name as it is typed.
    connect(m_name.get(), &TextController::textChanged, this, [this] {
        if (!m_useIcon) Q_EMIT avatarTokenChanged();
    });
}

CreateProfileController::~CreateProfileController() = default;

void CreateProfileController::setProfileId(const QString& id) {
    // The same id is ignored only once a profile has been loaded; before that, setting it again
    // can start another load.
    if (m_profileId == id && m_ready) return;
    m_profileId = id;
    Q_EMIT profileChanged();
    if (m_completed) runLoad(id);
}

void CreateProfileController::componentComplete() {
    m_completed = true;
    // Runs for an empty id too, which runLoad() resolves to a profile.
    runLoad(m_profileId);
}

void CreateProfileController::setIsKid(bool on) {
    if (m_isKid == on) return;
    m_isKid = on;
    Q_EMIT formChanged();
}

void CreateProfileController::setPinLock(bool on) {
    if (m_pinLock == on) return;
    m_pinLock = on;
    Q_EMIT formChanged();
}

void CreateProfileController::setUseIcon(bool on) {
    if (m_useIcon == on) return;
    m_useIcon = on;
    Q_EMIT formChanged();
    Q_EMIT avatarTokenChanged();
}

void CreateProfileController::setIcon(const QString& icon) {
    // A name outside the icon table is ignored and the current icon stays.
    if (m_icon == icon || !AvatarToken::isKnownIcon(icon)) return;
    m_icon = icon;
    Q_EMIT formChanged();
    Q_EMIT avatarTokenChanged();
}

void CreateProfileController::setColour(int colour) {
    // Wrapped before the comparison, so an index that wraps to the current colour emits nothing.
    const int wrapped = AvatarToken::wrapColour(colour);
    if (m_colour == wrapped) return;
    m_colour = wrapped;
    Q_EMIT formChanged();
    Q_EMIT avatarTokenChanged();
}

// Built from the current form on each call: the icon star with colour 3 gives icon:star:3, in
// letter mode the name supplies the character.
QString CreateProfileController::avatarToken() const {
    return m_useIcon ? AvatarToken::iconToken(m_icon, m_colour) : AvatarToken::letterToken(m_name->text(), m_colour);
}

void CreateProfileController::load(const db::Profile& profile) {
    // Takes the id of the row actually loaded, so a form opened with an empty id saves to the
    // profile that was picked.
    m_profileId = profile.id;
    // The seeded profile's placeholder name is not offered as the user's own.
    m_name->setText(profile.name == u"Default" ? QString() : profile.name);
    m_pin->clear();
    m_isKid = profile.isKid;
    // An empty stored PIN counts as none.
    m_hadPin = profile.parentalPin && !profile.parentalPin->isEmpty();
    m_pinLock = m_hadPin;
    const AvatarChoice choice = AvatarToken::choiceFrom(profile.avatar);
    m_useIcon = choice.useIcon;
    m_icon = choice.icon;
    m_colour = choice.colour;
    m_ready = true;
    Q_EMIT profileChanged();
    Q_EMIT formChanged();
    // Setting the name above may already have announced a token with the old icon and colour; this
    // emit comes after every field is set, so readers end up with the right one.
    Q_EMIT avatarTokenChanged();
}

QCoro::Task<> CreateProfileController::runLoad(QString wanted) {
    QPointer<CreateProfileController> self(this);
    // A later load raises the number, so if load 1 answers after load 2 has started, its rows are
    // dropped.
    const int seq = ++m_loadSeq;
    if (!m_container) co_return;
    const auto repo = m_container->read(state::profileRepositoryProvider);
    std::vector<db::Profile> all;
    try {
        auto list = repo->list();
        all = co_await list;
    } catch (const std::exception& e) {
        if (self && seq == m_loadSeq)
            setError(trKey(u"could_not_save_profile"_s) + u": "_s + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || seq != m_loadSeq) co_return;
    // Points into the list, which must stay alive and unchanged until load() has copied the
    // values.
    const db::Profile* pick = nullptr;
    const QString id = wanted.isEmpty() ? u"default"_s : wanted;
    for (const db::Profile& p : all)
        if (p.id == id) pick = &p;
    // Only an empty request falls back to the first profile. An explicit id that is not found
    // loads nothing.
    if (!pick && wanted.isEmpty() && !all.empty()) pick = &all.front();
    if (pick) load(*pick);
}

bool CreateProfileController::save() {
    if (m_saving || !m_ready) return false;
    setError({});
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        setError(trKey(u"please_enter_name"_s));
        return false;
    }
    // With the lock on and a PIN already stored, an empty field means keep it. Typing 12 instead
    // fails the four-digit check, and so does an empty field when no PIN was stored.
    const bool keepPin = m_hadPin && m_pinLock && m_pin->text().isEmpty();
    static const QRegularExpression fourDigits(u"^[0-9]{4}$"_s);
    if (m_pinLock && !keepPin && !fourDigits.match(m_pin->text()).hasMatch()) {
        setError(trKey(u"pin_must_be_4_digits"_s));
        return false;
    }
    runSave(name);
    return true;
}

QCoro::Task<> CreateProfileController::runSave(QString name) {
    QPointer<CreateProfileController> self(this);
    setSaving(true);
    // The form is copied before the first await, so edits made while saving do not mix into this
    // save.
    const QString id = m_profileId;
    const QString token = avatarToken();
    const bool kid = m_isKid;
    const bool lock = m_pinLock;
    const QString pin = m_pin->text();
    const bool hadPin = m_hadPin;
    const bool keepPin = hadPin && lock && pin.isEmpty();
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that it is shown like a failed write.
        if (!m_container) throw std::runtime_error("no app state");
        const auto repo = m_container->read(state::profileRepositoryProvider);
        auto update = repo->update(id, name, token, kid, !kid);
        co_await update;
        // Reached only when the profile update succeeded. Lock off with a stored PIN clears it,
        // lock on with a typed PIN sets it, and otherwise the PIN is left alone. If this step
        // fails, the profile values are already stored and m_hadPin keeps its old value for the
        // next attempt.
        if (!lock && hadPin) {
            auto clear = repo->clearPin(id);
            co_await clear;
        } else if (lock && !keepPin) {
            auto set = repo->setPin(id, pin);
            co_await set;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        setError(trKey(u"could_not_save_profile"_s) + u": "_s + describeFailure(failure));
    } else {
        // A second save from the same screen starts from what is now stored.
        m_hadPin = lock;
        // Emitted while saving is still on, so a handler that calls save() gets false. The handler
        // may also destroy the controller, hence the check that follows.
        Q_EMIT saved(id);
        if (!self) co_return;
    }
    setSaving(false);
}

void CreateProfileController::setSaving(bool on) {
    if (m_saving == on) return;
    m_saving = on;
    Q_EMIT savingChanged();
}

void CreateProfileController::setError(const QString& text) {
    if (m_error == text) return;
    m_error = text;
    Q_EMIT errorChanged();
}

} // namespace tarvo::ui
