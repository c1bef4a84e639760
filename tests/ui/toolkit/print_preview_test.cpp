/*
 * Runs the print form without a real printer: the printer factory makes printers that write PDF
 * files, a scripted chooser answers the print and page setup dialogs, and pdftotext turns the
 * result back into text. PrintForm hands out one shared form that keeps its header and footer
 * between calls, so it is unloaded after every test. PrintPreview blocks until the preview is
 * closed, so a test first queues its actions with WhenShown. Dialog answers are queued ahead as
 * well, in the order in which the dialogs will come up.
 */
#include "platform/desktop/chooser.h"
#include "platform/desktop/printing.h"
#include "support/scripted.h"
#include "ui/toolkit/FrmPrint.h"
#include "ui/toolkit/toolbar_model.h"
#include "ui/toolkit/vs_printer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mv;

namespace {

// Keeps files, printers and dialogs of a test inside a temporary folder and scripted objects. The
// printer factory refers to the fixture, so it must be taken out again before the fixture goes.
class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folders are redirected before the form is first asked for, so that paths taken from
        // them lead into the temporary folder.
        qputenv("MARAVEL_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("MARAVEL_WINDOWS_DIR", dir.path().toUtf8());
        // No system printer here: the program's printer writes PDF files.
        desk::SetPrinterFactory([this] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            desk::SetPdfOutput(*p, dir.filePath("default.pdf"));
            return p;
        });
        // A complaint from the chooser becomes a test failure here instead of going unnoticed.
        chooser.SetFailureHandler([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        chooser.Install();
    }
    void TearDown() override {
        // The form goes first, while the factory is still in place; the factory is then dropped
        // because its lambda holds this fixture's pointer.
        UnloadPrintForm();
        desk::SetPrinterFactory(nullptr);
    }
    // The text of a PDF file, page breaks as form feeds.
    static QString PdfText(const QString& path) {
        QProcess p;
        p.start("pdftotext", {"-layout", path, "-"});
        // A tool that cannot be started also makes this false, as does a run of over 30 seconds.
        // The empty text then shows up in the callers as too few pages.
        if (!p.waitForFinished(30000)) return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString Lines(int n) {
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QString("Line %1 of the update information").arg(i);
        return lines.join("\r\n");
    }
    // Runs `drive` once the preview shows.
    void WhenShown(std::function<void(FrmPrint*)> drive) {
        // The zero timer fires once an event loop runs, which is the one inside PrintPreview. The
        // action is captured by value because WhenShown has returned by then. One call serves one
        // preview.
        QTimer::singleShot(0, [drive] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = dynamic_cast<FrmPrint*>(w); f && f->isVisible()) {
                    // The form is made active so that key presses and focus behave as they do for
                    // a user.
                    QApplication::setActiveWindow(f);
                    drive(f);
                    if (f->isVisible()) {
                        ADD_FAILURE() << "preview left open";
                        // Without this a forgotten close would leave PrintPreview blocked and hang
                        // the whole run; now it fails and goes on.
                        f->hide();
                    }
                    return;
                }
            ADD_FAILURE() << "FrmPrint not shown";
        });
    }
    // Declared first and so destroyed last: the folder is removed after the prompter and the
    // chooser are gone.
    QTemporaryDir dir;
    testsupport::ScopedPrompter prompter;
    desk::ScriptedChooser chooser;
};

} // namespace

TEST_F(PrintPreview, HeaderAndFooterNumberThePagesOfThePrintedPdf) {
    const QString pdf = dir.filePath("update.pdf");
    chooser.PrinterToPdf(pdf);
    FrmPrint& form = PrintForm();
    // The bars part left, centre and right, here with an empty centre. %d becomes the page number,
    // while the plain d in the footer has no percent sign and stays as it is.
    form.SetHeader("Update Information||%d");
    form.SetFooter("Printed: d||Page %d");
    form.PrintData(Lines(150), "update.txt");
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = PdfText(pdf);
    // pdftotext puts a form feed after each page, so the empty piece behind the last one is
    // skipped to get a true page count.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << text.toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains("Printed: d")) << i;
        EXPECT_TRUE(pages[i].contains(QString("Page %1").arg(i + 1))) << i;
        EXPECT_FALSE(pages[i].contains("%d"));
    }
    EXPECT_TRUE(pages[0].contains("Line 1 of the update information"));
    EXPECT_TRUE(text.contains("Line 150 of the update information"));
    EXPECT_EQ(form.VSPrinter1->PageBorder, 3);
}

TEST_F(PrintPreview, PrintDataAsksForThePrinterEvenWithoutText) {
    chooser.PrinterToPdf(dir.filePath("empty.pdf"));
    PrintForm().PrintData("", "x");
    EXPECT_EQ(chooser.Records().size(), 1u);
    EXPECT_EQ(chooser.Records()[0].kind, desk::DialogKind::Print);
    // The dialog was answered with a file, so its absence shows that empty text starts no print
    // job.
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.pdf")));
    chooser.Printer(false);
    PrintForm().PrintData("text", "x"); // cancelled: nothing printed
    // default.pdf is where the factory's printer would write, so this also rules out printing to
    // the default printer after a cancel.
    EXPECT_FALSE(QFile::exists(dir.filePath("default.pdf")));
}

