/*
 * Checks the desktop layer's file, font, colour and print dialogs, its printing to PDF and its key
 * handling, along with the helpers that drive windows in tests. Dialog code is reached in two
 * ways: through CurrentChooser() with a ScriptedChooser installed, which answers from a script and
 * records the requests, or through a real QtChooser whose dialog a callback operates. That
 * callback has to be registered before the choosing call, which returns only once the dialog has
 * closed. Printed output goes to PDF files in temporary folders and is read back. Tests that
 * change the printer factory, the help handler or the application fonts put them back, since these
 * outlive a single test.
 */
#include "platform/desktop/chooser.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/printing.h"
#include "support/between_tests.h"
#include "support/hands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QScopeGuard>
#include <QToolButton>
#include <QTreeView>
#include <QPushButton>
#include <QTest>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace desk;

namespace {

// A file that can't be opened gives an empty array, so a missing PDF fails the size check in
// ExpectPdf.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks that the file has a plausible size, starts as a PDF and holds at least minPages page
// objects. The ASSERT leaves only this function, so the calling test goes on after it fails.
void ExpectPdf(const QString& path, int minPages = 1) {
    const QByteArray pdf = FileBytes(path);
    ASSERT_GT(pdf.size(), 500) << path.toStdString();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    int pages = 0;
    // The search text is also the start of "/Type /Pages", the page tree node. The character 11
    // places on, just past the match, tells them apart: an "s" there is not counted. A match at
    // the very end of the data yields an empty piece and counts as a page.
    for (qsizetype i = pdf.indexOf("/Type /Page"); i >= 0; i = pdf.indexOf("/Type /Page", i + 1))
        if (pdf.mid(i + 11, 1) != "s") ++pages;
    EXPECT_GE(pages, minPages);
}

} // namespace

// Classic filters alternate description and patterns, split by "|", with ";" between patterns. The
// Qt form puts the patterns in parentheses, separated by spaces, and "*.*" turns into "*".
// Patterns the description already lists are not given twice.
TEST(Chooser, ClassicFiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtNameFilters("Statements (*.ofx;*.qfx)|*.ofx;*.qfx|All Files (*.*)|*.*"),
              (QStringList{"Statements (*.ofx *.qfx)", "All Files (*)"}));
    // A description naming other patterns than the filter's keeps its text.
    EXPECT_EQ(QtNameFilters("Posted (ta*.ofx)|*.unp"), QStringList{"Posted (ta*.ofx) (*.unp)"});
    EXPECT_EQ(QtNameFilters("Acme (fx*.pri;fx*.bap)|fx*.pri;fx*.bap"), QStringList{"Acme (fx*.pri fx*.bap)"});
    EXPECT_EQ(QtNameFilters("Text|*.txt"), QStringList{"Text (*.txt)"});
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    // The extension is added only to a path that has none, so "positions.txt" stays as it is. It
    // may be given with or without its dot, and an empty one adds nothing.
    EXPECT_EQ(WithDefaultExtension("/tmp/positions", "csv"), "/tmp/positions.csv");
    EXPECT_EQ(WithDefaultExtension("/tmp/positions.txt", "csv"), "/tmp/positions.txt");
    EXPECT_EQ(WithDefaultExtension("/tmp/a", ".ofx"), "/tmp/a.ofx");
    EXPECT_EQ(WithDefaultExtension("/tmp/a", ""), "/tmp/a");
}

