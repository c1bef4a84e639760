/*
 * Lets the user pick a font, size, underline, alignment and two colours, with a sample label as
 * preview, and stores the changes on OK. The constructor builds and connects the widgets, then
 * loads the stored settings through ShowFontValues and keeps an image of them in m_shown. Text
 * boxes and lists mirror each other: FontEntryMode, set by whichever has the focus, lets only one
 * side act, so a change does not echo back. OK takes a second image from the widgets and saves it
 * against the first; Cancel and closing save only the window's position.
 */
#include "ui/toolkit/frmFont.h"

#include "platform/msgbox/msgbox.h"
#include "platform/vb/vb_number.h"
#include "platform/vb/vb_runtime.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "ui/toolkit/command_buttons.h"
#include "ui/toolkit/font_settings.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Font");
// These index lblFont and lstFont alike; txtFont stops at kSize, as alignment and underline are
// picked from lists only.
constexpr int kName = 1, kStyle = 2, kSize = 3, kAlign = 4, kUnderline = 5;

// Selects a row (-1: none) of a list.
void SelectRow(QListWidget* list, int row) {
    list->setCurrentRow(row);
    if (row < 0) list->clearSelection();
}

// A list widget can have a current row that is not selected, so both are checked; a cleared list
// gives -1.
int SelectedRow(const QListWidget* list) {
    const int row = list->currentRow();
    return row >= 0 && list->item(row)->isSelected() ? row : -1;
}

// The value the selected row of a list stands for; values[0], the first row's, when no row is
// selected.
template <size_t N>
short SelectedValue(const QListWidget* list, const short (&values)[N]) {
    const int row = SelectedRow(list);
    return row > 0 && row < int(N) ? values[row] : values[0];
}

} // namespace

