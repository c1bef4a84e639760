// The toolkit dialogs: selection list, option chooser, edit box, calendar, Find and Replace.
#include "gallery.h"

#include "shell/forms.h"
#include "shell/frmAlertB3.h"
#include "ui/toolkit/MhCal.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/frmEditBox.h"
#include "ui/toolkit/frmFind.h"
#include "ui/toolkit/frmListbox.h"
#include "ui/toolkit/frmOptionBox.h"
#include "ui/toolkit/frmReplace.h"
#include "ui/toolkit/option_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

// Each shot builds one toolkit dialog on the heap, fills its public widgets directly with fixed
// data and returns the pointer, so no caller code runs behind the dialogs. The shots share no
// helper here; the calendar alone takes its input from globals. Sizes given to MoveForm are
// counted in character cells, 120 units to a column and 240 to a line, while setGeometry and
// resize work in pixels.
GALLERY_SHOT(frmListbox, "frmListbox") {
    auto* w = new mv::frmListbox();
    mv::MoveForm(w, 0, 0, (40 + 6) * 120.0, 12 * 240.0);
    w->setWindowTitle(QStringLiteral("Select Broker"));
    for (const char* name : {"Ameritrade", "Charles Schwab", "E*Trade", "Fidelity Investments", "Merrill Lynch",
                             "Scottrade", "Smith Barney", "Vanguard"})
        w->lstListBox->addItem(QString::fromLatin1(name));
    // Rows count from 0, so 3 picks the fourth name. The selection has to follow the loop, because
    // an empty list has no row to select.
    w->lstListBox->setCurrentRow(3);
    return w;
}

GALLERY_SHOT(frmOptionBox, "frmOptionBox") {
    auto* w = new mv::frmOptionBox();
    const char* classes[] = {"Asset", "Liability", "Equity", "Income", "Expense"};
    // One hot-key position per caption, in the order of classes. Equity and Expense begin with the
    // same letter; their different positions, 2 and 1, keep them from claiming the same key.
    const int hot[] = {1, 1, 2, 1, 1};
    w->setWindowTitle(QStringLiteral("Select Class"));
    mv::MoveForm(w, 0, 0, 30 * 120.0 + 240, 10 * 240.0);
    // The form carries buttons 0 to 20. Those from 5 up have no caption here and are hidden.
    for (int i = 0; i < 21; ++i)
        w->optButton[i]->setVisible(i < 5);
    for (int i = 0; i < 5; ++i) {
        w->optButton[i]->setText(mv::HotKeyCaption(QString::fromLatin1(classes[i]), hot[i]));
        // Both distances use the 120-unit column: an indent of 8 columns is 960 and a width of 30
        // columns is 3600. They are only recorded on the button; this loop does not move it.
        w->optButton[i]->setProperty("mvIndent", 8 * 120);
        w->optButton[i]->setProperty("mvWidth", 30 * 120);
    }
    w->optButton[2]->setChecked(true);
    w->resize(w->size());
    return w;
}

GALLERY_SHOT(frmEditBox, "frmEditBox") {
    auto* w = new mv::frmEditBox();
    w->setWindowTitle(QStringLiteral("Use Set Number"));
    // The height allows 480 for each of the two pairs plus 1455 for the rest of the form, 2415 in
    // all.
    mv::MoveForm(w, 5400, 0, 3960, 2 * 480 + 1455);
    const char* prompts[] = {"&From Set#:", "  &To Set#:"};
    const char* values[] = {"1", "12"};
    for (int i = 0; i < 2; ++i) {
        // Pair 0 is already there after construction. Pair 1 must be added before its label and
        // field are touched below.
        if (i > 0) w->AddPair(i);
        // Placed as the payee windows place their pairs.
        w->lblPrompt[i]->setGeometry(8, 16 + i * 32, 80, 16);
        // Pairs are 32 pixels apart, so the fields sit at y 14 and 46. Each starts 2 pixels above
        // its label because it is taller, 22 against 16, which keeps the two roughly centred on
        // each other.
        w->txtEditField[i]->setGeometry(96, 14 + i * 32, 64, 22);
        w->lblPrompt[i]->setText(QString::fromLatin1(prompts[i]));
        w->lblPrompt[i]->setProperty("Tag", QStringLiteral("Number"));
        w->lblPrompt[i]->setVisible(true);
        w->txtEditField[i]->setMaxLength(4);
        w->txtEditField[i]->setText(QString::fromLatin1(values[i]));
        w->txtEditField[i]->setVisible(true);
    }
    w->txtEditField[0]->setProperty("Tag", QStringLiteral(" 2"));
    return w;
}

