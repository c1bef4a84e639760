/*
 * Runs a modal dialog that either keeps all periods open or closes them through a chosen year and
 * month. EditClosedPeriod drives it: it settles the right to change, fills the window with
 * SetTexts, waits in exec and copies the answer back with ReadAnswer after OK. Tag properties hold
 * what the controls' texts cannot: the unmarked month captions, the year to restore on Escape and
 * how the window was left. Keys pass eventFilter before the focused control sees them, and what no
 * control takes ends in keyPressEvent.
 */
#include "ui/main/frmClosedMonths.h"

#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/text_combo.h"
#include "users/user_profiles.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Set Closed Period");
const QString kClosed = QStringLiteral("  (Closed)");

// The character after the "&" of a caption, upper-cased.
QChar Accelerator(const QString& caption) {
    // Gives K for "O&K". A caption without "&", or with nothing after it, gives a null QChar,
    // which eventFilter tests for before comparing.
    const int at = caption.indexOf(QChar('&'));
    return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toUpper() : QChar();
}

} // namespace

frmClosedMonths::frmClosedMonths(bool canChange, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmClosedMonths"));
    setWindowTitle(QStringLiteral("Set Closed Period"));
    // Radio buttons under one parent exclude each other, so these two hang on the dialog and the
    // months on fraMth: picking a month leaves this choice alone.
    optOpenClosed[1] = new QRadioButton(QStringLiteral("Keep All &Periods Open"), this);
    optOpenClosed[2] = new QRadioButton(QStringLiteral("&Close Periods Through:"), this);
    for (int i = 1; i <= 2; ++i)
        optOpenClosed[i]->setObjectName(QStringLiteral("optOpenClosed_%1").arg(i));
    fraMth = new QGroupBox(this);
    fraMth->setObjectName(QStringLiteral("fraMth"));
    lblYear = new QLabel(QStringLiteral("Y&ear:"), fraMth);
    lblYear->setObjectName(QStringLiteral("lblYear"));
    cboYear = NewTextCombo(fraMth, QStringLiteral("cboYear"), lblYear);
    vsbYear = new QScrollBar(Qt::Vertical, fraMth);
    vsbYear->setObjectName(QStringLiteral("vsbYear"));
    auto* frameLayout = new QGridLayout(fraMth);
    frameLayout->addWidget(lblYear, 0, 0);
    frameLayout->addWidget(cboYear, 0, 1);
    frameLayout->addWidget(vsbYear, 0, 2);
    auto* months = new QButtonGroup(this);
    for (int i = 1; i <= 12; ++i) {
        optMth[i] = new QRadioButton(fraMth);
        optMth[i]->setObjectName(QStringLiteral("optMth_%1").arg(i));
        months->addButton(optMth[i], i);
        frameLayout->addWidget(optMth[i], i, 0, 1, 3);
        connect(optMth[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) RelabelMonths(i);
        });
        optMth[i]->installEventFilter(this);
    }
    auto* buttons = new QHBoxLayout;
    const char* captions[] = {nullptr, "O&K", "Cancel", "&Help"};
    NewCommandButtons(this, cmdClosedMonths, QStringLiteral("cmdClosedMonths"), captions, 1);
    for (int i = 1; i <= 3; ++i)
        buttons->addWidget(cmdClosedMonths[i]);
    cmdClosedMonths[1]->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(optOpenClosed[1]);
    layout->addWidget(optOpenClosed[2]);
    layout->addWidget(fraMth);
    layout->addLayout(buttons);

    connect(cmdClosedMonths[1], &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdClosedMonths[2], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(optOpenClosed[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on) EnableMonths(false);
    });
    connect(optOpenClosed[2], &QRadioButton::toggled, this, [this](bool on) {
        if (on) EnableMonths(m_editable);
    });
    connect(vsbYear, &QScrollBar::valueChanged, this, [this](int value) { StepYear(value); });
    cboYear->installEventFilter(this);
    if (cboYear->lineEdit()) cboYear->lineEdit()->installEventFilter(this);
    for (QWidget* w : {static_cast<QWidget*>(optOpenClosed[1]), static_cast<QWidget*>(optOpenClosed[2]),
                       static_cast<QWidget*>(cmdClosedMonths[1]), static_cast<QWidget*>(cmdClosedMonths[2]),
                       static_cast<QWidget*>(cmdClosedMonths[3])})
        w->installEventFilter(this);
    InstallFocusFeedback(this, {cmdClosedMonths[1], cmdClosedMonths[2], cmdClosedMonths[3]});

    LoadFormPosition(kSection, this, false, true);
    // Must be settled before SetTexts runs, which decides by it whether the months may be enabled.
    m_editable = canChange;
    if (!canChange) {
        // With the button off, the OK method returns at once even when F3 or K calls it, so
        // without the right the window can only be cancelled.
        cmdClosedMonths[1]->setEnabled(false);
        optOpenClosed[1]->setEnabled(false);
        optOpenClosed[2]->setEnabled(false);
        for (int i = 1; i <= 12; ++i)
            optMth[i]->setEnabled(false);
        cboYear->setEnabled(false);
        lblYear->setEnabled(false);
    }
}

