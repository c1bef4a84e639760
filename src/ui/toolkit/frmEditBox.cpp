/*
 * Runs a small modal dialog of prompt and field pairs with OK, Cancel and Help buttons. The
 * constructor makes pair 0 and AddPair appends more, with prompts and fields kept at equal
 * positions in two vectors. Settings and results travel in "Tag" properties: field 0 holds the
 * number of pairs in use, a prompt names its field's key filter, and the OK button holds "OK" or
 * "Cancel" when the dialog ends. eventFilter sees the keys of fields and buttons first, and what
 * it leaves reaches keyPressEvent. m_changed decides whether leaving asks about saving.
 */
#include "ui/toolkit/frmEditBox.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mv {

namespace {

// The numeric key filter of the amount and count fields: digits up to the length limit;
// "+", ".", "=", ">" add one and ",", "-", "<", "_" take one off; Backspace passes.
void NumericTxtKeyPress(int& key, QLineEdit* field, int maxLength) {
    // A key left unchanged is typed by the field itself; setting it to 0 tells the caller that it
    // has been dealt with.
    if (key == 8 || key < 32) return;
    const QChar c(key);
    if (c.isDigit()) {
        const int selected = int(field->selectedText().size());
        // Selected characters will be replaced by the digit, so they do not count towards the
        // limit.
        if (maxLength > 0 && field->text().size() - selected >= maxLength) key = 0;
        return;
    }
    int step = 0;
    if (QStringLiteral("+.=>").contains(c)) step = 1;
    if (QStringLiteral(",-<_").contains(c)) step = -1;
    key = 0;
    if (step == 0) return;
    const double value = vb::Val(field->text()) + step;
    QString text = vb::Str(value).trimmed();
    // A step that would outgrow the field is dropped: with a limit of 2, "+" on "99" would give
    // "100", so "99" stays.
    if (maxLength > 0 && text.size() > maxLength) return;
    field->setText(text);
    field->selectAll();
}

} // namespace

frmEditBox::frmEditBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);
    auto* prompt = new QLabel(this);
    prompt->setObjectName(QStringLiteral("lblPrompt_0"));
    prompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    prompt->setGeometry(0, TwipsToPx(240), TwipsToPx(1296), TwipsToPx(240));
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("txtEditField_0"));
    field->setGeometry(TwipsToPx(1320), TwipsToPx(240), TwipsToPx(1296),
                       std::max(TwipsToPx(288), field->sizeHint().height()));
    lblPrompt.push_back(prompt);
    txtEditField.push_back(field);
    const char* captions[] = {"", "O&K", "Cancel", "&Help"};
    NewCommandButtons(this, cmdEditBox, QStringLiteral("cmdEditBox"), captions, 1);
    // The buttons sit at indexes 1 to 3. Filtering them lets ButtonKey act on plain letters while
    // a button has the focus.
    for (int i = 1; i <= 3; ++i)
        cmdEditBox[i]->installEventFilter(this);
    cmdEditBox[1]->setDefault(true);
    cmdEditBox[1]->setProperty("Tag", QString());
    connect(cmdEditBox[1], &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdEditBox[2], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdEditBox[3], &QPushButton::clicked, this, [this] { Help(); });
    InstallFocusFeedback(this, {cmdEditBox[1], cmdEditBox[2], cmdEditBox[3]});
    WirePair(0);
    MoveForm(this, FormLeft(this), FormTop(this), 3615, 1455);
}

frmEditBox::~frmEditBox() = default;

// The pair must already be in both vectors. The filter on the prompt is what makes a click on it
// open the field's picker.
void frmEditBox::WirePair(int index) {
    lblPrompt[size_t(index)]->setBuddy(txtEditField[size_t(index)]);
    lblPrompt[size_t(index)]->installEventFilter(this);
    QLineEdit* field = txtEditField[size_t(index)];
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(field, &QLineEdit::textChanged, this, [this] {
        // textChanged also fires for setText, which textEdited does not report. The visibility
        // test keeps values filled in before the dialog is shown from counting as changes.
        if (isVisible()) m_changed = true;
    });
}

