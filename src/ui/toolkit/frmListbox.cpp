/*
 * Shows a list to pick from or print, and leaves the answer as text in the "Tag" of cmdListBox[1]:
 * "1" for OK, "True" for Cancel, Escape or closing, "-1" for Delete All. An answer only hides the
 * dialog, so the caller can still read the tag and the list. eventFilter sees the keys of the list
 * and the buttons first and hands typed characters to m_search; keys it lets through can reach
 * keyPressEvent. The captions of buttons 1 and 5 also decide whether a question comes before the
 * answer.
 */
#include "ui/toolkit/frmListbox.h"

#include "platform/desktop/printing.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/strings.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/dialog_keys.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace mv {

frmListbox::frmListbox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListbox"));
    setWindowTitle(QStringLiteral("Select"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 2);
    lstListBox = new QListWidget(this);
    lstListBox->setObjectName(QStringLiteral("lstListBox"));
    lstListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    const char* captions[] = {"", "O&K", "Cancel", "&Help", "&Print", "Delete &All"};
    NewCommandButtons(this, cmdListBox, QStringLiteral("cmdListBox"), captions, 1);
    for (int i = 1; i <= 5; ++i)
        cmdListBox[i]->installEventFilter(this);
    cmdListBox[1]->setDefault(true);
    cmdListBox[4]->setToolTip(QStringLiteral("Print All Items in the List"));
    // Delete All is for callers that show and enable it; while hidden it is left out of the hot
    // keys and the button row.
    cmdListBox[5]->setVisible(false);
    cmdListBox[5]->setEnabled(false);
    setTabOrder(lstListBox, cmdListBox[1]);
    for (int i = 1; i < 5; ++i)
        setTabOrder(cmdListBox[i], cmdListBox[i + 1]);
    lstListBox->installEventFilter(this);
    cmdListBox[1]->setProperty("Tag", QString());

    connect(cmdListBox[1], &QPushButton::clicked, this, [this] { ClickOK(1); });
    connect(cmdListBox[2], &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdListBox[3], &QPushButton::clicked, this, [this] { Help(); });
    connect(cmdListBox[4], &QPushButton::clicked, this, [this] {
        PrintList();
        if (cmdListBox[1]->isDefault()) cmdListBox[1]->setFocus();
    });
    connect(cmdListBox[5], &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(lstListBox, &QListWidget::itemDoubleClicked, this, [this] {
        ClickOK(1);
        WaitSeconds(0.2);
    });
    InstallFocusFeedback(this, {cmdListBox[1], cmdListBox[2], cmdListBox[3], cmdListBox[4], cmdListBox[5]});
    FormLoadStub(this);
    // eventFilter calls m_search without a null check, so it must exist before the list can
    // receive keys.
    m_search = std::make_unique<CListSearch>();
    m_search->SetClient(lstListBox);
    setMinimumHeight(TwipsToPx(1680) - 30);
    MoveForm(this, FormLeft(this), FormTop(this), 5490, 1890);
    lstListBox->setFocus();
}

frmListbox::~frmListbox() = default;

// With the caption "&Delete" on button 1, picking a line asks first, and any answer but Yes keeps
// the dialog open with its tag unchanged.
void frmListbox::ClickOK(int index) {
    if (cmdListBox[1]->text() == QLatin1String("&Delete")) {
        const QString line = lstListBox->currentItem() ? lstListBox->currentItem()->text() : QString();
        if (AlertYesNoCancelDef2("Delete:" + QString(kCrLf) + "     " + line + "?") != vb::vbYes) return;
    }
    cmdListBox[1]->setProperty("Tag", QStringLiteral("False"));
    // Under exec(), hiding only ends the modal loop; exec() returns after this handler, so the
    // index set below is what the caller reads.
    hide();
    cmdListBox[1]->setProperty("Tag", QString::number(index));
}

void frmListbox::Cancel() {
    hide();
    cmdListBox[1]->setProperty("Tag", QStringLiteral("True"));
}

void frmListbox::Help() {
    CallHelp(TextBeforeDash(windowTitle()));
    if (cmdListBox[1]->isDefault()) cmdListBox[1]->setFocus();
}

// The question is tied to the caption set in the constructor: a caller that relabels the button
// gets "-1" at once.
void frmListbox::DeleteAll() {
    if (cmdListBox[5]->text() == QLatin1String("Delete &All") && AlertYesNoCancelDef2("Delete All?") != vb::vbYes)
        return;
    hide();
    cmdListBox[1]->setProperty("Tag", QStringLiteral("-1"));
}

// PrintWithoutPrinter is offered the job first; only if it declines is the default printer used. A
// missing printer and a failed start end in the same message, shown after the hourglass is off.
void frmListbox::PrintList() {
    if (lstListBox->count() == 0) return;
    bool printed = false;
    if (desk::PrintWithoutPrinter(windowTitle(), [this](QPrinter& printer) { return PrintListOn(printer); }, printed))
        return;
    HourglassOn();
    std::unique_ptr<QPrinter> printer = desk::DefaultPrinter();
    const desk::PrintResult r = printer ? PrintListOn(*printer) : desk::PrintResult{false, 482, {}, false};
    HourglassOff();
    if (!r.ok) AlertInfoUntitled(ErrorNumberText(482));
}

// Here y is the top of the next line, while drawText wants the baseline, hence the added ascent.
// The metrics are taken for the printer, as its resolution differs from the screen's.
desk::PrintResult frmListbox::PrintListOn(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) return desk::PrintResult{false, 482, {}, false};
    painter.setFont(font());
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(painter.font(), &printer);
    const int lineHeight = fm.height();
    const int scaleHeight = painter.viewport().height();
    const int scaleWidth = painter.viewport().width();
    int y = 0;
    int page = 1;
    auto printLine = [&](const QString& text) {
        painter.drawText(0, y + fm.ascent(), text);
        y += lineHeight;
    };
    printLine(windowTitle());
    printLine(QString());
    for (int i = 0; i < lstListBox->count(); ++i) {
        // A line must fit whole. With lines of 100 on a height of 1000, the title and blank line
        // take 200 and eight items follow; the ninth starts page 2 under a new heading with the
        // page number.
        if (y + lineHeight > scaleHeight) {
            PrinterNewPage(printer, painter);
            ++page;
            y = 0;
            painter.drawText(0, y + fm.ascent(), windowTitle());
            const QString pageText = QStringLiteral("   Page ") + vb::Str(page);
            painter.drawText(scaleWidth - 3 * fm.horizontalAdvance(pageText), y + fm.ascent(), pageText);
            y += lineHeight;
            printLine(QString());
        }
        printLine(lstListBox->item(i)->text());
    }
    painter.end();
    return {};
}