frmClosedMonths::~frmClosedMonths() {
    SaveFormPosition(kSection, this);
}

void frmClosedMonths::EnableMonths(bool on) {
    // In Qt a control disabled by its own call stays disabled when its parent is enabled again, so
    // frame and controls are switched together. The scroll bar follows the frame alone.
    fraMth->setEnabled(on);
    for (int i = 1; i <= 12; ++i)
        optMth[i]->setEnabled(on);
    cboYear->setEnabled(on);
    lblYear->setEnabled(on);
}

// Rebuilds each caption from the plain text in its Tag, so marks never pile up: with chosen 3,
// months 1 to 3 are marked and 4 to 12 lose the mark. SetTexts has to store the tags first.
void frmClosedMonths::RelabelMonths(int chosen) {
    for (int i = 1; i <= 12; ++i) {
        const QString plain = optMth[i]->property("Tag").toString();
        optMth[i]->setText(i <= chosen ? plain.trimmed() + kClosed : plain);
    }
}

void frmClosedMonths::SetTexts(const ClosedPeriodChoice& choice) {
    cboYear->clear();
    cboYear->addItems(choice.years);
    cboYear->setEditText(choice.yearText);
    cboYear->setProperty("Tag", choice.yearText);
    const int index = choice.years.indexOf(choice.yearText);
    // Unblocked, these calls could reach StepYear, which changes the year and takes the focus.
    // Since that handler is skipped, m_lastVsb is updated by hand below. Five years give the range
    // 0 to 4; an unlisted year puts the bar at 0.
    vsbYear->blockSignals(true);
    vsbYear->setRange(0, qMax(0, int(choice.years.size()) - 1));
    vsbYear->setValue(qMax(0, index));
    vsbYear->blockSignals(false);
    m_lastVsb = vsbYear->value();
    for (int i = 1; i <= 12; ++i) {
        optMth[i]->setProperty("Tag", choice.monthTexts[i]);
        optMth[i]->setText(choice.monthTexts[i]);
    }
    optOpenClosed[choice.closeThrough ? 2 : 1]->setChecked(true);
    EnableMonths(choice.closeThrough && m_editable);
    // Comes after the tags are stored, since checking a month runs RelabelMonths, which reads
    // them.
    if (choice.month >= 1 && choice.month <= 12) optMth[choice.month]->setChecked(true);
}

void frmClosedMonths::ReadAnswer(ClosedPeriodChoice& choice) const {
    choice.closeThrough = optOpenClosed[2]->isChecked();
    choice.yearText = cboYear->currentText();
    // Stays 0 when no month is checked, which OK accepts only while the second option is off.
    choice.month = 0;
    for (int i = 1; i <= 12; ++i)
        if (optMth[i]->isChecked()) choice.month = i;
}

void frmClosedMonths::OK() {
    if (!cmdClosedMonths[1]->isEnabled()) return;
    if (optOpenClosed[2]->isChecked()) {
        if (vb::Val(cboYear->currentText()) == 0) {
            vb::MsgBox(QStringLiteral("No year selected.\r\n\r\nSelect closed year."), vb::vbOKOnly);
            if (cboYear->count() > 0) cboYear->setCurrentIndex(0);
            if (cboYear->count() > 0) cboYear->setEditText(cboYear->itemText(0));
            cboYear->setFocus();
            return;
        }
        bool any = false;
        for (int i = 1; i <= 12; ++i)
            any = any || optMth[i]->isChecked();
        if (!any) {
            vb::MsgBox(QStringLiteral("No month selected.\r\n\r\nSelect closed month."), vb::vbOKOnly);
            optMth[1]->setFocus();
            return;
        }
    }
    // EditClosedPeriod goes by this tag and not by the result of exec, so it is written before
    // done ends the wait.
    cmdClosedMonths[1]->setProperty("Tag", QStringLiteral("False"));
    hide();
    done(QDialog::Accepted);
}

