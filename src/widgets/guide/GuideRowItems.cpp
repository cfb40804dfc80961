/*
 * Routes the three text setters through assign(), which stores a differing text and emits that
 * property's signal.
 */
#include "widgets/guide/GuideRowItems.h"

namespace tarvo::ui {

void GuideProgrammeRowItem::assign(QString& member, const QString& value, void (GuideProgrammeRowItem::*changed)()) {
    // Equal text emits nothing, so bindings don't run again. Storing precedes emitting, so
    // handlers read the new value.
    if (value == member) return;
    member = value;
    Q_EMIT(this->*changed)();
}

void GuideProgrammeRowItem::setTime(const QString& time) { assign(m_time, time, &GuideProgrammeRowItem::timeChanged); }

void GuideProgrammeRowItem::setTitle(const QString& title) {
    assign(m_title, title, &GuideProgrammeRowItem::titleChanged);
}

void GuideProgrammeRowItem::setDescription(const QString& description) {
    assign(m_description, description, &GuideProgrammeRowItem::descriptionChanged);
}

} // namespace tarvo::ui
