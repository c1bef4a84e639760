#pragma once
// What the summary and positions window tests share: a real statement loaded through the
// engine's loader and audited as the main window does, and the modal summary driven while
// it is shown.
#include "download/broker_directory.h"
#include "download/ofx_parser.h"
#include "engine/core/engine_hooks.h"
#include "engine/core/posting_hooks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_codes.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "engine/readers/trn_loader.h"
#include "platform/grid/flex_grid.h"
#include "platform/grid/grid_views.h"
#include "review/frmMVSum.h"
#include "review/trn_summary.h"
#include "shell/globals.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace summarytest {

inline QString Fixture(const char* name) {
    return QStringLiteral(MARAVEL_FIXTURES_DIR "/ofx/") + QString::fromLatin1(name);
}

// A copy of a fixture in the folder with one text replaced (a statement of the same broker
// with another kind of transaction or another security name).
inline QString EditedCopy(const QTemporaryDir& dir, const char* name, const QString& from, const QString& to,
                          int times = 1) {
    QFile in(Fixture(name));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(in.readAll());
    for (int i = 0; i < times; ++i) {
        const qsizetype at = text.indexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        if (at >= 0) text.replace(at, from.size(), to);
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toLatin1());
    return path;
}

// Loads the statement for the account and audits it, as File > Open does.
inline int LoadAndAudit(const QString& path, const std::function<void()>& beforeAudit = nullptr,
                        const QString& acct = QStringLiteral("1234567890")) {
    mv::LoadTrnCodes();
    mv::InstallBrokerDirectoryHooks();
    mv::InstallStatementParsers();
    auto& g = mv::ReviewGrid();
    g.Reset();
    g.SetMaxCols(16);
    mv::SetupBrokerColumns();
    int failed = 0;
    mv::SetTrnFileName(path, failed);
    mv::SetBrokerId(QStringLiteral("OFX"));
    mv::SetBrokerAcctNo(acct);
    bool isOFX = false, found = false, header = false;
    mv::LoadTrnFile(path, acct, false, isOFX, found, header);
    g.SetMaxRows(g.DataRowCnt());
    if (beforeAudit) beforeAudit();
    mv::AuditTransactions();
    return g.DataRowCnt();
}

// Shows the summary through the engine's entry and runs `drive` on the window while it is
// shown; then presses OK.
inline void WithSummary(const std::function<void(mv::frmMVSum&)>& drive) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        mv::frmMVSum* w = mv::SummaryFormIfLoaded();
        EXPECT_TRUE(w && w->isVisible());
        if (!w) return;
        ran = true;
        drive(*w);
        if (mv::SummaryFormIfLoaded() && w->isVisible()) QTest::mouseClick(w->cmdMVSum[1], Qt::LeftButton);
    });
    mv::ViewTransSummary();
    EXPECT_TRUE(ran);
    EXPECT_EQ(mv::SummaryFormIfLoaded(), nullptr);
}

// The grid row whose Description is the text (-1 when none).
inline int RowOf(const vb::FlexGrid& g, const QString& description) {
    for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 2) == description) return r;
    return -1;
}

// The first subtotal row at or below a row.
inline int SubtotalBelow(const vb::FlexGrid& g, int row) {
    for (int r = row; r < g.Rows(); ++r)
        if (g.IsSubtotal(r)) return r;
    return -1;
}

// Drags a row by its handle (the first column) and drops it on another row.
inline void DragRow(mv::frmMVSum& w, int from, int to) {
    QHeaderView* header = w.flexMVSum->verticalHeader();
    auto at = [&](int row) {
        return QPoint(header->width() / 2, header->sectionViewportPosition(row - 1) + header->sectionSize(row - 1) / 2);
    };
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, at(from));
    QTest::mouseMove(header->viewport(), at(to));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, at(to));
}

} // namespace summarytest
