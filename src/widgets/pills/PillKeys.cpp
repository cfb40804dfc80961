/*
 * Turns a pill's Up or Down press into its callback, where Down's answer decides whether the key
 * is consumed and Up's is ignored.
 */
#include "widgets/pills/PillKeys.h"

namespace tarvo::ui {

bool PillKeys::handle(int key, const QJSValue& onDown, const QJSValue& onUp, bool upAlwaysConsumed) const {
    if (key == Qt::Key_Down) {
        if (!onDown.isCallable()) return false;
        return QJSValue(onDown).call().toBool();
    }
    if (key == Qt::Key_Up) {
        if (!onUp.isCallable()) return upAlwaysConsumed;
        QJSValue(onUp).call();
        return true;
    }
    return false;
}

} // namespace tarvo::ui
