#pragma once

#include "state/lists/RowListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>

namespace tarvo::ui {

// One key as the view draws it.
struct KeyboardKeyRow {
    int column{0};
    QString text; // as shown (upper case while caps lock is on)
    QString icon;
    QString variant; // "normal", "accent", "danger", "toggle" or "toggleActive"
    int span{1};
    bool large{false};
    bool autofocus{false};
    bool longPress{false};
    bool operator==(const KeyboardKeyRow&) const = default;
    [[nodiscard]] int key() const { return column; }
    // Roles: "column" (int), "text", "icon", "variant" (strings), "span" (int), "large",
    // "autofocus", "longPress" (bools).
    static std::vector<state::RowRole<KeyboardKeyRow>> roles();
};

// One row of keys; a row keeps its keys' model across layer switches (same id, same model).
struct KeyboardRowRow {
    int rowId{0};
    QObject* rowKeys{nullptr}; // the row's keys (rows: KeyboardKeyRow)
    bool operator==(const KeyboardRowRow&) const = default;
    [[nodiscard]] int key() const { return rowId; }
    // Roles: "rowId" (int), "rowKeys" (list model).
    static std::vector<state::RowRole<KeyboardRowRow>> roles();
};

// The behaviour of the built-in on-screen keyboard: layouts, caps lock, the layer switch,
// wrap-around movement by key index, editing with a length limit, and typing from a physical
// keyboard while the keyboard is open. QML only draws `rows` and forwards keys and presses.
//
// Focus is kept here as a (row id, column) position so it survives a layer switch the same way
// the per-position focus nodes of the view do; the view focuses the key at that position.
class TvKeyboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString hint READ hint WRITE setHint NOTIFY configChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY configChanged)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength NOTIFY configChanged)
    Q_PROPERTY(bool numeric READ numeric WRITE setNumeric NOTIFY layoutChanged)
    Q_PROPERTY(bool obscure READ obscure WRITE setObscure NOTIFY configChanged)
    Q_PROPERTY(bool startUppercase READ startUppercase WRITE setStartUppercase NOTIFY layoutChanged)
    Q_PROPERTY(bool shift READ shift NOTIFY layoutChanged)
    Q_PROPERTY(bool symbols READ symbols NOTIFY layoutChanged)
    Q_PROPERTY(bool typedOnDevice READ typedOnDevice NOTIFY typedOnDeviceChanged)
    // The key rows (rows: KeyboardRowRow); a layer switch or caps lock changes the keys in place.
    Q_PROPERTY(QAbstractListModel* rows READ rowModel CONSTANT)
    Q_PROPERTY(int focusRowId READ focusRowId NOTIFY focusChanged)
    Q_PROPERTY(int focusColumn READ focusColumn NOTIFY focusChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY textChanged)
    Q_PROPERTY(bool previewIsHint READ previewIsHint NOTIFY textChanged)
    Q_PROPERTY(QString previewIcon READ previewIcon NOTIFY configChanged)

