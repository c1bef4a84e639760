/*
 * Builds the Find dialog on SearchDialog: the constructor creates the label, field, options and
 * buttons first, since the grid and the tab order need their pointers, and Finish comes last.
 */
#include "ui/toolkit/frmFind.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace mv {

// F1 and F3 act unless Shift is held.
frmFind::frmFind(QWidget* parent)
    : SearchDialog(parent, QStringLiteral("frmFind"), QStringLiteral("Find"), Qt::ShiftModifier) {
    lblFind = new QLabel(QStringLiteral("Fi&nd what:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    cboFind = AddField(lblFind, QStringLiteral("cboFind"));
    AddMatchOptions(chkFind, QStringLiteral("chkFind"));
    // Find Next and Cancel carry the answer word they stand for; Help has none, as it does not
    // answer the dialog.
    AddButtons(cmdFind, {{"&Find Next", "Find"}, {"Cancel", "Cancel"}, {"&Help", nullptr}},
               QStringLiteral("cmdFind"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblFind, 0, 0);
    grid->addWidget(cboFind, 0, 1);
    grid->addWidget(cmdFind[0], 0, 2);
    grid->addWidget(chkFind[1], 1, 0, 1, 2);
    grid->addWidget(cmdFind[1], 1, 2);
    grid->addWidget(chkFind[2], 2, 0, 1, 2);
    grid->addWidget(cmdFind[2], 2, 2);
    setTabOrder(cboFind, chkFind[1]);
    setTabOrder(chkFind[1], chkFind[2]);
    setTabOrder(chkFind[2], cmdFind[0]);
    setTabOrder(cmdFind[0], cmdFind[1]);
    setTabOrder(cmdFind[1], cmdFind[2]);
    // The field's neighbours here match the tab order: Help, the last stop, and chkFind[1], the
    // next one.
    SetFieldMoves(cboFind, cmdFind[2], chkFind[1]);
    Finish({cmdFind[0]});
}

frmFind::~frmFind() = default;

} // namespace mv
