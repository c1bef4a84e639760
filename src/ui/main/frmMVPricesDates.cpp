// The file window's date boxes, their scroll bars and the window's keys.
#include "ui/main/frmMVPrices.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_clock.h"
#include "shell/date_texts.h"
#include "shell/forms.h"
#include "ui/main/file_window_parts.h"
#include "ui/toolkit/calendar_picker.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace mv {

bool frmMVPrices::ValidateDateBox(QString& text, int box) {
    Q_UNUSED(box);
    // "*" (a file name without a date) is no date: the box is empty.
    if (text.trimmed() == QLatin1String("*")) {
        text.clear();
        return true;
    }
    QString t = text;
    if (ValidateMonDY(t)) {
        text = t.trimmed().isEmpty() ? QString() : t;
        return true;
    }
    return false;
}

// ---- Date boxes and scroll bars

void frmMVPrices::DateChange(int box) {
    QLineEdit* t = txtMVPrices[size_t(box)];
    if (!m_keepFileLabel) ShowDateFileName(box, DateToMMDDYY(t->text()));
    if (box == 0) {
        // In the price program Load asks for an empty valuation date (as the toolbar's and the
        // menu's Load do), so its button stays usable.
        cmdMVPrices[4]->setEnabled(IsPriceMode() || !t->text().trimmed().isEmpty());
    } else {
        const bool shown = !t->text().trimmed().isEmpty();
        lblMVPrices[3]->setVisible(shown);
        lblFileName[1]->setVisible(shown);
    }
}

void frmMVPrices::DateGotFocus(int box, Qt::FocusReason reason) {
    QLineEdit* t = txtMVPrices[size_t(box)];
    CurDateBox = box;
    // Back from another program to a date being typed: it is still being typed, as it was left.
    if (reason != Qt::ActiveWindowFocusReason || !m_dateTyped[size_t(box)]) {
        t->selectAll();
        TakeDateBaseline();
    }
    SetCaptionBold(lblMVPrices[size_t(box)], true);
    // In the box Ctrl+A and Ctrl+X select and cut its text: the menu does not offer them as
    // Load and Close meanwhile.
    mnuFileLoad->setShortcut(QKeySequence());
    mnuFileClose->setShortcut(QKeySequence());
}

void frmMVPrices::TakeDateBaseline() {
    m_dateTyped[size_t(CurDateBox)] = false;
    SavedDateText = txtMVPrices[size_t(CurDateBox)]->text();
    m_savedFileLabel = lblFileName[size_t(CurDateBox)]->text();
}

void frmMVPrices::RefuseTypedDate(int box) {
    // The text and the file shown go back to what they were; the file is not changed.
    m_keepFileLabel = true;
    txtMVPrices[size_t(box)]->setText(SavedDateText);
    m_keepFileLabel = false;
    m_dateTyped[size_t(box)] = false;
    lblFileName[size_t(box)]->setText(m_savedFileLabel);
    if (box == 0) cmdMVPrices[4]->setEnabled(IsPriceMode() || !SavedDateText.trimmed().isEmpty());
}

bool frmMVPrices::CheckTypedDate() {
    if (m_unloaded) return true;
    // The other box holds a date not yet checked when its leaving was refused by the box being
    // worked in (its keys came meanwhile): it is checked too, and kept as typed when refused.
    const int other = 1 - CurDateBox;
    if (m_dateTyped[size_t(other)]) {
        QLineEdit* t = txtMVPrices[size_t(other)];
        QString text = t->text();
        if (!ValidateDateBox(text, other)) {
            if (isActiveWindow()) t->setFocus();
            return false;
        }
        if (text != t->text()) t->setText(text);
        m_dateTyped[size_t(other)] = false;
    }
    const int box = CurDateBox;
    if (!m_dateTyped[size_t(box)]) return true;
    QLineEdit* t = txtMVPrices[size_t(box)];
    QString text = t->text();
    if (!ValidateDateBox(text, box)) {
        RefuseTypedDate(box);
        if (isActiveWindow()) t->setFocus();
        return false;
    }
    if (text != t->text()) t->setText(text);
    TakeDateBaseline();
    return true;
}

void frmMVPrices::DateLostFocus(int box, Qt::FocusReason reason) {
    QLineEdit* t = txtMVPrices[size_t(box)];
    t->deselect();
    mnuFileLoad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuFileClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    // A window that is closing checks no date: the load step has already taken it. A switch to
    // another program leaves the date being typed as it is, to be checked when the user ends it.
    if (m_unloaded || !isVisible() || reason == Qt::ActiveWindowFocusReason) {
        SetCaptionBold(lblMVPrices[size_t(box)], false);
        return;
    }
    if (t->text() != SavedDateText) {
        QString text = t->text();
        if (ValidateDateBox(text, box)) {
            if (text != t->text()) t->setText(text);
            m_dateTyped[size_t(box)] = false;
        } else {
            // The button clicked to leave the box does not act on the refused date: its
            // click is dropped (the box's old date is back, not the one the user meant).
            if (reason == Qt::MouseFocusReason)
                m_refusedPress = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            RefuseTypedDate(box);
            if (isActiveWindow()) t->setFocus();
        }
    } else {
        m_dateTyped[size_t(box)] = false;
    }
    SetCaptionBold(lblMVPrices[size_t(box)], false);
}

