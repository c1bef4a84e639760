/*
 * Drives the font dialog and the settings and printer font list behind it. The fixture points the
 * program at a temporary QMWIN.INI, supplies a fixed font list and scripts the message boxes and
 * the colour chooser. Dialog tests write a section, let RunDialog operate the window from inside
 * its own event loop, and then compare the raw key lines left in the file. Font cache, progress
 * window and option switches are process-wide, so the fixture resets them around the tests.
 */
#include "platform/desktop/chooser.h"
#include "platform/vb/vb_runtime.h"
#include "shell/ini_settings.h"
#include "support/hands.h"
#include "support/scripted.h"
#include "support/step_copy.h"
#include "ui/toolkit/font_settings.h"
#include "ui/toolkit/frmFont.h"
#include "ui/toolkit/frmProgress.h"
#include "ui/toolkit/progress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace mv;

namespace {

// Gives tests a private settings folder and controlled sources for fonts, answers and colours. The
// font source holds a pointer to the fixture, so TearDown must remove it before the fixture goes.
class Font : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        // A list cached by an earlier test would otherwise be reused whenever its count happened
        // to match, as the cache is compared by count.
        ResetPrinterFontCache();
        ResetProgress();
        // Reads the member at the time of the call, so a test may change fonts midway and have the
        // next load see it.
        SetPrinterFontSource([this] { return fonts; });
        SetFontUseUnderline(false);
        SetFontUseAlignment(false);
        // Turns a chooser call the script does not cover into a test failure.
        chooser.SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        chooser.Install();
    }
    void TearDown() override {
        SetPrinterFontSource(nullptr);
        ResetProgress();
        // A closed progress window goes at the next turn of the event loop: not left loaded
        // for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Replaces the whole file, with line ends kept as given. The ASSERT leaves only this helper,
    // not the calling test, though the test is still marked failed.
    void WriteIni(const QByteArray& text) {
        QFile f(dir.filePath("QMWIN.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The key lines of the section, in file order.
    QStringList Keys(const QString& section) {
        // Reads the raw text and not the program's own reader, so tests can see exactly what was
        // stored. A missing file gives an empty list, the same as a missing section.
        QFile f(dir.filePath("QMWIN.INI"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        bool in = false;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            // Trimming drops the CR at the end but keeps a blank after the equals sign. That blank
            // tells "FontSize= 14", written by the dialog as a number, from "FontSize=14", stored
            // as plain text.
            const QString line = QString::fromLatin1(raw).trimmed();
            if (line.startsWith('[')) {
                in = line.compare("[" + section + "]", Qt::CaseInsensitive) == 0;
                continue;
            }
            if (in && !line.isEmpty()) lines << line;
        }
        return lines;
    }
    // Runs `drive` on the dialog once ShowFontDialog shows it; answers ShowFontDialog.
    bool RunDialog(const QString& section, std::function<void(frmFont*)> drive) {
        // Queued before ShowFontDialog because that call does not return until the dialog closes;
        // the timer fires in the dialog's own event loop. The drive function must therefore end by
        // closing the window, or the test hangs.
        QTimer::singleShot(0, [drive] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<frmFont*>(w); f && f->isVisible()) {
                    QApplication::setActiveWindow(f);
                    return drive(f);
                }
            ADD_FAILURE() << "frmFont not shown";
        });
        return ShowFontDialog(section);
    }
    // A list can keep a current row that is not selected, so currentRow alone would report a
    // choice the user does not see. Gives -1 when nothing is selected.
    static int Row(QListWidget* list) {
        const int row = list->currentRow();
        return row >= 0 && list->item(row)->isSelected() ? row : -1;
    }
    QTemporaryDir dir;
    QStringList fonts{"Courier", "Arial", "Times"};
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
};

} // namespace

TEST_F(Font, DialogHasItsControls) {
    SetFontDlgOK(false);
    frmFont w;
    EXPECT_EQ(w.windowTitle(), "Font");
    // The controls are numbered from 1, so slot 0 of these arrays is only a filler.
    const char* labels[] = {"", "&Font:", "F&ont Style:", "&Size:", "Alig&nment:", "&Underline:", "Color:"};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(w.findChild<QLabel*>(QString("lblFont_%1").arg(i))->text(), labels[i]);
    const char* buttons[] = {"", "O&K", "&Cancel", "&Help", "&Text Color...", "&Background Color..."};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w.findChild<QPushButton*>(QString("cmdFont_%1").arg(i))->text(), buttons[i]);
    EXPECT_TRUE(w.cmdFont[1]->isDefault());
    auto items = [](QListWidget* l) {
        QStringList s;
        for (int i = 0; i < l->count(); ++i)
            s << l->item(i)->text();
        return s;
    };
    EXPECT_EQ(items(w.lstFont[1]), QStringList({"Arial", "Courier", "Times"})); // sorted
    EXPECT_EQ(items(w.lstFont[2]), QStringList({"Reqular", "Italic", "Bold", "Bold Italic"}));
    EXPECT_EQ(items(w.lstFont[3]), QStringList({"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20",
                                                "22", "24", "26", "28", "36", "48", "60", "72"}));
    EXPECT_EQ(items(w.lstFont[5]), QStringList({"(As is)", "None", "Single"}));
    EXPECT_EQ(items(w.lstFont[4]), QStringList({"(As is)", "Left", "Center", "Right"}));
    EXPECT_EQ(w.lblSample->text(), "AaBbCcYyZz");
    EXPECT_EQ(w.lstFont[4]->toolTip(), "Set Alignmnet");
}

