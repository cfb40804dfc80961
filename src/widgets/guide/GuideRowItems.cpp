#include "widgets/guide/GuideRowItems.h"

namespace tarvo::ui {

void GuideProgrammeRowItem::setTime(const QString& time) {
    if (time == m_time) return;
    m_time = time;
    Q_EMIT timeChanged();
}

void GuideProgrammeRowItem::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    Q_EMIT titleChanged();
}

void GuideProgrammeRowItem::setDescription(const QString& description) {
    if (description == m_description) return;
    m_description = description;
    Q_EMIT descriptionChanged();
}

} // namespace tarvo::ui
