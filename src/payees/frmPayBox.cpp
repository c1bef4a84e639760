/*
 * Asks the user for one payee in a modal box and hands the choice back to the caller. ShowPayBox
 * loads the texts, kind and position into the box, runs it and reads the outcome. A typed text, a
 * pick from the list and the stepping keys all end up in the two text fields, which PayBoxOK
 * resolves before it accepts. State travels in widget properties: the kind in the tag of
 * lblPayBox, the position in that of cboPayBox, the outcome in that of the first button. SetKind
 * must therefore run before the box is used.
 */
#include "payees/frmPayBox.h"

#include "payees/pay_set_range.h"
#include "payees/payee_record.h"
#include "payees/payee_selection.h"
#include "platform/grid/grid_views.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/numbers.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace mv {

namespace {
const QString kFive = QStringLiteral("     ");
const QString kSection = QStringLiteral("PayBox");

// A tag that was never set reads as empty text, which the callers' toInt turns into 0.
QString TagOf(const QWidget* w) {
    return w->property("Tag").toString();
}

} // namespace

frmPayBox::frmPayBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPayBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    lblPayBox = new QLabel(QStringLiteral("Pa&yee/Payor:"), this);
    lblPayBox->setObjectName(QStringLiteral("lblPayBox"));
    lblPayBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboPayBox = new PayComboBox(this);
    cboPayBox->setObjectName(QStringLiteral("cboPayBox"));
    cboPayBox->setEditable(true);
    // Without this policy Enter would add the typed text to the combo box's own items.
    cboPayBox->setInsertPolicy(QComboBox::NoInsert);
    cboPayBox->setMinimumWidth(4560 / TwipsPerPixel);
    // The arrow of the combo box runs the Select list in place of the built-in popup.
    cboPayBox->onDropDown = [this] { PayBoxList(); };
    lblPayBox->setBuddy(cboPayBox);
    lblPayFor = new QLabel(QStringLiteral(" &For:"), this);
    lblPayFor->setObjectName(QStringLiteral("lblPayFor"));
    lblPayFor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPayFor = new QLineEdit(this);
    txtPayFor->setObjectName(QStringLiteral("txtPayFor"));
    txtPayFor->setMinimumWidth(3375 / TwipsPerPixel);
    lblPayFor->setBuddy(txtPayFor);
    lblPaySetNo = new QLabel(this);
    lblPaySetNo->setObjectName(QStringLiteral("lblPaySetNo"));

    const char* captions[7] = {"&List...", "&Prev", "&Use Set #...", "&Next", "O&K ", "&Close", "&Help"};
    const char* tips[7] = {"Display List of Payees/Payors",
                           "Display Previous Payee/Payor (Page Up)",
                           "Select by Set Number",
                           "Display Next Payee/Payor (Page Down)",
                           "",
                           "",
                           ""};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        cmdPayBox[i] = NewCommandButton(this, QStringLiteral("cmdPayBox"), i, captions[i], tips[i]);
        cmdPayBox[i]->installEventFilter(this);
        buttons->addWidget(cmdPayBox[i]);
    }
    cmdPayBox[4]->setDefault(true);
    connect(cmdPayBox[0], &QPushButton::clicked, this, [this] { PayBoxList(); });
    connect(cmdPayBox[1], &QPushButton::clicked, this, [this] { PayBoxStep(-1); });
    connect(cmdPayBox[2], &QPushButton::clicked, this, [this] { UseSetNo(); });
    connect(cmdPayBox[3], &QPushButton::clicked, this, [this] { PayBoxStep(1); });
    connect(cmdPayBox[4], &QPushButton::clicked, this, [this] { PayBoxOK(); });
    connect(cmdPayBox[5], &QPushButton::clicked, this, [this] { Close(); });
    // Focus goes on to OK after the help call, so the next Enter accepts the entry instead of
    // opening help again.
    connect(cmdPayBox[6], &QPushButton::clicked, this, [this] {
        Help();
        cmdPayBox[4]->setFocus();
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblPayBox, 0, 0);
    grid->addWidget(cboPayBox, 0, 1, 1, 2);
    grid->addWidget(lblPayFor, 1, 0);
    grid->addWidget(txtPayFor, 1, 1);
    grid->addWidget(lblPaySetNo, 2, 0, 1, 3);
    grid->addLayout(buttons, 3, 0, 1, 3);
    // The name field spans both stretched columns and the For field only the first, so 3 to 1
    // keeps For at about three quarters of the name's width.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Key and focus events can arrive at the combo box or at the line edit inside it, so both are
    // watched and the handlers test for either.
    NameEdit()->installEventFilter(this);
    cboPayBox->installEventFilter(this);
    txtPayFor->installEventFilter(this);
    InstallFocusFeedback(this, {cmdPayBox[0], cmdPayBox[1], cmdPayBox[2], cmdPayBox[3], cmdPayBox[4],
                                cmdPayBox[5], cmdPayBox[6]});
    cmdPayBox[0]->setProperty("Tag", QString());
    LoadFormPosition(kSection, this, false, true);
    FormLoadStub(this);
}