bool frmMVPrices::DateKeyDown(int box, int key, Qt::KeyboardModifiers mods) {
    QLineEdit* t = txtMVPrices[size_t(box)];
    if (key == Qt::Key_Escape) {
        if (t->text() != SavedDateText) {
            t->setText(SavedDateText);
            m_dateTyped[size_t(box)] = false;
            return true;
        }
        return false;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        // Enter loads the date typed, as Load does; the date is checked as on leaving the box.
        if (t->text() != SavedDateText) {
            QString text = t->text();
            if (!ValidateDateBox(text, box)) {
                RefuseTypedDate(box);
                return true;
            }
            if (text != t->text()) t->setText(text);
            TakeDateBaseline();
        }
        if (cmdMVPrices[4]->isEnabled()) cmdMVPrices[4]->click();
        return true;
    }
    if (key == Qt::Key_Up) {
        (box == 0 ? cmdMVPrices[2] : cmdMVPrices[1])->setFocus();
        return true;
    }
    if (key == Qt::Key_Down) {
        if (mods & Qt::AltModifier)
            CalendarForDate(box);
        else if (!(mods & Qt::ControlModifier))
            (box == 0 ? cmdMVPrices[1] : cmdMVPrices[2])->setFocus();
        return true;
    }
    return WindowKey(key, mods);
}

void frmMVPrices::ScrollChange(int box, int value) {
    if (m_scrolling) return;
    QLineEdit* t = txtMVPrices[size_t(box)];
    const QString text = t->text().trimmed().isEmpty() ? MonDYText(vb::Now().date()) : t->text();
    const auto d = SystemParseDate(text);
    if (!d) {
        vb::MsgBox(lblMVPrices[size_t(box)]->text() + QStringLiteral(" must be a valid date ") + t->text(),
                   vb::vbOKOnly);
        m_scrolling = true;
        vsbDate[size_t(box)]->setValue(int(ScrollValues[size_t(box)]));
        m_scrolling = false;
    } else {
        const int step = value > ScrollValues[size_t(box)] ? -1 : 1;
        t->setText(MonDYText(d->addDays(step)));
        ScrollValues[size_t(box)] = value;
    }
    t->setFocus();
}

void frmMVPrices::CalendarForDate(int box) {
    CalendarForTextBox(txtMVPrices[size_t(box)]);
}

// ---- Keys and mouse

bool frmMVPrices::WindowKey(int key, Qt::KeyboardModifiers mods) {
    if (key == Qt::Key_F1 && !(mods & (Qt::AltModifier | Qt::ControlModifier))) {
        ShowWindowHelp();
        return true;
    }
    if (mods == Qt::AltModifier) {
        if (key == Qt::Key_A) {
            LoadByDate();
            return true;
        }
        if (key == Qt::Key_C) {
            mnuFileClose_Click();
            return true;
        }
        if (key == Qt::Key_L) {
            CalendarForDate(CurDateBox);
            return true;
        }
    }
    return false;
}

bool frmMVPrices::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 2; ++i) {
        if (watched == lblMVPrices[size_t(i)] && event->type() == QEvent::MouseButtonRelease) {
            CalendarForDate(i);
            return true;
        }
    }
    if (watched == imgMVPrices && event->type() == QEvent::MouseButtonRelease) {
        mnuHelpAbout_Click();
        return true;
    }
    const auto type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const int key = e->key();
        const auto mods = e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
        const bool windowKey = key == Qt::Key_F1 || (mods == Qt::AltModifier && (key == Qt::Key_A || key == Qt::Key_C ||
                                                                                 key == Qt::Key_L));
        int box = -1;
        for (int i = 0; i < 2; ++i)
            if (watched == txtMVPrices[size_t(i)]) box = i;
        // In a date box the text's editing keys (select all, cut, copy, paste, undo) act on its
        // text, not on the menu items that share them (Ctrl+A is Load, Ctrl+X Close).
        const bool editingKey = box >= 0 && (e->matches(QKeySequence::SelectAll) || e->matches(QKeySequence::Cut) ||
                                             e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
                                             e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo));
        if (type == QEvent::ShortcutOverride) {
            // The window's keys come before the controls' access keys; the other menu
            // shortcuts (Ctrl+O, Ctrl+S, Ctrl+L) before the date box's keys.
            if (windowKey || editingKey) {
                e->accept();
                return windowKey;
            }
            if (box >= 0 && mods == Qt::ControlModifier &&
                (key == Qt::Key_O || key == Qt::Key_S || key == Qt::Key_L)) {
                e->ignore();
                return true;
            }
            return false;
        }
        if (editingKey) return false;
        if (box >= 0) {
            if (DateKeyDown(box, key, mods)) return true;
            // Escape with the box's text as it was closes the window.
            if (key == Qt::Key_Escape) return false;
            const QString text = e->text();
            if (text.size() == 1) {
                int ascii = text.at(0).unicode();
                DateKeyPress(ascii, txtMVPrices[size_t(box)]);
                if (ascii == 0) return true;
            }
            return false;
        }
        if (WindowKey(key, mods)) return true;
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (watched != txtMVPrices[size_t(i)]) continue;
        // A menu or a pop-up over the window takes the focus for a moment only: the box is
        // still where the user works (its date is checked by the command chosen there).
        if ((type == QEvent::FocusIn || type == QEvent::FocusOut) &&
            static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            continue;
        if (type == QEvent::FocusIn) DateGotFocus(i, static_cast<QFocusEvent*>(event)->reason());
        if (type == QEvent::FocusOut) DateLostFocus(i, static_cast<QFocusEvent*>(event)->reason());
    }
    return QDialog::eventFilter(watched, event);
}
} // namespace mv
