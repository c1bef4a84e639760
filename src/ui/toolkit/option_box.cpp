/*
 * Shows a modal column of option buttons and returns the 1-based choice. ShowOptionBox widens the
 * box to its longest text, has rows and columns computed, hides the window's buttons beyond count
 * and reads the checked one after exec. Options and hot keys count from 1, the window's buttons
 * from 0.
 */
#include "ui/toolkit/option_box.h"

#include "platform/msgbox/msgbox.h"
#include "shell/forms.h"
#include "shell/globals.h"
#include "shell/numbers.h"
#include "ui/toolkit/frmOptionBox.h"
#include "ui/toolkit/list_box.h"

#include <QPushButton>
#include <QRadioButton>

namespace mv {

void ClampOptionWidth(short& width, short& leftCol, short& rightCol) {
    if (width < 30) width = 30;
    if (width > 76) width = 76;
    // The width must be final before this: width 40 gives column 41 / 2 = 20 and a right column of
    // 59. Since the width is at most 76, the upper limit of 80 - width is at least 4 and cannot
    // conflict with the lower limit of 2.
    if (leftCol == 0) leftCol = short((81 - width) / 2);
    if (leftCol < 2) leftCol = 2;
    if (leftCol > 80 - width) leftCol = short(80 - width);
    rightCol = short(width + leftCol - 1);
}

QString HotKeyCaption(const QString& text, int position) {
    if (position <= 0) return text;
    // "Sale" with position 2 becomes "S&ale".
    return text.left(position - 1) + QLatin1Char('&') + text.mid(position - 1);
}

short ShowOptionBox(const QStringList& options, const std::vector<short>& hotKeys, short count,
                    short& defaultChoice, short& width, short& topRow, short& leftCol, bool enabled) {
    // Checked before anything is indexed by count; the caller's width, position and default stay
    // unchanged.
    if (count > kMaxOptButtons) {
        vb::MsgBox(QStringLiteral("Max Opt Buttons Exceeded"), vb::vbOKOnly, ProgramTitle());
        return 0;
    }
    const short longest = short(LenMax(options, count) + 6);
    if (width < longest) width = longest;
    int top = topRow, bottom = 0, rows = 0;
    CalcBoxRows(count, count, 2, top, bottom, rows);
    topRow = short(top);
    rows += 1;
    short right = 0;
    ClampOptionWidth(width, leftCol, right);

    frmOptionBox window;
    const QString caption = options.isEmpty() ? QString() : options.at(0);
    MoveForm(&window, leftCol * 120.0, top * 240.0, width * 120.0 + 240, rows * 240.0);
    window.setWindowTitle(caption);
    LoadFormPosition(caption, &window, false, true);
    for (int i = count; i < kMaxOptButtons; ++i)
        window.optButton[i]->setVisible(false);
    // Centres the block of options: longest 20 in width 30 gives 10 / 2 + 1 = 6 columns, stored
    // below as 720 twips.
    const int indent = longest < width ? (width - longest) / 2 + 1 : 1;
    for (int i = 1; i <= count; ++i) {
        QRadioButton* opt = window.optButton[i - 1];
        const int pos = i < int(hotKeys.size()) ? hotKeys[size_t(i)] : 0;
        opt->setText(HotKeyCaption(i < options.size() ? options.at(i) : QString(), pos));
        opt->setProperty("mvIndent", indent * 120);
        opt->setProperty("mvWidth", width * 120);
        if (!enabled) opt->setEnabled(false);
    }
    // The corrected default also goes back to the caller.
    if (defaultChoice < 1) defaultChoice = 1;
    if (defaultChoice <= kMaxOptButtons) {
        window.optButton[defaultChoice - 1]->setChecked(true);
        window.optButton[defaultChoice - 1]->setFocus();
    }
    if (!enabled) window.cmdOptionBox[1]->setEnabled(false);
    window.resize(window.size()); // place the options at their indent
    window.exec();
    short result = 0;
    // This button's Tag overrides the options: "True" gives 0 even though one is still checked.
    if (window.cmdOptionBox[1]->property("Tag").toString() != QLatin1String("True")) {
        for (int i = 1; i <= count; ++i)
            if (window.optButton[i - 1]->isChecked()) {
                result = short(i);
                break;
            }
    }
    SaveFormPosition(window.windowTitle(), &window);
    return result;
}

} // namespace mv