// Runs however the box was closed, so the window position is kept after a cancel too.
frmPayBox::~frmPayBox() {
    SaveFormPosition(kSection, this);
}

QLineEdit* frmPayBox::NameEdit() const {
    return cboPayBox->lineEdit();
}

// Stores the kind as a tag, from which PayBoxOK, PayBoxList and PayBoxStep read it back. The
// ampersand goes in after two letters to make the third the access key: a type name of "Payee"
// becomes "Pa&yee:", giving Alt+Y.
void frmPayBox::SetKind(qint32 kind) {
    QString caption = PayeeTypeName(kind) + QStringLiteral(":");
    caption.insert(2, QLatin1Char('&'));
    lblPayBox->setText(caption);
    lblPayFor->setText(QStringLiteral("&") + ForFromLabel(kind) + QStringLiteral(":"));
    lblPayBox->setProperty("Tag", QString::number(kind));
}

// The first slash in the name field divides it, and what follows replaces the For field:
// "Smith/rent/May" gives the name "Smith" and the for text "rent/May". Without a slash the For
// field counts, unless the name runs over 255 characters; then the overflow takes its place, so
// 300 characters give a name of 255 and a for text of 45.
bool frmPayBox::SplitPayBoxText(QString& name, QString& forText) {
    name = ProperByOption(LTrim(cboPayBox->currentText()));
    forText = ProperByOption(LTrim(txtPayFor->text()));
    const int slash = int(name.indexOf(QLatin1Char('/')));
    if (slash < 0) {
        if (name.size() > 255) {
            forText = name.mid(255);
            name = name.left(255);
        }
        return true;
    }
    if (slash == 0) {
        AlertExclaim(name + kCrLf + QStringLiteral("Name cannot start with a slash(/)!"));
        return false;
    }
    if (slash >= 255) {
        AlertExclaim(name + kCrLf + QStringLiteral("Name cannot be longer than ") + QString::number(255) +
                     QStringLiteral(" before the slash(/)!"));
        return false;
    }
    // The for text has to be taken first, because the next line cuts it off the name.
    forText = name.mid(slash + 1);
    name = name.left(slash);
    return true;
}

// Resolves the entry through FindPayee and closes the box if the outcome is usable. With an empty
// name and nothing found the box simply stays open.
void frmPayBox::PayBoxOK() {
    const qint32 kind = TagOf(lblPayBox).toInt();
    qint32 position = TagOf(cboPayBox).toInt();
    QString name, forText;
    SplitPayBoxText(name, forText);
    if (name.size() >= 256) {
        AlertExclaim(QStringLiteral("Name:") + kCrLf + kFive + name + kCrLf +
                     QStringLiteral("Name cannot be longer than") + QStringLiteral(" 255."));
        return;
    }
    // Overflow from the name can trip this as well: 600 characters without a slash leave 345 for
    // the for text.
    if (forText.size() >= 256) {
        AlertExclaim(QStringLiteral("For:") + kCrLf + kFive + forText + kCrLf +
                     QStringLiteral("For cannot be longer than") + QStringLiteral(" 255."));
        return;
    }
    const qint32 r = FindPayee(name, forText, kind, position);
    cboPayBox->setProperty("Tag", QString::number(position));
    // Text that was not found is still accepted if there is a name and a position other than 0;
    // the caller tells the cases apart by the sign of the result.
    if (r > 0 || (!name.isEmpty() && position != 0)) {
        // The caller learns from the search itself whether the text was found.
        cboPayBox->setProperty("Result", r);
        cboPayBox->setProperty("Name", name);
        cboPayBox->setProperty("For", forText);
        // ShowPayBox decides by this tag and not by the dialog's result code, so it must be set
        // before the box closes.
        cmdPayBox[0]->setProperty("Tag", QStringLiteral("OK"));
        hide();
        done(QDialog::Accepted);
    }
}

