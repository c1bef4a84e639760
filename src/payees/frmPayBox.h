#pragma once
// The payee entry box: the user types a payee (name, or name/for) or picks one with the
// Select list, Prev and Next, within the set-number range in force. The outcome is the tag of
// cmdPayBox[0] ("OK" or "Cancel"); the position value travels in the tag of cboPayBox.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QComboBox>
#include <QDialog>

#include <array>
#include <functional>

namespace mv {

// The name field: an editable combo box whose drop-down is the Select list.
class PayComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown) onDropDown();
    }
};

class frmPayBox : public QDialog {
public:
    explicit frmPayBox(QWidget* parent = nullptr);
    ~frmPayBox() override;

    QLabel* lblPayBox = nullptr;
    PayComboBox* cboPayBox = nullptr;
    QLabel* lblPayFor = nullptr;
    QLineEdit* txtPayFor = nullptr;
    QLabel* lblPaySetNo = nullptr;
    // 0 List, 1 Prev, 2 Use Set #, 3 Next, 4 OK, 5 Close, 6 Help
    std::array<QPushButton*, 7> cmdPayBox{};

    // Sets the captions for the wanted kind.
    void SetKind(qint32 kind);
    // Name and for text from the fields; false after a warning about a slash.
    bool SplitPayBoxText(QString& name, QString& forText);
    void PayBoxOK();
    void PayBoxList();
    void PayBoxStep(qint32 step);
    void UseSetNo();
    void Close();
    void Help();
    // What the name field held when it got the focus (name, or name/for).
    QString FocusText() const { return m_focusText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool HandleKey(QObject* watched, QKeyEvent* event);
    void NameFocused();
    QLineEdit* NameEdit() const;
    FnKeyLatch m_fnKey;
    QString m_focusText;
};

// Runs the box. Returns 1 when closed with OK, else 0. On OK: CurPay holds the payee the
// text resolved to, the texts hold the resolved (or typed) name and for text, and the position
// value holds the search's result: above 0 a payee was chosen, below 0 the text was not found
// and would stand at that negated position. The payee number is accepted but not used.
int ShowPayBox(QString& name, QString& forText, qint32 payNo, const QString& caption, qint32 kind,
               qint32& position);

} // namespace mv
