#pragma once
// The "Software Update" window: asks the update server for the latest version, shows its
// update information beside this program's version, reports the user's answer to the
// server and, on Yes, starts the locally installed updater and closes the program.
#include "ui/toolkit/window_fwd.h"

#include <QDialog>

#include <functional>

#include <array>
#include <chrono>

class QTimer;

namespace mv {

class FrmUpdateInfo : public QDialog {
public:
    explicit FrmUpdateInfo(QWidget* parent = nullptr);
    ~FrmUpdateInfo() override;

    QLabel* Label1 = nullptr; // the white band
    QLabel* Image1 = nullptr; // the banner picture on it
    QLabel* lblTitle = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* chkUpdate = nullptr;
    std::array<QPushButton*, 5> cmdUpdInfo{}; // Yes, No, Print..., Help, Cancel
    QTimer* Timer1 = nullptr;

    // Fills the window for the product and shows it modally; the check starts from the timer.
    void ShowUpdateInfo(QWidget* oForm, const QString& prodCode, const QString& prodVersion,
                        const QString& prodMode, const QString& overrideProductName);
    // Everything ShowUpdateInfo does before it shows the window.
    void PrepareUpdateInfo(QWidget* oForm, const QString& prodCode, const QString& prodVersion,
                           const QString& prodMode, const QString& overrideProductName);
    // Opens the window when the reminder is on and 90 or more day boundaries have passed since
    // the reminder date (a date-time value); returns the new reminder date (now) or the old.
    double UpdateReminder(QWidget* oForm, double dtReminderDate);
    // The timer's one pass: the network test, the check request and the reply.
    void Timer1_Timer();
    void ShowUpdateReply();
    // Shows a reply as if the server had sent it (the gallery, tests).
    void ShowReplyText(const QString& reply);
    void CompareVersions();
    // The user's answers.
    void Yes();
    void NoOrCancel();
    void PrintInfo();
    void Help();

    QString ReplyText() const { return m_reply; }
    QString LatestVersion() const { return m_latest; }
    // True once Yes started the updater (every window of the program is then closed).
    bool UpdaterStarted() const { return m_updaterStarted; }
    // Runs after Yes started the updater and before every window closes: closing the main
    // window ends the program, so whatever must be kept is saved here.
    void SetBeforeClosingAll(std::function<void()> step) { m_beforeClosingAll = std::move(step); }

    // The wait before the check (200 milliseconds; tests make it 0).
    static void SetCheckDelay(std::chrono::milliseconds delay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString ProductName() const;
    void SendReport(bool downloaded);
    QWidget* m_caller = nullptr;
    QString m_version;
    QString m_mode;
    QString m_code;
    QString m_overrideName;
    QString m_reply;
    QString m_latest;
    bool m_replyGood = false;
    bool m_replyShown = false;
    bool m_reported = false;
    bool m_updaterStarted = false;
    std::function<void()> m_beforeClosingAll;
};

} // namespace mv