// Answers are used up in the order they were queued, so the calls below follow the same order:
// open twice, save, font, colour twice. std::nullopt stands for a cancelled dialog.
TEST(Chooser, ScriptedAnswersAndRecords) {
    ScriptedChooser chooser;
    chooser.Install();
    chooser.OpenFile("/data/a.ofx", 2)
        .OpenFile(std::nullopt)
        .SaveFile("/data/out")
        .Font(QFont("Serif", 11))
        .Colour(QColor(Qt::red))
        .Colour(std::nullopt);

    FileDialogRequest open;
    open.title = "Open Statement";
    open.filter = "OFX|*.ofx|All|*.*";
    auto a = CurrentChooser().ChooseOpenFile(open);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->path, "/data/a.ofx");
    EXPECT_EQ(a->filterIndex, 2);
    EXPECT_FALSE(CurrentChooser().ChooseOpenFile(open));

    FileDialogRequest save;
    save.defaultExt = "csv";
    // The scripted path "/data/out" has no extension, so the request's default one is added to the
    // answer, as a caller would see it from a real dialog.
    EXPECT_EQ(CurrentChooser().ChooseSaveFile(save)->path, "/data/out.csv");
    EXPECT_EQ(CurrentChooser().ChooseFont(QFont("Sans", 9), "Font")->family(), "Serif");
    EXPECT_EQ(*CurrentChooser().ChooseColour(Qt::white, "Colour"), QColor(Qt::red));
    EXPECT_FALSE(CurrentChooser().ChooseColour(Qt::white, "Colour"));

    // Cancelled dialogs are recorded too, which makes six. A record keeps what the caller passed
    // in, not the answer: number 3 holds the initial "Sans" rather than the chosen "Serif", and
    // number 4 white rather than red.
    ASSERT_EQ(chooser.Records().size(), 6u);
    EXPECT_EQ(chooser.Records()[0].kind, DialogKind::Open);
    EXPECT_EQ(chooser.Records()[0].title, "Open Statement");
    EXPECT_EQ(chooser.Records()[0].file.filter, "OFX|*.ofx|All|*.*");
    EXPECT_EQ(chooser.Records()[3].font.family(), "Sans");
    EXPECT_EQ(chooser.Records()[4].colour, QColor(Qt::white));
    EXPECT_EQ(chooser.Pending(), 0u);
}

// Three calls each report one failure and return as cancelled: an open with nothing scripted, an
// open while a save is scripted, and a printer choice that has no matching answer. The second
// message names the kind that was scripted.
TEST(Chooser, UnscriptedOrWrongDialogFailsAndCancels) {
    ScriptedChooser chooser;
    QStringList failures;
    // The handler collects the reports in a list, so the test can count and read them.
    chooser.SetFailureHandler([&](const QString& what) { failures << what; });
    chooser.Install();
    EXPECT_FALSE(CurrentChooser().ChooseOpenFile({}));
    chooser.SaveFile("/x");
    EXPECT_FALSE(CurrentChooser().ChooseOpenFile({}));
    QPrinter printer;
    EXPECT_FALSE(CurrentChooser().ChoosePrinter(printer, "Print"));
    ASSERT_EQ(failures.size(), 3);
    EXPECT_TRUE(failures[1].contains("save"));
}

TEST(Printing, ImageAndWindowToPdf) {
    QTemporaryDir dir;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPrinter printer(QPrinter::HighResolution);
    SetPdfOutput(printer, dir.filePath("image.pdf"));
    EXPECT_TRUE(PrintImage(printer, image).ok);
    ExpectPdf(dir.filePath("image.pdf"));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel("About Maravel Transactions"));
    window.resize(300, 200);
    // The window has not been shown at this point; grabbing its image works all the same.
    EXPECT_FALSE(GrabWindowImage(&window).isNull());
    const QString pdf = dir.filePath("window.pdf");
    // PrintWindowImage takes no printer, so the factory supplies one already directed at the PDF.
    // The path is captured by value, and the factory is removed again right after the print so
    // that later tests don't write to this file.
    SetPrinterFactory([pdf] {
        auto p = std::make_unique<QPrinter>();
        SetPdfOutput(*p, pdf);
        return p;
    });
    EXPECT_TRUE(PrintWindowImage(&window).ok);
    SetPrinterFactory(nullptr);
    ExpectPdf(pdf);
}

