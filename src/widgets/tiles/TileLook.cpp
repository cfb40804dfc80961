/*
 * Forwards QML calls to the free look functions and to the shared logo cache, holding no data of
 * its own. The cache's change counter is passed on as a property, so bindings can look up a logo
 * again once it changes.
 */
#include "TileLook.h"

#include "ChannelLook.h"
#include "LogoProbe.h"
#include "data/domain/LiveBanner.h"
#include "state/logos/ChannelLogoCache.h"

namespace tarvo::ui {

TileLook::TileLook(QObject* parent) : QObject(parent) {
    connect(&state::channelLogoRevision(), &ChangeCounter::changed, this, &TileLook::logoRevisionChanged);
}

int TileLook::logoRevision() const { return state::channelLogoRevision().value(); }

// A miss returns an invalid QVariant and requests the logo, so even this const call has an effect
// outside the object.
QVariant TileLook::canonicalLogo(const QString& name) const {
    const auto logo = state::canonicalLogoFor(name);
    if (!logo) {
        state::requestChannelLogo(name);
        return {};
    }
    return QVariantMap{{QStringLiteral("u"), logo->u}, {QStringLiteral("d"), logo->d}};
}

// The ui:: prefix is needed: the member hides the free function of the same name, and an
// unqualified call would find the member itself.
QString TileLook::stripCountry(const QString& name) const { return ui::stripCountry(name); }
QColor TileLook::colorFor(const QString& name) const { return channelColor(name); }
QColor TileLook::towardBlack(const QColor& c, double fraction) const { return ui::towardBlack(c, fraction); }
QString TileLook::avatarInitials(const QString& name) const { return channelAvatarInitials(name); }
QString TileLook::logoInitials(const QString& name) const { return channelInitials(name).value_or(QString()); }
QString TileLook::genreIcon(const QString& name) const { return channelGenreIcon(name); }

// QML reads these values by key, so renaming one breaks its readers.
QVariantMap TileLook::motion(const QString& name) const {
    const MotifMotion m = motifMotionFor(name);
    return {{QStringLiteral("phase"), m.phase},
            {QStringLiteral("ax"), m.ax},
            {QStringLiteral("ay"), m.ay},
            {QStringLiteral("rot"), m.rot},
            {QStringLiteral("periodMs"), m.periodMs}};
}

bool TileLook::logoUrlLooksReal(const QString& url) const { return ui::logoUrlLooksReal(url); }

} // namespace tarvo::ui