// A picked payee is written into the fields from CurPay and then goes through PayBoxOK, the same
// way as a typed one.
void frmPayBox::PayBoxList() {
    const qint32 kind = TagOf(lblPayBox).toInt();
    qint32 position = 0;
    const qint32 r = SelectPayeeList(position, kind, cboPayBox->currentText(), txtPayFor->text());
    // Refreshed whatever the list returned, since the range may have changed while it was up.
    lblPaySetNo->setText(SetRangeCaption());
    if (r >= 1) {
        cboPayBox->setEditText(RTrim(CurPay.Pay_Name));
        txtPayFor->setText(RTrim(CurPay.Pay_For));
        PayBoxOK();
        return;
    }
    if (isVisible()) {
        // Giving focus to a widget that already has it does nothing. The detour over OK makes the
        // name field receive a fresh FocusIn, which selects its text and records it again.
        cmdPayBox[4]->setFocus();
        cboPayBox->setFocus();
    }
}

// Moves one payee on only if the entry is unchanged since NameFocused last recorded it. An edited
// entry is looked up and that payee shown without a step; an empty one shows the payee at the
// present index position. With "Adams" recorded, Page Down steps by 1, but after typing "Baker"
// over it the step is 0 from where the search lands.
void frmPayBox::PayBoxStep(qint32 step) {
    const qint32 defaultStep = step;
    const qint32 kind = TagOf(lblPayBox).toInt();
    QString name, forText;
    SplitPayBoxText(name, forText);
    // Built in the same name/for form as m_focusText, or an untouched entry would look edited.
    const QString text = forText.isEmpty() ? name : name + QLatin1Char('/') + forText;
    qint32 position = 0;
    if (text.isEmpty()) {
        step = 0;
        position = PayeePosinIdx();
    } else if (text != m_focusText) {
        qint32 in = 0;
        position = FindPayeebyName(text, in, kind);
        step = 0;
    } else {
        position = PayeePosinIdx();
    }
    // The direction asked for goes along as defaultStep even where step was set to 0.
    StepPayee(step, defaultStep, position, kind);
    cboPayBox->setEditText(RTrim(CurPay.Pay_Name));
    txtPayFor->setText(RTrim(CurPay.Pay_For));
    // Records the new payee as the unchanged text, so that the next key press steps on from it.
    NameFocused();
}

// The range is kept in SysSettings, 47 the first number and 48 the last, so it outlives the box.
void frmPayBox::UseSetNo() {
    short first = SysSettings[47], last = SysSettings[48];
    AskSetNumberRange(first, last);
    SysSettings[47] = first;
    SysSettings[48] = last;
    lblPaySetNo->setText(SetRangeCaption());
    cmdPayBox[4]->setFocus();
}

void frmPayBox::Close() {
    cmdPayBox[0]->setProperty("Tag", QStringLiteral("Cancel"));
    hide();
    done(QDialog::Rejected);
}

// Escape arrives here through QDialog; going by way of Close sets the Cancel tag.
void frmPayBox::reject() {
    Close();
}

void frmPayBox::closeEvent(QCloseEvent* event) {
    cmdPayBox[0]->setProperty("Tag", QStringLiteral("Cancel"));
    QDialog::closeEvent(event);
}

void frmPayBox::Help() {
    CallHelp(QStringLiteral("Select Payee"));
}

// Takes the baseline that PayBoxStep compares with, so it has to run after the fields are filled.
void frmPayBox::NameFocused() {
    NameEdit()->selectAll();
    const QString name = ProperByOption(LTrim(cboPayBox->currentText()));
    const QString forText = ProperByOption(LTrim(txtPayFor->text()));
    m_focusText = forText.isEmpty() ? name : name + QLatin1Char('/') + forText;
}