// Failures come back in the PrintResult, with number 482 and a text starting "Printer error",
// instead of being thrown. The cases are an empty output path, a folder that doesn't exist and a
// null image.
TEST(Printing, FailuresAreReportedAsPrinterErrors) {
    QPrinter printer;
    SetPdfOutput(printer, "");
    const PrintResult r = PrintText(printer, "x", QFont());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 482);
    EXPECT_TRUE(r.errorText.startsWith("Printer error"));
    QPrinter other;
    SetPdfOutput(other, "/nonexistent-folder/x.pdf");
    EXPECT_FALSE(PrintImage(other, QImage(10, 10, QImage::Format_RGB32)).ok);
    EXPECT_FALSE(PrintImage(other, QImage()).ok);
}

TEST(Printing, TextPagesWithHeaderFooterThroughTheChosenPrinter) {
    // The text is split at "|" into left, centre and right parts, numbered from 0. "%d" becomes
    // the page number given last, and a part that isn't there is empty.
    EXPECT_EQ(DecorationPart("Maravel|Positions|Page %d", 0, 3), "Maravel");
    EXPECT_EQ(DecorationPart("Maravel|Positions|Page %d", 2, 3), "Page 3");
    EXPECT_EQ(DecorationPart("Only left", 1, 1), "");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("text.pdf");
    ScriptedChooser chooser;
    chooser.Install();
    // The first answer cancels; the second accepts and directs the caller's own printer to the
    // PDF, which is why the PrintText call below writes there.
    chooser.Printer(false).PrinterToPdf(pdf);
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_FALSE(CurrentChooser().ChoosePrinter(printer, "Print"));
    ASSERT_TRUE(CurrentChooser().ChoosePrinter(printer, "Print"));
    QStringList lines;
    // 200 lines at 10 points need at least 2000 points of height. An A4 page is about 842 points
    // high, so the text has to run over several pages and the two-page minimum below proves that
    // it breaks.
    for (int i = 1; i <= 200; ++i)
        lines << QString("Line %1\tAmount").arg(i);
    const PrintResult r = PrintText(printer, lines.join("\r\n"), QFont("Sans", 10), {"A|B|C", "||Page %d"});
    EXPECT_TRUE(r.ok) << r.errorText.toStdString();
    ExpectPdf(pdf, 2);
}

// A preview closed without printing never calls the paint callback, so the count stays 0. One that
// prints calls it once with a printer, and the PDF comes from that call.
TEST(Printing, PreviewPrintsOnlyWhenTheUserPrints) {
    QTemporaryDir dir;
    ScriptedChooser chooser;
    chooser.Install();
    chooser.Preview(false).Preview(true);
    int painted = 0;
    QPrinter printer;
    SetPdfOutput(printer, dir.filePath("preview.pdf"));
    auto paint = [&](QPrinter* p) {
        ++painted;
        // The painter is destroyed when the callback returns, which ends the painting and
        // completes the document.
        QPainter painter(p);
        painter.drawText(100, 100, "Preview");
    };
    EXPECT_FALSE(CurrentChooser().ShowPrintPreview(printer, paint, "Print Preview"));
    EXPECT_EQ(painted, 0);
    EXPECT_TRUE(CurrentChooser().ShowPrintPreview(printer, paint, "Print Preview"));
    EXPECT_EQ(painted, 1);
    ExpectPdf(dir.filePath("preview.pdf"));
    EXPECT_EQ(chooser.Records().back().title, "Print Preview");
}

