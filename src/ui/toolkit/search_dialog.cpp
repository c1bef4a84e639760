/*
 * Gives the Find and Replace dialogs their common controls and turns clicks and keys into one
 * answer, kept as text in the "Tag" property of button 1. The derived dialog adds its fields,
 * options and buttons first and then calls Finish, which relies on at least one field and two
 * buttons. Every control is watched by eventFilter, which handles field keys, label clicks and
 * focus before the dialog's own key handlers get their turn. Answer stores the tag and hides the
 * window, so the caller can still read the tag and the fields afterwards.
 */
#include "ui/toolkit/search_dialog.h"

#include "shell/forms.h"
#include "shell/help.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"
#include "ui/toolkit/text_combo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

SearchDialog::SearchDialog(QWidget* parent, const QString& name, const QString& caption,
                           Qt::KeyboardModifiers fnKeyVoidedBy)
    : QDialog(parent), m_section(caption), m_fnKeyVoidedBy(fnKeyVoidedBy) {
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);
}

SearchDialog::~SearchDialog() = default;

QComboBox* SearchDialog::AddField(QLabel* label, const QString& name) {
    QComboBox* combo = NewTextCombo(this, name, label);
    combo->setMinimumWidth(220);
    // The combo box and its line edit are both watched, since either may receive the focus and key
    // events; FieldOf leads both back to the same field. The label is watched for mouse clicks.
    combo->installEventFilter(this);
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
    label->installEventFilter(this);
    Field field;
    field.label = label;
    field.combo = combo;
    m_fields.push_back(field);
    return combo;
}

// Both targets must be set for every field before the dialog is used: FieldKey moves the focus to
// them without a null test.
void SearchDialog::SetFieldMoves(const QComboBox* field, QWidget* up, QWidget* down) {
    for (Field& f : m_fields)
        if (f.combo == field) {
            f.up = up;
            f.down = down;
        }
}

void SearchDialog::AddMatchOptions(std::array<QCheckBox*, 3>& checks, const QString& name) {
    checks[1] = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    checks[2] = new QCheckBox(QStringLiteral("Match &case"), this);
    for (int i = 1; i <= 2; ++i) {
        checks[i]->setObjectName(QStringLiteral("%1_%2").arg(name).arg(i));
        checks[i]->installEventFilter(this);
        m_checks.push_back(checks[i]);
    }
}

QPushButton* SearchDialog::AddButton(const Action& action, const QString& array, int index) {
    auto* button = NewCommandButton(this, array, index, action.caption);
    // The place in m_buttons matters: the first button added becomes the default and is the one
    // Answer tests for Find, the second carries the tag.
    if (m_buttons.empty()) button->setDefault(true);
    button->installEventFilter(this);
    if (action.answer) {
        const QString answer = QString::fromLatin1(action.answer);
        connect(button, &QPushButton::clicked, this, [this, answer] { Answer(answer); });
    } else {
        connect(button, &QPushButton::clicked, this, [this] { Help(); });
    }
    m_buttons.push_back(button);
    return button;
}

void SearchDialog::Finish(const std::vector<QPushButton*>& needText) {
    m_needText = needText;
    connect(m_fields[0].combo, &QComboBox::editTextChanged, this, [this] { EnableActions(); });
    std::vector<QWidget*> feedback(m_buttons.begin(), m_buttons.end());
    feedback.insert(feedback.end(), m_checks.begin(), m_checks.end());
    InstallFocusFeedback(this, feedback);
    m_buttons[1]->setProperty("Tag", QString());
    // The signal connected above comes only with a change of text, so the starting state has to be
    // set here.
    EnableActions();
    adjustSize();
    LoadFormPosition(m_section, this, false, true);
    m_fields[0].combo->setFocus();
}

void SearchDialog::EnableActions() {
    // Only an empty text disables the buttons; a text of blanks can be searched for.
    const bool on = !m_fields[0].combo->currentText().isEmpty();
    for (QPushButton* button : m_needText)
        button->setEnabled(on);
}

void SearchDialog::Answer(const QString& tag) {
    // F3 gets here without a click, so a disabled Find button has to be respected here as well.
    if (tag == QLatin1String("Find") && !m_buttons[0]->isEnabled()) return;
    // The tag must be set before the window is hidden, because hiding ends exec() and the caller
    // reads the tag next.
    m_buttons[1]->setProperty("Tag", tag);
    SaveFormPosition(m_section, this);
    hide();
}

