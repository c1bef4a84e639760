// The main window's view settings, column widths, layout and window events.
#include "ui/main/frmMVTrn.h"

#include "data/accounts/account_index.h"
#include "data/core/entity_table.h"
#include "data/transactions/record_wrappers.h"
#include "engine/posting/auto_entry.h"
#include "engine/core/engine_hooks.h"
#include "engine/record/existing_grid.h"
#include "engine/rows/post_checks.h"
#include "engine/posting/post_driver.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/review/review_view.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "engine/record/trn_matching.h"
#include "engine/readers/unposted_file.h"
#include "options/trn_options.h"
#include "platform/desktop/chooser.h"
#include "platform/desktop/commit_point.h"
#include "platform/grid/grid_views.h"
#include "platform/grid/spread_grid.h"
#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/alerts.h"
#include "shell/calendar.h"
#include "shell/date_texts.h"
#include "shell/files.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/help.h"
#include "shell/hourglass.h"
#include "shell/ini_settings.h"
#include "shell/numbers.h"
#include "shell/program_end.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/main/trn_window_parts.h"
#include "ui/toolkit/spread_helpers.h"
#include "ui/toolkit/toolkit_hooks.h"

#include <QAction>
#include <QCryptographicHash>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mv {

// ---- View settings and column widths

void frmMVTrn::ToggleAndRun(QAction* item, const std::function<void(bool)>&) {
    item->trigger();
}

void frmMVTrn::InitToolbar() {
    // Button n stands for fiscal month n; the abbreviations count from 0.
    for (int n = 1; n <= 12; ++n)
        MonthKeys[size_t(n)] = FiscalMonthAbbr(n - 1);
    QString table = QStringLiteral("Post?Post (Ctrl + T):Split?Split Transaction:Help?Help:Close?Close (Ctrl + W):"
                                   "Open?Open:Print?Print:Find?Find:Find Next?Find Next:Options?Options:"
                                   "Calc?Calculator:Calendar?Calendar:Notepad?Notepad:C of A?C of A:"
                                   "E-mail?Send E-mail to QMI:Update?Software Update:Web?QMI on the Web:"
                                   "Subtotal?Subtotal:&Prev?Prev Month:&Next?Next Month:");
    for (int n = 1; n <= 12; ++n)
        table += MonthKeys[size_t(n)] + QLatin1Char(':');
    table += QStringLiteral("Summary?Transaction Summary :");
    Toolbar->InitToolbar(table, QStringLiteral("Post:Open:Split:Options:Help:Close:"));
}

void frmMVTrn::tbrToolbar_ButtonClick(const QString& key) {
    if (key == QLatin1String("Open")) return mnuFileOpen->trigger();
    if (key == QLatin1String("Post")) return mnuFilePost->trigger();
    for (int n = 1; n <= 12; ++n)
        if (key == MonthKeys[size_t(n)]) return mnuMmm[n]->trigger();
    const struct {
        const char* key;
        QAction* command;
    } table[] = {
        {"Split", mnuSplitTrn},       {"Help", mnuHelp[1]},       {"Close", mnuFileClose},
        {"Print", mnuFilePrint},      {"Find", mnuFind},          {"Find Next", mnuFindNext},
        {"Options", mnuMVTranOptions}, {"Calc", mnuCalculator},   {"Calendar", mnuCalendar},
        {"Notepad", mnuNotepad},      {"C of A", mnuToolsCOA},    {"E-mail", mnuHelpSendEmail},
        {"Update", mnuHelpUpdateSoftware}, {"Web", mnuHelpQMIontheWeb}, {"Subtotal", mnuSubtotal},
        {"&Prev", mnuPrevMth},        {"&Next", mnuNextMth},      {"Summary", mnuViewTransSummary},
    };
    for (const auto& row : table)
        if (key == QLatin1String(row.key)) return row.command->trigger();
    vb::MsgBox(QStringLiteral("No Tool bar click for button:") + kCrLf + key, vb::vbOKOnly);
}

std::array<QAction*, 9> frmMVTrn::ViewMenuItems() const {
    return {mnuShowStatusBar,   mnuViewInvestmentData,        mnuViewRowNo,
            mnuViewMatched,     mnuViewBrokerStmt,            mnuViewPayNo,
            mnuViewActNo,       mnuViewTransSummaryAfterLoad, mnuViewTransSummaryAfterPost};
}

