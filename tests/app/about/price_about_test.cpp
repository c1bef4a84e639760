// The price program's About box: its text with the valuation date as given, its caption and
// the file window's picture.
#include "app/about/frmAbout.h"
#include "app/about/about.h"
#include "shell/files.h"
#include "shell/globals.h"
#include "support/scripted.h"
#include "ui/toolkit/dialog_driver.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace mv;

TEST(PriceAbout, TheTextCarriesTheValuationDateAsGiven) {
    dialogtest::Folders folders;
    QCoreApplication::setApplicationVersion("9.0.12");
    const QString files = "Exe: " + ExePath() + " " + FileDateText(ExePath()) + "\r\nHelp: " + HelpFilePath() +
                          " " + FileDateText(HelpFilePath()) + "\r\n";
    // Whatever program kind is set, the text is the price program's.
    ResetProgramGlobals();
    EXPECT_EQ(BuildPriceAboutText(""), "Maravel Prices\r\n Version 9.0.12\r\n\r\nValuation Date: \r\n\r\n" + files);
    EXPECT_EQ(BuildPriceAboutText("Mar-17 26"),
              "Maravel Prices\r\n Version 9.0.12\r\n\r\nValuation Date: Mar-17 26\r\n\r\n" + files);
}

TEST(PriceAbout, HelpAboutShowsTheCommandLinesDateAndTheWindowsPicture) {
    dialogtest::Folders folders;
    testsupport::ScopedPrompter prompter;
    QCoreApplication::setApplicationVersion("9.0.12");
    ResetProgramGlobals();
    SetProgramKind(ProgramKind::Prices);
    ValuationDateArg = "031726";
    // The file window as the About box finds it: its picture label.
    QDialog window;
    window.setObjectName("frmMVPrices");
    auto* picture = new QLabel(&window);
    picture->setObjectName("imgMVPrices");
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::darkGreen);
    picture->setPixmap(pixmap);
    dialogtest::Driver<frmAbout> d;
    d.Then([](frmAbout* w) {
        EXPECT_EQ(w->windowTitle(), "About Maravel Prices");
        EXPECT_TRUE(w->lblAbout->text().startsWith("Maravel Prices\n Version 9.0.12\n\nValuation Date: 031726\n\nExe: "))
            << w->lblAbout->text().toStdString();
        ASSERT_FALSE(w->imaAbout->pixmap().isNull());
        EXPECT_EQ(w->imaAbout->pixmap().toImage().pixelColor(16, 16), QColor(Qt::darkGreen));
        w->cmdAbout[1]->click();
    });
    ShowPriceAbout();
    EXPECT_EQ(d.Shown(), 1);
    ResetProgramGlobals();
}
