// How the file window's file lines stand in it, measured as a user sees them: the text of each
// line shown, and the empty band between the last line's text and the status bar below it.
#pragma once

#include "support/window_system.h"
#include "ui/main/frmMVPrices.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <gtest/gtest.h>

namespace filelines {

// Pixels the text of a file line takes, wrapped at word boundaries to the line's width as a
// label lays out its text (the label's own measure would count its minimum height too).
inline int TextHeight(const QLabel* line) {
    QTextDocument doc;
    doc.setDefaultFont(line->font());
    doc.setDocumentMargin(0);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(wrap);
    doc.setPlainText(line->text());
    doc.setTextWidth(line->contentsRect().width());
    return qCeil(doc.size().height());
}

// Lines of text the file line shows (a path that wraps takes several).
inline int TextLines(const QLabel* line) {
    return (TextHeight(line) + QFontMetrics(line->font()).lineSpacing() / 2) / QFontMetrics(line->font()).lineSpacing();
}

inline QLabel* LastFileLine(const mv::frmMVPrices* w) {
    return w->lblFileName[1]->isVisible() ? w->lblFileName[1] : w->lblFileName[0];
}

// The empty band under the last file line's text, down to the status bar (the window's bottom
// when the bar is hidden).
inline int BandUnderText(const mv::frmMVPrices* w) {
    const QLabel* line = LastFileLine(w);
    const int textBottom = line->mapTo(w, QPoint(0, TextHeight(line))).y();
    const int next = w->sbrStatusBar->isVisible() ? w->sbrStatusBar->y() : w->height();
    return next - textBottom;
}

// Every file line shown has room for its whole text, below the date frame and above the
// status bar.
inline bool LinesWhole(const mv::frmMVPrices* w) {
    const int dateBottom = w->fraDate->mapTo(w, QPoint(0, w->fraDate->height())).y();
    for (const QLabel* line : w->lblFileName) {
        if (!line->isVisible()) continue;
        const int top = line->mapTo(w, QPoint(0, 0)).y();
        if (top < dateBottom || line->height() < TextHeight(line)) return false;
    }
    return BandUnderText(w) >= 0;
}

// A small band is the layout's spacing; the status bar follows the text at once.
constexpr int kMostBand = 8;

// Checks the lines at the size the window holds now, whatever the window manager has answered.
inline void ExpectFittedAsHeld(const mv::frmMVPrices* w, int lines) {
    EXPECT_EQ(TextLines(LastFileLine(w)), lines) << LastFileLine(w)->text().toStdString();
    EXPECT_TRUE(LinesWhole(w)) << "a file line is cut or stands on the controls above it";
    EXPECT_LE(BandUnderText(w), kMostBand) << "an empty band under the file line";
}

// Checks the lines once the window has taken the size it asked for (the window manager answers
// a resize when it gets to it).
inline void ExpectFitted(mv::frmMVPrices* w, int lines) {
    // The lines wrap as the window takes its width: their count is waited for too.
    EXPECT_TRUE(windowsystem::WaitForWindowManager(
        w, [&] { return LinesWhole(w) && BandUnderText(w) <= kMostBand && TextLines(LastFileLine(w)) == lines; }))
        << "the window never fitted its lines: " << windowsystem::Describe(w);
    ExpectFittedAsHeld(w, lines);
}

} // namespace filelines