// The View menu's items of the test mode show only in it.
void frmMVTrn::ApplyTestModeMenus() {
    const bool test = IsTestMode();
    for (QAction* a : {mnuViewInvestmentData, mnuViewlinetest, mnuViewBrokerTranFile, mnuViewOptionsFile})
        a->setVisible(test);
}

void frmMVTrn::ReadViewSettings() {
    InitToolbar();
    const ShownScope scope(ViewShown);
    const auto items = ViewMenuItems();
    for (size_t i = 0; i < std::size(kViewKeys); ++i) {
        const bool stored = KeyOn(QString::fromLatin1(kViewKeys[i].key), kViewKeys[i].byDefault);
        if (items[i]->isChecked() != stored) items[i]->trigger();
    }
    const auto& r = Rights();
    const bool denied = r.noPermission && r.noPermission(r.changeCol ? r.changeCol() : 0, kProgramRightId);
    if (denied) {
        mnuFont->setEnabled(false);
        mnupuFont->setEnabled(false);
        // Editing locked for good: the columns are locked whatever the Edit key holds.
        mnuAllowEdit->setChecked(false);
        SetAllowEdit(true);
        mnuAllowEdit->setEnabled(false);
    } else if (mnuAllowEdit->isChecked() != KeyOn(QStringLiteral("Edit"), false)) {
        mnuAllowEdit->trigger();
    }
    const long split = long(vb::Val(ReadQMWinIni(kSection, "Split")));
    const QString raw = ReadQMWinIni(kSection, "Split");
    SplitPercent = short((raw.trimmed().isEmpty() || split < 1 || split > 100) ? 86 : split);
    // As shown, defaults for keys the file lacks: a close that leaves them writes nothing.
    ShowSettings(ViewShown, QMWinIniName(), ViewSettingsImage());
}

SettingsImage frmMVTrn::ViewSettingsImage() const {
    SettingsImage image;
    const auto items = ViewMenuItems();
    for (size_t i = 0; i < std::size(kViewKeys); ++i)
        image.push_back(
            {kSection, QString::fromLatin1(kViewKeys[i].key), IniFromBool(items[i]->isChecked())});
    image.push_back({kSection, QStringLiteral("Edit"), IniFromBool(mnuAllowEdit->isChecked())});
    image.push_back({kSection, QStringLiteral("Split"), QString::number(SplitPercent)});
    return image;
}

void frmMVTrn::SaveViewSettings() {
    // The menu checks are the user's clicks: one changed goes over what another copy stored, and
    // one the file does not take is kept for the end of the run (StorePendingChoices names it).
    // The splitter's place is compared with what the window showed.
    SettingsImage compared;
    for (const SettingValue& v : ViewSettingsImage()) {
        if (v.key == QLatin1String("Split"))
            compared.push_back(v);
        else
            WriteChoiceSetting(QMWinIniName(), v.section, v.key, v.value, false, &ViewShown);
    }
    WriteShownSettings(ViewShown, QMWinIniName(), compared);
}

void frmMVTrn::ReadColumnWidths() {
    const ShownScope scope(ViewShown);
    auto& g = ReviewGrid();
    for (int n = g.MaxCols() - 1; n >= 1; --n) {
        const QString v = ReadQMWinIni(kWidthSection, QStringLiteral("ColWidth") + QString::number(n));
        if (v.trimmed().isEmpty()) {
            if (n == g.MaxCols() - 1) break;
            continue;
        }
        const double width = vb::Val(v);
        if (width < 0) continue;
        g.SetColWidth(n, RoundEven(width));
        ExistingGrid().SetColWidth(n, RoundEven(width));
    }
    ShowSettings(ViewShown, QMWinIniName(), ColumnWidthsImage());
}

SettingsImage frmMVTrn::ColumnWidthsImage() const {
    SettingsImage image;
    const auto& g = ReviewGrid();
    for (int n = 1; n <= g.MaxCols() - 1; ++n)
        image.push_back(
            {kWidthSection, QStringLiteral("ColWidth") + QString::number(n), QString::number(g.ColWidth(n))});
    return image;
}

void frmMVTrn::SaveColumnWidths() {
    WriteShownSettings(ViewShown, QMWinIniName(), ColumnWidthsImage(), true);
}