// Shift states are added bits: 1 for Shift, 2 for Ctrl, 4 for Alt, so Ctrl with Alt gives 6.
// Letters and digits have the code of their upper-case character, such as 80 for P, while F4 and
// Down need a translation from Qt's values. A key without a code gives 0.
TEST(Keys, CodesAndShiftStates) {
    EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier), 1);
    EXPECT_EQ(ShiftStateOf(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(ShiftStateOf(Qt::AltModifier), 4);
    EXPECT_EQ(KeyCodeOf(Qt::Key_P), 80);
    EXPECT_EQ(KeyCodeOf(Qt::Key_L), 76);
    EXPECT_EQ(KeyCodeOf(Qt::Key_F4), 115);
    EXPECT_EQ(KeyCodeOf(Qt::Key_Down), 40);
    EXPECT_EQ(KeyCodeOf(Qt::Key_Home), 36);
    EXPECT_EQ(KeyCodeOf(Qt::Key_Escape), 27);
    EXPECT_EQ(KeyCodeOf(Qt::Key_7), 55);
    EXPECT_EQ(KeyCodeOf(Qt::Key_Launch0), 0);
}

// "+", "^" and "%" put Shift, Ctrl and Alt on the stroke that follows and can be combined. Braces
// hold a key name or a literal character, so "{+}" is a plus and "{}}" a closing brace, and "~" is
// Return. Plain letters carry no modifier.
TEST(Keys, SendKeysNotation) {
    struct Case {
        QString text;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> strokes;
    } cases[] = {
        {"+{F4}", {{Qt::Key_F4, Qt::ShiftModifier}}},
        {"%{DOWN}", {{Qt::Key_Down, Qt::AltModifier}}},
        {"^c", {{Qt::Key_C, Qt::ControlModifier}}},
        {"ab", {{Qt::Key_A, {}}, {Qt::Key_B, {}}}},
        {"{+}~", {{Qt::Key_Plus, {}}, {Qt::Key_Return, {}}}},
        {"+^{end}", {{Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier}}},
        {"{}}", {{Qt::Key_BraceRight, {}}}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseSendKeys(c.text);
        ASSERT_TRUE(parsed) << c.text.toStdString();
        // Sizes must agree before the loop indexes both lists with the same i.
        ASSERT_EQ(parsed->size(), c.strokes.size()) << c.text.toStdString();
        for (size_t i = 0; i < c.strokes.size(); ++i) {
            EXPECT_EQ((*parsed)[i].key, c.strokes[i].first) << c.text.toStdString();
            EXPECT_EQ((*parsed)[i].modifiers, c.strokes[i].second) << c.text.toStdString();
        }
    }
    // Refused as a whole: an unknown name, a brace left open, a modifier with no key after it, a
    // group in parentheses and a function key outside the accepted names.
    for (const char* bad : {"{NOPE}", "{F4", "+", "(ab)", "{F17}"})
        EXPECT_FALSE(ParseSendKeys(bad)) << bad;
}

TEST(Keys, HookSeesKeysOfTheWindowBeforeItsControlsAndMaySwallowThem) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    // Declared ahead of the hook, whose callback refers to it, so it is still alive when the hook
    // is destroyed.
    std::vector<std::pair<int, int>> seen; // key code, shift state
    KeyHook hook(&window, [&](QKeyEvent& e) {
        seen.emplace_back(KeyCodeOf(e.key()), ShiftStateOf(e.modifiers()));
        return e.key() == Qt::Key_X; // swallow X
    });
    // Three strokes: a, x and Ctrl+Alt+P. The hook sees all three, but x is swallowed and P with
    // those modifiers types nothing, which leaves "a" in the edit. The b goes to another window
    // and never reaches the hook.
    EXPECT_TRUE(SendKeys("ax^%p", edit));
    EXPECT_TRUE(SendKeys("b", otherEdit));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "a");
    EXPECT_EQ(otherEdit->text(), "b");
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{65, 0}, {88, 0}, {80, 6}}));
}

TEST(Keys, SendKeysGoesToTheFocusedControlAndOpensComboLists) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit;
    auto* combo = new QComboBox;
    combo->addItems({"one", "two"});
    layout->addWidget(edit);
    layout->addWidget(combo);
    window.show();
    window.activateWindow();
    // Keyboard focus belongs to the active window, so the window is activated before the edit asks
    // for focus. The assertion below stops the test if that didn't happen, because SendKeys
    // without a target relies on it.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    EXPECT_TRUE(SendKeys("Hi"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "Hi");

    for (const char* keys : {"+{F4}", "%{DOWN}"}) {
        SCOPED_TRACE(keys);
        // Closes the list left open by the previous round; otherwise the second key combination
        // would pass without having opened anything.
        combo->hidePopup();
        combo->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(SendKeys(keys));
        QCoreApplication::processEvents();
        EXPECT_TRUE(combo->view()->isVisible());
    }
    combo->hidePopup();
    QWidget* none = nullptr;
    QApplication::setActiveWindow(none);
    window.hide();
    QCoreApplication::processEvents();
    // With no focused control there is nowhere to send keys and SendKeys returns false. This is
    // checked only where the focus was really given up.
    if (!QApplication::focusWidget()) {
        EXPECT_FALSE(SendKeys("a"));
    }
}