TEST_F(PrintPreview, HeaderWithoutFooterAndClearing) {
    FrmPrint& form = PrintForm();
    form.SetHeader("Left|Centre|Right");
    WhenShown([](FrmPrint* f) {
        EXPECT_EQ(f->VSPrinter1->Header, "Left|Centre|Right");
        EXPECT_EQ(f->VSPrinter1->Footer, "");
        EXPECT_EQ(f->VSPrinter1->PageBorder, 3);
        f->tbrToolbar_ButtonClick("&Close");
    });
    form.PrintPreview(Lines(10), "notes.txt");
    // This empties the texts held by the form. The viewer keeps its own copy from the first
    // preview, which is why the old header is still there in the second.
    form.ClearHeaderFooter();
    WhenShown([](FrmPrint* f) {
        EXPECT_EQ(f->VSPrinter1->Header, "Left|Centre|Right"); // empty texts are not passed on
        QTest::keyClick(f, Qt::Key_Escape);
    });
    form.PrintPreview(Lines(10), "notes.txt");
}

TEST_F(PrintPreview, PreviewShowsToolbarPrinterAndDocument) {
    FrmPrint& form = PrintForm();
    form.SetFooter("Printed: d||Page %d");
    WhenShown([](FrmPrint* f) {
        EXPECT_EQ(f->windowTitle(), "Print Preview - update.txt");
        EXPECT_EQ(f->tbrToolbar->Layout(), QStringList({"Page Set&up", "&Print", "&Help", "&Close"}));
        const QStringList tips = {"Change Page Layout", "Print Symbol File", "Print Preview Help",
                                  "Close Print Preview"};
        for (int i = 1; i <= 4; ++i) {
            // Toolbar buttons are numbered from 1 and the list of tips from 0.
            EXPECT_EQ(f->tbrToolbar->Button(i)->toolTipText, tips[i - 1]);
            // Key and caption are the same text, ampersand included, so commands are looked up by
            // strings such as "&Close".
            EXPECT_EQ(f->tbrToolbar->Button(i)->caption, f->tbrToolbar->Button(i)->key);
        }
        EXPECT_EQ(f->tbrToolbar->ImageListAttached(), f->imlToolbarSmall);
        EXPECT_TRUE(f->txtPrinter->text().startsWith("Current Printer: "));
        EXPECT_FALSE(f->txtPrinter->isEnabled());
        EXPECT_GE(f->VSPrinter1->PageCount(), 2);
        QTest::keyClick(f->VSPrinter1, Qt::Key_C, Qt::ControlModifier); // any modifier
    });
    form.PrintPreview(Lines(120), "update.txt");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PrintPreview, LetterKeysRunTheCommands) {
    const QString pdf = dir.filePath("p.pdf");
    // Page setup is queued before the printer because U is pressed before P below.
    chooser.PageSetup(true, [](QPrinter& p) { p.setPageOrientation(QPageLayout::Landscape); });
    chooser.PrinterToPdf(pdf);
    WhenShown([&](FrmPrint* f) {
        QTest::keyClick(f->VSPrinter1, Qt::Key_F1);
        QTest::keyClick(f->VSPrinter1, Qt::Key_F6); // nothing
        EXPECT_TRUE(f->isVisible());
        QTest::keyClick(f->VSPrinter1, Qt::Key_U, Qt::ShiftModifier);
        EXPECT_EQ(f->VSPrinter1->Printer().pageLayout().orientation(), QPageLayout::Landscape);
        // The key goes to the field with the printer name, not to the viewer, and still runs the
        // print command.
        QTest::keyClick(f->txtPrinter, Qt::Key_P);
        EXPECT_TRUE(QFile::exists(pdf));
        // The unknown command brings up a message box, so its answer has to be waiting before the
        // click.
        prompter.Answer(vb::vbOK);
        f->tbrToolbar_ButtonClick("Bogus");
        EXPECT_EQ(prompter.LastBox().prompt, "ERROR: No function for: Bogus");
        f->tbrToolbar->ButtonByKey("&Close")->action->trigger();
    });
    PrintForm().SetHeader("Printed: d||Page %d");
    PrintForm().PrintPreview(Lines(150), "a.txt");
    // Nothing is left in the queue, so both U and P really opened their dialogs.
    EXPECT_EQ(chooser.Pending(), 0u);
    // Printed from the preview: the header numbers the pages.
    const QStringList pages = PdfText(pdf).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains("Printed: d")) << i;
        EXPECT_TRUE(pages[i].contains(QString("Page %1").arg(i + 1))) << i;
    }
    EXPECT_TRUE(pages.last().contains("Line 150 of the update information"));
}

TEST_F(PrintPreview, ResizingLaysOutNowAndOnceMore) {
    FrmPrint& form = PrintForm();
    form.show();
    // Showing the form may already have laid it out, so passes are counted from here.
    const int before = form.LayoutPasses();
    form.resize(form.width() + 40, form.height() + 30);
    // Delivers the waiting resize without running an event loop, so the 20 ms timer cannot fire
    // and add its own pass before the count is read.
    QApplication::sendPostedEvents();
    EXPECT_EQ(form.LayoutPasses(), before + 1);
    EXPECT_TRUE(form.tmrResize->isActive());
    EXPECT_EQ(form.tmrResize->interval(), 20);
    form.tmrResize_Timer(); // what the timer runs when it fires
    EXPECT_EQ(form.LayoutPasses(), before + 2);
    EXPECT_FALSE(form.tmrResize->isActive());
    // The division is between integers: 250 / 15 is 16, so the viewer is 16 pixels narrower than
    // the form.
    EXPECT_EQ(form.VSPrinter1->width(), form.width() - 250 / 15);
    form.hide();
}

TEST_F(PrintPreview, PrinterSetupChoosesTheProgramsPrinter) {
    bool cancelled = false;
    chooser.Printer(false);
    ShowPrinterSetup(cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(chooser.Records().back().title, "Print Setup");
    const QString chosen = dir.filePath("chosen.pdf");
    chooser.PrinterToPdf(chosen);
    // The flag is still true from the cancelled call, so the check below shows that a successful
    // call sets it back to false.
    ShowPrinterSetup(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(desk::DefaultPrinter()->outputFileName(), chosen);
}