void frmMVTrn::ApplyGridFont() {
    // The keys the Font dialog writes; colours as RGB values with red in the low byte.
    const QString name = ReadQMWinIni(kSection, "FontName").trimmed();
    const bool bold = vb::Val(ReadQMWinIni(kSection, "FontBold")) > 0;
    const bool italic = vb::Val(ReadQMWinIni(kSection, "FontItalic")) > 0;
    const int size = int(vb::Val(ReadQMWinIni(kSection, "FontSize")));
    const QString foreText = ReadQMWinIni(kSection, "FontForecolor");
    const QString backText = ReadQMWinIni(kSection, "FontBackcolor");
    const long fore = foreText.trimmed().isEmpty() ? 0 : long(vb::Val(foreText));
    const long back = backText.trimmed().isEmpty() ? 16777215L : long(vb::Val(backText));
    auto ColorFromRGBValue = [](long v) {
        return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    };
    auto fontOf = [&](QFont f) {
        if (!name.isEmpty()) f.setFamily(name);
        f.setBold(bold);
        f.setItalic(italic);
        if (size > 0) f.setPointSize(size);
        return f;
    };
    auto paint = [&](vb::SpreadGrid& g, vb::SpreadView* view, const QColor& backColour, bool grey) {
        g.SetReDraw(false);
        view->SetBaseFont(fontOf(view->font()));
        const int filled = g.DataRowCnt();
        if (filled > 0) {
            g.SetBlockMode(true);
            g.SetCol(1);
            g.SetCol2(g.MaxCols());
            g.SetRow(1);
            g.SetRow2(filled);
            g.SetForeColor(ColorFromRGBValue(fore));
            g.SetBackColor(backColour);
            g.SetBlockMode(false);
        }
        if (grey) GreyUnusedAmounts();
        g.SetReDraw(true);
    };
    paint(ReviewGrid(), grdMVTrn, ColorFromRGBValue(back), true);
    paint(ExistingGrid(), grdQMTrn, ButtonFaceColor(), false);
    for (QComboBox* box : {cboPayee, cboAccount}) {
        box->setFont(fontOf(box->font()));
        QPalette p = box->palette();
        p.setColor(QPalette::Text, ColorFromRGBValue(fore));
        p.setColor(QPalette::Base, ColorFromRGBValue(back));
        box->setPalette(p);
    }
    SetGridBackColor(ColorFromRGBValue(back));
}

void frmMVTrn::ResetGridScrollBars() {
    grdMVTrn->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grdMVTrn->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// ---- Layout

void frmMVTrn::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded) ApplyTestModeMenus();
}

void frmMVTrn::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMinimized()) LayoutMainWindow();
}

void frmMVTrn::LayoutMainWindow() {
    if (!m_area) return;
    // The panes move with the editors held and the grid frame shown: a name being typed in a box
    // over the grid stays in it as typed, with the focus.
    const desk::HeldEditors held;
    fraGrd->setUpdatesEnabled(false);
    PlaceGridPanes();
    fraGrd->setUpdatesEnabled(true);
}

namespace {

// Height in pixels a grid needs to show its header, the shown rows (counted up to `most`) and
// one row more, with its scroll bar and frame.
int GridNeedPx(const vb::SpreadView* v, const vb::SpreadGrid& g, int most) {
    int shown = 0;
    for (int r = 1; r <= g.DataRowCnt() && shown <= most; ++r)
        if (!g.RowHiddenAt(r)) ++shown;
    return v->horizontalHeader()->sizeHint().height() + (shown + 1) * v->verticalHeader()->defaultSectionSize() +
           v->horizontalScrollBar()->sizeHint().height() + 2 * v->frameWidth();
}

bool AnyRowShown(const vb::SpreadGrid& g) {
    for (int r = 1; r <= g.DataRowCnt(); ++r)
        if (!g.RowHiddenAt(r)) return true;
    return false;
}

} // namespace