// A file dialog given a help topic carries a Help button that opens that topic; one without a
// topic has none.
TEST(FileDialogHelp, TheSaveDialogsHelpButtonOpensItsTopic) {
    std::vector<int> asked;
    // The handler refers to the local list, so it is taken out again at the end of the test.
    desk::SetFileDialogHelp([&](int context) { asked.push_back(context); });
    QTemporaryDir dir;
    desk::QtChooser chooser;
    const struct {
        int context;
        bool hasHelp;
    } cases[] = {{10103, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        asked.clear();
        desk::FileDialogRequest request;
        request.title = "Save Unposted Transactions";
        request.filter = "Unposted Files (xx*.unp)|xx*.unp|All Files (*.*)|*.*";
        request.initialDir = dir.path();
        request.helpContext = c.context;
        bool sawHelp = false;
        // Runs while ChooseSaveFile below is waiting. It clicks Help if that button is visible,
        // then presses Escape so the call can return. Context 10103 must arrive at the handler
        // exactly once; context 0 means no topic, so no button and no call.
        hands::WhenShown("", [&](QWidget* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* help = buttons ? buttons->button(QDialogButtonBox::Help) : nullptr;
            sawHelp = help && help->isVisible();
            if (sawHelp) QTest::mouseClick(help, Qt::LeftButton);
            hands::Press(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(chooser.ChooseSaveFile(request).has_value()) << "Escape cancels the dialog";
        EXPECT_EQ(sawHelp, c.hasHelp);
        EXPECT_EQ(asked, c.hasHelp ? std::vector<int>{c.context} : std::vector<int>{});
    }
    desk::SetFileDialogHelp(nullptr);
}

// A save dialog asks before replacing a file unless its caller says the file is replaced
// without a question.
TEST(FileDialogHelp, TheSaveDialogAsksBeforeOverwritingOnlyWhenTold) {
    QTemporaryDir dir;
    desk::QtChooser chooser;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm);
        desk::FileDialogRequest request;
        request.title = "Download Statement to OFX File";
        request.initialDir = dir.path();
        request.confirmOverwrite = confirm;
        // Starts with the wrong answer, so the test fails if the dialog never appears or isn't a
        // QFileDialog. The Qt option is worded negatively, hence the inversion when it is read.
        bool asks = !confirm;
        hands::WhenShown("", [&](QWidget* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog))
                asks = !files->testOption(QFileDialog::DontConfirmOverwrite);
            hands::Press(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(chooser.ChooseSaveFile(request).has_value());
        EXPECT_EQ(asks, confirm);
    }
}

// Runs text and image printing against the same two unusable outputs, each time with a fresh
// printer, so both must report the same error number and the same start of the text.
TEST(Printing, TextAndImageRefuseAPrinterThatCannotPrintAlike) {
    const std::function<PrintResult(QPrinter&)> prints[] = {
        [](QPrinter& p) { return PrintText(p, "x", QFont()); },
        [](QPrinter& p) { return PrintImage(p, QImage(10, 10, QImage::Format_RGB32)); },
    };
    struct Case {
        const char* pdfPath;
        const char* detail;
    } cases[] = {{"", ": no printer"}, {"/nonexistent-folder/x.pdf", ""}};
    for (const auto& print : prints)
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pdfPath);
            QPrinter printer;
            SetPdfOutput(printer, c.pdfPath);
            const PrintResult r = print(printer);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.errorNumber, 482);
            EXPECT_TRUE(r.errorText.startsWith("Printer error"));
            EXPECT_TRUE(r.errorText.endsWith(c.detail)) << r.errorText.toStdString();
        }
}

