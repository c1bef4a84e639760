#pragma once
// The alert windows that complete the message-box family: frmAlertB3 (OK, Cancel and a
// third button of the caller's choosing, sized to its message) and frmAlertChk (Yes, No,
// Cancel and Help with a "Don't show in the future" check box).
#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace desk {
class KeyHook;
}

namespace mv {

// Fills each of top, left, bottom and right that is 0 with the place of the message on a
// text screen of 80 columns by 25 rows.
void MeasureAlertText(const QString& message, int minWidth, int& top, int& left, int& bottom, int& right);

// Shows the question modally: 1 OK, 2 Cancel, 3 the third button, 0 when closed otherwise.
int ShowAlertB3(const QString& message, const QString& thirdCaption);

class frmAlertB3 : public QDialog {
public:
    explicit frmAlertB3(QWidget* parent = nullptr);
    ~frmAlertB3() override;

    // Elements 1 to 3 (element 0 unused).
    std::array<QPushButton*, 4> cmdAlertB3{};
    QLabel* lblAlertB3 = nullptr;
    // The answer: "1", "2" or "3"; empty when the window was closed otherwise.
    QString tag;

    // Keeps the minimum size in step with the buttons (after the third caption changed).
    void UpdateMinimumSize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void Answer(const QString& value);
    bool OnKey(QKeyEvent& event);
    std::unique_ptr<desk::KeyHook> m_keys;
};

class frmAlertChk : public QDialog {
public:
    explicit frmAlertChk(QWidget* parent = nullptr);
    ~frmAlertChk() override;

    std::array<QLabel*, 3> lblAlertChk{}; // 1 and 2
    QCheckBox* chkAlertchk = nullptr;
    std::array<QPushButton*, 5> cmdAlertchk{}; // 1 Yes, 2 No, 3 Cancel, 4 Help
    // The answer code with its sign position: " 6" Yes, " 7" No, " 2" Cancel; empty when
    // the window was closed otherwise.
    QString tag;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void Answer(int code);
    bool OnKey(QKeyEvent& event);
    std::unique_ptr<desk::KeyHook> m_keys;
};

} // namespace mv
