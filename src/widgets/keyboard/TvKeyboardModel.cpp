/*
 * Holds the state behind an on-screen keyboard: its rows of keys, the focused cell, the shift and
 * symbol states and the text being edited. A layout change rebuilds the rows and republishes them
 * through list models for the view. On-screen presses and device key events end in the same few
 * editing methods, which announce user edits through one commit step, while text set from outside
 * skips the edit signal. Focus is kept as a row id and a column, not as a pointer, so it can
 * outlive a rebuild.
 */
#include "TvKeyboardModel.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tarvo::ui {

namespace {

using Key = TvKeyboardModel::Key;
using Row = TvKeyboardModel::Row;
using Action = TvKeyboardModel::Action;
using Variant = TvKeyboardModel::Variant;

Row charRow(int id, const QString& chars) {
    Row r{id, {}};
    for (const QChar c : chars) r.keys.push_back(Key{QString(c)});
    return r;
}

Key backspaceKey(bool large = false) {
    Key k{QString(), QStringLiteral("backspace"), Action::Backspace, Variant::Accent};
    k.large = large;
    k.longPressRepeats = true;
    return k;
}

Row functionRow(bool symbols) {
    // The first key names the layer it leads to. Both layers use the same row id and key order, so
    // focus on this row survives a layer switch.
    return Row{
        TvKeyboardModel::kFunctionRow,
        {Key{symbols ? QStringLiteral("ABC") : QStringLiteral("?123"), {}, Action::Layer, Variant::Toggle, 1},
         Key{QStringLiteral("Paste"), QStringLiteral("clipboard"), Action::Paste, Variant::Toggle, 2},
         Key{QStringLiteral("Space"), {}, Action::Space, Variant::Normal, 3},
         Key{QStringLiteral("Clear"), {}, Action::Clear, Variant::Danger, 2},
         Key{QStringLiteral("Device keyboard"), QStringLiteral("keyboard"), Action::DeviceKeyboard, Variant::Toggle, 3},
         Key{QStringLiteral("Done"), QStringLiteral("check"), Action::Done, Variant::Accent, 3}}};
}

QString variantName(Variant v) {
    switch (v) {
    case Variant::Normal: return QStringLiteral("normal");
    case Variant::Accent: return QStringLiteral("accent");
    case Variant::Danger: return QStringLiteral("danger");
    case Variant::Toggle: return QStringLiteral("toggle");
    case Variant::ToggleActive: return QStringLiteral("toggleActive");
    }
    return {};
}

} // namespace

TvKeyboardModel::TvKeyboardModel(QObject* parent) : QObject(parent) { rebuild(); }

void TvKeyboardModel::rebuild() {
    m_rows.clear();
    if (m_numeric) {
        for (int i = 0; i < 3; ++i) {
            Row r = charRow(kNumericRow0 + i,
                            QString::number(i * 3 + 1) + QString::number(i * 3 + 2) + QString::number(i * 3 + 3));
            for (auto& k : r.keys) k.large = true;
            m_rows.push_back(r);
        }
        m_rows[0].keys[0].autofocus = true;
        Key zero{QStringLiteral("0")};
        zero.large = true;
        Key done{QString(), QStringLiteral("check"), Action::Done, Variant::Accent};
        done.large = true;
        m_rows.push_back(Row{kNumericRow0 + 3, {backspaceKey(true), zero, done}});
    } else if (!m_symbols) {
        m_rows.push_back(charRow(0, QStringLiteral("1234567890")));
        m_rows.push_back(charRow(1, QStringLiteral("qwertyuiop")));
        m_rows[1].keys[0].autofocus = true;
        Row r2 = charRow(2, QStringLiteral("asdfghjkl"));
        r2.keys.push_back(backspaceKey());
        m_rows.push_back(r2);
        Row r3 = charRow(3, QStringLiteral("zxcvbnm.-"));
        r3.keys.prepend(
            Key{QString(), QStringLiteral("caps"), Action::Caps, m_shift ? Variant::ToggleActive : Variant::Toggle});
        m_rows.push_back(r3);
        m_rows.push_back(functionRow(false));
    } else {
        m_rows.push_back(charRow(0, QStringLiteral("1234567890")));
        m_rows.push_back(charRow(1, QStringLiteral(".,:;/\\?!")));
        Row r2 = charRow(2, QStringLiteral("@#%&_-=+"));
        r2.keys.push_back(backspaceKey());
        m_rows.push_back(r2);
        m_rows.push_back(charRow(3, QStringLiteral("~^$*'\"`|")));
        m_rows.push_back(charRow(4, QStringLiteral("()[]{}<>")));
        m_rows.push_back(functionRow(true));
    }
    // Only an unset focus goes to the autofocus key, so a rebuild for Caps keeps the cell the user
    // is on.
    if (m_focusRow < 0) {
        for (const Row& r : m_rows)
            for (int c = 0; c < r.keys.size(); ++c)
                if (r.keys[c].autofocus && m_focusRow < 0) {
                    m_focusRow = r.id;
                    m_focusCol = c;
                }
    }
    publish();
    Q_EMIT layoutChanged();
}

