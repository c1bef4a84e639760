// The demo's own sale: the Split Sell window over the two ACME lots of the demo books for the
// sale of the demo statement fx031826.ofx, and the Transaction Summary right after the two
// lot rows of that sale were posted.
#include "gallery.h"
#include "gallery_main_window.h"

#include "accounts/select/act_list.h"
#include "accounts/select/act_list_table.h"
#include "data/accounts/account_index.h"
#include "engine/rows/post_checks.h"
#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/record/trn_audit.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "options/trn_options.h"
#include "review/frmMVSum.h"
#include "review/trn_summary.h"
#include "splits/frmMVSplitSecActList.h"
#include "splits/split_sell.h"
#include "ui/main/frmMVTrn.h"
#include "ui/toolkit/spread_helpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

using gallery::MainWindow;

int RowWithCode(const QString& code) {
    for (int r = 1; r <= mv::ReviewGrid().DataRowCnt(); ++r)
        if (mv::GetTrnCell(mv::ColRawCode, r).trimmed() == code) return r;
    return 0;
}

// The demo statement with the sale, opened once in the main window (a copy, so that the
// demo folder's own statement stays as it is); the sale row is made active and given its
// payee and first lot as a user would.
int OpenSaleStatement(const gallery::Context& ctx) {
    static int sale = -1;
    if (sale >= 0) return sale;
    sale = 0;
    mv::frmMVTrn* w = MainWindow();
    if (!w) return 0;
    w->setProperty("galleryKeep", true);
    const QString folder = ctx.demoDir + QStringLiteral("/gallery-sale");
    QDir().mkpath(folder);
    const QString statement = folder + QStringLiteral("/fx031826.ofx");
    QFile::remove(statement);
    QFile::copy(ctx.demoDir + QStringLiteral("/Downloads/fx031826.ofx"), statement);
    gallery::OpenStatementInMainWindow(w, statement, QStringLiteral("DEMO-1001"));
    const int row = RowWithCode(QStringLiteral("sl"));
    if (row <= 0) return 0;
    mv::SetTrnCell(mv::ColPayee, row, QStringLiteral("Demo Brokerage"));
    mv::SetTrnCell(mv::ColPayNo, row, QStringLiteral("4"));
    mv::SetTrnCell(mv::ColAccount, row, QStringLiteral("ACME Corp Lot 2024"));
    mv::SetTrnCell(mv::ColActNo, row, QStringLiteral("10"));
    mv::SetSpreadActiveCell(mv::ReviewGrid(), mv::ColDate, row);
    sale = row;
    return sale;
}

// The Split Sell window over the whole account index, as the split command fills it, with
// the FIFO allocation made.
mv::frmMVSplitSecActList* SaleWindow() {
    mv::UpdateActListTable();
    mv::ActListTableT table;
    mv::CopyActList(table);
    mv::SplitLots.assign(table.size(), mv::SplitSellLot{});
    for (size_t n = 0; n < table.size(); ++n)
        for (size_t c = 0; c < table[n].size() && c < mv::SplitLots[n].size(); ++c)
            mv::SplitLots[n][c] = table[n][c];
    mv::LoadActIdx();
    std::vector<qint32> list(mv::ActIdxList.begin(), mv::ActIdxList.end());
    const qint32 count = list.empty() ? 0 : list[0];
    auto* w = new mv::frmMVSplitSecActList;
    short method = 1;
    mv::FillSplitSellWindow(*w, list, count, 1, QStringLiteral("Split Sell Transaction - Symbol ACME"),
                            QStringLiteral("ACME"), method);
    return w;
}

} // namespace

GALLERY_SHOT(frmMVSplitSecActListDemo, "frmMVSplitSecActList-demo") {
    if (OpenSaleStatement(ctx) <= 0) return nullptr;
    const short savedMethod = mv::GetSelectAccount();
    mv::LetSelectAccount(1);
    mv::frmMVSplitSecActList* w = SaleWindow();
    w->resize(1000, 420);
    w->show();
    w->Activate();
    mv::LetSelectAccount(savedMethod);
    return w;
}

GALLERY_SHOT(frmMVSumAfterPost, "frmMVSum-after-post") {
    const int sale = OpenSaleStatement(ctx);
    if (sale <= 0) return nullptr;
    mv::frmMVTrn* main = MainWindow();
    // The sale split by FIFO over its two lots, and only its rows checked for posting.
    {
        const short savedMethod = mv::GetSelectAccount();
        mv::LetSelectAccount(1);
        std::unique_ptr<mv::frmMVSplitSecActList> lots(SaleWindow());
        lots->show();
        lots->Activate();
        lots->hide();
        mv::BuildSplitSellRows(*lots->flexActList, lots->windowTitle());
        mv::LetSelectAccount(savedMethod);
    }
    for (int r = 1; r <= mv::ReviewGrid().DataRowCnt(); ++r) {
        if (mv::GetTrnCell(mv::ColRawCode, r).trimmed() == QLatin1String("sl"))
            mv::CheckPostRow(r);
        else
            mv::UncheckPostRow(r);
    }
    const bool afterPost = main->mnuViewTransSummaryAfterPost->isChecked();
    main->mnuViewTransSummaryAfterPost->setChecked(false);
    main->show();
    main->mnuFilePost->trigger(); // the Post question takes its default, Yes
    main->mnuViewTransSummaryAfterPost->setChecked(afterPost);
    main->hide();
    if (!mv::FillTrnSummary(mv::TrnCodeStats(), mv::GetTrnCell(mv::ColRawBroker, 1), mv::TrnSummaryDateRange()))
        return nullptr;
    return mv::SummaryForm();
}