// Creates every pair up to and including `index` and leaves existing ones alone, so a repeated
// call adds nothing. Rows lie 480 twips apart, which puts pair 2 at 2 * 480 + 240 = 1200. New
// pairs start hidden and are not added to the count that PairCount reads.
void frmEditBox::AddPair(int index) {
    while (int(lblPrompt.size()) <= index) {
        const int i = int(lblPrompt.size());
        auto* prompt = new QLabel(this);
        prompt->setObjectName(QStringLiteral("lblPrompt_%1").arg(i));
        prompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        prompt->setGeometry(TwipsToPx(120), TwipsToPx(i * 480 + 240), TwipsToPx(1200), TwipsToPx(240));
        prompt->setVisible(false);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("txtEditField_%1").arg(i));
        field->setGeometry(TwipsToPx(1440), TwipsToPx(i * 480 + 240), TwipsToPx(2160),
                           std::max(TwipsToPx(288), field->sizeHint().height()));
        field->setVisible(false);
        lblPrompt.push_back(prompt);
        txtEditField.push_back(field);
        WirePair(i);
    }
}

// The count comes from the Tag of field 0 and may exceed the pairs created, so callers cap it with
// the size of the vectors.
int frmEditBox::PairCount() const {
    return int(vb::Val(txtEditField[0]->property("Tag").toString()));
}

// The return value does not tell OK from Cancel, because OK hides the dialog without accepting it;
// callers read the OK button's Tag instead. The queued reset runs inside the dialog's event loop
// and so also discards changes noted while the window was being shown.
int frmEditBox::exec() {
    // Activating the window starts without changes.
    QMetaObject::invokeMethod(this, [this] { m_changed = false; }, Qt::QueuedConnection);
    m_changed = false;
    cmdEditBox[1]->setProperty("Tag", QString());
    return QDialog::exec();
}

void frmEditBox::OK() {
    // Hiding ends the modal loop, but exec returns only after this handler has finished, so the
    // Tag set next is in place when the caller reads it.
    hide();
    cmdEditBox[1]->setProperty("Tag", QStringLiteral("OK"));
    m_changed = false;
}

void frmEditBox::Cancel() {
    // Moved first, so that the user is back in the first field if the question below is answered
    // with Cancel and the dialog stays open.
    if (txtEditField[0]->isVisible() && txtEditField[0]->isEnabled()) txtEditField[0]->setFocus();
    if (!m_changed) {
        hide();
        cmdEditBox[1]->setProperty("Tag", QStringLiteral("Cancel"));
        return;
    }
    const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"), vb::vbYesNoCancel | vb::vbQuestion,
                                  ProgramTitle());
    // Yes takes the same path as the OK button: the dialog itself stores nothing and leaves the
    // saving to its caller.
    if (answer == vb::vbYes) return OK();
    if (answer == vb::vbNo) {
        m_changed = false;
        hide();
        cmdEditBox[1]->setProperty("Tag", QStringLiteral("Cancel"));
    }
}

void frmEditBox::Help() {
    CallHelp(TextBeforeDash(windowTitle()));
    if (cmdEditBox[1]->isEnabled()) cmdEditBox[1]->setFocus();
}

// The field's present text chooses the tool: a text that parses as a date opens the calendar,
// anything else the calculator.
void frmEditBox::FieldPicker(int index) {
    QLineEdit* field = txtEditField[size_t(index)];
    if (SystemParseDate(field->text()).has_value())
        CalendarForTextBox(field);
    else
        RunCalculator();
}

int frmEditBox::FieldIndex(QObject* watched) const {
    for (size_t i = 0; i < txtEditField.size(); ++i)
        if (txtEditField[i] == watched) return int(i);
    return -1;
}