std::vector<state::RowRole<KeyboardKeyRow>> KeyboardKeyRow::roles() {
    return {{"column", &KeyboardKeyRow::column},       {"text", &KeyboardKeyRow::text},
            {"icon", &KeyboardKeyRow::icon},           {"variant", &KeyboardKeyRow::variant},
            {"span", &KeyboardKeyRow::span},           {"large", &KeyboardKeyRow::large},
            {"autofocus", &KeyboardKeyRow::autofocus}, {"longPress", &KeyboardKeyRow::longPress}};
}

std::vector<state::RowRole<KeyboardRowRow>> KeyboardRowRow::roles() {
    return {{"rowId", &KeyboardRowRow::rowId}, {"rowKeys", &KeyboardRowRow::rowKeys}};
}

void TvKeyboardModel::publish() {
    std::vector<KeyboardRowRow> rows;
    for (const Row& r : m_rows) {
        std::vector<KeyboardKeyRow> keys;
        for (int c = 0; c < r.keys.size(); ++c) {
            const Key& k = r.keys[c];
            keys.push_back({c, keyText(r.id, c), k.icon, variantName(k.variant), k.span, k.large, k.autofocus,
                            k.longPressRepeats});
        }
        // Models are kept per row id and refilled, so a view bound to one keeps the same object
        // across rebuilds. A row absent from the current layout retains its model and last keys.
        auto& model = m_keyModels[r.id];
        if (!model) model = new state::RowListModel<KeyboardKeyRow>(this);
        model->setRows(std::move(keys));
        rows.push_back({r.id, model});
    }
    m_rowModel.setRows(std::move(rows));
}

const state::RowListModel<KeyboardKeyRow>* TvKeyboardModel::keysOf(int rowId) const {
    const auto it = m_keyModels.find(rowId);
    return it == m_keyModels.end() ? nullptr : it->second;
}

int TvKeyboardModel::rowIndexOf(int rowId) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == rowId) return i;
    return -1;
}

const Key* TvKeyboardModel::keyAt(int rowId, int column) const {
    const int i = rowIndexOf(rowId);
    if (i < 0 || column < 0 || column >= m_rows[i].keys.size()) return nullptr;
    return &m_rows[i].keys[column];
}

QString TvKeyboardModel::keyText(int rowId, int column) const {
    const Key* k = keyAt(rowId, column);
    if (!k) return {};
    // Shift affects only typing keys, so labels such as Paste are left alone. The published label
    // and press() both use this text, so a key types what it shows.
    if (k->action == Action::Type && m_shift) return k->text.toUpper();
    return k->text;
}

// Takes text from outside: it is neither cut to the maximum length nor reported through `edited`,
// which is kept for the user's changes.
void TvKeyboardModel::setText(const QString& text) {
    if (m_text == text) return;
    m_text = text;
    Q_EMIT textChanged();
}

void TvKeyboardModel::setHint(const QString& v) {
    if (m_hint == v) return;
    m_hint = v;
    Q_EMIT configChanged();
    Q_EMIT textChanged();
}

void TvKeyboardModel::setLabel(const QString& v) {
    if (m_label == v) return;
    m_label = v;
    Q_EMIT configChanged();
}

void TvKeyboardModel::setMaxLength(int v) {
    if (m_maxLength == v) return;
    // Any negative value is stored as -1, no limit; 0 lets nothing be typed. Text already present
    // is not shortened.
    m_maxLength = v < 0 ? -1 : v;
    Q_EMIT configChanged();
}

