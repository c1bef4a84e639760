/*
 * Finds the main window by its object name and loads a statement into it by answering for the file
 * window, then triggering the window's own Open action.
 */
#include "gallery_main_window.h"

#include "engine/readers/reader_hooks.h"
#include "engine/rows/stmt_context.h"
#include "engine/rows/trn_engine.h"
#include "engine/rows/trn_grid.h"
#include "ui/main/frmMVTrn.h"

#include <QAction>
#include <QApplication>

namespace gallery {

mv::frmMVTrn* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMVTrn")) return static_cast<mv::frmMVTrn*>(w);
    return nullptr;
}

bool OpenStatementInMainWindow(mv::frmMVTrn* w, const QString& statement, const QString& acctNo) {
    // The hook stays installed after this function returns, so it holds its own copies of both
    // strings.
    mv::TrnReaderHooks().showFileWindow = [statement, acctNo] {
        int failed = 0;
        mv::SetTrnFileName(statement, failed);
        mv::SetBrokerId(QStringLiteral("OFX"));
        mv::SetBrokerAcctNo(acctNo);
    };
    // The user's setting is remembered here and put back once the load is over.
    const bool afterLoad = w->mnuViewTransSummaryAfterLoad->isChecked();
    w->mnuViewTransSummaryAfterLoad->setChecked(false);
    w->resize(1100, 720);
    w->show();
    // A disabled QAction ignores trigger().
    w->mnuFileOpen->setEnabled(true);
    w->mnuFileOpen->trigger();
    w->mnuViewTransSummaryAfterLoad->setChecked(afterLoad);
    w->hide();
    return mv::ReviewGrid().DataRowCnt() > 0;
}

} // namespace gallery
