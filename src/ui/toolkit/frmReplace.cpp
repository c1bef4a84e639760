#include "ui/toolkit/frmReplace.h"

#include "shell/date_texts.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/programs.h"
#include "shell/strings.h"
#include "ui/toolkit/calendar_picker.h"
#include "ui/toolkit/dialog_keys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {

const QString kSection = QStringLiteral("Replace");

} // namespace

frmReplace::frmReplace(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReplace"));
    setWindowTitle(QStringLiteral("Replace"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);
    const char* labels[] = {"Fi&nd what:", "Replace &with:", "Found:", "", "Change to:", ""};
    for (int i = 0; i < 6; ++i) {
        lblReplace[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        lblReplace[i]->setObjectName(QStringLiteral("lblReplace_%1").arg(i));
        lblReplace[i]->installEventFilter(this);
    }
    for (int i = 0; i < 2; ++i) {
        cboReplace[i] = new QComboBox(this);
        cboReplace[i]->setObjectName(QStringLiteral("cboReplace_%1").arg(i));
        cboReplace[i]->setEditable(true);
        cboReplace[i]->setInsertPolicy(QComboBox::NoInsert);
        cboReplace[i]->setMinimumWidth(220);
        cboReplace[i]->installEventFilter(this);
        if (cboReplace[i]->lineEdit()) cboReplace[i]->lineEdit()->installEventFilter(this);
        lblReplace[i]->setBuddy(cboReplace[i]);
    }
    chkReplace[1] = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    chkReplace[2] = new QCheckBox(QStringLiteral("Match &case"), this);
    for (int i = 1; i <= 2; ++i) {
        chkReplace[i]->setObjectName(QStringLiteral("chkReplace_%1").arg(i));
        chkReplace[i]->installEventFilter(this);
    }
    const char* captions[] = {"&Find Next", "Cancel", "&Help", "&Replace", "Replace &All"};
    for (int i = 0; i < 5; ++i) {
        cmdReplace[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdReplace[i]->setObjectName(QStringLiteral("cmdReplace_%1").arg(i));
        cmdReplace[i]->setAutoDefault(false);
        cmdReplace[i]->installEventFilter(this);
    }
    cmdReplace[0]->setDefault(true);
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
    grid->setRowStretch(6, 1);
    auto* buttons = new QVBoxLayout;
    for (int i : {0, 3, 4, 1, 2})
        buttons->addWidget(cmdReplace[i]);
    buttons->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(grid, 1);
    outer->addLayout(buttons);
    setTabOrder(cboReplace[0], cboReplace[1]);
    setTabOrder(cboReplace[1], chkReplace[1]);
    setTabOrder(chkReplace[1], chkReplace[2]);
    setTabOrder(chkReplace[2], cmdReplace[0]);
    setTabOrder(cmdReplace[0], cmdReplace[3]);
    setTabOrder(cmdReplace[3], cmdReplace[4]);
    setTabOrder(cmdReplace[4], cmdReplace[1]);
    setTabOrder(cmdReplace[1], cmdReplace[2]);

    connect(cmdReplace[0], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Find")); });
    connect(cmdReplace[1], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Cancel")); });
    connect(cmdReplace[2], &QPushButton::clicked, this, [this] { Help(); });
    connect(cmdReplace[3], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Replace")); });
    connect(cmdReplace[4], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Replace All")); });
    connect(cboReplace[0], &QComboBox::editTextChanged, this, [this] { EnableActions(); });
    InstallFocusFeedback(this, {cmdReplace[0], cmdReplace[1], cmdReplace[2], cmdReplace[3], cmdReplace[4],
                                chkReplace[1], chkReplace[2]});
    cmdReplace[1]->setProperty("Tag", QString());
    ShowReplaceLabels(false, QString(), QString());
    EnableActions();
    adjustSize();
    LoadFormPosition(kSection, this, false, true);
    cboReplace[0]->setFocus();
}

frmReplace::~frmReplace() = default;

void frmReplace::ShowReplaceLabels(bool visible, const QString& foundText, const QString& newText) {
    for (int i = 2; i <= 5; ++i)
        lblReplace[i]->setVisible(visible);
    if (visible) {
        lblReplace[3]->setText(foundText);
        lblReplace[5]->setText(newText);
    }
}

void frmReplace::EnableActions() {
    const bool on = !cboReplace[0]->currentText().isEmpty();
    for (int i : {0, 3, 4})
        cmdReplace[i]->setEnabled(on);
}

void frmReplace::Answer(const QString& tag) {
    cmdReplace[1]->setProperty("Tag", tag);
    SaveFormPosition(kSection, this);
    hide();
}

void frmReplace::Help() {
    CallHelp(windowTitle());
}

void frmReplace::LabelClick(int index) {
    if (index < 0 || index > 1) return;
    CalendarOrCalculator(cboReplace[index]);
}

bool frmReplace::ButtonKey(QKeyEvent* event) {
    const AccelKeyResult typed =
        PressAccelKey(event, {chkReplace[1], chkReplace[2]}, {cmdReplace.begin(), cmdReplace.end()});
    if (typed.key == 0) return false;
    m_fnKey.Clear();
    if (typed.handled) return true;
    if (typed.key == 'N') {
        cboReplace[0]->setFocus();
        return true;
    }
    return false;
}

bool frmReplace::eventFilter(QObject* watched, QEvent* event) {
    // F1 and F3 act when released, and only after being pressed in this dialog.
    if (HandOverFnKey(
            event, [this](QKeyEvent* e) { keyPressEvent(e); }, [this](QKeyEvent* e) { keyReleaseEvent(e); }))
        return true;
    for (int i = 0; i < 2; ++i)
        if (watched == lblReplace[i] && event->type() == QEvent::MouseButtonRelease) {
            LabelClick(i);
            return true;
        }
    int combo = -1;
    for (int i = 0; i < 2; ++i)
        if (watched == cboReplace[i] || watched == cboReplace[i]->lineEdit()) combo = i;
    if (combo >= 0 && event->type() == QEvent::FocusIn) {
        m_focusText[size_t(combo)] = cboReplace[combo]->currentText();
        if (cboReplace[combo]->lineEdit()) cboReplace[combo]->lineEdit()->selectAll();
        LblGotFocus(lblReplace[combo]);
        if (combo == 0) EnableActions();
    } else if (combo >= 0 && event->type() == QEvent::FocusOut) {
        LblLostFocus(lblReplace[combo]);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    if (combo >= 0) {
        switch (key->key()) {
        case Qt::Key_Escape:
            if (cboReplace[combo]->currentText() != m_focusText[size_t(combo)]) {
                cboReplace[combo]->setEditText(m_focusText[size_t(combo)]);
                if (cboReplace[combo]->lineEdit()) cboReplace[combo]->lineEdit()->selectAll();
                return true;
            }
            cmdReplace[1]->click();
            return true;
        case Qt::Key_Up:
            if (alt) break;
            (combo == 0 ? static_cast<QWidget*>(cmdReplace[2]) : cboReplace[0])->setFocus();
            return true;
        case Qt::Key_Down:
            if (alt) break;
            (combo == 0 ? static_cast<QWidget*>(cboReplace[1]) : chkReplace[1])->setFocus();
            return true;
        case Qt::Key_L:
            if (!alt) break;
            LabelClick(combo);
            return true;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Escape) {
        cmdReplace[1]->click();
        return true;
    }
    if (ButtonKey(key)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmReplace::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return cmdReplace[1]->click();
    if ((event->key() == Qt::Key_F1 || event->key() == Qt::Key_F3) && !event->isAutoRepeat()) {
        if (event->modifiers() == Qt::NoModifier)
            m_fnKey.Press(event->key());
        else
            m_fnKey.Clear();
        return;
    }
    if (event->key() == Qt::Key_P && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier))
        return KeyDownPrintForm(80, 6);
    QDialog::keyPressEvent(event);
}

void frmReplace::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    const auto ok = [this] {
        if (cmdReplace[0]->isEnabled()) cmdReplace[0]->click();
    };
    if (!m_fnKey.Release(
            event->key(), [this] { Help(); }, ok))
        QDialog::keyReleaseEvent(event);
}

void frmReplace::closeEvent(QCloseEvent* event) {
    if (isVisible()) {
        cmdReplace[1]->setProperty("Tag", QStringLiteral("Cancel"));
        SaveFormPosition(kSection, this);
    }
    QDialog::closeEvent(event);
}

} // namespace mv