int frmMVTrn::ReviewSplitTwips() const {
    const auto px = [](double twips) { return RoundEven(twips / kTwips); };
    const int availTw = m_area->height() * kTwips;
    const int hTw = picSplit->height() * kTwips;
    int splitTw = int(std::floor(double(SplitPercent) * RoundEven(availTw - hTw - hTw / 2.0) / 100.0));
    const int gridTopTw = 240;
    // Each grid keeps its header and a few rows in sight whatever the share says, as long as
    // the room holds both: at the default size the share alone leaves the existing grid no
    // more than its header row. The stored share itself is not changed.
    const auto gridFloorPx = [](const vb::SpreadView* v) {
        constexpr int kRowsKept = 3;
        return v->horizontalHeader()->sizeHint().height() + kRowsKept * v->verticalHeader()->defaultSectionSize() +
               v->horizontalScrollBar()->sizeHint().height() + 2 * v->frameWidth();
    };
    const int reviewFloorTw = (px(gridTopTw) + gridFloorPx(grdMVTrn)) * kTwips;
    const int existingFloorTw = (px(gridTopTw) + gridFloorPx(grdQMTrn)) * kTwips;
    // Room the share gives the review grid beyond what it keeps goes to the existing grid when
    // the share would cut the existing rows, so a tall (maximized) window shows both grids'
    // rows. An empty review grid (before a statement, or with every row posted) keeps its
    // header and a few rows; one with rows keeps the room they need and the larger part.
    if (splitTw > reviewFloorTw) {
        const int rowPx = std::max(1, grdQMTrn->verticalHeader()->defaultSectionSize());
        const int mostRows = m_area->height() / rowPx + 1;
        int keepTw = reviewFloorTw;
        if (AnyRowShown(ReviewGrid()))
            keepTw = std::min(splitTw, std::max({reviewFloorTw, (availTw - hTw) * 55 / 100,
                                                 (px(gridTopTw) + GridNeedPx(grdMVTrn, ReviewGrid(), mostRows)) * kTwips}));
        const int existingNeedTw = (px(gridTopTw) + GridNeedPx(grdQMTrn, ExistingGrid(), mostRows)) * kTwips;
        if (availTw - hTw - splitTw < existingNeedTw)
            splitTw = std::max(keepTw, std::min(splitTw, availTw - hTw - existingNeedTw));
    }
    if (availTw - hTw - splitTw < existingFloorTw && availTw - hTw - existingFloorTw >= reviewFloorTw)
        splitTw = availTw - hTw - existingFloorTw;
    // The same for the review grid when the bar is dropped at its top: the grid, and the boxes
    // over its row, stay in sight.
    if (splitTw < reviewFloorTw && availTw - hTw - reviewFloorTw >= existingFloorTw) splitTw = reviewFloorTw;
    return splitTw;
}

void frmMVTrn::PlaceGridPanes() {
    // The measures are worked in twips; each edge is then turned into pixels on its own, so a
    // pane that ends where the next begins (or at the bottom) does so to the pixel.
    const auto px = [](double twips) { return RoundEven(twips / kTwips); };
    const int innerW = m_area->width();
    const int availTw = m_area->height() * kTwips;
    const int hTw = picSplit->height() * kTwips;
    const int splitTw = ReviewSplitTwips();
    const int gridTopTw = 240;
    // The box is shown while its row is in sight.
    const bool rowInSight = cboPayee->isVisible();
    fraGrd->setGeometry(0, 0, innerW, m_area->height());
    grdMVTrn->setGeometry(0, px(gridTopTw), innerW, std::max(0, px(splitTw) - px(gridTopTw)));
    const int p = RoundEven(5.0 * kTwips);
    int splitTop = splitTw;
    if (RoundEven(m_area->height() * kTwips - 2.0 * p) < splitTop)
        splitTop = RoundEven(m_area->height() * kTwips - 2.0 * p);
    picSplit->setGeometry(0, px(splitTop), std::max(0, px(innerW * kTwips - p)), picSplit->height());
    const int existingTw = RoundEven(availTw - splitTw - hTw);
    const int existingTop = px(splitTw + hTw);
    const int existingHeight = std::max(0, px(splitTw + hTw + existingTw) - existingTop);
    fraQMTrn->setGeometry(0, existingTop, innerW, existingHeight);
    grdQMTrn->setGeometry(0, px(gridTopTw), innerW, std::max(0, existingHeight - px(gridTopTw)));
    fraQMTrn->raise();
    // A grid made smaller keeps the boxes' row in sight (scrolled up to it), so they stay over it.
    if (rowInSight && PayeeComboRow > 0 && PayeeComboRow <= ReviewGrid().MaxRows() &&
        grdMVTrn->viewport()->height() > 0) {
        const int col = std::max(0, grdMVTrn->columnAt(0));
        grdMVTrn->scrollTo(grdMVTrn->Model()->index(PayeeComboRow - 1, col), QAbstractItemView::EnsureVisible);
    }
    PlacePayeeCombo(PayeeComboRow);
    PlaceAccountCombo(AccountComboRow);
}

