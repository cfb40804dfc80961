/*
 * Declares the QML singleton through which views read the active palette's colours, its backdrop
 * and the list of palettes to choose from. The properties have no setters: a view changes the
 * palette through setPalette(), and paletteChanged then makes bindings read their values again.
 * Many getters are inline and copy a field of the palette that shared() returns, while the rest
 * are defined in the source file. A new palette colour needs a field in TarvoPalette, a getter
 * here and a Q_PROPERTY with the notify signal, since without that signal bindings would keep the
 * old colour after a switch.
 */
#pragma once

#include "core/theme/TarvoPalette.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough here, as create() only names these types as pointers.
class QQmlEngine;
class QJSEngine;

namespace tarvo::ui {

// QML face of the active palette: views take every colour from here, never a literal, and
// follow a palette change as it happens.
class QmlColors : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TarvoColors)
    QML_SINGLETON
    Q_PROPERTY(QString paletteId READ paletteId NOTIFY paletteChanged)
    Q_PROPERTY(QString paletteName READ paletteName NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgPrimary READ bgPrimary NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgSecondary READ bgSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor bgTertiary READ bgTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentHover READ accentHover NOTIFY paletteChanged)
    Q_PROPERTY(QColor accentMuted READ accentMuted NOTIFY paletteChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY paletteChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY paletteChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY paletteChanged)
    Q_PROPERTY(QColor heading READ heading CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor focus READ focus NOTIFY paletteChanged)
    // The colours every palette shares (see TarvoPalette).
    Q_PROPERTY(QColor ratingStar READ ratingStar NOTIFY paletteChanged)
    Q_PROPERTY(QColor expirySoon READ expirySoon NOTIFY paletteChanged)
    Q_PROPERTY(QColor fillOnArt READ fillOnArt NOTIFY paletteChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY paletteChanged)
    Q_PROPERTY(QColor shadowStrong READ shadowStrong NOTIFY paletteChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY paletteChanged)
    Q_PROPERTY(QColor backdropVeil READ backdropVeil NOTIFY paletteChanged)
    Q_PROPERTY(QColor slideVeil READ slideVeil NOTIFY paletteChanged)
    Q_PROPERTY(QColor heroScrim READ heroScrim NOTIFY paletteChanged)
    Q_PROPERTY(QColor progressTrack READ progressTrack NOTIFY paletteChanged)
    Q_PROPERTY(QColor posterBadge READ posterBadge NOTIFY paletteChanged)
    Q_PROPERTY(QColor adultPlaceholder READ adultPlaceholder NOTIFY paletteChanged)
    Q_PROPERTY(QColor playlistMarkFill READ playlistMarkFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor menuDivider READ menuDivider NOTIFY paletteChanged)
    Q_PROPERTY(QColor tickerStandIn READ tickerStandIn NOTIFY paletteChanged)
    Q_PROPERTY(QColor tickerSportsBand READ tickerSportsBand NOTIFY paletteChanged)
    Q_PROPERTY(QColor tickerNewsBand READ tickerNewsBand NOTIFY paletteChanged)
    Q_PROPERTY(QColor sideSky READ sideSky NOTIFY paletteChanged)
    Q_PROPERTY(QColor sideTileFill READ sideTileFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor bannerBase READ bannerBase NOTIFY paletteChanged)
    Q_PROPERTY(QColor bannerFade READ bannerFade NOTIFY paletteChanged)
    Q_PROPERTY(QColor bannerFloor READ bannerFloor NOTIFY paletteChanged)
    Q_PROPERTY(QColor logoPanel READ logoPanel NOTIFY paletteChanged)
    Q_PROPERTY(QColor logoBacking READ logoBacking NOTIFY paletteChanged)
    Q_PROPERTY(QColor channelFallbackStart READ channelFallbackStart NOTIFY paletteChanged)
    Q_PROPERTY(QColor channelFallbackEnd READ channelFallbackEnd NOTIFY paletteChanged)
    Q_PROPERTY(QColor initialsGlow READ initialsGlow NOTIFY paletteChanged)
    Q_PROPERTY(QColor liveDot READ liveDot NOTIFY paletteChanged)
    Q_PROPERTY(QColor liveBadgeFill READ liveBadgeFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor tvFrame READ tvFrame NOTIFY paletteChanged)
    Q_PROPERTY(QColor tvFrameBorder READ tvFrameBorder NOTIFY paletteChanged)
    Q_PROPERTY(QColor tvFrameShadow READ tvFrameShadow NOTIFY paletteChanged)
    Q_PROPERTY(QColor tvStand READ tvStand NOTIFY paletteChanged)
    Q_PROPERTY(QColor watchPillInk READ watchPillInk NOTIFY paletteChanged)
    Q_PROPERTY(QColor recordingChip READ recordingChip NOTIFY paletteChanged)
    Q_PROPERTY(QColor guideVeil READ guideVeil NOTIFY paletteChanged)
    Q_PROPERTY(QColor guideCatchup READ guideCatchup NOTIFY paletteChanged)
    Q_PROPERTY(QColor kidSafe READ kidSafe NOTIFY paletteChanged)
    Q_PROPERTY(QColor guideChipInk READ guideChipInk NOTIFY paletteChanged)
    Q_PROPERTY(QColor prerollBlue READ prerollBlue NOTIFY paletteChanged)
    Q_PROPERTY(QColor prerollInk READ prerollInk NOTIFY paletteChanged)
    Q_PROPERTY(QColor prerollHalo READ prerollHalo NOTIFY paletteChanged)
    Q_PROPERTY(QColor prerollUltraHd READ prerollUltraHd NOTIFY paletteChanged)
    Q_PROPERTY(QColor dangerPill READ dangerPill NOTIFY paletteChanged)
    Q_PROPERTY(QColor keptMark READ keptMark NOTIFY paletteChanged)
    Q_PROPERTY(QColor warningIcon READ warningIcon NOTIFY paletteChanged)
    Q_PROPERTY(QColor warningFill READ warningFill NOTIFY paletteChanged)
    Q_PROPERTY(QColor warningBorder READ warningBorder NOTIFY paletteChanged)
    Q_PROPERTY(bool hasBackdrop READ hasBackdrop NOTIFY paletteChanged)
    // Where the palette's backdrop picture is shipped (resources, else beside the program);
    // empty when the palette has none or the picture is not shipped.
    Q_PROPERTY(QUrl backdropUrl READ backdropUrl NOTIFY paletteChanged)
    Q_PROPERTY(QVariantList palettes READ palettes CONSTANT)
