/*
 * Asks for a security symbol in a modal dialog whose combo box and scroll bar show the same place
 * in one list. EnterSym puts the text in, runs the window and takes the text back when the tag
 * says OK. The list stays empty until a command or key first needs it and calls LoadListOnce. Box
 * and bar each update the other, and the shared flag m_syncing keeps a change from bouncing back.
 * Keys typed in the box go through eventFilter first, those on the buttons through keyPressEvent.
 */
#include "ui/main/frmEnterSym.h"

#include "engine/holdings/symbol_file.h"
#include "shell/forms.h"
#include "shell/hourglass.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/text_combo.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <vector>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Enter Symbol");

std::function<void(const QString&)>& HelpHandler() {
    // One handler serves all windows and is created on first use, so SetHelpHandler can be called
    // before a window exists.
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

void LoadSymbolCombo(QComboBox* cbo) {
    std::vector<QString> list;
    int count = 1;
    ReadSymbolFile(list, count);
    cbo->clear();
    HourglassOn();
    QStringList items;
    // Entry 0 is passed over and count is one past the last: a count of 4 gives entries 1 to 3,
    // and a count left at 1 gives none.
    for (int i = 1; i < count && i < int(list.size()); ++i)
        items << list[i];
    // The list is sorted, as the symbol field's list always is.
    items.sort(Qt::CaseInsensitive);
    // Qt selects the first entry when an empty box is filled, and an index of -1 clears the text,
    // so the text is taken before and set again last. The search ignores case: "ibm" selects IBM
    // and still reads "ibm".
    const QString text = cbo->currentText();
    cbo->addItems(items);
    cbo->setCurrentIndex(cbo->findText(text, Qt::MatchFixedString));
    cbo->setEditText(text);
    HourglassOff();
}

frmEnterSym::frmEnterSym(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEnterSym"));
    setWindowTitle(QStringLiteral("Enter Symbol"));
    lblSym = new QLabel(QStringLiteral(" &Symbol:"), this);
    lblSym->setObjectName(QStringLiteral("lblSym"));
    cboSym = NewTextCombo(this, QStringLiteral("cboSym"), lblSym);
    cboSym->setMaxVisibleItems(15); // about 300 pixels of list
    vsbSym = new QScrollBar(Qt::Vertical, this);
    vsbSym->setObjectName(QStringLiteral("vsbSym"));
    vsbSym->setRange(0, 0);
    const char* captions[] = {"&List", "O&K ", "Cancel", "&Help"};
    auto* buttons = new QHBoxLayout;
    NewCommandButtons(this, cmdSym, QStringLiteral("cmdSym"), captions, 0);
    for (QPushButton* button : cmdSym)
        buttons->addWidget(button);
    cmdSym[1]->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblSym, 0, 0);
    grid->addWidget(cboSym, 0, 1);
    grid->addWidget(vsbSym, 0, 2);
    grid->addLayout(buttons, 1, 0, 1, 3);

    connect(cmdSym[0], &QPushButton::clicked, this, [this] {
        cboSym->setFocus();
        LoadListOnce();
        cboSym->showPopup();
    });
    connect(cmdSym[1], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("OK")); });
    connect(cmdSym[2], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Cancel")); });
    connect(cmdSym[3], &QPushButton::clicked, this, [this] {
        Help();
        cmdSym[1]->setFocus();
    });
    connect(cboSym, &QComboBox::editTextChanged, this, [this] {
        if (!m_syncing) SetVsbfromCbo(vsbSym, cboSym);
    });
    connect(vsbSym, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_syncing || cboSym->count() == 0) return;
        // Selecting an entry changes the text, and without the flag that change would call
        // SetVsbfromCbo in the middle of this handler.
        m_syncing = true;
        cboSym->setCurrentIndex(qBound(0, value, cboSym->count() - 1));
        m_syncing = false;
    });
    cboSym->installEventFilter(this);
    if (cboSym->lineEdit()) cboSym->lineEdit()->installEventFilter(this);
    InstallFocusFeedback(this, {cmdSym[0], cmdSym[1], cmdSym[2], cmdSym[3]});
    LoadFormPosition(kSection, this, false, true);
    cmdSym[1]->setProperty("Tag", QString());
}

frmEnterSym::~frmEnterSym() = default;

void frmEnterSym::SetHelpHandler(std::function<void(const QString& topic)> handler) {
    HelpHandler() = std::move(handler);
}

void frmEnterSym::Help() {
    if (HelpHandler()) HelpHandler()(windowTitle());
}

void frmEnterSym::Answer(const QString& tag) {
    cmdSym[1]->setProperty("Tag", tag);
    SaveFormPosition(kSection, this);
    hide();
    done(tag == QStringLiteral("OK") ? QDialog::Accepted : QDialog::Rejected);
}

void frmEnterSym::closeEvent(QCloseEvent* event) {
    // An empty tag means no answer was given yet; one already given is not overwritten.
    if (cmdSym[1]->property("Tag").toString().isEmpty())
        cmdSym[1]->setProperty("Tag", QStringLiteral("Cancel"));
    SaveFormPosition(kSection, this);
    QDialog::closeEvent(event);
}

void frmEnterSym::LoadListOnce() {
    if (m_listLoaded) return;
    // Filling the box changes its text. The flag keeps the bar still until its range fits the
    // list, 0 to 39 for 40 entries; one call then sets its place.
    m_syncing = true;
    LoadSymbolCombo(cboSym);
    vsbSym->setMinimum(0);
    vsbSym->setMaximum(qMax(0, cboSym->count() - 1));
    m_syncing = false;
    SetVsbfromCbo(vsbSym, cboSym);
    // Set even when the file gave no entries, so it is not read again for this window.
    m_listLoaded = true;
}