// Handles letters typed without Alt while a button has the focus: K presses OK, H opens Help, and
// another letter goes to the field whose prompt has it as its accelerator. K falls through to the
// prompts when OK is disabled.
bool frmEditBox::ButtonKey(QKeyEvent* event) {
    const int typed = TypedChar(event);
    if (typed == 0) return false;
    m_fnKey.Clear();
    const QChar letter = QChar(UCaseKeyAscii(typed));
    if (letter == QLatin1Char('K') && cmdEditBox[1]->isEnabled()) {
        cmdEditBox[1]->click();
        return true;
    }
    if (letter == QLatin1Char('H')) {
        Help();
        return true;
    }
    const int count = std::min(PairCount(), int(lblPrompt.size()));
    for (int i = 0; i < count; ++i)
        if (lblPrompt[size_t(i)]->isEnabled() && AccelLetterOf(lblPrompt[size_t(i)]->text()) == letter) {
            SetFocusTxt(txtEditField[size_t(i)]);
            return true;
        }
    return false;
}

bool frmEditBox::eventFilter(QObject* watched, QEvent* event) {
    // F1 and F3 act when released, and only after being pressed in this window.
    if (HandOverFnKey(
            event, [this](QKeyEvent* e) { keyPressEvent(e); }, [this](QKeyEvent* e) { keyReleaseEvent(e); }))
        return true;
    const int field = FieldIndex(watched);
    if (field >= 0) {
        QLineEdit* box = txtEditField[size_t(field)];
        if (event->type() == QEvent::FocusIn) {
            // Kept so that Escape can bring back the text the field had when it was entered.
            m_focusText = box->text();
            // Selected twice because a mouse click places the caret after the focus event, which
            // would undo the immediate selection; the queued call runs once the click has been
            // handled.
            QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
            box->selectAll();
            if (field < int(lblPrompt.size())) SetCaptionBold(lblPrompt[size_t(field)], true);
        } else if (event->type() == QEvent::FocusOut) {
            if (field < int(lblPrompt.size())) SetCaptionBold(lblPrompt[size_t(field)], false);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool alt = key->modifiers() & Qt::AltModifier;
            // Last field in use, never below 0 even when no count is set: a count of 5 with 3
            // fields gives 2.
            const int last = std::max(0, std::min(PairCount(), int(txtEditField.size())) - 1);
            switch (key->key()) {
            case Qt::Key_Up:
                if (alt) break;
                // Up from the first field and Down from the last both lead to the OK button.
                if (field == 0)
                    cmdEditBox[1]->setFocus();
                else
                    SetFocusTxt(txtEditField[size_t(field - 1)]);
                return true;
            case Qt::Key_Down:
                if (alt) {
                    FieldPicker(field);
                    return true;
                }
                if (field >= last)
                    cmdEditBox[1]->setFocus();
                else
                    SetFocusTxt(txtEditField[size_t(field + 1)]);
                return true;
            case Qt::Key_L:
                if (alt) {
                    FieldPicker(field);
                    return true;
                }
                break;
            case Qt::Key_Escape:
                // The first Escape only undoes the edit in this field; once the text matches the
                // remembered one, Escape cancels the dialog.
                if (box->text() != m_focusText) {
                    box->setText(m_focusText);
                    box->selectAll();
                    return true;
                }
                Cancel();
                return true;
            default:
                break;
            }
            // Key filters by the prompt's tag.
            const int typed = TypedChar(key);
            if (typed != 0 && field < int(lblPrompt.size())) {
                const QString filter = lblPrompt[size_t(field)]->property("Tag").toString();
                int code = typed;
                // 32767 is the default maximum length of a QLineEdit, so it is passed on as 0,
                // meaning no limit.
                if (filter == QLatin1String("Number"))
                    NumericTxtKeyPress(code, box, box->maxLength() < 32767 ? box->maxLength() : 0);
                else if (filter == QLatin1String("Date"))
                    DateKeyPress(code, box);
                else
                    return false;
                if (code == 0) return true;
                // The filter swapped the character for another one, so the replacement is inserted
                // here and the original key is swallowed. An unchanged code falls through, and the
                // field types it.
                if (code != typed) {
                    box->insert(QString(QChar(code)));
                    return true;
                }
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        for (size_t i = 0; i < lblPrompt.size(); ++i)
            if (lblPrompt[i] == watched && i < txtEditField.size()) {
                FieldPicker(int(i));
                return true;
            }
    }
    if (event->type() == QEvent::KeyPress &&
        std::find(cmdEditBox.begin() + 1, cmdEditBox.end(), watched) != cmdEditBox.end()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Cancel();
            return true;
        }
        if (ButtonKey(key)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmEditBox::keyPressEvent(QKeyEvent* event) {
    // F1 and F3 count only without Shift, Ctrl or Alt.
    if (NoteFnKeyPress(m_fnKey, event, Qt::KeyboardModifierMask)) return;
    // Caught before QDialog sees it, since its own Escape handling would close the dialog without
    // asking about changes.
    if (event->key() == Qt::Key_Escape) return Cancel();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && HomeEndJumpsField(alt ? 4 : 0)) {
        const int last = std::max(0, std::min(PairCount(), int(txtEditField.size())) - 1);
        SetFocusTxt(txtEditField[size_t(event->key() == Qt::Key_Home ? 0 : last)]);
        return;
    }
    if (PrintFormOnKey(event)) return;
    QDialog::keyPressEvent(event);
}

void frmEditBox::keyReleaseEvent(QKeyEvent* event) {
    // A held key can send repeated releases; only the real one may trigger the action.
    if (event->isAutoRepeat()) return;
    const auto ok = [this] {
        // This path calls OK directly rather than through a click, so it has to check for itself
        // that the button is enabled.
        if (cmdEditBox[1]->isEnabled()) OK();
    };
    if (!m_fnKey.Release(
            event->key(), [this] { Help(); }, ok))
        QDialog::keyReleaseEvent(event);
}

void frmEditBox::closeEvent(QCloseEvent* event) {
    if (!isVisible()) return QDialog::closeEvent(event);
    if (m_changed) {
        const int answer = vb::MsgBox(QStringLiteral("Save changes before exiting?"),
                                      vb::vbYesNoCancel | vb::vbQuestion, ProgramTitle());
        // The close is refused because OK hides the dialog itself and records "OK"; going on would
        // overwrite that with "Cancel".
        if (answer == vb::vbYes) {
            event->ignore();
            OK();
            return;
        }
        // Any answer but Yes or No keeps the dialog open with its changes still pending.
        if (answer != vb::vbNo) {
            event->ignore();
            return;
        }
        m_changed = false;
    }
    cmdEditBox[1]->setProperty("Tag", QStringLiteral("Cancel"));
    SaveFormPosition(TextBeforeHyphen(windowTitle()), this);
    QDialog::closeEvent(event);
}

void frmEditBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Recomputed at every resize, so the buttons stay 120 twips above the bottom edge when the
    // window is made taller for more pairs.
    const QSize size = CommandButtonSize(cmdEditBox[1]);
    PlaceOkCancelHelp(cmdEditBox, width(), height() - size.height() - TwipsToPx(120), size);
}

// Keeps the real text in the field's Tag while the field shows one asterisk per character.
// Characters are appended in upper case at the end, wherever the caret is: with "AB" stored, "c"
// gives "ABC" and three asterisks. Control codes other than Backspace are left to the caller.
void frmEditBox::MaskedKeyPress(int& keyAscii, QLineEdit* field) {
    QString real = field->property("Tag").toString();
    if (keyAscii == 8) {
        real.chop(1);
    } else if (keyAscii == '.') {
        // The point acts as Delete, removing the character after the caret, and so can never be
        // part of the text itself. At the end of the text it removes nothing.
        const int caret = field->cursorPosition();
        if (caret < real.size()) real.remove(caret, 1);
    } else if (keyAscii >= 32) {
        real += QChar(UCaseKeyAscii(keyAscii));
    } else {
        return;
    }
    field->setProperty("Tag", real);
    field->setText(QString(real.size(), QLatin1Char('*')));
    field->setCursorPosition(int(real.size()));
    // Marks the key as used, so that the caller does not let the field type the plain character as
    // well.
    keyAscii = 0;
}

} // namespace mv
