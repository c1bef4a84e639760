#pragma once
// The Change or Delete Payee/Payor Name window: edits the name, the for/from text and the
// kind of the current payee (change mode) or of a new payee (new-payee modes). It writes
// nothing itself; it checks the texts, asks the confirmations and hands back a result code in
// the tag of cmdChgPayName[1]: 0 cancelled, 2 Prev, 3 Periodic Transactions, 4 Address Info,
// 5 delete, 6 Next, 7 Automatic Entries, 8 accepted.
#include "shell/forms.h"
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <array>

namespace mv {

class frmChgPayName : public QDialog {
public:
    explicit frmChgPayName(QWidget* parent = nullptr);
    ~frmChgPayName() override;

    std::array<QLabel*, 6> lblChgPayName{};
    QLineEdit* txtPayName = nullptr;
    QLineEdit* txtPayFor = nullptr;
    QGroupBox* fraType = nullptr;
    std::array<QRadioButton*, 4> optPayType{};    // 1..3
    std::array<QPushButton*, 13> cmdChgPayName{}; // 1..12

    // The mode: below 1 change or delete, 1 new payee with the question, 2 without it.
    void SetMode(int mode);
    int Mode() const;
    int Result() const;
    int SelectedKind() const;
    // Result 0, the remembered kind, Initial Caps and the button rules (each activation).
    void Activate();
    void ApplyButtonRules();
    // The OK check; button is the index of the button that started it (0 for F3).
    void OkCheck(int button);
    void DeleteCommand();
    void ListCommand();
    void CancelCommand();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool HandleKey(QObject* watched, QKeyEvent* event);
    void SetResult(int code);
    void Accept();
    QString m_focusText;
    FnKeyLatch m_fnKey;
    int m_rememberedKind = 3;
    int m_checking = 0;
};

// Fills the window from CurPay and the arguments (steps of the driver before the showing).
QString FillChgPayName(frmChgPayName& window, int mode, const QString& name, const QString& forText,
                       qint16 kind);
// Fills the window from CurPay and the arguments, shows it and reads it back. Below 1 the
// in values stay; else name, for text and kind are the edited ones.
void ShowChgPayName(int mode, QString& name, QString& forText, qint16& kind, QString& caption,
                    qint16& result);

} // namespace mv