// Serves the watched widgets through eventFilter and the dialog through keyPressEvent; true means
// the key is used up. Keys for the whole window come first, then those of the two fields, then the
// letters on the buttons.
bool frmPayBox::HandleKey(QObject* watched, QKeyEvent* event) {
    const auto mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    const bool inName = watched == NameEdit() || watched == cboPayBox;
    const bool inFor = watched == txtPayFor;
    if (!event->text().isEmpty()) m_fnKey.Clear();
    if (ctrl && alt && key == Qt::Key_P) {
        KeyDownPrintForm(80, 6);
        return true;
    }
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        PayBoxStep(key == Qt::Key_PageUp ? -1 : 1);
        return true;
    }
    if ((key == Qt::Key_F1 || key == Qt::Key_F3) && !ctrl && !alt && !shift) {
        // The press is only noted; Help or PayBoxOK runs from eventFilter when the key comes up.
        m_fnKey.Press(key);
        return true;
    }
    // Where HomeEndJumpsField says no, the key falls through and moves the caret within the field.
    if ((key == Qt::Key_Home || key == Qt::Key_End) && HomeEndJumpsField(vb::ShiftStateOf(mods))) {
        if (key == Qt::Key_Home)
            SetFocusCbo(cboPayBox);
        else
            SetFocusTxt(txtPayFor);
        return true;
    }
    if (inName) {
        if (ctrl && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            PayBoxStep(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
        if (alt && key == Qt::Key_Down) {
            PayBoxList();
            return true;
        }
        // The arrows walk from OK to name, For and List, and are used up here so that the combo
        // box does not take them as a change of item.
        if (!ctrl && !alt && key == Qt::Key_Up) {
            cmdPayBox[4]->setFocus();
            return true;
        }
        if (!ctrl && !alt && key == Qt::Key_Down) {
            txtPayFor->setFocus();
            return true;
        }
    }
    if (inFor && !ctrl && !alt) {
        if (key == Qt::Key_Up) {
            cboPayBox->setFocus();
            return true;
        }
        if (key == Qt::Key_Down) {
            cmdPayBox[0]->setFocus();
            return true;
        }
    }
    if (inName || inFor) {
        // A full field takes no more characters unless all of it is selected.
        QLineEdit* field = inFor ? txtPayFor : NameEdit();
        const QString text = event->text();
        // Only typed characters are stopped. Pasted text can still be longer, which the length
        // tests in PayBoxOK catch.
        if (key != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint() &&
            field->text().size() >= 255 && field->selectedText().size() != field->text().size()) {
            BeepOnce();
            return true;
        }
    }
    for (int i = 0; i < 7; ++i)
        if (watched == cmdPayBox[i] && !ctrl && !alt && event->text().size() == 1) {
            // On a button the bare letter works like its Alt access key, in either case.
            switch (UCaseKeyAscii(event->text().at(0).unicode())) {
            case 'F':
                txtPayFor->setFocus();
                return true;
            case 'H':
                cmdPayBox[6]->click();
                return true;
            case 'K':
                cmdPayBox[4]->click();
                return true;
            case 'L':
                cmdPayBox[0]->click();
                return true;
            case 'N':
                cmdPayBox[3]->click();
                return true;
            case 'P':
                cmdPayBox[1]->click();
                return true;
            case 'U':
                cmdPayBox[2]->click();
                return true;
            default:
                break;
            }
        }
    return false;
}

bool frmPayBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (HandleKey(watched, static_cast<QKeyEvent*>(event))) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (m_fnKey.TakeRelease(key, [this] { Help(); }, [this] { PayBoxOK(); })) return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == NameEdit() || watched == cboPayBox) {
            SetCaptionBold(lblPayBox, true);
            NameFocused();
        } else if (watched == txtPayFor) {
            SetCaptionBold(lblPayFor, true);
            // Delayed until the event loop runs again, because a mouse click that brings the focus
            // would place the caret afterwards and drop the selection.
            QTimer::singleShot(0, txtPayFor, [this] { txtPayFor->selectAll(); });
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == NameEdit() || watched == cboPayBox) {
            SetCaptionBold(lblPayBox, false);
            NameEdit()->deselect();
        } else if (watched == txtPayFor) {
            SetCaptionBold(lblPayFor, false);
            txtPayFor->deselect();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPayBox::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(this, event)) return;
    QDialog::keyPressEvent(event);
}

// The dialog does not filter itself, so a key release that reaches it is passed on by hand to
// finish a noted F1 or F3.
void frmPayBox::keyReleaseEvent(QKeyEvent* event) {
    if (eventFilter(this, event)) return;
    QDialog::keyReleaseEvent(event);
}

// Leaves the caller's name, for text and position untouched on a cancel.
int ShowPayBox(QString& name, QString& forText, qint32 payNo, const QString& caption, qint32 kind,
               qint32& position) {
    (void)payNo;
    SetPaySearchInteractive();
    frmPayBox box;
    box.cboPayBox->setProperty("Tag", QString::number(position));
    box.cboPayBox->setEditText(RTrim(name));
    box.txtPayFor->setText(RTrim(forText));
    box.setWindowTitle(caption);
    box.SetKind(kind);
    if (SysSettings[47] > 0) box.lblPaySetNo->setText(SetRangeCaption());
    box.exec();
    const bool ok = box.cmdPayBox[0]->property("Tag").toString() == QLatin1String("OK");
    if (!ok) return 0;
    // This is the search result, not the position tag that was handed in above.
    position = box.cboPayBox->property("Result").toInt();
    name = box.cboPayBox->property("Name").toString();
    forText = box.cboPayBox->property("For").toString();
    return 1;
}

} // namespace mv