// A wait for a dialog or pop-up that never came ends with its test: it does not act on the
// next test's windows (with references into a test that has ended).
TEST(Hands, AWaitForAWindowThatNeverCameEndsWithItsTest) {
    // The first round shows that both waits work: each acts once. The second drops them through
    // the reset before the windows appear, so neither count may move.
    for (bool testEnded : {false, true}) {
        SCOPED_TRACE(testEnded ? "the test ended first" : "the same test");
        int dialogs = 0;
        int items = 0;
        hands::WhenShown("dlgLater", [&](QWidget* w) {
            ++dialogs;
            w->close();
        });
        hands::ChooseInNextPopup("Later");
        if (testEnded) testsupport::RunResetsAfterTest(); // as the test main does after each test
        QDialog later;
        later.setObjectName("dlgLater");
        later.setModal(true);
        // show() and popup() return at once, unlike exec(), so the test carries on even in the
        // round where nothing closes the windows.
        later.show();
        QMenu menu;
        QObject::connect(menu.addAction("Later"), &QAction::triggered, [&] { ++items; });
        // Counted turns of the event loop: a live wait acts within the first.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        menu.popup(QPoint(0, 0));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        menu.close();
        EXPECT_EQ(dialogs, testEnded ? 0 : 1);
        EXPECT_EQ(items, testEnded ? 0 : 1);
    }
}

// The open dialog's detail view shows its Size, Type and Date Modified columns whole at their
// first sizes, in the font the desktop draws lists in: each as wide as its header and as what
// its cells show.
TEST(FileDialogColumns, TheOpenDialogsDetailColumnsShowTheirHeadersAndCellsWhole) {
    const QFont programFont = QApplication::font();
    QFont larger = programFont;
    larger.setPointSizeF(programFont.pointSizeF() * 1.5);
    // Lists and headers get a font half as large again as the program's, so columns measured in
    // the program font would come out too narrow and be noticed.
    QApplication::setFont(larger, "QAbstractItemView");
    QApplication::setFont(larger, "QHeaderView");
    // Puts the fonts back on each way out, including the early return of a failed ASSERT.
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(programFont, "QAbstractItemView");
        QApplication::setFont(programFont, "QHeaderView");
    });
    QTemporaryDir dir;
    for (const char* name : {"fx031826.ofx", "fx031626.ofx", "a statement kept under a longer name.unp"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123456, 'x'));
    }
    desk::QtChooser chooser;
    desk::FileDialogRequest request;
    request.title = "Open Transaction File";
    request.filter = "OFX Files (*.ofx)|*.ofx|All Files (*.*)|*.*";
    request.initialDir = dir.path();
    bool checked = false;
    hands::WhenShown("", [&](QWidget* dialog) {
        if (auto* detail = dialog->findChild<QToolButton*>("detailModeButton")) hands::ClickWidget(detail);
        auto* tree = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        // The file model fills in the background. Two rows are enough, because the first filter
        // admits only the two .ofx files of the three.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) >= 2; }, 10000));
        // The folder's entries came in: the columns are fitted after them, when the view gets to it.
        QHeaderView* header = tree->header();
        // Column 0 is the name and is left out; 1 to 3 are Size, Type and Date Modified. The cast
        // is needed because QTreeView makes sizeHintForColumn protected while the base class has
        // it public; the call is virtual, so the tree's own version still runs.
        const auto fitted = [&] {
            for (int c = 1; c <= 3; ++c)
                if (header->sectionSize(c) < header->sectionSizeHint(c) ||
                    header->sectionSize(c) < static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c))
                    return false;
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(fitted, 10000)) << "the columns were never fitted";
        // Repeats the comparison column by column, so a failure names the column and says whether
        // its header or a cell is cut.
        for (int c = 1; c <= 3; ++c) {
            SCOPED_TRACE(tree->model()->headerData(c, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "the header is cut";
            EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c)) << "a cell is cut";
        }
        // An ASSERT inside the callback leaves only the callback, so this flag tells the test that
        // the checks were reached and completed.
        checked = true;
        hands::Press(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(chooser.ChooseOpenFile(request).has_value());
    EXPECT_TRUE(checked);
}
