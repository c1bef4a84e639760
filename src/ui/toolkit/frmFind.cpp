#include "ui/toolkit/frmFind.h"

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

namespace mv {

namespace {

const QString kSection = QStringLiteral("Find");

} // namespace

frmFind::frmFind(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    SetFormBorderStyle(this, 3);
    lblFind = new QLabel(QStringLiteral("Fi&nd what:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    cboFind = new QComboBox(this);
    cboFind->setObjectName(QStringLiteral("cboFind"));
    cboFind->setEditable(true);
    cboFind->setInsertPolicy(QComboBox::NoInsert);
    cboFind->setMinimumWidth(220);
    lblFind->setBuddy(cboFind);
    chkFind[1] = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    chkFind[2] = new QCheckBox(QStringLiteral("Match &case"), this);
    for (int i = 1; i <= 2; ++i) {
        chkFind[i]->setObjectName(QStringLiteral("chkFind_%1").arg(i));
        chkFind[i]->installEventFilter(this);
    }
    const char* captions[] = {"&Find Next", "Cancel", "&Help"};
    for (int i = 0; i < 3; ++i) {
        cmdFind[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdFind[i]->setObjectName(QStringLiteral("cmdFind_%1").arg(i));
        cmdFind[i]->setAutoDefault(false);
        cmdFind[i]->installEventFilter(this);
    }
    cmdFind[0]->setDefault(true);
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

    connect(cmdFind[0], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Find")); });
    connect(cmdFind[1], &QPushButton::clicked, this, [this] { Answer(QStringLiteral("Cancel")); });
    connect(cmdFind[2], &QPushButton::clicked, this, [this] { Help(); });
    connect(cboFind, &QComboBox::editTextChanged, this, [this] { EnableFindNext(); });
    cboFind->installEventFilter(this);
    if (cboFind->lineEdit()) cboFind->lineEdit()->installEventFilter(this);
    lblFind->installEventFilter(this);
    InstallFocusFeedback(this, {cmdFind[0], cmdFind[1], cmdFind[2], chkFind[1], chkFind[2]});
    cmdFind[1]->setProperty("Tag", QString());
    EnableFindNext();
    adjustSize();
    LoadFormPosition(kSection, this, false, true);
    cboFind->setFocus();
}

frmFind::~frmFind() = default;

void frmFind::EnableFindNext() {
    cmdFind[0]->setEnabled(!cboFind->currentText().isEmpty());
}

void frmFind::Answer(const QString& tag) {
    if (tag == QLatin1String("Find") && !cmdFind[0]->isEnabled()) return;
    cmdFind[1]->setProperty("Tag", tag);
    SaveFormPosition(kSection, this);
    hide();
}

void frmFind::Help() {
    CallHelp(windowTitle());
}

void frmFind::LabelClick() {
    CalendarOrCalculator(cboFind);
}

bool frmFind::ButtonKey(QKeyEvent* event) {
    const AccelKeyResult typed = PressAccelKey(event, {chkFind[1], chkFind[2]}, {cmdFind.begin(), cmdFind.end()});
    if (typed.key == 0) return false;
    m_fnKey.Clear();
    if (typed.handled) return true;
    if (typed.key == 'N') {
        cboFind->setFocus();
        return true;
    }
    return false;
}

bool frmFind::eventFilter(QObject* watched, QEvent* event) {
    // F1 and F3 act when released, and only after being pressed in this dialog.
    if (HandOverFnKey(
            event, [this](QKeyEvent* e) { keyPressEvent(e); }, [this](QKeyEvent* e) { keyReleaseEvent(e); }))
        return true;
    const bool inCombo = watched == cboFind || watched == cboFind->lineEdit();
    if (watched == lblFind && event->type() == QEvent::MouseButtonRelease) {
        LabelClick();
        return true;
    }
    if (inCombo && event->type() == QEvent::FocusIn) {
        m_focusText = cboFind->currentText();
        if (cboFind->lineEdit()) cboFind->lineEdit()->selectAll();
        SetCaptionBold(lblFind, true);
        EnableFindNext();
    } else if (inCombo && event->type() == QEvent::FocusOut) {
        SetCaptionBold(lblFind, false);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    if (inCombo) {
        switch (key->key()) {
        case Qt::Key_Escape:
            if (cboFind->currentText() != m_focusText) {
                cboFind->setEditText(m_focusText);
                if (cboFind->lineEdit()) cboFind->lineEdit()->selectAll();
                return true;
            }
            Answer(QStringLiteral("Cancel"));
            return true;
        case Qt::Key_Up:
            if (alt) break;
            cmdFind[2]->setFocus();
            return true;
        case Qt::Key_Down:
            if (alt) break;
            chkFind[1]->setFocus();
            return true;
        case Qt::Key_L:
            if (!alt) break;
            LabelClick();
            return true;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Escape) {
        Answer(QStringLiteral("Cancel"));
        return true;
    }
    if (ButtonKey(key)) return true;
    return QDialog::eventFilter(watched, event);
}

void frmFind::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return Answer(QStringLiteral("Cancel"));
    if ((event->key() == Qt::Key_F1 || event->key() == Qt::Key_F3) && !event->isAutoRepeat()) {
        if (event->modifiers() & Qt::ShiftModifier)
            m_fnKey.Clear();
        else
            m_fnKey.Press(event->key());
        return;
    }
    if (event->key() == Qt::Key_P && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier))
        return KeyDownPrintForm(80, 6);
    QDialog::keyPressEvent(event);
}

void frmFind::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    if (!m_fnKey.Release(
            event->key(), [this] { Help(); }, [this] { Answer(QStringLiteral("Find")); }))
        QDialog::keyReleaseEvent(event);
}

void frmFind::closeEvent(QCloseEvent* event) {
    if (isVisible()) {
        cmdFind[1]->setProperty("Tag", QStringLiteral("Cancel"));
        SaveFormPosition(kSection, this);
    }
    QDialog::closeEvent(event);
}

} // namespace mv
