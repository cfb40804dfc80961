/*
 * Fills the theme and language pages with rows and passes a choice on to the object that owns it.
 * Both states work the same way: the constructor connects to the owner's change signal and then
 * builds the rows once, and each later signal builds the whole list again. A choice never touches
 * the rows itself; the mark moves when the owner reports the change and refresh reads it back.
 */
#include "ThemeLanguageStates.h"

#include "SettingsRules.h"
#include "core/i18n/AppStrings.h"
#include "core/i18n/LocaleController.h"
#include "core/theme/TarvoPalette.h"
#include "core/theme/ThemeChoice.h"
#include "widgets/theme/QmlColors.h"

using namespace Qt::StringLiterals;

namespace tarvo::features::settings {

std::vector<state::RowRole<ThemeRow>> ThemeRow::roles() {
    return {{"rowKey", &ThemeRow::rowKey},
            {"heading", &ThemeRow::heading},
            {"headingKey", &ThemeRow::headingKey},
            {"paletteId", &ThemeRow::paletteId},
            {"name", &ThemeRow::name},
            {"bgPrimary", &ThemeRow::bgPrimary},
            {"bgTertiary", &ThemeRow::bgTertiary},
            {"accent", &ThemeRow::accent},
            {"picture", &ThemeRow::picture},
            {"selected", &ThemeRow::selected},
            {"autofocus", &ThemeRow::autofocus}};
}

ThemeSectionState::ThemeSectionState(QObject* parent) : QObject(parent) {
    // Read once, before the first rows are built, and not again in refresh: picking another
    // palette moves the mark but leaves the starting offset as it was.
    m_offset = themeScrollOffset(theme::TarvoColors::active().id);
    connect(&theme::TarvoColors::changes(), &theme::PaletteSignals::activeChanged, this, &ThemeSectionState::refresh);
    refresh();
}

void ThemeSectionState::refresh() {
    std::vector<ThemeRow> rows;
    for (const auto& entry : themeListEntries(theme::TarvoColors::active().id)) {
        ThemeRow row;
        if (entry.kind == ThemeListEntry::Kind::heading) {
            // The prefix keeps a heading's key apart from the palette ids, which serve as keys in
            // the same list.
            row.rowKey = u"heading:"_s + entry.headingKey;
            row.heading = true;
            row.headingKey = entry.headingKey;
        } else {
            const auto& p = theme::TarvoColors::byId(entry.paletteId);
            row.rowKey = p.id;
            row.paletteId = p.id;
            row.name = p.name;
            row.bgPrimary = p.bgPrimary;
            row.bgTertiary = p.bgTertiary;
            row.accent = p.accent;
            row.picture = ui::QmlColors::assetUrl(p.backdrop);
            row.selected = entry.selected;
            row.autofocus = entry.autofocus;
        }
        rows.push_back(std::move(row));
    }
    m_rows.setRows(std::move(rows));
}

void ThemeSectionState::choose(const QString& paletteId) {
    // The id is resolved to a palette first, so the notifier receives the palette itself and not
    // the text from the page.
    theme::ThemeChoiceNotifier::instance().set(theme::TarvoColors::byId(paletteId));
}

std::vector<state::RowRole<LanguageRow>> LanguageRow::roles() {
    return {{"code", &LanguageRow::code},
            {"nativeName", &LanguageRow::nativeName},
            {"englishName", &LanguageRow::englishName},
            {"rtl", &LanguageRow::rtl},
            {"selected", &LanguageRow::selected}};
}

std::vector<LanguageRow> languageRows(const QString& chosenCode) {
    // A stored code is brought to its canonical form before comparing, because the rows are
    // matched by exact equality. An empty choice skips that step and marks "en".
    const QString current = chosenCode.isEmpty() ? u"en"_s : i18n::AppStrings::canonicalLanguage(chosenCode);
    std::vector<LanguageRow> rows;
    for (const auto& language : i18n::AppStrings::languages())
        rows.push_back(
            {language.code, language.nativeName, language.englishName, language.rtl, language.code == current});
    return rows;
}

LanguageState::LanguageState(QObject* parent) : QObject(parent) {
    connect(&i18n::LocaleController::instance(), &i18n::LocaleController::localeChanged, this, &LanguageState::refresh);
    refresh();
}

void LanguageState::refresh() {
    // The qualifier is needed: inside the class the plain name finds the member that returns the
    // current rows, not the free function that builds them.
    m_rows.setRows(settings::languageRows(i18n::LocaleController::instance().chosenCode()));
}

void LanguageState::choose(const QString& code) { i18n::LocaleController::instance().setLanguage(code); }

} // namespace tarvo::features::settings
