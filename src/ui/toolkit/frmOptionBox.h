#pragma once
// The option chooser window; ShowOptionBox drives it. The answer is the tag of
// cmdOptionBox[1]: "True" after Cancel, anything else after OK.
#include <QDialog>

#include <array>

class QPushButton;
class QRadioButton;

namespace mv {

class frmOptionBox : public QDialog {
public:
    explicit frmOptionBox(QWidget* parent = nullptr);
    ~frmOptionBox() override;

    std::array<QRadioButton*, 21> optButton{};
    std::array<QPushButton*, 4> cmdOptionBox{}; // 1 OK, 2 Cancel, 3 Help (element 0 unused)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OK();
    void Cancel();
    void Help();
    bool HotKey(QKeyEvent* event);
};

} // namespace mv
