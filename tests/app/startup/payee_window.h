#pragma once
// A copy's payee window driven through Tools > Info for Name & Address, as the tests of two
// copies on one set of books work in it.
#include "support/hands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace payeewindow {

// Tools > Info for Name & Address of `main` on the payee, then the button of the Info window that
// opens the window worked in ("cmdAdrInfo_9" Automatic Entries, "cmdAdrInfo_8" Periodic
// Transactions). `act` works in that window and leaves it (its clicks after `again`, which
// keeps watching); the window shown again later (after Prev or Next) is left with its
// Cancel, the next payee pick closed, a three-button box answered with its first button.
inline void InPayeeWindow(QWidget* main, const QString& payee, const QString& button,
                          const std::function<void(QWidget* window, const std::function<void()>& again)>& act) {
    // No button: the Info window itself is worked in.
    const QString target = button.isEmpty() ? "frmAdrInfo" : button == "cmdAdrInfo_9" ? "frmAutoEntry3" : "frmPerTrans";
    const QString cancel = target == "frmAdrInfo"      ? "cmdAdrInfo_2"
                           : target == "frmAutoEntry3" ? "cmdAutoEntry_9"
                                                       : "cmdPerTrans_6";
    int picks = 0, shown = 0;
    QList<QPointer<QWidget>> handled; // a window still up under a box it opened is left alone
    std::function<void(QWidget*)> onModal;
    const std::function<void()> again = [&] { hands::WhenShown("", onModal); };
    onModal = [&](QWidget* m) {
        const QString name = m->objectName();
        if (name != "frmPayBox" && std::any_of(handled.begin(), handled.end(),
                                                [m](const QPointer<QWidget>& h) { return h == m; })) {
            again();
            return;
        }
        handled << QPointer<QWidget>(m);
        if (name == "frmPayBox") {
            if (picks++ == 0) {
                auto* combo = m->findChild<QComboBox*>("cboPayBox");
                EXPECT_TRUE(combo && combo->lineEdit());
                if (combo && combo->lineEdit()) hands::TypeIntoField(combo->lineEdit(), payee);
                again();
                EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_4"));
            } else {
                EXPECT_TRUE(hands::ClickButton(m, "cmdPayBox_5"));
            }
        } else if (name == "frmAdrInfo" && name != target) {
            again();
            EXPECT_TRUE(hands::ClickButton(m, button));
        } else if (name == target) {
            if (shown++ == 0) {
                act(m, again);
            } else {
                again();
                EXPECT_TRUE(hands::ClickButton(m, cancel));
            }
        } else if (name == "frmAlertB3") {
            again();
            EXPECT_TRUE(hands::ClickButton(m, "cmdAlertB3_1"));
        } else {
            ADD_FAILURE() << "unexpected window " << name.toStdString();
            m->close();
        }
    };
    again();
    ASSERT_TRUE(hands::ClickMenu(main, "Tools|mnuInfoNameAddress"));
    hands::Settle();
    EXPECT_EQ(shown > 0, true) << "the window never came up for " << payee.toStdString();
    hands::Show(main);
}

} // namespace payeewindow