void SearchDialog::Help() {
    CallHelp(windowTitle());
}

SearchDialog::Field* SearchDialog::FieldOf(const QObject* watched) {
    for (Field& f : m_fields)
        if (watched == f.combo || watched == f.combo->lineEdit()) return &f;
    return nullptr;
}

bool SearchDialog::ButtonKey(QKeyEvent* event) {
    const AccelKeyResult typed = PressAccelKey(event, m_checks, m_buttons);
    if (typed.key == 0) return false;
    // Another key came between, so a function key noted earlier must not act when it is released.
    m_fnKey.Clear();
    if (typed.handled) return true;
    if (typed.key == 'N') {
        m_fields[0].combo->setFocus();
        return true;
    }
    return false;
}

// Escape first takes back what was typed since the field got the focus; Up and Down move
// between the controls; Alt+L acts as a click on the field's label.
bool SearchDialog::FieldKey(Field& field, const QKeyEvent* key) {
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        // With "abc" in the field at focus and "abcd" typed, the first Escape brings back "abc"
        // and selects it; the second finds no difference and cancels.
        if (field.combo->currentText() != field.focusText) {
            field.combo->setEditText(field.focusText);
            if (field.combo->lineEdit()) field.combo->lineEdit()->selectAll();
            return true;
        }
        Answer(QStringLiteral("Cancel"));
        return true;
    case Qt::Key_Up:
        if (alt) break;
        field.up->setFocus();
        return true;
    case Qt::Key_Down:
        // With Alt the key is left to the combo box, which opens its list on Alt+Down.
        if (alt) break;
        field.down->setFocus();
        return true;
    case Qt::Key_L:
        if (!alt) break;
        CalendarOrCalculator(field.combo);
        return true;
    default:
        break;
    }
    return false;
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // F1 and F3 act when released, and only after being pressed in this dialog.
    if (HandOverFnKey(
            event, [this](QKeyEvent* e) { keyPressEvent(e); }, [this](QKeyEvent* e) { keyReleaseEvent(e); }))
        return true;
    for (const Field& f : m_fields)
        if (watched == f.label && event->type() == QEvent::MouseButtonRelease) {
            CalendarOrCalculator(f.combo);
            return true;
        }
    Field* field = FieldOf(watched);
    if (field && event->type() == QEvent::FocusIn) {
        // Remembered anew at each focus, so Escape takes back only what was typed since then. The
        // event goes on to the control afterwards.
        field->focusText = field->combo->currentText();
        if (field->combo->lineEdit()) field->combo->lineEdit()->selectAll();
        SetCaptionBold(field->label, true);
        if (field == &m_fields[0]) EnableActions();
    } else if (field && event->type() == QEvent::FocusOut) {
        SetCaptionBold(field->label, false);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys in a field do not reach ButtonKey, where a plain letter could work as a shortcut
    // instead of being typed.
    if (field) return FieldKey(*field, key) || QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Escape) {
        Answer(QStringLiteral("Cancel"));
        return true;
    }
    if (ButtonKey(key)) return true;
    return QDialog::eventFilter(watched, event);
}

void SearchDialog::keyPressEvent(QKeyEvent* event) {
    // Taken before QDialog sees it: its own Escape handling would hide the window without setting
    // the tag or saving the position.
    if (event->key() == Qt::Key_Escape) return Answer(QStringLiteral("Cancel"));
    if (NoteFnKeyPress(m_fnKey, event, m_fnKeyVoidedBy) || PrintFormOnKey(event)) return;
    QDialog::keyPressEvent(event);
}

void SearchDialog::keyReleaseEvent(QKeyEvent* event) {
    // A key held down can send repeated releases; only the real one may open help or start the
    // search.
    if (event->isAutoRepeat()) return;
    if (!m_fnKey.Release(
            event->key(), [this] { Help(); }, [this] { Answer(QStringLiteral("Find")); }))
        QDialog::keyReleaseEvent(event);
}

void SearchDialog::closeEvent(QCloseEvent* event) {
    // Closing a visible window counts as Cancel. After Answer the window is already hidden, so a
    // later close leaves the chosen answer alone.
    if (isVisible()) {
        m_buttons[1]->setProperty("Tag", QStringLiteral("Cancel"));
        SaveFormPosition(m_section, this);
    }
    QDialog::closeEvent(event);
}

} // namespace mv