void frmClosedMonths::Cancel() {
    cmdClosedMonths[1]->setProperty("Tag", QStringLiteral("True"));
    hide();
    done(QDialog::Rejected);
}

// Takes only the direction from the bar; the place in the list comes from the text. With item 1
// shown, a move from 1 to 2 shows item 2, and at either end the year stays. An unlisted year has
// index -1, so a step up shows the first item and a step down changes nothing.
void frmClosedMonths::StepYear(int value) {
    int index = cboYear->findText(cboYear->currentText());
    const int last = cboYear->count() - 1;
    if (value > m_lastVsb) {
        if (index < last) ++index;
    } else if (index >= 1) {
        --index;
    }
    if (index >= 0 && index <= last) cboYear->setEditText(cboYear->itemText(index));
    m_lastVsb = value;
    cboYear->setFocus();
}

bool frmClosedMonths::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool inYear = watched == cboYear || watched == cboYear->lineEdit();
    if (inYear) {
        // The first Escape undoes an edit of the year. Once the text equals the stored one the key
        // is passed on, and keyPressEvent makes it a Cancel.
        if (key->key() == Qt::Key_Escape) {
            const QString tag = cboYear->property("Tag").toString();
            if (cboYear->currentText() != tag) {
                cboYear->setEditText(tag);
                return true;
            }
            return QDialog::eventFilter(watched, event);
        }
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
            (key->modifiers() & Qt::ControlModifier))
            return QDialog::eventFilter(watched, event);
        const QChar c = text.at(0);
        // On a US keyboard these are the plain and shifted characters of four keys, so Shift makes
        // no difference: 2024 becomes 2025 with "+" or "=" and 2023 with "-". The step is not
        // bound to the listed years.
        if (QStringLiteral("+.=>").contains(c) || QStringLiteral(",-<_").contains(c)) {
            const int step = QStringLiteral("+.=>").contains(c) ? 1 : -1;
            cboYear->setEditText(QString::number(int(vb::Val(cboYear->currentText())) + step));
            return true;
        }
        if (c.isDigit()) {
            const QLineEdit* edit = cboYear->lineEdit();
            const int digits = int(cboYear->currentText().count(QRegularExpression(QStringLiteral("\\d"))));
            // After 2024 a fifth digit is refused, unless text is selected, which the digit would
            // replace.
            if (digits >= 4 && !(edit && edit->hasSelectedText())) {
                QApplication::beep();
                return true;
            }
            return QDialog::eventFilter(watched, event);
        }
        if (c == QChar(' ') || c == QChar('\b')) return QDialog::eventFilter(watched, event);
        QApplication::beep();
        return true;
    }
    // Letters on buttons, options and months.
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !key->text().isEmpty()) {
        const QChar c = key->text().at(0).toUpper();
        // Months are tried first, so a month whose letter is C, T, E or K takes that key from the
        // commands below. The key moves the focus without checking the month.
        for (int i = 1; i <= 12; ++i)
            if (!Accelerator(optMth[i]->text()).isNull() && Accelerator(optMth[i]->text()) == c) {
                optMth[i]->setFocus();
                return true;
            }
        if (c == QChar('C')) return optOpenClosed[2]->setFocus(), true;
        if (c == QChar('T')) return optOpenClosed[1]->setFocus(), true;
        if (c == QChar('E')) return true;
        if (c == QChar('K')) return OK(), true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmClosedMonths::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F3) return OK();
        if (event->key() == Qt::Key_Home && optMth[1]->isEnabled()) return optMth[1]->setFocus();
        if (event->key() == Qt::Key_End && optMth[12]->isEnabled()) return optMth[12]->setFocus();
    }
    // Handled here because QDialog's own Escape would close the window without setting the tag.
    if (event->key() == Qt::Key_Escape) return Cancel();
    QDialog::keyPressEvent(event);
}

bool EditClosedPeriod(ClosedPeriodChoice& choice) {
    // Closing periods is the signed-on user's Change right of function 209.
    choice.canChange = choice.canChange && !NoPermission(CurUserChangeCol(), 209);
    frmClosedMonths window(choice.canChange);
    window.SetTexts(choice);
    window.exec();
    // Closing from the title bar never sets "False", so it counts as a cancel.
    if (window.cmdClosedMonths[1]->property("Tag").toString() != QStringLiteral("False")) return false;
    window.ReadAnswer(choice);
    return true;
}

} // namespace mv