public:
    explicit QmlColors(QObject* parent = nullptr);
    // The QML engine calls this factory to get its singleton, so each engine has an instance of
    // its own. All instances read the same active palette and therefore agree.
    static QmlColors* create(QQmlEngine* qml, QJSEngine* js);

    // Tells a view which entry of palettes() is active, since the entries carry the same kind of
    // id and setPalette() takes one.
    [[nodiscard]] QString paletteId() const;
    [[nodiscard]] QString paletteName() const;
    // From here to onAccent() the values come from TarvoColors' static accessors and not from
    // shared(), so their bodies sit in the source file.
    [[nodiscard]] QColor bgPrimary() const;
    [[nodiscard]] QColor bgSecondary() const;
    [[nodiscard]] QColor bgTertiary() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QColor accentHover() const;
    [[nodiscard]] QColor accentMuted() const;
    [[nodiscard]] QColor textSecondary() const;
    [[nodiscard]] QColor textTertiary() const;
    [[nodiscard]] QColor onAccent() const;
    // Headings and titles: white in every palette.
    [[nodiscard]] QColor heading() const { return QColor(Qt::white); }
    // Its property is marked CONSTANT, so QML reads it without listening for changes. That holds
    // only while the value does not depend on the palette; taking it from the palette would need
    // the notify signal as well.
    [[nodiscard]] QColor error() const;
    // Read from the same theme object as error(), but its property does carry the notify signal,
    // so bindings read it again after a switch.
    [[nodiscard]] QColor focus() const;
    // The getters from here to warningBorder() follow one pattern: look up the active palette,
    // then return a copy of the field with the same name. Returning by value means a colour
    // already handed to QML does not change under it; the view gets a new one when its binding
    // runs again.
    [[nodiscard]] QColor ratingStar() const { return shared().ratingStar; }
    [[nodiscard]] QColor expirySoon() const { return shared().expirySoon; }
    [[nodiscard]] QColor fillOnArt() const { return shared().fillOnArt; }
    [[nodiscard]] QColor shadow() const { return shared().shadow; }
    [[nodiscard]] QColor shadowStrong() const { return shared().shadowStrong; }
    [[nodiscard]] QColor scrim() const { return shared().scrim; }
    // Returned whether or not the palette has a backdrop, so a view that wants it only over a
    // picture has to check hasBackdrop or backdropUrl itself.
    [[nodiscard]] QColor backdropVeil() const { return shared().backdropVeil; }
    [[nodiscard]] QColor slideVeil() const { return shared().slideVeil; }
    [[nodiscard]] QColor heroScrim() const { return shared().heroScrim; }
    [[nodiscard]] QColor progressTrack() const { return shared().progressTrack; }
    [[nodiscard]] QColor posterBadge() const { return shared().posterBadge; }
    [[nodiscard]] QColor adultPlaceholder() const { return shared().adultPlaceholder; }
    [[nodiscard]] QColor playlistMarkFill() const { return shared().playlistMarkFill; }
    [[nodiscard]] QColor menuDivider() const { return shared().menuDivider; }
    [[nodiscard]] QColor tickerStandIn() const { return shared().tickerStandIn; }
    [[nodiscard]] QColor tickerSportsBand() const { return shared().tickerSportsBand; }
    [[nodiscard]] QColor tickerNewsBand() const { return shared().tickerNewsBand; }
    [[nodiscard]] QColor sideSky() const { return shared().sideSky; }
    [[nodiscard]] QColor sideTileFill() const { return shared().sideTileFill; }
    [[nodiscard]] QColor bannerBase() const { return shared().bannerBase; }
    [[nodiscard]] QColor bannerFade() const { return shared().bannerFade; }
    [[nodiscard]] QColor bannerFloor() const { return shared().bannerFloor; }
    [[nodiscard]] QColor logoPanel() const { return shared().logoPanel; }
    [[nodiscard]] QColor logoBacking() const { return shared().logoBacking; }
    [[nodiscard]] QColor channelFallbackStart() const { return shared().channelFallbackStart; }
    [[nodiscard]] QColor channelFallbackEnd() const { return shared().channelFallbackEnd; }
    [[nodiscard]] QColor initialsGlow() const { return shared().initialsGlow; }
    [[nodiscard]] QColor liveDot() const { return shared().liveDot; }
    [[nodiscard]] QColor liveBadgeFill() const { return shared().liveBadgeFill; }
    [[nodiscard]] QColor tvFrame() const { return shared().tvFrame; }
    [[nodiscard]] QColor tvFrameBorder() const { return shared().tvFrameBorder; }
    [[nodiscard]] QColor tvFrameShadow() const { return shared().tvFrameShadow; }
    [[nodiscard]] QColor tvStand() const { return shared().tvStand; }
    [[nodiscard]] QColor watchPillInk() const { return shared().watchPillInk; }
    [[nodiscard]] QColor recordingChip() const { return shared().recordingChip; }
    [[nodiscard]] QColor guideVeil() const { return shared().guideVeil; }
    [[nodiscard]] QColor guideCatchup() const { return shared().guideCatchup; }
    [[nodiscard]] QColor kidSafe() const { return shared().kidSafe; }
    [[nodiscard]] QColor guideChipInk() const { return shared().guideChipInk; }
    [[nodiscard]] QColor prerollBlue() const { return shared().prerollBlue; }
    [[nodiscard]] QColor prerollInk() const { return shared().prerollInk; }
    [[nodiscard]] QColor prerollHalo() const { return shared().prerollHalo; }
    [[nodiscard]] QColor prerollUltraHd() const { return shared().prerollUltraHd; }
    [[nodiscard]] QColor dangerPill() const { return shared().dangerPill; }
    [[nodiscard]] QColor keptMark() const { return shared().keptMark; }
    [[nodiscard]] QColor warningIcon() const { return shared().warningIcon; }
    [[nodiscard]] QColor warningFill() const { return shared().warningFill; }
    [[nodiscard]] QColor warningBorder() const { return shared().warningBorder; }
    // Asks the palette alone and does not look for the file. It can be true while backdropUrl() is
    // empty, when the named picture is not found, so a view about to load the picture should test
    // the URL.
    [[nodiscard]] bool hasBackdrop() const;
    // Checks for the file at each call, up to twice: once in the resources and once beside the
    // program.
    [[nodiscard]] QUrl backdropUrl() const;
    // Where a palette's picture is shipped (resources, else beside the program); empty when the
    // asset is empty or not shipped.
    [[nodiscard]] static QUrl assetUrl(const QString& asset);
    // {id, name} of every built-in palette, in the settings' order.
    [[nodiscard]] QVariantList palettes() const;

    // Makes the palette with that id active and stores the choice.
    Q_INVOKABLE void setPalette(const QString& id);
    // `color` with its alpha set to `alpha` (0..1), for the translucent forms of a token.
    Q_INVOKABLE QColor withAlpha(const QColor& color, qreal alpha) const;

Q_SIGNALS:
    // One signal serves all the properties that can change, so a single switch makes every binding
    // on them run again, even where the new palette has the same colour.
    void paletteChanged();

private:
    // Returns a reference to the active palette, looked up afresh at each call. Use it at once, as
    // the getters do; a kept reference is not a way to follow later switches.
    [[nodiscard]] static const theme::TarvoPalette& shared();
};

} // namespace tarvo::ui
