#pragma once
// Two copies of the program on the demo's books, each driven through its windows: this one in
// this process, the other this test program run again as a child (a disabled case) that takes
// its steps one line at a time.
#include "app/startup/program_hooks.h"
#include "app/startup/startup.h"
#include "payees/frmListAdr.h"
#include "platform/desktop/chooser.h"
#include "platform/msgbox/msgbox.h"
#include "payee_window.h"
#include "program_runs.h"
#include "support/hands.h"
#include "support/step_copy.h"
#include "ui/main/frmMVPrices.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/dialog_driver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

namespace twocopies {

using namespace mv;

using Answers = programtest::DemoUserPrompter;

// One copy of the program on the demo folder, driven through its windows.
class Copy {
public:
    explicit Copy(QString dir) : dir_(std::move(dir)) {
        frmMVTrn::SetExitHandler([] {});
        InstallProgramHooks();
        chooser_.Install();
    }
    ~Copy() { programtest::EndProgramRun(); }
    static frmMVTrn* Main() { return programtest::MainWindow(); }

    // The program started on the statement, or (running) File > Open of it.
    void Load(const QString& file) {
        const QString path = QDir(dir_).filePath("Downloads/" + file);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QDir(dir_).filePath("originals/" + file), path));
        files_.Then([this, path](frmMVPrices* w) {
            w->SelectFirmById("OFX");
            chooser_.OpenFile(path);
            w->mnuFileOpen->trigger();
        });
        if (!Main())
            ASSERT_TRUE(StartUp(programtest::DemoCommandLine(dir_)));
        else
            ASSERT_TRUE(hands::ClickMenu(Main(), "File|mnuFileOpen"));
        ASSERT_NE(Main(), nullptr);
        // The rows kept of it, when the user takes them instead of the statement.
        const QString kept = file.left(file.lastIndexOf('.')) + ".unp";
        ASSERT_TRUE(Main()->windowTitle().endsWith(file) || Main()->windowTitle().endsWith(kept))
            << prompter.prompts.join("\n").toStdString();
        hands::Show(Main());
    }

    // Tools > Info for Name & Address on the payee; with a button of the Info window, the
    // window it opens ("cmdAdrInfo_9" Automatic Entries). `act` works in the window and leaves
    // it (its clicks after `again`, which keeps watching); the window shown again later is left
    // with its Cancel, the next payee pick closed, a three-button box answered with its first
    // button (Yes).
    void InPayeeWindow(const QString& payee, const QString& button,
                       const std::function<void(QWidget* window, const std::function<void()>& again)>& act) {
        payeewindow::InPayeeWindow(Main(), payee, button, act);
    }

    // The text typed into a field of the payee's Info for Name & Address window ("" and field
    // -1: Erase All), then O&K.
    void TypeAddress(const QString& payee, int field, const QString& text,
                     const std::function<void()>& meanwhile = {}) {
        // "Unassign address? " is answered Yes.
        const auto previous = prompter.answer;
        prompter.answer = [previous](const QString& p) {
            if (p.startsWith("Unassign address?")) return int(vb::vbYes);
            return previous ? previous(p) : 0;
        };
        InPayeeWindow(payee, "", [&](QWidget* w, const std::function<void()>& again) {
            if (field < 0) {
                EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_10"));
            } else {
                auto* edit = w->findChild<QLineEdit*>("txtAdrInfo_" + QString::number(field));
                ASSERT_NE(edit, nullptr);
                hands::TypeIntoField(edit, text);
            }
            if (meanwhile) meanwhile();
            again();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_1"));
        });
        prompter.answer = previous;
    }

    // The amount typed into column 4 of the payee's Automatic Entries line (1-based; "" leaves
    // the window without an edit), then O&K.
    void TypeAutoEntryAmount(const QString& payee, int line, const QString& amount,
                             const std::function<void()>& meanwhile = {}) {
        InPayeeWindow(payee, "cmdAdrInfo_9", [&](QWidget* w, const std::function<void()>& again) {
            auto* grid = w->findChild<QTableWidget*>("grdAutoEntry");
            ASSERT_NE(grid, nullptr);
            if (!amount.isEmpty()) hands::TypeIntoCell(grid, line - 1, 3, amount);
            if (meanwhile) meanwhile();
            again();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        });
    }

    // The payee's Automatic Entries line (1-based) with a rate action: its code typed again in
    // the action column opens its rate and limit dialog, where `meanwhile` runs, then the rate
    // and limit are typed ("" leaves a field as shown) and O&K; the window then O&K.
    void TypeAutoEntryRates(const QString& payee, int line, const QString& code, const QString& rate,
                            const QString& limit, const std::function<void()>& meanwhile = {}) {
        InPayeeWindow(payee, "cmdAdrInfo_9", [&](QWidget* w, const std::function<void()>& again) {
            auto* grid = w->findChild<QTableWidget*>("grdAutoEntry");
            auto* action = w->findChild<QComboBox*>("cboAction");
            ASSERT_TRUE(grid && action && action->lineEdit());
            bool shown = false;
            hands::WhenShown("frmEditBox", [&](QWidget* box) {
                shown = true;
                if (meanwhile) meanwhile();
                const std::pair<const char*, const QString*> fields[] = {{"txtEditField_0", &rate},
                                                                         {"txtEditField_1", &limit}};
                for (const auto& [name, text] : fields) {
                    auto* edit = box->findChild<QLineEdit*>(name);
                    EXPECT_TRUE(edit && edit->isVisible()) << name;
                    if (edit && !text->isEmpty()) hands::TypeIntoField(edit, *text);
                }
                EXPECT_TRUE(hands::ClickButton(box, "cmdEditBox_1"));
            });
            hands::ClickCell(grid, line - 1, 1);
            hands::TypeIntoField(action->lineEdit(), code);
            hands::Press(action->lineEdit(), Qt::Key_Return);
            hands::Settle();
            EXPECT_TRUE(shown) << "no rate dialog on line " << line;
            again();
            EXPECT_TRUE(hands::ClickButton(w, "cmdAutoEntry_8"));
        });
    }

    // The List of Global Addresses opened from the payee's Info for Name & Address window, the
    // address's row clicked; `act` then works in the list and leaves it. The Info window is
    // left with its Cancel.
    void InAddressList(const QString& payee, long addressNo, const std::function<void(frmListAdr* list)>& act) {
        InPayeeWindow(payee, "", [&](QWidget* w, const std::function<void()>& again) {
            bool shown = false;
            hands::WhenShown("frmListAdr", [&](QWidget* window) {
                shown = true;
                auto* list = static_cast<frmListAdr*>(window);
                const int r = list->ListAdrRowOfAdrNo(qint32(addressNo));
                EXPECT_GT(r, 0) << "address " << addressNo << " is not listed";
                if (r > 0) hands::ClickCell(list->flxListAdr, r - 1, 1);
                act(list);
                if (list->isVisible()) EXPECT_TRUE(hands::ClickButton(list, "cmdListAdr_2"));
            });
            EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_6"));
            hands::Settle();
            EXPECT_TRUE(shown);
            again();
            // An address assigned closes the window.
            if (w->isVisible()) EXPECT_TRUE(hands::ClickButton(w, "cmdAdrInfo_2"));
        });
    }

    // The address deleted from the List of Global Addresses (the pop-up menu's Delete, Yes).
    void DeleteAddress(const QString& payee, long addressNo) {
        const auto previous = prompter.answer;
        prompter.answer = [](const QString& p) { return p.startsWith("Delete Address Number:") ? int(vb::vbYes) : 0; };
        InAddressList(payee, addressNo, [](frmListAdr* list) {
            hands::ChooseInNextPopup("Delete");
            hands::Press(list, Qt::Key_Menu);
            hands::Settle();
        });
        prompter.answer = previous;
    }

    // Tools > Chart of Accounts: the account selected in the tree and deleted, Yes.
    void DeleteAccount(const QString& account) {
        bool shown = false;
        hands::WhenShown("frmCOA", [&](QWidget* chart) {
            shown = true;
            auto* tree = chart->findChild<QTreeWidget*>("tvwCOA");
            ASSERT_NE(tree, nullptr);
            QTreeWidgetItem* node = nullptr;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->text(0).trimmed().compare(account, Qt::CaseInsensitive) == 0) node = *it;
            ASSERT_NE(node, nullptr) << account.toStdString();
            ASSERT_TRUE(hands::ClickTreeItem(tree, node));
            const auto previous = prompter.answer;
            prompter.answer = [](const QString& p) { return p.startsWith("Delete account:") ? int(vb::vbYes) : 0; };
            EXPECT_TRUE(hands::ClickMenu(chart, "Chart|Delete"));
            prompter.answer = previous;
            EXPECT_TRUE(hands::ClickMenu(chart, "File|Close"));
        });
        ASSERT_TRUE(hands::ClickMenu(Main(), "Tools|mnuToolsCOA"));
        hands::Settle();
        ASSERT_TRUE(shown);
        hands::Show(Main());
    }

    Answers prompter;
    programtest::SummaryWatcher summaries; // each Transaction Summary after a load: OK

private:
    QString dir_;
    desk::ScriptedChooser chooser_;
    dialogtest::Driver<frmMVPrices> files_;
};

class OtherCopy : public testsupport::StepCopy {
public:
    // `login`: the system account the other copy runs under (this test's own when empty).
    explicit OtherCopy(const QString& dir, const QString& login = QString())
        : StepCopy("DISABLED_LinksOtherCopy.Steps", Environment(dir, login), "links-copy: ") {}

private:
    static std::map<QString, QString> Environment(const QString& dir, const QString& login) {
        std::map<QString, QString> env{{"MARAVEL_LINKS_COPY_DIR", dir}};
        if (!login.isEmpty()) env["MARAVEL_TEST_ACCOUNT"] = login;
        return env;
    }
};

} // namespace twocopies