void frmMVTrn::FollowGridRows() {
    // Rows loaded, posted or split may change what each grid needs: the panes follow, without
    // taking the focus from where the user works.
    if (!m_area || !isVisible() || isMinimized()) return;
    const int splitTw = ReviewSplitTwips();
    if (RoundEven(splitTw / double(kTwips)) == grdMVTrn->y() + grdMVTrn->height()) return;
    PlaceGridPanes();
}

int SplitPercentOfDrop(int yTwips, int frameHeightTwips, int splitterHeightTwips) {
    const int y = yTwips - splitterHeightTwips;
    const int room = frameHeightTwips - splitterHeightTwips;
    if (room <= 0) return 86;
    const int percent = RoundEven(double(y) / double(room) * 100.0);
    // Outside 1 to 100 the next load would throw the share away; keep it usable now.
    return std::clamp(percent, 1, 100);
}

void frmMVTrn::ApplySplitterDrop(int yTwipsInFrame) {
    const desk::HeldEditors held;
    SplitPercent =
        short(SplitPercentOfDrop(yTwipsInFrame, fraGrd->height() * kTwips, picSplit->height() * kTwips));
    LayoutMainWindow();
}

// ---- Events of the window

void frmMVTrn::ShowWindowHelp() {
    CallHelp(windowTitle());
}

void frmMVTrn::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowWindowHelp();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

namespace {

// Alt+C, Alt+N and Alt+P act on the key's release wherever the focus is in the window (a box over
// the grid, a cell's editor, the grid): the release is the window's, whichever control has it and
// whether or not Alt is let go first.
class AltLetterKeys : public QObject {
public:
    explicit AltLetterKeys(frmMVTrn* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t != QEvent::KeyPress && t != QEvent::KeyRelease) || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        const bool letter = key == Qt::Key_C || key == Qt::Key_N || key == Qt::Key_P;
        if (t == QEvent::KeyPress) {
            // Any other key pressed meanwhile (Alt itself aside) ends the chord.
            if (letter && ke->modifiers() == Qt::AltModifier && !ke->isAutoRepeat())
                m_pressed = key;
            else if (key != Qt::Key_Alt && !ke->isAutoRepeat())
                m_pressed = 0;
            return false;
        }
        if (!letter || ke->isAutoRepeat() || key != m_pressed) return false;
        m_pressed = 0;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier);
        m_window->AltLetterReleased(&release);
        ke->accept();
        return true;
    }

private:
    frmMVTrn* m_window;
    int m_pressed = 0;
};

} // namespace

void frmMVTrn::InstallAltLetterKeys() {
    new AltLetterKeys(this);
}

void frmMVTrn::AltLetterReleased(QKeyEvent* event) {
    keyReleaseEvent(event);
}

void frmMVTrn::keyReleaseEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::AltModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            event->accept();
            mnuFileClose->trigger();
            return;
        // The month moves once what is typed is the row's, as from the menu.
        case Qt::Key_N:
            event->accept();
            if (desk::TakeEditors(this)) mnuNextMth->trigger();
            return;
        case Qt::Key_P:
            event->accept();
            if (desk::TakeEditors(this)) mnuPrevMth->trigger();
            return;
        default:
            break;
        }
    }
    QMainWindow::keyReleaseEvent(event);
}