void TvKeyboardModel::setNumeric(bool v) {
    if (m_numeric == v) return;
    m_numeric = v;
    // Clearing the cell first lets rebuild() look for an autofocus key in the new layout instead
    // of keeping a row id of the old one.
    m_focusRow = m_focusCol = -1;
    rebuild();
    Q_EMIT focusChanged();
    Q_EMIT configChanged();
}

void TvKeyboardModel::setObscure(bool v) {
    if (m_obscure == v) return;
    m_obscure = v;
    Q_EMIT configChanged();
    Q_EMIT textChanged();
}

void TvKeyboardModel::setStartUppercase(bool v) {
    m_startUppercase = v;
    if (m_shift != v) {
        m_shift = v;
        rebuild();
    }
}

QString TvKeyboardModel::previewText() const {
    // One bullet per UTF-16 unit. An empty obscured text falls through, so the hint stays
    // readable.
    if (m_obscure && !m_text.isEmpty()) return QString(m_text.size(), QChar(0x2022));
    if (m_text.isEmpty() && !m_hint.isEmpty()) return m_hint;
    return m_text;
}

bool TvKeyboardModel::previewIsHint() const { return m_text.isEmpty() && !m_hint.isEmpty(); }

QString TvKeyboardModel::previewIcon() const {
    if (m_numeric) return QStringLiteral("pin");
    if (m_obscure) return QStringLiteral("lock");
    if (!m_label.isEmpty()) return QStringLiteral("keyboard");
    return QStringLiteral("search");
}

// The single exit for user edits. m_text is updated before the signals go out, so a handler that
// passes the same text back through setText() stops there instead of looping.
void TvKeyboardModel::commit(const QString& t) {
    m_text = t;
    Q_EMIT textChanged();
    Q_EMIT edited(m_text);
}

void TvKeyboardModel::type(const QString& s) {
    // A full text ignores the key without any signal: with a limit of 4, the fourth character is
    // accepted and the fifth dropped.
    if (m_maxLength >= 0 && m_text.size() >= m_maxLength) return;
    commit(m_text + s);
}

void TvKeyboardModel::backspace() {
    if (m_text.isEmpty()) return;
    QString t = m_text;
    // Never leave half of a surrogate pair behind.
    const int cut = (t.size() >= 2 && t.at(t.size() - 1).isLowSurrogate() && t.at(t.size() - 2).isHighSurrogate()) ? 2
                                                                                                                   : 1;
    // An "a" followed by an emoji stored as two units has size 3; one backspace removes two and
    // leaves the "a".
    t.chop(cut);
    commit(t);
}

void TvKeyboardModel::clear() {
    if (m_text.isEmpty()) return;
    commit(QString());
}

void TvKeyboardModel::pasteText(const QString& clip) {
    if (clip.isEmpty()) return;
    QString t = m_text + clip;
    // With a limit of 4 and "12" present, pasting "345" leaves "1234".
    if (m_maxLength >= 0 && t.size() > m_maxLength) t.truncate(m_maxLength);
    commit(t);
}

void TvKeyboardModel::pasteFromClipboard() {
    if (auto* cb = QGuiApplication::clipboard()) pasteText(cb->text());
}

void TvKeyboardModel::press(int rowId, int column, bool byFocus) {
    // This pointer leads into m_rows, which the Caps and Layer cases rebuild, so it must not be
    // read after them.
    const Key* k = keyAt(rowId, column);
    if (!k) return;
    if (byFocus) setFocusCell(rowId, column);
    switch (k->action) {
    case Action::Type: type(keyText(rowId, column)); break;
    case Action::Backspace: backspace(); break;
    case Action::Caps:
        m_shift = !m_shift;
        rebuild();
        break;
    case Action::Layer: switchLayer(); break;
    case Action::Paste: pasteFromClipboard(); break;
    case Action::Space: type(QStringLiteral(" ")); break;
    case Action::Clear: clear(); break;
    case Action::DeviceKeyboard:
        // The request goes out before `done`, so a directly connected handler can act on it before
        // the keyboard is told to end.
        Q_EMIT deviceKeyboardRequested();
        Q_EMIT done();
        break;
    case Action::Done: Q_EMIT done(); break;
    }
}