// Runs with both options off and then on. With no stored keys no font name or size is chosen,
// while style and colours have defaults; the underline and alignment lists are enabled, and show a
// default, only with their options on.
TEST_F(Font, EmptySectionShowsTheDefaults) {
    for (bool options : {false, true}) {
        SetFontUseUnderline(options);
        SetFontUseAlignment(options);
        frmFont w;
        EXPECT_EQ(Row(w.lstFont[1]), -1);
        EXPECT_EQ(Row(w.lstFont[2]), 0);
        EXPECT_EQ(w.txtFont[2]->text(), "Reqular");
        EXPECT_EQ(w.txtFont[3]->text(), "");
        EXPECT_EQ(Row(w.lstFont[3]), -1);
        EXPECT_EQ(w.SampleForeColor(), 0);
        // 16777215 is hex FFFFFF, white.
        EXPECT_EQ(w.SampleBackColor(), 16777215);
        EXPECT_EQ(w.lblSample->palette().color(QPalette::Window), QColor(Qt::white));
        EXPECT_EQ(w.lstFont[5]->isEnabled(), options);
        EXPECT_EQ(w.lstFont[4]->isEnabled(), options);
        EXPECT_EQ(w.lblFont[5]->isEnabled(), options);
        if (options) {
            EXPECT_EQ(Row(w.lstFont[5]), 0); // (As is)
            EXPECT_EQ(Row(w.lstFont[4]), 1); // Left
        }
    }
}

TEST_F(Font, ReadFontSettingsTakesLeadingNumbersAndDefaults) {
    // Mixes odd values on purpose: -1 for bold reads as false, 2 for italic as true, " 12pt" as
    // 12, and the missing background colour falls back to white.
    WriteIni("[Maravel]\r\nFontName=Arial\r\nFontBold=-1\r\nFontItalic=2\r\nFontSize= 12pt\r\n"
             "FontForecolor=255\r\nFontUnderline=0\r\nFontAlignment=\r\n");
    QString name;
    bool bold = true, italic = false;
    // Starts from values the call should not leave behind, so an output that is never set shows up
    // as a failure.
    short size = 0, underline = 9, alignment = 9;
    long fore = 1, back = 1;
    ReadFontSettings("Maravel", name, bold, italic, size, underline, alignment, fore, back);
    EXPECT_EQ(name, "Arial");
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(fore, 255);
    EXPECT_EQ(back, 16777215);
    EXPECT_EQ(underline, 1); // option off: not read
    EXPECT_EQ(alignment, -1);
    SetFontUseUnderline(true);
    SetFontUseAlignment(true);
    // Same file, options now on: the stored 0 replaces the fixed 1 for underline, and the empty
    // alignment gives 1 where the switched-off option gave -1.
    ReadFontSettings("Maravel", name, bold, italic, size, underline, alignment, fore, back);
    EXPECT_EQ(underline, 0);
    EXPECT_EQ(alignment, 1); // empty: the default
    // Red sits in the lowest byte and blue in the third, so 255 is pure red and pure blue is 255 *
    // 65536 = 16711680.
    EXPECT_EQ(ColorFromRGBValue(255), QColor(255, 0, 0));
    EXPECT_EQ(RGBValueFromColor(QColor(0, 0, 255)), 16711680);
}