public:
    // Row ids: the character rows share 0..4 between letters and symbols, so a position keeps its
    // identity across the layer switch; the function row and the numeric pad have their own.
    static constexpr int kFunctionRow = 100;
    static constexpr int kNumericRow0 = 200;

    enum class Variant { Normal, Accent, Danger, Toggle, ToggleActive };
    Q_ENUM(Variant)

    enum class Action { Type, Backspace, Caps, Layer, Paste, Space, Clear, DeviceKeyboard, Done };
    Q_ENUM(Action)

    struct Key {
        QString text; // shown (and typed by Type keys)
        QString icon; // icon name, or empty
        Action action{Action::Type};
        Variant variant{Variant::Normal};
        int span{1};
        bool large{false};
        bool autofocus{false};
        bool longPressRepeats{false}; // long press runs the press action again (Backspace)
    };
    struct Row {
        int id{0};
        QList<Key> keys;
    };

    explicit TvKeyboardModel(QObject* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString& text);
    [[nodiscard]] QString hint() const { return m_hint; }
    void setHint(const QString& v);
    [[nodiscard]] QString label() const { return m_label; }
    void setLabel(const QString& v);
    [[nodiscard]] int maxLength() const { return m_maxLength; }
    void setMaxLength(int v); // -1: no limit
    [[nodiscard]] bool numeric() const { return m_numeric; }
    void setNumeric(bool v);
    [[nodiscard]] bool obscure() const { return m_obscure; }
    void setObscure(bool v);
    [[nodiscard]] bool startUppercase() const { return m_startUppercase; }
    void setStartUppercase(bool v);
    [[nodiscard]] bool shift() const { return m_shift; }
    [[nodiscard]] bool symbols() const { return m_symbols; }
    [[nodiscard]] bool typedOnDevice() const { return m_typedOnDevice; }

    [[nodiscard]] const QList<Row>& layout() const { return m_rows; }
    [[nodiscard]] QAbstractListModel* rowModel() { return &m_rowModel; }
    [[nodiscard]] const state::RowListModel<KeyboardRowRow>& rows() const { return m_rowModel; }
    // The keys of a row as the view has them (null for a row id never shown).
    [[nodiscard]] const state::RowListModel<KeyboardKeyRow>* keysOf(int rowId) const;
    [[nodiscard]] int focusRowId() const { return m_focusRow; }
    [[nodiscard]] int focusColumn() const { return m_focusCol; }
    [[nodiscard]] QString previewText() const;
    [[nodiscard]] bool previewIsHint() const;
    [[nodiscard]] QString previewIcon() const;

    // The text of the key at a position, as shown (upper case while caps lock is on).
    [[nodiscard]] Q_INVOKABLE QString keyText(int rowId, int column) const;

    // Editing; every change that happens emits edited(text).
    Q_INVOKABLE void type(const QString& s);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void pasteText(const QString& clip);
    Q_INVOKABLE void pasteFromClipboard();

    // Runs a key's action. `byFocus` is false for a mouse click, which does not move focus.
    Q_INVOKABLE void press(int rowId, int column, bool byFocus = true);
    Q_INVOKABLE void longPress(int rowId, int column);
    // Focus bookkeeping from the view (a key took focus by mouse hover or click).
    Q_INVOKABLE void setFocusCell(int rowId, int column);
    // Moves focus with wrap-around; false when not handled (no focused position in this layout).
    Q_INVOKABLE bool moveFocus(int dCol, int dRow);
    // A key from a physical keyboard or the remote (press or auto-repeat). True when handled.
    Q_INVOKABLE bool handleKey(int key, const QString& text);

Q_SIGNALS:
    void textChanged();
    void configChanged();
    void layoutChanged();
    void focusChanged();
    void typedOnDeviceChanged();
    // The whole new text after every change (the caller's onChanged).
    void edited(const QString& text);
    // Close the keyboard (Done, Escape, Enter after physical typing).
    void done();
    // "Device keyboard" was pressed: the caller turns the own-keyboard setting off.
    void deviceKeyboardRequested();

private:
    void rebuild();
    // Hands the layout to the row and key models.
    void publish();
    void switchLayer();
    void keepFocusInGrid(int notedRow, int notedCol, bool hadFocus);
    void commit(const QString& t);
    [[nodiscard]] int rowIndexOf(int rowId) const;
    [[nodiscard]] const Key* keyAt(int rowId, int column) const;

    QString m_text;
    QString m_hint;
    QString m_label;
    int m_maxLength{-1};
    bool m_numeric{false};
    bool m_obscure{false};
    bool m_startUppercase{false};
    bool m_shift{false};
    bool m_symbols{false};
    bool m_typedOnDevice{false};
    QList<Row> m_rows;
    state::RowListModel<KeyboardRowRow> m_rowModel;
    // Children of this object: QML holds them through the rows' "rowKeys" role.
    std::map<int, state::RowListModel<KeyboardKeyRow>*> m_keyModels;
    int m_focusRow{-1};
    int m_focusCol{-1};
};

} // namespace tarvo::ui