// Makes letters work as hot keys without Alt while a button has the focus. The letter after "&"
// counts, so K is OK, and "Cancel", having no mark, has no letter. The first visible match by
// index wins.
bool frmListbox::ButtonHotKey(QKeyEvent* event) {
    const int typed = TypedChar(event);
    if (!QChar(typed).isLetter()) return false;
    const QString letter = QString(QChar(UCaseKeyAscii(typed)));
    for (int i = 1; i <= 5; ++i) {
        const QString caption = cmdListBox[i]->text();
        const int amp = int(caption.indexOf(QLatin1Char('&')));
        if (amp >= 0 && amp + 1 < caption.size() && caption.at(amp + 1).toUpper() == letter.at(0) &&
            cmdListBox[i]->isVisible()) {
            cmdListBox[i]->click();
            return true;
        }
    }
    return false;
}

bool frmListbox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == lstListBox) {
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
            ClipboardClear();
            if (lstListBox->currentItem()) ClipboardSetText(lstListBox->currentItem()->text());
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ClickOK(1);
            return true;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return QDialog::eventFilter(watched, event);
        int code = 0;
        if (key->key() == Qt::Key_Backspace)
            code = 8;
        else if (key->text().size() == 1 && key->text().at(0).unicode() >= 32)
            code = key->text().at(0).unicode();
        // Escape and Tab, whose codes lie below 32, and keys with no text, such as the arrows,
        // keep their usual handling.
        if (code == 0) return QDialog::eventFilter(watched, event);
        code = m_search->KeyPress(code);
        // What the search hands back, the list box does itself: a letter moves to the next
        // line beginning with it; anything else does nothing.
        if (code >= 32) {
            const int found = FindListString(lstListBox, lstListBox->currentRow(), QString(QChar(code)));
            if (found >= 0) lstListBox->setCurrentRow(found);
        }
        // Taking the key stops the list widget's own keyboard search from acting on it as well.
        return true;
    }
    if (std::find(cmdListBox.begin() + 1, cmdListBox.end(), watched) != cmdListBox.end()) {
        if (ButtonHotKey(key)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmListbox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) return Help();
    // Cancel() replaces QDialog's own Escape handling, which would hide the dialog without setting
    // the tag.
    if (event->key() == Qt::Key_Escape) return Cancel();
    if (PrintFormOnKey(event)) return;
    QDialog::keyPressEvent(event);
}

// Only a visible dialog counts as cancelled here; one hidden by an earlier answer keeps its tag if
// it is closed later.
void frmListbox::closeEvent(QCloseEvent* event) {
    // Closing the window is Cancel.
    if (isVisible()) cmdListBox[1]->setProperty("Tag", QStringLiteral("True"));
    QDialog::closeEvent(event);
}

void frmListbox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) return;
    const int innerW = width(), innerH = height();
    const int gap = TwipsToPx(120);
    int bw[6] = {0};
    const int bh = CommandButtonSize(cmdListBox[1]).height();
    for (int i = 1; i <= 5; ++i)
        bw[i] = CommandButtonSize(cmdListBox[i]).width();
    // The 480 twips are four gaps of 120, one to the right of each button; Delete All adds its
    // own.
    int minW = bw[3] + bw[4] + bw[1] + bw[2] + TwipsToPx(480);
    if (cmdListBox[5]->isVisible()) minW += bw[5] + gap;
    setMinimumWidth(minW);
    lstListBox->setGeometry(0, 0, innerW, std::max(1, innerH - TwipsToPx(480)));
    const int top = innerH - bh - TwipsToPx(80);
    int right = innerW - gap;
    // Buttons are placed from the right edge inwards, so the row reads Delete All, OK, Cancel,
    // Help, Print. With a width of 400, a gap of 8 and buttons of 73, Print starts at 319 and Help
    // at 238.
    const int order[] = {4, 3, 2, 1, 5};
    for (int i : order) {
        if (i == 5 && !cmdListBox[5]->isVisible()) continue;
        cmdListBox[i]->setGeometry(right - bw[i], top, bw[i], bh);
        right -= bw[i] + gap;
    }
}

} // namespace mv