// OK writes what differs from what the window showed: the name as the list spells it; the
// numbers it read are left as stored.
TEST_F(Font, StoredValuesAreShownAndOKWritesOnlyWhatChanged) {
    // The stored "times" has to find the list entry "Times" whatever the letter case. That also
    // sets a trap: writing back the list's spelling on OK would alter the file.
    WriteIni("[Maravel]\r\nFontName=times\r\nFontBold=1\r\nFontItalic=1\r\nFontSize=14\r\n"
             "FontForecolor=255\r\nFontBackcolor=65280\r\n");
    const bool ok = RunDialog("Maravel", [](frmFont* w) {
        EXPECT_EQ(w->txtFont[1]->text(), "Times");
        EXPECT_EQ(w->txtFont[2]->text(), "Bold Italic");
        EXPECT_EQ(w->txtFont[3]->text(), "14");
        EXPECT_EQ(w->lstFont[3]->currentRow(), 7); // "14"
        EXPECT_EQ(w->lblSample->font().family(), "Times");
        EXPECT_TRUE(w->lblSample->font().bold());
        EXPECT_TRUE(w->lblSample->font().italic());
        EXPECT_EQ(w->lblSample->font().pointSize(), 14);
        EXPECT_EQ(w->lblSample->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QTest::mouseClick(w->cmdFont[1], Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    // Nothing changed: the file stays as it was, the name in its own letter case too.
    EXPECT_EQ(Keys("Maravel"), QStringList({"FontName=times", "FontBold=1", "FontItalic=1", "FontSize=14",
                                            "FontForecolor=255", "FontBackcolor=65280"}));
}

TEST_F(Font, OptionsOffWriteOnlyTheChangedKeyAndLeaveTheOthers) {
    // Underline and alignment hold values, but their options are off, so the dialog must neither
    // show nor rewrite them. Only FontBold is added, after the existing keys.
    WriteIni("[Maravel]\r\nFontUnderline=-1\r\nFontAlignment=7\r\n");
    EXPECT_TRUE(RunDialog("Maravel", [](frmFont* w) {
        w->lstFont[2]->setFocus();
        w->lstFont[2]->setCurrentRow(2); // Bold
        w->cmdFont[1]->click();
    }));
    // The defaults shown for the keys the file lacks, left as shown, are not written.
    EXPECT_EQ(Keys("Maravel"), QStringList({"FontUnderline=-1", "FontAlignment=7", "FontBold=1"}));
}

TEST_F(Font, OptionsOnWriteTheirKeysLast) {
    // These switches are set before the dialog is built, since they decide which lists are enabled
    // and which keys are read and written.
    SetFontUseUnderline(true);
    SetFontUseAlignment(true);
    EXPECT_TRUE(RunDialog("Maravel", [](frmFont* w) {
        w->lstFont[5]->setFocus();
        w->lstFont[5]->setCurrentRow(2); // Single
        EXPECT_TRUE(w->lblSample->font().underline());
        w->lstFont[4]->setFocus();
        w->lstFont[4]->setCurrentRow(3); // Right
        EXPECT_TRUE(w->lblSample->alignment() & Qt::AlignRight);
        w->cmdFont[1]->click();
    }));
    // Only the two keys changed: the defaults shown for the others are not written.
    EXPECT_EQ(Keys("Maravel"), QStringList({"FontUnderline=-1", "FontAlignment= 7"}));
}

// The font the user picks at OK is that user's choice: a key changed goes over what another copy
// stored while the dialog was open, with no box; a key left as shown keeps the other copy's.
TEST_F(Font, APickGoesOverAnotherCopysWithNoBox) {
    struct Case {
        const char* name;
        const char* pick; // the size typed; nullptr: none
        const char* stored;
    };
    const Case cases[] = {{"a size typed", "14", "FontSize= 14"}, {"the size left", nullptr, "FontSize=12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni("[Maravel]\r\nFontSize=10\r\n");
        EXPECT_TRUE(RunDialog("Maravel", [&](frmFont* w) {
            {
                // The inner block ends the other copy before the user's turn, so its value is
                // already in the file when OK is pressed, while the dialog still shows the 10 it
                // read at the start.
                testsupport::StepCopy other("DISABLED_FontOtherCopy.Steps", {}, "font-copy: ");
                EXPECT_TRUE(other.Do("set FontSize 12").startsWith("ok")) << other.Output().toStdString();
            }
            if (c.pick) {
                // Selecting the old text first makes the typed size replace the 10; otherwise the
                // digits would be added to it.
                hands::ClickWidget(w->txtFont[3]);
                QTest::keyClick(w->txtFont[3], Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(w->txtFont[3], c.pick);
                EXPECT_EQ(w->txtFont[3]->text(), c.pick);
            }
            QTest::mouseClick(w->cmdFont[1], Qt::LeftButton);
        }));
        EXPECT_TRUE(prompter.Boxes().empty()) << prompter.LastBox().prompt.toStdString();
        // The blank after the equals sign shows who wrote last: "FontSize= 14" comes from the
        // dialog, "FontSize=12" is the other copy's text left alone.
        EXPECT_EQ(Keys("Maravel"), QStringList({c.stored}));
    }
}

// The other copy for the test above: this test program again on the same program folder (its
// environment); "set <key> <value>" stores a key of [Maravel] as that copy's user's choice.
TEST(DISABLED_FontOtherCopy, Steps) {
    // The DISABLED_ prefix keeps gtest from running this in a normal pass; it only serves as the
    // child process that StepCopy starts. Its answer begins with "ok" or "failed", which is what
    // the parent tests for.
    testsupport::AnswerSteps("font-copy: ", [](const QString& step) {
        const QStringList words = step.split(' ');
        // value(0) gives an empty string when there are no words, and the size check comes before
        // words[1] and words[2] are used.
        if (words.value(0) == "set" && words.size() == 3) {
            const SettingWrite w = WriteChosenSetting(QMWinIniName(), "Maravel", words[1], words[2]);
            return QString(w == SettingWrite::Written ? "ok " : "failed ") + step;
        }
        return QStringLiteral("failed unknown step ") + step;
    });
}

TEST_F(Font, CancelWritesNothing) {
    // Escape and the Cancel button must end the same way. No settings file is written beforehand,
    // so a stray write by either would show up as a key.
    EXPECT_FALSE(RunDialog("Maravel", [](frmFont* w) { QTest::keyClick(w, Qt::Key_Escape); }));
    EXPECT_TRUE(Keys("Maravel").isEmpty());
    EXPECT_FALSE(RunDialog("Maravel", [](frmFont* w) { w->cmdFont[2]->click(); }));
    EXPECT_TRUE(Keys("Maravel").isEmpty());
    EXPECT_FALSE(FontDlgOK());
}

TEST_F(Font, UnknownNameIsNotSelectedAndKeptByAnOKThatLeavesIt) {
    // The name is not in the fixture's font list. An OK that saved the list's selection would lose
    // it; since the user changed nothing, the stored text stays.
    WriteIni("[Maravel]\r\nFontName=Wingdings\r\n");
    EXPECT_TRUE(RunDialog("Maravel", [](frmFont* w) {
        EXPECT_EQ(Row(w->lstFont[1]), -1);
        w->cmdFont[1]->click();
    }));
    EXPECT_EQ(Keys("Maravel"), QStringList({"FontName=Wingdings"}));
}

TEST_F(Font, TypedSizeOf150IsKeptButNotShown) {
    EXPECT_TRUE(RunDialog("Maravel", [](frmFont* w) {
        w->txtFont[3]->setFocus();
        // Follows the field key by key: "1x5" leaves 15, the 0 makes 150, and the 9 is dropped.
        // The sample stops following at 150, yet 150 is what OK stores, as the field and not the
        // sample is the source.
        QTest::keyClicks(w->txtFont[3], "1x5");
        EXPECT_EQ(w->txtFont[3]->text(), "15"); // x is refused
        EXPECT_EQ(w->lblSample->font().pointSize(), 15);
        QTest::keyClicks(w->txtFont[3], "0");
        EXPECT_EQ(w->txtFont[3]->text(), "150");
        EXPECT_EQ(w->lblSample->font().pointSize(), 15); // too large for the sample
        QTest::keyClicks(w->txtFont[3], "9");           // a fourth digit is refused
        EXPECT_EQ(w->txtFont[3]->text(), "150");
        // 150 is not among the offered sizes, so no row may stay selected.
        EXPECT_EQ(Row(w->lstFont[3]), -1);
        w->cmdFont[1]->click();
    }));
    EXPECT_EQ(Keys("Maravel"), QStringList({"FontSize= 150"}));
}

TEST_F(Font, TypingFindsListEntriesWithoutMovingTheSample) {
    frmFont w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtFont[1]->setFocus();
    // Kept to show that typing a font name moves the list but not the sample. A typed size behaves
    // differently: 18 changes the sample at once.
    const QString family = w.lblSample->font().family();
    QTest::keyClicks(w.txtFont[1], "co");
    ASSERT_NE(w.lstFont[1]->currentItem(), nullptr);
    EXPECT_EQ(w.lstFont[1]->currentItem()->text(), "Courier");
    EXPECT_EQ(w.lblSample->font().family(), family);
    // "coz" begins no font name, so the earlier match must be dropped and not left selected.
    QTest::keyClicks(w.txtFont[1], "z");
    EXPECT_EQ(Row(w.lstFont[1]), -1);
    w.txtFont[3]->setFocus();
    QTest::keyClicks(w.txtFont[3], "18");
    ASSERT_NE(w.lstFont[3]->currentItem(), nullptr);
    EXPECT_EQ(w.lstFont[3]->currentItem()->text(), "18");
    EXPECT_EQ(w.lblSample->font().pointSize(), 18);
    // The plus key acts as a step and is not entered as text: 18 becomes 19.
    QTest::keyClick(w.txtFont[3], Qt::Key_Plus);
    EXPECT_EQ(w.txtFont[3]->text(), "19");
}

TEST_F(Font, BadUnderlineAndAlignmentAreReported) {
    SetFontUseUnderline(true);
    SetFontUseAlignment(true);
    WriteIni("[Maravel]\r\nFontUnderline=5\r\nFontAlignment=10\r\n");
    // The boxes come up while the dialog loads its values, before the drive function runs, so both
    // answers have to be queued first.
    prompter.Answer(vb::vbOK).Answer(vb::vbOK);
    EXPECT_FALSE(RunDialog("Maravel", [](frmFont* w) {
        // The two bad values end differently: underline falls back to "(As is)", alignment is left
        // with no selection.
        EXPECT_EQ(Row(w->lstFont[5]), 0);
        EXPECT_EQ(Row(w->lstFont[4]), -1);
        w->cmdFont[2]->click();
    }));
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Cell underline not define 5");
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbOKOnly);
    EXPECT_EQ(prompter.Boxes()[1].prompt, "Cell alignment not define 10");
}

TEST_F(Font, ColourButtonsChangeTheSampleUnlessCancelled) {
    // The script answers in call order: blue for the text colour button, then a cancel for the
    // background button.
    chooser.Colour(QColor(0, 0, 255)).Colour(std::nullopt);
    EXPECT_TRUE(RunDialog("Maravel", [](frmFont* w) {
        w->cmdFont[4]->click();
        EXPECT_EQ(w->SampleForeColor(), 16711680);
        w->cmdFont[5]->click(); // cancelled
        EXPECT_EQ(w->SampleBackColor(), 16777215);
        w->cmdFont[1]->click();
    }));
    // The cancelled call is recorded as well, so the second record can show which colour the
    // chooser was opened with.
    ASSERT_EQ(chooser.Records().size(), 2u);
    EXPECT_EQ(chooser.Records()[1].colour, QColor(Qt::white)); // preselected
    // The background keeps its default white after the cancel, so only the text colour counts as
    // changed and is written.
    EXPECT_EQ(Keys("Maravel"), QStringList({"FontForecolor= 16711680"}));
}

TEST_F(Font, PrinterFontsLoadWithProgressAndCanBeCancelled) {
    // The list is long enough for progress updates to come up in between. Names are padded to
    // three digits, from Font000 to Font199.
    fonts.clear();
    for (int i = 0; i < 200; ++i)
        fonts << QString("Font%1").arg(i, 3, 10, QChar('0'));
    GetPrinterFonts(0, nullptr);
    EXPECT_EQ(PrinterFontCount(), 200);
    EXPECT_EQ(ProgressWindow(), nullptr);

    // A cancelled load keeps what it loaded and the next call loads the whole list again.
    ResetPrinterFontCache();
    ResetProgress();
    int seen = 0;
    // Uses the fault hook as a probe: it returns 0, so no error is raised, and just presses Cancel
    // at the fifth update. That update reads 10 of 200, so one comes every second font and the
    // load stops with 10 names.
    SetProgressFault([&](const char* op, char phase) {
        if (QByteArray(op) == "Update" && phase == 'G' && ++seen == 5) {
            EXPECT_EQ(ProgressWindow()->windowTitle(), "Loading Fonts");
            EXPECT_EQ(ProgressWindow()->lblProgress[0]->text(), "Loading Fonts");
            EXPECT_EQ(ProgressWindow()->lblProgress[2]->text(), "Font  10 of  200");
            ProgressWindow()->cmdCancel->click();
        }
        return 0;
    });
    GetPrinterFonts(0, nullptr);
    EXPECT_EQ(PrinterFontCount(), 10);
    EXPECT_EQ(ProgressWindow(), nullptr);
    // Removed before the next load because the hook refers to the local counter.
    SetProgressFault(nullptr);
    GetPrinterFonts(0, nullptr);
    // The 10 cached names do not match the 200 on offer, so the cut-off list is not mistaken for a
    // complete one.
    EXPECT_EQ(PrinterFontCount(), 200);
    EXPECT_EQ(PrinterFontNames().value(199), "Font199");
}

TEST_F(Font, PrinterFontsCountInTheLabelAndAreCached) {
    QLabel label;
    GetPrinterFonts(1, &label);
    EXPECT_EQ(label.text(), "Loading Fonts  3 of  3");
    label.setText("kept");
    QListWidget list;
    // The label doubles as a load detector: a real load would overwrite "kept" with a new count.
    LoadFontNameList(&list, 1, &label);
    EXPECT_EQ(label.text(), "kept"); // same count: no load
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "Courier"); // cache order
    // Now the counts differ, 3 cached against 0 on offer, so the cache is loaded again. The list
    // must also be emptied first, or the three old names would remain.
    fonts.clear();
    LoadFontNameList(&list, 1, &label);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(Font, FailuresWhileLoadingFontsOfferAbortRetryIgnore) {
    fonts = QStringList{"A1", "B2", "C3", "D4"};
    // Counts the attempts for each context and index, so a fault can strike on the first try and
    // let the retry through.
    std::map<QString, int> calls;
    SetPrinterFontFault([&](const QString& context, int index) {
        // Indexes start at 0. B2 fails once and loads on Retry; C3 fails and is ignored, which
        // leaves its place in the cache without a name; D4 loads but fails while the list is
        // filled, and Abort ends the filling.
        const int n = ++calls[context + QString::number(index)];
        if (context == "Getting Printer Fonts" && index == 1 && n == 1) return 482; // Retry helps
        if (context == "Getting Printer Fonts" && index == 2) return 482;           // Ignored
        if (context == "Loading Font Names" && index == 3) return 482;              // Abort
        return 0;
    });
    prompter.Answer(vb::vbRetry).Answer(vb::vbIgnore).Answer(vb::vbAbort);
    QListWidget list;
    LoadFontNameList(&list, 2, nullptr);
    SetPrinterFontFault(nullptr);
    ASSERT_EQ(prompter.Boxes().size(), 3u);
    EXPECT_EQ(prompter.Boxes()[0].prompt, "Error: 482 " + vb::ErrorDescription(482) + "\r\nGetting Printer Fonts");
    EXPECT_EQ(prompter.Boxes()[0].buttonsCode(), vb::vbAbortRetryIgnore);
    EXPECT_EQ(prompter.Boxes()[0].defaultAnswer(), vb::vbAbort);
    EXPECT_TRUE(prompter.Boxes()[2].prompt.endsWith("\r\nLoading Font Names"));
    // The ignored font still counts: the cache holds 4 places although C3 never got a name.
    EXPECT_EQ(PrinterFontCount(), 4);
    EXPECT_EQ(list.count(), 2); // A1, B2; C3 was skipped, the listing stopped at D4
    // The wait cursor must be gone even though the load ended in an abort, or the application
    // would keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