bool frmMVTrn::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (!grdQMTrn || !lblBalAmt) return QMainWindow::eventFilter(watched, event); // still being built
    // Opening a menu or a pop-up is no move of the focus: the grid or box stays the one the
    // commands act on, and a typed name is not resolved half-way.
    if ((t == QEvent::FocusIn || t == QEvent::FocusOut) &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return QMainWindow::eventFilter(watched, event);
    if (watched == m_area && t == QEvent::Resize) {
        LayoutMainWindow();
        return false;
    }
    // Splitter: dragged with the mouse, dropped anywhere over the grids.
    if (watched == picSplit) {
        if (t == QEvent::MouseButtonPress) {
            m_splitDragging = true;
            return true;
        }
        if (t == QEvent::MouseButtonRelease && m_splitDragging) {
            m_splitDragging = false;
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint inFrame = picSplit->mapTo(fraGrd, me->position().toPoint());
            if (fraGrd->rect().contains(inFrame)) ApplySplitterDrop(inFrame.y() * kTwips);
            return true;
        }
    }
    // The statement pane's right button pops up the View menu.
    if ((watched == fraBrokerStmt || qobject_cast<QLabel*>(watched)) && t == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        mnuView->popup(QCursor::pos());
        return true;
    }
    if (watched == chkRememberPay) {
        if (t == QEvent::FocusIn) ChkGotFocus(chkRememberPay);
        if (t == QEvent::FocusOut) ChkLostFocus(chkRememberPay);
    }
    // Grids: focus, tooltips and the context key.
    if (watched == grdMVTrn) {
        // A click gives the grid the focus before it makes the clicked cell the active one: the
        // box of the cell left is not given the focus back (keys typed next are the clicked
        // cell's); the clicked cell's own box takes it once the click is done.
        if (t == QEvent::FocusIn) {
            const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            ReviewGotFocus(!byClick);
            if (byClick)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (grdMVTrn->hasFocus())
                            FocusComboForColumn(ReviewGrid().ActiveCol(), ReviewGrid().ActiveRow());
                    },
                    Qt::QueuedConnection);
        }
        if (t == QEvent::FocusOut) ReviewLostFocus();
    }
    if (watched == grdQMTrn) {
        if (t == QEvent::FocusIn) {
            SetCaptionBold(fraQMTrn, true);
            ExistingGridActive = true;
            ReviewFrameHighlighted = false;
        }
        if (t == QEvent::FocusOut) {
            SetCaptionBold(fraQMTrn, false);
            ExistingGridActive = false;
        }
    }
    if (t == QEvent::ToolTip && (watched == grdMVTrn->horizontalHeader()->viewport() ||
                                 watched == grdQMTrn->horizontalHeader()->viewport())) {
        const bool review = watched == grdMVTrn->horizontalHeader()->viewport();
        if ((review ? ReviewGrid() : ExistingGrid()).DataRowCnt() > 0)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                               QStringLiteral("Double click headers to sort columns."),
                               static_cast<QWidget*>(watched));
        else
            QToolTip::hideText();
        return true;
    }
    // The press of a click that ended typing which changed a Post? box: on that box it arms the
    // box's state as the user saw it; the click's release is the last event it serves.
    if (watched == grdMVTrn->viewport() && m_typingEndCheck.row > 0) {
        if (t == QEvent::MouseButtonPress) {
            const QModelIndex at = grdMVTrn->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (at.isValid() && at.row() + 1 == m_typingEndCheck.row && at.column() + 1 == ColPost)
                m_typingEndCheck.armed = true;
            else
                m_typingEndCheck = TypingEndCheck();
        } else if (t == QEvent::MouseButtonRelease) {
            QTimer::singleShot(0, this, [this] { m_typingEndCheck = TypingEndCheck(); });
        }
    }
    if ((watched == grdMVTrn->viewport() || watched == grdQMTrn->viewport()) && t == QEvent::MouseMove) {
        GridMouseMove(watched == grdMVTrn->viewport(),
                      static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    }
    // In-grid boxes.
    for (QComboBox* box : {cboPayee, cboAccount}) {
        if (watched != box->lineEdit() && watched != box) continue;
        // Another program's window or a message box taking over is no move of the focus
        // either: a typed name waits for the user to come back and leave the box.
        const bool switchOfWindow = (t == QEvent::FocusIn || t == QEvent::FocusOut) &&
                                    static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        if (t == QEvent::FocusIn && !switchOfWindow) {
            ComboGotFocus(box);
            // The box holds the whole name on arrival, as an in-grid box does: typing replaces
            // a name the window filled or completed instead of running on after it. A click
            // places the cursor after the focus arrives, so the selection waits for it.
            QLineEdit* edit = box->lineEdit();
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, edit, [edit] {
                    if (edit->hasFocus()) edit->selectAll();
                });
            else
                edit->selectAll();
        }
        if (t == QEvent::FocusOut && !switchOfWindow) ComboLostFocus(box);
        if (t == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int key = vb::VirtualKeyOf(ke->key());
            if (key && ComboKeyDown(box, key, vb::ShiftStateOf(ke->modifiers()))) return true;
            if (!ke->text().isEmpty() && ke->text()[0].isPrint() && !(ke->modifiers() & Qt::ControlModifier))
                if (ComboKeyPress(box, ke->text()[0])) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mv
