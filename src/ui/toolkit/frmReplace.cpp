/*
 * Builds the Replace dialog from parts that its base class SearchDialog supplies, and adds the
 * lines that show a found text beside its replacement. The constructor creates the widgets first,
 * then lays them out, chains the tab order and hands the action buttons to Finish().
 */
#include "ui/toolkit/frmReplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

// F1 and F3 act only without Shift, Ctrl or Alt.
frmReplace::frmReplace(QWidget* parent)
    : SearchDialog(parent, QStringLiteral("frmReplace"), QStringLiteral("Replace"),
                   Qt::KeyboardModifierMask) {
    // The accelerator of the first label is N because F belongs to Find Next. Labels 3 and 5 start
    // without text and are filled by ShowReplaceLabels().
    const char* labels[] = {"Fi&nd what:", "Replace &with:", "Found:", "", "Change to:", ""};
    for (int i = 0; i < 6; ++i) {
        lblReplace[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        lblReplace[i]->setObjectName(QStringLiteral("lblReplace_%1").arg(i));
    }
    for (int i = 0; i < 2; ++i)
        cboReplace[i] = AddField(lblReplace[i], QStringLiteral("cboReplace_%1").arg(i));
    AddMatchOptions(chkReplace, QStringLiteral("chkReplace"));
    AddButtons(cmdReplace,
               {{"&Find Next", "Find"},
                {"Cancel", "Cancel"},
                {"&Help", nullptr},
                {"&Replace", "Replace"},
                {"Replace &All", "Replace All"}},
               QStringLiteral("cmdReplace"));
    auto* grid = new QGridLayout;
    grid->addWidget(lblReplace[0], 0, 0);
    grid->addWidget(cboReplace[0], 0, 1);
    grid->addWidget(lblReplace[1], 1, 0);
    grid->addWidget(cboReplace[1], 1, 1);
    grid->addWidget(lblReplace[2], 2, 0);
    grid->addWidget(lblReplace[3], 2, 1);
    grid->addWidget(lblReplace[4], 3, 0);
    grid->addWidget(lblReplace[5], 3, 1);
    grid->addWidget(chkReplace[1], 4, 0, 1, 2);
    grid->addWidget(chkReplace[2], 5, 0, 1, 2);
    // The empty row below the last check box takes up spare height, so the fields stay together at
    // the top.
    grid->setRowStretch(6, 1);
    auto* buttons = new QVBoxLayout;
    // The array order is not the screen order: this shows Find Next, Replace, Replace All, Cancel,
    // Help.
    for (int i : {0, 3, 4, 1, 2})
        buttons->addWidget(cmdReplace[i]);
    buttons->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(grid, 1);
    outer->addLayout(buttons);
    // The pairs form one chain and must be set in this sequence, each starting where the last
    // ended. The buttons follow their screen order.
    setTabOrder(cboReplace[0], cboReplace[1]);
    setTabOrder(cboReplace[1], chkReplace[1]);
    setTabOrder(chkReplace[1], chkReplace[2]);
    setTabOrder(chkReplace[2], cmdReplace[0]);
    setTabOrder(cmdReplace[0], cmdReplace[3]);
    setTabOrder(cmdReplace[3], cmdReplace[4]);
    setTabOrder(cmdReplace[4], cmdReplace[1]);
    setTabOrder(cmdReplace[1], cmdReplace[2]);
    // The second and third arguments are the neighbours in the tab chain, before and after. For
    // the first field the one before wraps round to Help, the last button.
    SetFieldMoves(cboReplace[0], cmdReplace[2], cboReplace[1]);
    SetFieldMoves(cboReplace[1], cboReplace[0], chkReplace[1]);
    ShowReplaceLabels(false, QString(), QString());
    Finish({cmdReplace[0], cmdReplace[3], cmdReplace[4]});
}

frmReplace::~frmReplace() = default;

// The texts are taken over only when showing; when hiding, both arguments are ignored and the
// labels keep their old texts.
void frmReplace::ShowReplaceLabels(bool visible, const QString& foundText, const QString& newText) {
    for (int i = 2; i <= 5; ++i)
        lblReplace[i]->setVisible(visible);
    if (visible) {
        lblReplace[3]->setText(foundText);
        lblReplace[5]->setText(newText);
    }
}

} // namespace mv