// The order matters: the signals are connected before the settings are shown, because
// ShowFontValues selects the name and style rows and relies on lstFont_Click to carry them to the
// text boxes and the sample. The lists must be filled by then too, or there is no row to select.
frmFont::frmFont(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFont"));
    setWindowTitle(QStringLiteral("Font"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const char* captions[] = {"", "&Font:", "F&ont Style:", "&Size:", "Alig&nment:", "&Underline:", "Color:"};
    for (int i = 1; i <= 6; ++i) {
        lblFont[i] = new QLabel(QString::fromLatin1(captions[i]), this);
        lblFont[i]->setObjectName(QStringLiteral("lblFont_%1").arg(i));
    }
    for (int i = 1; i <= 3; ++i) {
        txtFont[i] = new QLineEdit(this);
        txtFont[i]->setObjectName(QStringLiteral("txtFont_%1").arg(i));
        lblFont[i]->setBuddy(txtFont[i]);
    }
    for (int i = 1; i <= 5; ++i) {
        lstFont[i] = new QListWidget(this);
        lstFont[i]->setObjectName(QStringLiteral("lstFont_%1").arg(i));
    }
    lstFont[kName]->setSortingEnabled(true);
    lstFont[kName]->setToolTip(QStringLiteral("Set Font Name"));
    // The row numbers carry meaning: rows 2 and 3 are bold, rows 1 and 3 italic. ShowFontValues,
    // lstFont_Click and FontImage all count on this order.
    lstFont[kStyle]->addItems({"Reqular", "Italic", "Bold", "Bold Italic"});
    txtFont[kStyle]->setToolTip(QStringLiteral("Set Font Style"));
    lstFont[kStyle]->setToolTip(QStringLiteral("Set Font Style"));
    txtFont[kSize]->setToolTip(QStringLiteral("Set Font Size"));
    lstFont[kSize]->setToolTip(QStringLiteral("Set Font Size"));
    lstFont[kUnderline]->addItems({"(As is)", "None", "Single"});
    lstFont[kUnderline]->setToolTip(QStringLiteral("Set Underline"));
    lstFont[kAlign]->addItems({"(As is)", "Left", "Center", "Right"});
    lstFont[kAlign]->setToolTip(QStringLiteral("Set Alignmnet"));
    lblFont[kUnderline]->setBuddy(lstFont[kUnderline]);
    lblFont[kAlign]->setBuddy(lstFont[kAlign]);

    const char* buttons[] = {"", "O&K", "&Cancel", "&Help", "&Text Color...", "&Background Color..."};
    NewCommandButtons(this, cmdFont, QStringLiteral("cmdFont"), buttons, 1);
    for (int i = 1; i <= 5; ++i)
        connect(cmdFont[i], &QPushButton::clicked, this, [this, i] { cmdFont_Click(i); });
    cmdFont[1]->setDefault(true);
    cmdFont[1]->setToolTip(QStringLiteral("Apply Formating and Close Window"));
    cmdFont[4]->setToolTip(QStringLiteral("Set Color of Text"));
    cmdFont[5]->setToolTip(QStringLiteral("Set Color for Background"));

    fraSample = new QGroupBox(QStringLiteral("Sample"), this);
    fraSample->setObjectName(QStringLiteral("fraSample"));
    fraSample->setToolTip(QStringLiteral("Preview sample of formated text"));
    lblSample = new QLabel(QStringLiteral("AaBbCcYyZz"), fraSample);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setToolTip(QStringLiteral("Preview Sample of Formatted Text"));
    lblSample->setFrameShape(QFrame::Box);
    // A label inside a window does not paint its own background by default; without this the
    // chosen background colour would not show.
    lblSample->setAutoFillBackground(true);
    lblSample->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The layout sizes the dialog to its contents, so the fixed height keeps a large sample font
    // from stretching the window downwards.
    lblSample->setFixedHeight(TwipsToPx(735));
    auto* sampleLayout = new QVBoxLayout(fraSample);
    sampleLayout->addWidget(lblSample);

    // Three columns as designed: name, style and colours, size and alignment.
    auto* grid = new QGridLayout;
    grid->addWidget(lblFont[kName], 0, 0);
    grid->addWidget(lblFont[kStyle], 0, 1);
    grid->addWidget(lblFont[kSize], 0, 2);
    for (int i = 1; i <= 3; ++i) {
        grid->addWidget(txtFont[i], 1, i - 1);
        grid->addWidget(lstFont[i], 2, i - 1);
        lstFont[i]->setFixedHeight(TwipsToPx(1035));
    }
    grid->addWidget(lblFont[kUnderline], 3, 0);
    grid->addWidget(lblFont[6], 3, 1);
    grid->addWidget(lblFont[kAlign], 3, 2);
    grid->addWidget(lstFont[kUnderline], 4, 0, 2, 1, Qt::AlignTop);
    lstFont[kUnderline]->setFixedHeight(TwipsToPx(645));
    grid->addWidget(cmdFont[4], 4, 1);
    grid->addWidget(cmdFont[5], 5, 1);
    grid->addWidget(lstFont[kAlign], 4, 2, 2, 1, Qt::AlignTop);
    lstFont[kAlign]->setFixedHeight(TwipsToPx(840));
    grid->setColumnMinimumWidth(0, TwipsToPx(2535));
    grid->setColumnMinimumWidth(1, TwipsToPx(2535));
    grid->setColumnMinimumWidth(2, TwipsToPx(1095));
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (int i = 1; i <= 3; ++i) {
        cmdFont[i]->setMinimumWidth(TwipsToPx(1095));
        buttonRow->addWidget(cmdFont[i]);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(fraSample);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(txtFont[1], lstFont[1]);

    for (int i = 1; i <= 3; ++i) {
        txtFont[i]->installEventFilter(this);
        connect(txtFont[i], &QLineEdit::textChanged, this, [this, i] { txtFont_Change(i); });
    }
    for (int i = 1; i <= 5; ++i) {
        lstFont[i]->installEventFilter(this);
        connect(lstFont[i], &QListWidget::currentRowChanged, this, [this, i] { lstFont_Click(i); });
    }
    InstallFocusFeedback(this, {cmdFont[1], cmdFont[2], cmdFont[3], cmdFont[4], cmdFont[5]});

    // Opening: position, the two options, the lists, then the stored settings.
    SetDesignSize(this, 6810, 4890);
    LoadFormPosition(kSection, this, false, true);
    if (!GetFontUseUnderline()) {
        lblFont[kUnderline]->setEnabled(false);
        DisableLst(lstFont[kUnderline]);
    }
    if (!GetFontUseAlignment()) {
        lblFont[kAlign]->setEnabled(false);
        DisableLst(lstFont[kAlign]);
    }
    // The label is handed to LoadFontNameList along with the list, so its caption is kept here and
    // put back afterwards.
    const QString caption = lblFont[kName]->text();
    LoadFontNameList(lstFont[kName], 1, lblFont[kName]);
    lblFont[kName]->setText(caption);
    FillFontSizeList(lstFont[kSize]);
    QString name;
    bool bold = false, italic = false;
    short size = 0, underline = 1, alignment = -1;
    long fore = 0, back = FontDefaultBackcolor;
    const ShownScope scope(m_shown);
    // ShowFontValues has to run before the image for m_shown is taken, since FontImage reads the
    // widgets and not these variables.
    ReadFontSettings(FontIniSection(), name, bold, italic, size, underline, alignment, fore, back);
    ShowFontValues(name, bold, italic, size, underline, alignment, fore, back);
    // As shown, defaults for keys the file lacks: an OK that leaves them writes nothing.
    ShowSettings(m_shown, QMWinIniName(), FontImage());
}

frmFont::~frmFont() = default;

void frmFont::ShowFontValues(const QString& name, bool bold, bool italic, short size, short underline,
                             short alignment, long foreColor, long backColor) {
    FontEntryMode = 2;
    if (!name.isEmpty()) {
        // The match ignores case, so a stored "arial" finds "Arial". With no match no row is
        // selected, and the text box is left as it was.
        const auto found = lstFont[kName]->findItems(name, Qt::MatchFixedString);
        SelectRow(lstFont[kName], found.isEmpty() ? -1 : lstFont[kName]->row(found.first()));
    }
    SelectRow(lstFont[kStyle], (bold ? 2 : 0) + (italic ? 1 : 0));
    if (size > 0) {
        // The size goes in through the text box, so one missing from the list is still shown and
        // kept. Mode 1 lets txtFont_Change size the sample and look for the row, and keeps
        // lstFont_Click from answering.
        FontEntryMode = 1;
        txtFont[kSize]->setText(QString::number(size));
        FontEntryMode = 2;
    }
    switch (underline) {
    case -1:
        SelectRow(lstFont[kUnderline], 2);
        break;
    case 0:
        SelectRow(lstFont[kUnderline], 1);
        break;
    case 1:
        SelectRow(lstFont[kUnderline], 0);
        break;
    default:
        vb::MsgBox(QStringLiteral("Cell underline not define") + vb::Str(int(underline)), vb::vbOKOnly);
        SelectRow(lstFont[kUnderline], 0);
    }
    m_fore = foreColor;
    m_back = backColor;
    ApplySampleColors();
    // Several stored values share a row: 3, 4 and 5 all select Center, so 4 reads back from
    // FontImage as FontAlignCenter. An unknown value is reported and leaves no row selected, which
    // SelectedValue reads as (As is).
    switch (alignment) {
    case -1:
        SelectRow(lstFont[kAlign], 0);
        break;
    case 0:
    case 1:
    case 2:
    case 9:
        SelectRow(lstFont[kAlign], 1);
        break;
    case 3:
    case 4:
    case 5:
        SelectRow(lstFont[kAlign], 2);
        break;
    case 6:
    case 7:
    case 8:
        SelectRow(lstFont[kAlign], 3);
        break;
    default:
        vb::MsgBox(QStringLiteral("Cell alignment not define") + vb::Str(int(alignment)), vb::vbOKOnly);
        SelectRow(lstFont[kAlign], -1);
    }
}

void frmFont::ApplySampleColors() {
    QPalette p = lblSample->palette();
    p.setColor(QPalette::WindowText, ColorFromRGBValue(m_fore));
    p.setColor(QPalette::Window, ColorFromRGBValue(m_back));
    lblSample->setPalette(p);
    lblSample->update();
}

// Runs when a list's current row changes and carries the row to the text box and the sample. In
// mode 1 it stays out, since the change then comes from txtFont_Change and writing back would
// overwrite what the user is typing.
void frmFont::lstFont_Click(int index) {
    if (FontEntryMode != 2) return;
    QListWidget* list = lstFont[index];
    const int row = SelectedRow(list);
    QFont f = lblSample->font();
    switch (index) {
    case kName:
    case kStyle:
    case kSize:
        if (row >= 0) txtFont[index]->setText(list->item(row)->text());
        if (index == kName && row >= 0) f.setFamily(list->item(row)->text());
        if (index == kStyle && row >= 0) {
            f.setBold(row >= 2);
            f.setItalic(row == 1 || row == 3);
        }
        if (index == kSize) {
            // A size the sample cannot take is passed over.
            const double size = vb::Val(txtFont[kSize]->text());
            if (size > 0) f.setPointSizeF(size);
        }
        lblSample->setFont(f);
        break;
    case kAlign:
        if (row < 0) break;
        if (row == 1) lblSample->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        else if (row == 2) lblSample->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        else if (row == 3) lblSample->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (row != 0) vb::MsgBox(QStringLiteral("Align not defined") + vb::Str(row), vb::vbOKOnly);
        break;
    case kUnderline:
        if (row < 0) break;
        if (row == 1 || row == 2) {
            f.setUnderline(row == 2);
            lblSample->setFont(f);
        } else if (row != 0) {
            vb::MsgBox(QStringLiteral("Underline not defined") + vb::Str(row), vb::vbOKOnly);
        }
        break;
    default:
        break;
    }
}

// The counterpart of lstFont_Click, active in mode 1 only. For name and style it just moves the
// list to the typed text, while a size also changes the sample at once.
void frmFont::txtFont_Change(int index) {
    if (FontEntryMode != 1) return;
    const QString text = txtFont[index]->text();
    if (index == kName || index == kStyle) {
        FindListPrefix(text, lstFont[index]);
        if (lstFont[index]->currentRow() < 0) lstFont[index]->clearSelection();
        return;
    }
    if (index == kSize) {
        const double size = vb::Val(text);
        // Empty text counts as 0 and leaves the sample and the row alone. From 100 up the row is
        // still looked up but the sample keeps its last size, so typing 1, 2, 0 leaves it at 12.
        if (size <= 0) return;
        if (size < 100) {
            QFont f = lblSample->font();
            f.setPointSizeF(size);
            lblSample->setFont(f);
        }
        // The match is by exact text: "012" sizes the sample to 12 but selects no row.
        const auto found = lstFont[kSize]->findItems(text, Qt::MatchExactly);
        SelectRow(lstFont[kSize], found.isEmpty() ? -1 : lstFont[kSize]->row(found.first()));
    }
}

// Reads the widgets into the form in which settings are compared and stored. The name comes from
// the selected row, so typed text that selects no row gives an empty name, while the size comes
// from the text box and need not be listed; zero or less becomes 0.
SettingsImage frmFont::FontImage() const {
    const int nameRow = SelectedRow(lstFont[kName]);
    const QString name = nameRow >= 0 ? lstFont[kName]->item(nameRow)->text() : QString();
    const int style = SelectedRow(lstFont[kStyle]);
    const bool bold = style >= 2;
    const bool italic = style == 1 || style == 3;
    const double typed = vb::Val(txtFont[kSize]->text());
    const short size = typed > 0 ? vb::CInt(typed) : short(0);
    // The values stand in row order: "None" is row 1 and gives FontUnderlineNone. The alignment
    // values below follow the same rule.
    const short underline =
        SelectedValue(lstFont[kUnderline], {FontUnderlineAsIs, FontUnderlineNone, FontUnderlineSingle});
    const short alignment =
        SelectedValue(lstFont[kAlign], {FontAlignAsIs, FontAlignLeft, FontAlignCenter, FontAlignRight});
    return FontSettingsImage(name, bold, italic, size, underline, alignment, m_fore, m_back);
}

void frmFont::SaveFontValues() {
    // The font picked at OK is the user's: a key changed goes over what another copy stored, or
    // is told; the keys left as shown write nothing.
    const SettingsBoxScope box;
    for (const SettingValue& v : FontImage())
        SaveChoice(QMWinIniName(), v.section, v.key, v.value, false, &m_shown);
}

void frmFont::cmdFont_Click(int index) {
    switch (index) {
    case 1:
        // The flag is set and the values are stored before accept(), so both are in place once the
        // dialog has closed.
        SetFontDlgOK(true);
        SaveFontValues();
        accept();
        break;
    case 2:
        reject();
        break;
    case 3:
        CallHelpForm(this);
        break;
    case 4:
    case 5: {
        long color = index == 4 ? m_fore : m_back;
        // It starts as cancelled, so the colour is replaced only if PickColor reports a choice.
        // The title is the button's caption without its marks: "&Text Color..." becomes "Text
        // Color".
        bool cancelled = true;
        PickColor(color, cancelled, cmdFont[index]->text().remove(QLatin1Char('&')).remove(QStringLiteral("...")));
        if (cancelled) break;
        (index == 4 ? m_fore : m_back) = color;
        ApplySampleColors();
        break;
    }
    default:
        break;
    }
}

// Returns true when the key has been dealt with here; eventFilter then stops it from reaching the
// text box.
bool frmFont::NumericKey(QKeyEvent* key) {
    // Sizes take digits up to three places; the step keys count the size up or down.
    const QString t = key->text();
    if (t.isEmpty() || !t[0].isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = t[0];
    QLineEdit* edit = txtFont[kSize];
    if (c.isDigit()) {
        // A further digit is refused only if nothing is selected, as typing over a selection makes
        // room: in 120 with 20 selected, a 5 gives 15.
        if (edit->text().size() >= 3 && edit->selectedText().size() != 3 && !edit->hasSelectedText()) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    int step = 0;
    // The dot counts the size up instead of starting a fraction, so fractions cannot be typed.
    if (QStringLiteral("+.=>").contains(c)) step = 1;
    if (QStringLiteral(",-<_").contains(c)) step = -1;
    if (step != 0) {
        // The cast drops a fraction, so 10.5 steps up to 11. Setting the text fires
        // txtFont_Change, which updates the sample and the list; selecting it all lets the next
        // digit replace it.
        const QString next = QString::number(qint64(vb::Val(edit->text())) + step);
        edit->setText(next);
        edit->selectAll();
        return true;
    }
    if (c == QLatin1Char(' ')) return false;
    QApplication::beep();
    return true;
}

// The focus decides FontEntryMode, which keeps its last value when a button takes the focus. Apart
// from the keys NumericKey takes, events go on to the widgets, which need the focus events
// themselves.
bool frmFont::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 1; i <= 5; ++i) {
        QLabel* label = lblFont[i];
        if (i <= 3 && watched == txtFont[i]) {
            if (event->type() == QEvent::FocusIn) {
                FontEntryMode = 1;
                SetCaptionBold(label, true);
                txtFont[i]->selectAll();
            } else if (event->type() == QEvent::FocusOut) {
                SetCaptionBold(label, false);
            } else if (event->type() == QEvent::KeyPress && i == kSize) {
                if (NumericKey(static_cast<QKeyEvent*>(event))) return true;
            }
        } else if (watched == lstFont[i]) {
            if (event->type() == QEvent::FocusIn) {
                FontEntryMode = 2;
                SetCaptionBold(label, true);
            } else if (event->type() == QEvent::FocusOut) {
                SetCaptionBold(label, false);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// accept(), reject(), Escape and the close box all end here; the position is saved while the
// window is still up, before QDialog::done hides it.
void frmFont::done(int result) {
    SaveFormPosition(kSection, this);
    QDialog::done(result);
}

} // namespace mv