int frmEnterSym::VsbValuefromcbo(QComboBox* cbo) {
    // -1 for a text the list does not hold: it is no entry's place, so typing it never selects
    // the whole text (the next key would replace it) as an entry already at the bar's place does.
    return cbo->findText(cbo->currentText(), Qt::MatchFixedString);
}

void frmEnterSym::SetVsbfromCbo(QScrollBar* vsb, QComboBox* cbo) {
    // The flag ends up false whatever it was before, so a caller that holds it must release it
    // first, as LoadListOnce does.
    m_syncing = true;
    if (cbo->count() == 0) {
        vsb->setValue(vsb->minimum());
    } else {
        const int value = VsbValuefromcbo(cbo);
        if (value == vsb->value()) {
            if (cbo->lineEdit()) cbo->lineEdit()->selectAll();
        } else {
            vsb->setValue(qBound(vsb->minimum(), value, vsb->maximum()));
        }
    }
    m_syncing = false;
}

bool frmEnterSym::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == cboSym || watched == cboSym->lineEdit())) {
        SetCaptionBold(lblSym, true);
        SetVsbfromCbo(vsbSym, cboSym);
    } else if (event->type() == QEvent::FocusOut && (watched == cboSym || watched == cboSym->lineEdit())) {
        SetCaptionBold(lblSym, false);
    }
    if (event->type() != QEvent::KeyPress || (watched != cboSym && watched != cboSym->lineEdit()))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool alt = key->modifiers() & Qt::AltModifier;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt) {
            // Returning false lets the box handle the key itself, and Alt+Down then opens a list
            // that is already filled.
            LoadListOnce();
            return false;
        }
        LoadListOnce();
        if (cboSym->count() > 0) {
            const int step = key->key() == Qt::Key_Up ? -1 : 1;
            const int current = cboSym->findText(cboSym->currentText(), Qt::MatchFixedString);
            // An unlisted text goes to the first entry, whichever arrow is pressed. In a list of
            // 40, Down at 39 gives 40 and is held at 39; Up at 0 stays at 0.
            const int next = qBound(0, current < 0 ? 0 : current + step, cboSym->count() - 1);
            cboSym->setCurrentIndex(next);
        }
        // The new text has already moved the bar through its handler, so this call finds them
        // equal and selects the whole text; the next key typed replaces it.
        SetVsbfromCbo(vsbSym, cboSym);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!ctrl) break;
        LoadListOnce();
        if (cboSym->count() == 0) return false;
        if (key->key() == Qt::Key_Home) {
            cboSym->setCurrentIndex(0);
            vsbSym->setValue(vsbSym->minimum());
        } else {
            cboSym->setCurrentIndex(cboSym->count() - 1);
            vsbSym->setValue(vsbSym->maximum());
        }
        return true;
    case Qt::Key_V:
        if (!ctrl) break;
        {
            // The list is emptied; a pasted block becomes one comma-separated line.
            cboSym->clear();
            QString text = QApplication::clipboard()->text();
            // Lines IBM and GE, each ended by a line break, become "IBM,GE,"; the one trailing
            // comma is then cut to give "IBM,GE".
            text.replace(QStringLiteral("\r\n"), QStringLiteral(","));
            text.replace(QChar('\t'), QChar(','));
            if (text.endsWith(QChar(','))) text.chop(1);
            cboSym->setEditText(text);
        }
        return true;
    case Qt::Key_F1:
        if (key->modifiers() == Qt::NoModifier) {
            Help();
            return true;
        }
        break;
    case Qt::Key_F3:
        if (key->modifiers() == Qt::NoModifier) {
            Answer(QStringLiteral("OK"));
            return true;
        }
        break;
    default:
        break;
    }
    const QString text = key->text();
    // Only text with a lower-case letter is replaced: "a" is swallowed and "A" inserted over any
    // selection, while digits and capitals take the normal way.
    if (!ctrl && !alt && !text.isEmpty() && text.at(0).isPrint() && text != text.toUpper()) {
        if (auto* edit = cboSym->lineEdit()) edit->insert(text.toUpper());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmEnterSym::keyPressEvent(QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_F1) return Help();
    if (plain && event->key() == Qt::Key_F3) return Answer(QStringLiteral("OK"));
    if (event->key() == Qt::Key_Escape) return Answer(QStringLiteral("Cancel"));
    QWidget* focus = focusWidget();
    const bool onButton = std::find(cmdSym.begin(), cmdSym.end(), focus) != cmdSym.end();
    // Plain letters act as commands only while a button has the focus; in the box they are part of
    // the symbol.
    if (onButton && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString letter = event->text().toUpper();
        if (letter == QStringLiteral("S")) return cboSym->setFocus();
        if (letter == QStringLiteral("H")) return Help();
        if (letter == QStringLiteral("L")) return cmdSym[0]->click();
    }
    QDialog::keyPressEvent(event);
}

bool EnterSym(QString& symbol) {
    frmEnterSym window;
    window.cboSym->setEditText(symbol);
    window.exec();
    if (window.cmdSym[1]->property("Tag").toString() == QStringLiteral("OK")) {
        // The text is not checked against the list, so a pasted "IBM,GE" comes back as one string.
        symbol = window.cboSym->currentText();
        return true;
    }
    return false;
}

} // namespace mv