GALLERY_SHOT(MhCal, "MhCal") {
    // The date reaches the calendar through these globals, so they are set before the window is
    // constructed; nothing is handed to it afterwards.
    mv::CalMonth = 5;
    mv::CalDay = 7;
    mv::CalYear = 2024;
    auto* w = new mv::MhCal();
    return w;
}

GALLERY_SHOT(frmFind, "frmFind") {
    auto* w = new mv::frmFind();
    w->cboFind->addItems({QStringLiteral("Dividend"), QStringLiteral("IBM")});
    w->cboFind->setEditText(QStringLiteral("Dividend"));
    w->chkFind[2]->setChecked(true);
    return w;
}

GALLERY_SHOT(frmReplace, "frmReplace") {
    auto* w = new mv::frmReplace();
    w->cboReplace[0]->setEditText(QStringLiteral("Smith"));
    w->cboReplace[1]->setEditText(QStringLiteral("Smyth"));
    w->ShowReplaceLabels(true, QStringLiteral("John Smith & Sons"), QStringLiteral("John Smyth & Sons"));
    return w;
}

// The alert with a third button, sized to its message as the program shows it.
GALLERY_SHOT(frmAlertB3, "frmAlertB3") {
    const QString message = QStringLiteral("The statement holds transactions already posted.\r\n\r\n"
                                           "OK: post the new ones only.   Cancel: post nothing.");
    const QString third = QStringLiteral("Post &All");
    int top = 0, left = 0, bottom = 0, right = 0;
    // The caption's 9 characters, its ampersand included, plus 34 give 43 for the second argument.
    // The four results are character-cell edges, turned into form units in the MoveForm call.
    mv::MeasureAlertText(message, int(third.size()) + 34, top, left, bottom, right);
    auto* w = new mv::frmAlertB3();
    w->setWindowTitle(QStringLiteral("Maravel"));
    w->cmdAlertB3[3]->setText(third);
    // The width follows the caption: 9 characters plus 3 spare, times 120, is 1440 units before
    // conversion to pixels.
    w->cmdAlertB3[3]->resize(mv::TwipsToPx(int(third.size() + 3) * 120), w->cmdAlertB3[3]->height());
    // Called once the third button has its text and width, and before the form is sized, since a
    // widget's minimum size limits later resizing.
    w->UpdateMinimumSize();
    // Both edges are inclusive, hence the + 1 in the width; the height gets five further lines
    // beyond the message's own.
    mv::MoveForm(w, (left - 1) * 120.0, (top - 1) * 240.0, (right - left + 1) * 120.0, (bottom - top + 6) * 240.0);
    // Taken from the form's width, so it must come after MoveForm.
    w->lblAlertB3->resize(w->width(), w->lblAlertB3->height());
    w->lblAlertB3->setText(message);
    return w;
}

// The question with Help and the "Don't show in the future" box.
GALLERY_SHOT(frmAlertChk, "frmAlertChk") {
    auto* w = new mv::frmAlertChk();
    w->setWindowTitle(QStringLiteral("Maravel"));
    w->lblAlertChk[1]->setText(QStringLiteral("Save the changed payee names?"));
    w->lblAlertChk[2]->setText(QStringLiteral("Yes saves them, No drops them."));
    return w;
}
