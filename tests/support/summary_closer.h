#pragma once
// The running program shows the Transaction Summary modally after a statement loads and
// after posting (the main window's View options, checked by default). Tests of the running
// program let this object press its OK whenever it is up, and count the showings.
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace testsupport {

class SummaryCloser {
public:
    SummaryCloser() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("frmMVSum")) return;
            ++m_shown;
            static_cast<QDialog*>(modal)->accept();
        });
        m_timer.start();
    }
    int Shown() const { return m_shown; }

private:
    QTimer m_timer;
    int m_shown = 0;
};

} // namespace testsupport