void TvKeyboardModel::longPress(int rowId, int column) {
    const Key* k = keyAt(rowId, column);
    // Removes one character per call; a held key repeats only as often as the caller calls.
    if (k && k->longPressRepeats) backspace();
}

void TvKeyboardModel::switchLayer() {
    const int notedRow = m_focusRow;
    const int notedCol = m_focusCol;
    // Checked against the old layout, since rebuild() replaces the rows this position refers to.
    const bool hadFocus = keyAt(notedRow, notedCol) != nullptr;
    m_symbols = !m_symbols;
    rebuild();
    keepFocusInGrid(notedRow, notedCol, hadFocus);
}

void TvKeyboardModel::keepFocusInGrid(int notedRow, int notedCol, bool hadFocus) {
    if (m_rows.isEmpty()) return;
    // A position that exists in the new layout keeps its focus (its node is the same).
    if (keyAt(m_focusRow, m_focusCol)) {
        Q_EMIT focusChanged();
        return;
    }
    int idx = hadFocus ? rowIndexOf(notedRow) : -1;
    int col = hadFocus ? notedCol : 0;
    if (idx < 0) idx = 0;
    // Letters row 1 has ten keys and symbols row 1 eight, so focus on column 9 moves to column 7.
    // Symbols row 4 has no match among the letters, so focus falls back to the first row with its
    // column kept.
    col = std::clamp(col, 0, int(m_rows[idx].keys.size()) - 1);
    m_focusRow = m_rows[idx].id;
    m_focusCol = col;
    Q_EMIT focusChanged();
}

void TvKeyboardModel::setFocusCell(int rowId, int column) {
    if (m_focusRow == rowId && m_focusCol == column) return;
    m_focusRow = rowId;
    m_focusCol = column;
    Q_EMIT focusChanged();
}

bool TvKeyboardModel::moveFocus(int dCol, int dRow) {
    const int idx = rowIndexOf(m_focusRow);
    if (idx < 0 || !keyAt(m_focusRow, m_focusCol)) return false;
    if (dCol != 0) {
        const int n = int(m_rows[idx].keys.size());
        // Adding n makes a negative remainder positive: in a row of ten, left from column 0 gives
        // (-1 + 10) % 10 = 9.
        setFocusCell(m_focusRow, ((m_focusCol + dCol) % n + n) % n);
        return true;
    }
    if (dRow != 0) {
        const int n = int(m_rows.size());
        const int next = ((idx + dRow) % n + n) % n;
        // The column is capped by a shorter row and not remembered: from column 9 of letters row
        // 3, Down reaches Done at column 5, and Up then returns to column 5.
        setFocusCell(m_rows[next].id, std::min(m_focusCol, int(m_rows[next].keys.size()) - 1));
        return true;
    }
    return false;
}

bool TvKeyboardModel::handleKey(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Left: return moveFocus(-1, 0);
    case Qt::Key_Right: return moveFocus(1, 0);
    case Qt::Key_Up: return moveFocus(0, -1);
    case Qt::Key_Down: return moveFocus(0, 1);
    case Qt::Key_Backspace:
        if (!m_typedOnDevice) {
            m_typedOnDevice = true;
            Q_EMIT typedOnDeviceChanged();
        }
        backspace();
        return true;
    case Qt::Key_Escape: Q_EMIT done(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // This flag tells two uses of Enter apart: once a character or Backspace has come from a
        // device keyboard, Enter finishes the entry.
        if (m_typedOnDevice) {
            Q_EMIT done();
            return true;
        }
        return false; // the focused on-screen key takes it
    default: break;
    }
    const QList<uint> cps = text.toUcs4();
    // Counting code points lets an emoji made of two QChars through as one character, while keys
    // without text, such as Shift, are left unhandled.
    if (cps.size() != 1) return false;
    const uint cp = cps.front();
    // Control characters (Tab among them) and, on the PIN pad, anything but a digit are swallowed.
    if (cp < 32 || cp == 127) return true;
    if (m_numeric && (cp < '0' || cp > '9')) return true;
    if (!m_typedOnDevice) {
        m_typedOnDevice = true;
        Q_EMIT typedOnDeviceChanged();
    }
    // The text arrives with the device keyboard's own Shift applied, so the on-screen shift state
    // is not used here.
    type(text);
    return true;
}

} // namespace tarvo::ui
